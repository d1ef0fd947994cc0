#pragma once

#include "core/ledger/appdatabase.h"
#include "core/sync/syncconflict.h"

#include <QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace marqen::sync {

// The snapshot as last agreed with the backend.
struct CloudBaseline
{
    std::int64_t revision = 0;
    nlohmann::ordered_json data;
};

// Identifies the stored baseline without reading it: its revision and the connection's data version (which moves
// when another connection commits).
struct CloudBaselineStamp
{
    std::int64_t revision = 0;
    std::int64_t dataVersion = 0;
};

// The cloud side of the ledger: the stored baseline and the writing of a merged snapshot into the local tables.
class CloudDao
{
public:
    explicit CloudDao(std::shared_ptr<ledger::AppDatabase> database);

    [[nodiscard]] QCoro::Task<std::optional<CloudBaseline>> cloudBaseline() const;
    [[nodiscard]] QCoro::Task<std::optional<CloudBaselineStamp>> cloudBaselineStamp() const;
    // Stores the baseline, acknowledges the outbox rows and records the revision as the sync cursor, in one
    // transaction. Without a snapshot the stored one is kept as it is (the caller knows it is unchanged).
    QCoro::Task<> saveCloudBaseline(std::optional<nlohmann::ordered_json> snapshot, std::int64_t revision,
                                    QStringList operationIds);
    // Upserts every row of `merged`. Throws StateError "LOCAL_CHANGED_RETRY" (writing nothing) when the ledger no
    // longer matches `expectedLocal`, FormatError when `merged` does not validate.
    QCoro::Task<> applyCloudSnapshot(nlohmann::ordered_json expectedLocal, nlohmann::ordered_json merged);

    // The conflicts of the last run that failed on them; replaced as a whole, cleared by a completed run.
    [[nodiscard]] QCoro::Task<std::vector<SyncConflict>> conflicts() const;
    QCoro::Task<> replaceConflicts(std::vector<SyncConflict> conflicts);
    // Settles the stored conflict `id` (none: every stored one that is no money record) in one transaction that
    // changes only the baseline, so that the next merge takes the chosen side: the baseline's row becomes the
    // side the merge must not take, and its revision 0 makes the next run read the cloud copy. A row missing on one side leaves the baseline, so the side that has it
    // brings it back (nothing is ever deleted by a resolution). Gives how many were settled. Throws StateError
    // with kMoneyRecordMessage for a money record (nothing written), StateError "Unknown conflict" for an id that
    // is not stored. Keeping this device's version passes over posted invoices (the cloud refuses to change them);
    // when nothing else is left to settle it throws StateError with kPostedInvoiceMessage.
    QCoro::Task<int> resolveConflicts(std::optional<QString> id, ConflictChoice choice);

    static inline const QString kMoneyRecordMessage =
        QStringLiteral("تعارض في سجل مالي محفوظ. لم يتم استبداله؛ احتفظ بنسخة وراجع الدعم.");
    static inline const QString kPostedInvoiceMessage =
        QStringLiteral("الفاتورة مرحّلة في السحابة ولا يمكن استبدالها؛ اعتمد نسخة السحابة.");

    static void applyIn(SQLite::Database &c, const nlohmann::ordered_json &expectedLocal,
                        const nlohmann::ordered_json &tables);

private:
    std::shared_ptr<ledger::AppDatabase> m_database;
};

} // namespace marqen::sync
