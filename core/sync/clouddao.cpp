/*
 * CloudDao keeps the sync side of the local database: the stored cloud baseline, the list of sync
 * conflicts, and the writing of a merged snapshot into the ledger tables. Each public call hands a
 * lambda to the AppDatabase through run or transaction and awaits it as a QCoro task. The usual
 * order is to read the baseline, merge elsewhere, apply the merged rows with applyCloudSnapshot,
 * and then record the agreed snapshot and revision with saveCloudBaseline. resolveConflicts
 * rewrites only the baseline, so that the next merge takes the chosen side. The calls that write
 * ledger or baseline rows notify the shared LocalQueryChanges once the awaited work has finished.
 */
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
#include <sqlite3.h>

#include <qcoro/qcorofuture.h>

#include <map>
#include <optional>
#include <vector>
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

// Member name of the business profile inside a snapshot; sameLedger ignores it on both sides.
constexpr const char *kProfile = "business_profile";

// Equal canonical texts of two normalised snapshots, leaving the business profile out of both.
bool sameLedger(const ordered_json &a, const ordered_json &b)
{
    // Counts the members other than the profile. Without this count, a member found only in b
    // would go unseen, because the loop below only walks a's keys. For example, a {x,
    // business_profile} and b {x, y} count 1 and 2, so they are unequal.
    const auto members = [](const ordered_json &s) {
        std::size_t n = 0;
        for (auto it = s.begin(); it != s.end(); ++it)
            n += it.key() != kProfile;
        return n;
    };
    // A non-object on either side never matches, even when both sides are non-objects.
    if (!a.is_object() || !b.is_object() || members(a) != members(b))
        return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (it.key() == kProfile)
            continue;
        const auto other = b.find(it.key());
        // CloudSnapshot::same ignores key order inside rows but keeps array order, so rows must
        // already be sorted the same way by normalisation.
        if (other == b.end() || !CloudSnapshot::same(it.value(), *other))
            return false;
    }
    return true;
}

// Builds one upsert for a row, with the columns in the row's own member order. applyIn binds the
// values in that same order. For example, row {"id":…,"name":…} with key id gives "INSERT INTO t
// (id,name) VALUES (?,?) ON CONFLICT(id) DO UPDATE SET name=excluded.name".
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
        // The key column is inserted but never updated, because it is the conflict target.
        if (it.key() == key)
            continue;
        if (!updates.empty())
            updates += ',';
        updates += it.key() + "=excluded." + it.key();
    }
    std::string sql = "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + marks + ") ON CONFLICT("
                      + std::string(key) + ") DO ";
    // A row holding only its key has nothing to update, and an empty SET list would not be valid
    // SQL, so it becomes DO NOTHING.
    sql += updates.empty() ? "NOTHING" : "UPDATE SET " + updates;
    return sql;
}

} // namespace

CloudDao::CloudDao(std::shared_ptr<ledger::AppDatabase> database) : m_database(std::move(database)) {}

// Gives nullopt when no baseline row exists for the workspace. A stored text that is not valid
// JSON makes parse throw out of the task.
QCoro::Task<std::optional<CloudBaseline>> CloudDao::cloudBaseline() const
{
    auto done = m_database->run([](SQLite::Database &c) -> std::optional<CloudBaseline> {
        // The table is created first so that a fresh database gives nullopt rather than a
        // missing-table error.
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
        // In SQLite, data_version changes when another connection commits, not on this
        // connection's own commits. Paired with the revision, it lets a caller notice an outside
        // change without parsing the snapshot.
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
    // The snapshot is serialised before the database work starts, and only the text moves into the
    // lambda.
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
            // Acknowledging the outbox in the same transaction ties it to the stored baseline.
            ledger::AppDao::markOutboxAcknowledgedIn(c, ids);
            // A completed run leaves no conflict behind.
            ledger::Schema::createSyncConflictsTable(c);
            SQLite::Statement clear(c, "DELETE FROM sync_conflicts WHERE workspace_id=?");
            clear.bind(1, kWorkspace);
            clear.exec();
            // One timestamp serves both arguments of the sync state update. The revision is stored
            // as its decimal text.
            const std::int64_t now = nowMs();
            ledger::AppDao::updateSyncStateIn(c, ledger::SyncStateUpdate{QString::number(revision), std::nullopt, now}, now);
        });
    co_await done;
    // This runs only if the awaited write returned. A thrown error propagates through co_await,
    // and no notification is sent.
    changes->notify();
}

