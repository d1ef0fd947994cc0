#include "core/sync/clouddao.h"

#include "core/ledger/appdao.h"
#include "core/ledger/localquerychanges.h"
#include "core/ledger/schema.h"
#include "core/ledger/sqlhelpers.h"
#include "core/ledger/ledgerdocument.h"
#include "core/sync/cloudsnapshot.h"
#include "core/ledger/snapshottables.h"
#include "core/base/errors.h"
#include "core/base/ids.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <qcoro/qcorofuture.h>

#include <map>
#include <string>

namespace marqen::sync {

using nlohmann::ordered_json;
using ledger::AppDao;
using ledger::AppDatabase;
using ledger::bindJson;
using ledger::kSnapshotTables;
using ledger::kWorkspace;
using ledger::LocalQueryChanges;
using ledger::SnapshotTable;

namespace {

constexpr const char *kProfile = "business_profile";

// Equal canonical texts of two normalised snapshots, leaving the business profile out of both.
bool sameLedger(const ordered_json &a, const ordered_json &b)
{
    const auto members = [](const ordered_json &s) {
        std::size_t n = 0;
        for (auto it = s.begin(); it != s.end(); ++it)
            n += it.key() != kProfile;
        return n;
    };
    if (!a.is_object() || !b.is_object() || members(a) != members(b))
        return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (it.key() == kProfile)
            continue;
        const auto other = b.find(it.key());
        if (other == b.end() || !CloudSnapshot::same(it.value(), *other))
            return false;
    }
    return true;
}

std::string upsertSql(std::string_view table, std::string_view key, const ordered_json &row)
{
    std::string names;
    std::string marks;
    std::string updates;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (!names.empty()) {
            names += ',';
            marks += ',';
        }
        names += it.key();
        marks += '?';
        if (it.key() == key)
            continue;
        if (!updates.empty())
            updates += ',';
        updates += it.key() + "=excluded." + it.key();
    }
    std::string sql = "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + marks + ") ON CONFLICT("
                      + std::string(key) + ") DO ";
    sql += updates.empty() ? "NOTHING" : "UPDATE SET " + updates;
    return sql;
}

} // namespace

CloudDao::CloudDao(std::shared_ptr<ledger::AppDatabase> database) : m_database(std::move(database)) {}

QCoro::Task<std::optional<CloudBaseline>> CloudDao::cloudBaseline() const
{
    auto done = m_database->run([](SQLite::Database &c) -> std::optional<CloudBaseline> {
        ledger::Schema::createCloudBaselineTable(c);
        SQLite::Statement s(c, "SELECT revision,snapshot_json FROM cloud_baseline WHERE workspace_id=?");
        s.bind(1, kWorkspace);
        if (!s.executeStep())
            return std::nullopt;
        CloudBaseline baseline;
        baseline.revision = s.getColumn(0).getInt64();
        baseline.data = ordered_json::parse(s.getColumn(1).getString());
        return baseline;
    });
    std::optional<CloudBaseline> baseline = co_await done;
    co_return baseline;
}

QCoro::Task<std::optional<CloudBaselineStamp>> CloudDao::cloudBaselineStamp() const
{
    auto done = m_database->run([](SQLite::Database &c) -> std::optional<CloudBaselineStamp> {
        ledger::Schema::createCloudBaselineTable(c);
        SQLite::Statement s(c, "SELECT revision FROM cloud_baseline WHERE workspace_id=?");
        s.bind(1, kWorkspace);
        if (!s.executeStep())
            return std::nullopt;
        const std::int64_t revision = s.getColumn(0).getInt64();
        return CloudBaselineStamp{revision, c.execAndGet("PRAGMA data_version").getInt64()};
    });
    std::optional<CloudBaselineStamp> stamp = co_await done;
    co_return stamp;
}

QCoro::Task<> CloudDao::saveCloudBaseline(std::optional<ordered_json> snapshot, std::int64_t revision,
                                          QStringList operationIds)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<ledger::LocalQueryChanges> changes = m_database->changes();
    std::optional<std::string> text;
    if (snapshot)
        text = snapshot->dump();
    auto done = m_database->transaction(
        [text = std::move(text), revision, ids = std::move(operationIds)](SQLite::Database &c) {
            if (text) {
                SQLite::Statement s(c, "INSERT INTO cloud_baseline(workspace_id,revision,snapshot_json) VALUES(?,?,?) "
                                       "ON CONFLICT(workspace_id) DO UPDATE SET revision=excluded.revision,"
                                       "snapshot_json=excluded.snapshot_json");
                s.bind(1, kWorkspace);
                s.bind(2, static_cast<std::int64_t>(revision));
                s.bind(3, *text);
                s.exec();
            } else {
                SQLite::Statement s(c, "UPDATE cloud_baseline SET revision=? WHERE workspace_id=?");
                s.bind(1, static_cast<std::int64_t>(revision));
                s.bind(2, kWorkspace);
                if (s.exec() != 1)
                    throw StateError("No cloud baseline to keep");
            }
            ledger::AppDao::markOutboxAcknowledgedIn(c, ids);
            const std::int64_t now = nowMs();
            ledger::AppDao::updateSyncStateIn(c, ledger::SyncStateUpdate{QString::number(revision), std::nullopt, now}, now);
        });
    co_await done;
    changes->notify();
}

void CloudDao::applyIn(SQLite::Database &c, const ordered_json &expectedLocal, const ordered_json &tables)
{
    const ordered_json current = CloudSnapshot::normalize(ledger::AppDao::exportLocalSnapshotIn(c));
    if (!sameLedger(current, expectedLocal))
        throw StateError("LOCAL_CHANGED_RETRY");

    // Rows of one table usually share one field list, so each distinct statement is prepared once.
    for (const ledger::SnapshotTable &table : ledger::kSnapshotTables) {
        std::map<std::string, std::unique_ptr<SQLite::Statement>> statements;
        for (const ordered_json &row : tables.at(std::string(table.name))) {
            std::string sql = upsertSql(table.name, table.key, row);
            auto &statement = statements[sql];
            if (!statement)
                statement = std::make_unique<SQLite::Statement>(c, sql);
            statement->reset();
            statement->clearBindings();
            int index = 1;
            for (auto it = row.begin(); it != row.end(); ++it)
                bindJson(*statement, index++, it.value());
            statement->exec();
        }
    }
}

QCoro::Task<> CloudDao::applyCloudSnapshot(ordered_json expectedLocal, ordered_json merged)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<ledger::LocalQueryChanges> changes = m_database->changes();
    auto done = m_database->run([expected = std::move(expectedLocal), merged = std::move(merged)](SQLite::Database &c) {
        // Validated before the write lock is taken; the document gives the rows with their workspace set.
        const auto document = ledger::LedgerDocument::parse(merged);
        auto write = [&](SQLite::Database &connection) { applyIn(connection, expected, document.tables()); };
        ledger::AppDatabase::inTransaction(c, write);
    });
    co_await done;
    changes->notify();
}

} // namespace marqen::sync
