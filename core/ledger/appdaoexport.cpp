// The local export: every row of the account's ledger as one JSON map, the common start of sync and backups.
#include "core/ledger/appdao.h"

#include "core/base/ids.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <qcoro/qcorofuture.h>

#include <string>

namespace marqen::ledger {

using nlohmann::ordered_json;

namespace {

// Each row as a map of column name to value, columns in table order; integers stay exact.
ordered_json rowsOf(SQLite::Statement &s)
{
    ordered_json rows = ordered_json::array();
    const int n = s.getColumnCount();
    while (s.executeStep()) {
        ordered_json row = ordered_json::object();
        for (int i = 0; i < n; ++i) {
            const SQLite::Column column = s.getColumn(i);
            ordered_json &value = row[s.getColumnName(i)];
            switch (column.getType()) {
            case SQLITE_INTEGER:
                value = static_cast<std::int64_t>(column.getInt64());
                break;
            case SQLITE_FLOAT:
                value = column.getDouble();
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                // The pointer first: the byte count is only valid after it.
                const auto *bytes = static_cast<const char *>(column.getBlob());
                value = std::string(bytes, static_cast<std::size_t>(column.getBytes()));
                break;
            }
            default:
                value = nullptr;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

ordered_json select(SQLite::Database &c, const std::string &sql, bool bindWorkspace)
{
    SQLite::Statement s(c, sql);
    if (bindWorkspace)
        s.bind(1, kWorkspace);
    return rowsOf(s);
}

} // namespace

ordered_json AppDao::exportLocalSnapshotIn(SQLite::Database &c)
{
    ordered_json out = ordered_json::object();
    out["schema_version"] = AppDatabase::kSchemaVersion;
    out["workspace_id"] = kWorkspace;
    out["exported_at"] = isoLocal(nowMs());
    for (const char *table : {"customers", "invoices", "payments", "ledger_entries", "invoice_terms", "sync_outbox",
                              "product_categories", "catalog_products"})
        out[table] = select(c, std::string("SELECT * FROM ") + table + " WHERE workspace_id = ?", true);
    out["import_archives"] = select(c, "SELECT * FROM import_archives", false);
    out["invoice_items"] = select(c,
                                  "SELECT item.* FROM invoice_items item JOIN invoices i ON item.invoice_id = i.id "
                                  "WHERE i.workspace_id = ?",
                                  true);
    return out;
}

QCoro::Task<ordered_json> AppDao::exportLocalSnapshot() const
{
    // A deferred transaction: the first read fixes the snapshot every later read sees, and no write lock is taken.
    auto done = m_database->run([](SQLite::Database &c) {
        c.exec("BEGIN DEFERRED");
        try {
            ordered_json out = exportLocalSnapshotIn(c);
            c.exec("COMMIT");
            return out;
        } catch (...) {
            try {
                c.exec("ROLLBACK");
            } catch (...) {
            }
            throw;
        }
    });
    ordered_json out = co_await done;
    co_return out;
}

} // namespace marqen::ledger