// Compares the normalised local export with expectedLocal before any write, so a ledger changed
// since the merge gives LOCAL_CHANGED_RETRY and writes nothing. Then it upserts the rows table by
// table, in kSnapshotTables order.
void CloudDao::applyIn(SQLite::Database &c, const ordered_json &expectedLocal, const ordered_json &tables)
{
    const ordered_json current = CloudSnapshot::normalize(ledger::AppDao::exportLocalSnapshotIn(c));
    if (!sameLedger(current, expectedLocal))
        throw StateError("LOCAL_CHANGED_RETRY");

    // Rows of one table usually share one field list, so each distinct statement is prepared once.
    for (const ledger::SnapshotTable &table : ledger::kSnapshotTables) {
        // Prepared statements are cached per table, keyed by their full SQL text. Rows with
        // different member sets get different statements.
        std::map<std::string, std::unique_ptr<SQLite::Statement>> statements;
        const auto upsert = [&](const ordered_json &row) {
            std::string sql = upsertSql(table.name, table.key, row);
            auto &statement = statements[sql];
            if (!statement)
                statement = std::make_unique<SQLite::Statement>(c, sql);
            // A reset after a failed step reports that failure again; it is known here, so it is not thrown twice.
            (void)statement->tryReset();
            // Every placeholder is rebound below, and clearing first keeps a value from an earlier
            // row from carrying over.
            statement->clearBindings();
            // SQLite parameters count from 1. Binding in row member order matches the column order
            // written by upsertSql.
            int index = 1;
            for (auto it = row.begin(); it != row.end(); ++it)
                bindJson(*statement, index++, it.value());
            statement->exec();
        };
        // A unique name or barcode may move from one row to another within the merge (a renamed clash): a row
        // that still collides waits until the rows before it have moved away, and fails only when a whole pass
        // makes no progress. A failed statement is rolled back alone; the transaction goes on.
        std::vector<const ordered_json *> waiting;
        // at() throws when the merged tables lack a table listed in kSnapshotTables.
        for (const ordered_json &row : tables.at(std::string(table.name)))
            waiting.push_back(&row);
        // Example: row B takes the name "Tea" that row A still holds locally, while A becomes "Tea
        // (2)". With B first, pass one fails B on the unique index and writes A. Pass two then
        // writes B, and waiting empties.
        while (!waiting.empty()) {
            std::vector<const ordered_json *> colliding;
            std::optional<SQLite::Exception> lastCollision;
            for (const ordered_json *row : waiting) {
                try {
                    upsert(*row);
                } catch (const SQLite::Exception &e) {
                    // Only unique-constraint failures may wait for a later pass. Any other SQLite
                    // error ends the apply at once.
                    if (e.getExtendedErrorCode() != SQLITE_CONSTRAINT_UNIQUE)
                        throw;
                    colliding.push_back(row);
                    lastCollision = e;
                }
            }
            // Each pass must shrink the waiting list or throw, so the loop always ends. The error
            // thrown is the last collision seen.
            if (colliding.size() == waiting.size())
                throw *lastCollision;
            waiting = std::move(colliding);
        }
    }
}

// Conflicts come back in detection order. Those stored together share one timestamp, so rowid
// keeps their stored order.
QCoro::Task<std::vector<SyncConflict>> CloudDao::conflicts() const
{
    auto done = m_database->run([](SQLite::Database &c) {
        ledger::Schema::createSyncConflictsTable(c);
        std::vector<SyncConflict> out;
        SQLite::Statement s(c, "SELECT conflict_json FROM sync_conflicts WHERE workspace_id=? "
                               "ORDER BY detected_at, rowid");
        s.bind(1, kWorkspace);
        while (s.executeStep())
            out.push_back(SyncConflict::fromJson(ordered_json::parse(s.getColumn(0).getString())));
        return out;
    });
    std::vector<SyncConflict> out = co_await done;
    co_return out;
}

