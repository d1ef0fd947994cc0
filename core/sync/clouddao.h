#pragma once

#include "core/ledger/appdatabase.h"

#include <QStringList>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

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

    static void applyIn(SQLite::Database &c, const nlohmann::ordered_json &expectedLocal,
                        const nlohmann::ordered_json &tables);

private:
    std::shared_ptr<ledger::AppDatabase> m_database;
};

} // namespace marqen::sync
