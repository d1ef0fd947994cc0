#pragma once

#include "core/ledger/appdatabase.h"
#include "core/ledger/ledgerquarantine.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace marqen::ledger {

class DatabaseService;

// Opens a ledger the way this process treats damage. The window keeps a damaged file aside (LedgerQuarantine) and
// opens an empty ledger in its place, with a recovery pending until the owner chooses how to go on; tools that
// only read or report refuse it with the LedgerFault and move nothing. Storage faults always reach the caller.
class LedgerOpener final
{
public:
    LedgerOpener() = delete;

    // Process-wide, set at start-up: true (the default) keeps a damaged ledger aside.
    static void setKeepDamagedAside(bool keep);
    [[nodiscard]] static bool keepsDamagedAside();

    // `directory`/`name` (the shared "marqen.db" when no name), under the policy above.
    static QCoro::Task<std::shared_ptr<AppDatabase>> open(QString directory, std::optional<QString> name);

    // The recovery pending for the ledger open in `database`, if any.
    [[nodiscard]] static std::optional<LedgerQuarantine::Kept> pendingFor(const DatabaseService &database);
    // The owner chose how to go on from the ledger open in `database`: its recovery is settled.
    static void settle(const DatabaseService &database);
    // Keeps the open ledger aside as damaged (a fault its own rules found, or the owner's wish) and opens an empty
    // one in its place for the same account, with a recovery pending.
    static QCoro::Task<> keepAsideAndStartEmpty(DatabaseService &database, QString detail);
};

} // namespace marqen::ledger