// Deletes every conflict of the workspace, then inserts the given list in the same transaction. An
// empty vector therefore just clears the list.
QCoro::Task<> CloudDao::replaceConflicts(std::vector<SyncConflict> conflicts)
{
    auto done = m_database->transaction([conflicts = std::move(conflicts)](SQLite::Database &c) {
        ledger::Schema::createSyncConflictsTable(c);
        SQLite::Statement clear(c, "DELETE FROM sync_conflicts WHERE workspace_id=?");
        clear.bind(1, kWorkspace);
        clear.exec();
        const std::int64_t now = nowMs();
        // With OR REPLACE, two conflicts in the list with the same id leave only the later one.
        SQLite::Statement insert(c, "INSERT OR REPLACE INTO sync_conflicts(id,workspace_id,table_name,row_key,"
                                    "money_record,conflict_json,detected_at) VALUES(?,?,?,?,?,?,?)");
        for (const SyncConflict &conflict : conflicts) {
            // The statement is reset before each conflict so it can be executed again with new
            // bindings.
            insert.reset();
            insert.bind(1, conflict.id());
            insert.bind(2, kWorkspace);
            insert.bind(3, conflict.table);
            insert.bind(4, conflict.key);
            insert.bind(5, conflict.moneyRecord ? 1 : 0);
            insert.bind(6, conflict.toJson().dump());
            // Every conflict in one call gets the same detected_at.
            insert.bind(7, static_cast<std::int64_t>(now));
            insert.exec();
        }
    });
    co_await done;
}

namespace {

// The baseline with one conflict settled: the merge then sees an unchanged side and takes the other.
void settleInBaseline(ordered_json &baseline, const SyncConflict &conflict, ConflictChoice choice)
{
    // The baseline takes the side that should lose. With KeepMine it becomes the cloud's value, so
    // the merge sees the cloud unchanged and takes the local side, and the reverse for the other
    // choice.
    const bool keepMine = choice == ConflictChoice::KeepMine;
    if (conflict.table == SyncConflict::kProfile) {
        const ordered_json &side = keepMine ? conflict.cloud : conflict.mine;
        // A profile side that is not an object, such as null, becomes an empty profile.
        baseline[kProfile] = side.is_object() ? side : ordered_json::object();
        return;
    }
    const ledger::SnapshotTable *table = ledger::findSnapshotTable(conflict.table);
    // A table name not in the snapshot tables aborts the whole resolution.
    if (!table)
        throw StateError("Unknown conflict");
    // operator[] creates the table array when the baseline lacks it, and a non-array is replaced
    // by an empty one.
    ordered_json &rows = baseline[std::string(table->name)];
    if (!rows.is_array())
        rows = ordered_json::array();
    const std::string keyField(table->key);
    // Removes the first row with the conflict's key. Keys are unique in a valid baseline, so the
    // search stops there.
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (it->is_object() && it->value(keyField, std::string()) == conflict.key) {
            rows.erase(it);
            break;
        }
    // Present on both sides: the baseline takes the side that is to give way. Missing on a side: the row leaves
    // the baseline and counts as new where it exists.
    if (!conflict.mine.is_null() && !conflict.cloud.is_null())
        rows.push_back(keepMine ? conflict.cloud : conflict.mine);
}

} // namespace

