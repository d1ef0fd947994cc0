/*
 * Opens ledgers under a process-wide policy on damage. open tries AppDatabase::open; when the
 * fault marks a damaged file and the policy allows it, open moves the file aside through
 * LedgerQuarantine and opens the same path again, where an empty ledger then starts. pendingFor
 * and settle read and clear the quarantine's recovery note for the open database, and
 * keepAsideAndStartEmpty does the same move for a ledger that is already open.
 */
#include "core/ledger/ledgeropener.h"

#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgerfault.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>

#include <atomic>

Q_LOGGING_CATEGORY(lcOpener, "marqen.db")

namespace marqen::ledger {

namespace {
// Atomic, so the flag can be set at start-up and read by any opening thread without a lock.
std::atomic<bool> s_keepDamagedAside{true};
}

void LedgerOpener::setKeepDamagedAside(bool keep)
{
    s_keepDamagedAside = keep;
}

bool LedgerOpener::keepsDamagedAside()
{
    return s_keepDamagedAside;
}

QCoro::Task<std::shared_ptr<AppDatabase>> LedgerOpener::open(QString directory, std::optional<QString> name)
{
    const QString path = QDir(directory).filePath(name.value_or(AppDatabase::kDefaultName));
    std::optional<LedgerFault> damage;
    try {
        auto opening = AppDatabase::open(directory, name);
        co_return co_await std::move(opening);
    } catch (const LedgerFault &fault) {
        // Other faults, and damage while the policy is off, are rethrown unchanged and nothing is
        // moved.
        if (!fault.damaged() || !keepsDamagedAside())
            throw;
        // Copied out because co_await is not allowed inside a catch handler, so the quarantine and
        // the reopen run after it.
        damage = fault;
    }
    qCWarning(lcOpener) << "The ledger" << path << "is damaged and is kept aside:" << damage->detail();
    LedgerQuarantine::keepAside(path, damage->detail(), QDateTime::currentDateTime());
    // This second open is not guarded, so any fault from it reaches the caller.
    auto reopening = AppDatabase::open(directory, name);
    co_return co_await std::move(reopening);
}

std::optional<LedgerQuarantine::Kept> LedgerOpener::pendingFor(const DatabaseService &database)
{
    if (!database.hasDatabase())
        return std::nullopt;
    return LedgerQuarantine::pending(database.db()->path());
}

void LedgerOpener::settle(const DatabaseService &database)
{
    if (database.hasDatabase())
        LedgerQuarantine::settle(database.db()->path());
}

QCoro::Task<> LedgerOpener::keepAsideAndStartEmpty(DatabaseService &database, QString detail)
{
    // Both are read before close, because they come from the database that close ends.
    const std::optional<QString> account = database.currentAccount();
    const QString path = database.db()->path();
    // Closed first: a file still open could not be renamed everywhere, and its connection would write on.
    database.close();
    LedgerQuarantine::keepAside(path, detail, QDateTime::currentDateTime());
    auto reopening = database.switchAccount(account);
    co_await std::move(reopening);
}

} // namespace marqen::ledger