QCoro::Task<int> CloudDao::resolveConflicts(std::optional<QString> id, ConflictChoice choice)
{
    auto done = m_database->transaction([id = std::move(id), choice](SQLite::Database &c) {
        ledger::Schema::createSyncConflictsTable(c);
        ledger::Schema::createCloudBaselineTable(c);
        std::vector<SyncConflict> chosen;
        // These flags remember why rows were passed over, so an empty selection can throw the
        // matching message.
        bool moneyOnly = false;
        bool postedOnly = false;
        {
            // With no id, every stored conflict is read in insertion order.
            SQLite::Statement s(c, id ? "SELECT conflict_json FROM sync_conflicts WHERE workspace_id=? AND id=?"
                                      : "SELECT conflict_json FROM sync_conflicts WHERE workspace_id=? ORDER BY rowid");
            s.bind(1, kWorkspace);
            if (id)
                s.bind(2, id->toStdString());
            while (s.executeStep()) {
                SyncConflict conflict = SyncConflict::fromJson(ordered_json::parse(s.getColumn(0).getString()));
                // Money records are never settled, and with KeepMine neither are conflicts that
                // cloudOnly reports. Skipped conflicts stay stored.
                if (conflict.moneyRecord)
                    moneyOnly = true;
                else if (choice == ConflictChoice::KeepMine && conflict.cloudOnly())
                    postedOnly = true;
                else
                    chosen.push_back(std::move(conflict));
            }
        }
        // These errors apply only when nothing is left to settle. The money-record message wins
        // when both kinds were skipped.
        if (chosen.empty() && moneyOnly)
            throw StateError(kMoneyRecordMessage);
        if (chosen.empty() && postedOnly)
            throw StateError(kPostedInvoiceMessage);
        // With no id and nothing stored, nothing is written and the count is 0.
        if (chosen.empty()) {
            if (id)
                throw StateError("Unknown conflict");
            return 0;
        }

        // Without a stored baseline, settling starts from an empty snapshot.
        ordered_json baseline = CloudSnapshot::empty();
        {
            SQLite::Statement s(c, "SELECT snapshot_json FROM cloud_baseline WHERE workspace_id=?");
            s.bind(1, kWorkspace);
            if (s.executeStep())
                baseline = ordered_json::parse(s.getColumn(0).getString());
        }
        SQLite::Statement remove(c, "DELETE FROM sync_conflicts WHERE workspace_id=? AND id=?");
        for (const SyncConflict &conflict : chosen) {
            settleInBaseline(baseline, conflict, choice);
            remove.reset();
            remove.bind(1, kWorkspace);
            remove.bind(2, conflict.id());
            remove.exec();
        }
        // Revision 0, which no cloud row has: the next run must read the cloud copy itself, because a baseline
        // that still named the cloud's revision would stand in for that copy, settled rows and all.
        SQLite::Statement save(c, "INSERT INTO cloud_baseline(workspace_id,revision,snapshot_json) VALUES(?,?,?) "
                                  "ON CONFLICT(workspace_id) DO UPDATE SET revision=excluded.revision,"
                                  "snapshot_json=excluded.snapshot_json");
        save.bind(1, kWorkspace);
        save.bind(2, static_cast<std::int64_t>(0));
        // Normalising re-sorts the rows, because settleInBaseline appends the kept row at the end
        // of its table.
        save.bind(3, CloudSnapshot::normalize(std::move(baseline)).dump());
        save.exec();
        // The count covers only the settled conflicts, not the skipped money or posted ones.
        return int(chosen.size());
    });
    const int settled = co_await done;
    co_return settled;
}

// The notification is sent only after the awaited write returns without throwing.
QCoro::Task<> CloudDao::applyCloudSnapshot(ordered_json expectedLocal, ordered_json merged)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<ledger::LocalQueryChanges> changes = m_database->changes();
    auto done = m_database->run([expected = std::move(expectedLocal), merged = std::move(merged)](SQLite::Database &c) {
        // Validated before the write lock is taken; the document gives the rows with their workspace set.
        const auto document = ledger::LedgerDocument::parse(merged);
        auto write = [&](SQLite::Database &connection) { applyIn(connection, expected, document.tables()); };
        // The check and the upserts in applyIn run in one transaction, so the local comparison and
        // the writes see the same state.
        ledger::AppDatabase::inTransaction(c, write);
    });
    co_await done;
    changes->notify();
}

} // namespace marqen::sync
