// Importing a backup file into an empty ledger.
#include "core/ledger/appdao.h"

#include "core/ledger/localquerychanges.h"
#include "core/ledger/sqlhelpers.h"
#include "core/ledger/snapshottables.h"
#include "core/base/errors.h"
#include "core/base/ids.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <qcoro/qcorofuture.h>

#include <string>

namespace marqen::ledger {

using nlohmann::ordered_json;

namespace {

void insertRow(SQLite::Database &c, const std::string &table, const ordered_json &row)
{
    // Field names passed validation against the table's fixed field list, so only known names reach the text.
    std::string names;
    std::string marks;
    for (const auto &field : row.items()) {
        if (!names.empty()) {
            names += ',';
            marks += ',';
        }
        names += field.key();
        marks += '?';
    }
    SQLite::Statement s(c, "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")");
    int index = 1;
    for (const auto &field : row.items())
        bindJson(s, index++, field.value());
    s.exec();
}

} // namespace

QCoro::Task<bool> AppDao::importBackup(const LedgerDocument &document, std::string sourceIdentity,
                                       std::string sourceText)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    document.validate();
    // Everything the job needs is copied before the first suspension: the caller's document may not outlive it.
    auto done = m_database->transaction([tables = document.tables(), identity = std::move(sourceIdentity),
                                         source = std::move(sourceText)](SQLite::Database &c) {
        c.exec("CREATE TABLE IF NOT EXISTS import_archives ("
               "id TEXT PRIMARY KEY, "
               "source_json TEXT NOT NULL, "
               "imported_at INTEGER NOT NULL)");
        {
            SQLite::Statement seen(c, "SELECT id FROM import_archives WHERE id=?");
            seen.bind(1, identity);
            if (seen.executeStep())
                return false;
        }
        for (const SnapshotTable &t : kSnapshotTables) {
            SQLite::Statement any(c, "SELECT 1 FROM " + std::string(t.name) + " LIMIT 1");
            if (any.executeStep())
                throw StateError("الدفتر يحتوي بيانات. لم يتم استبدالها؛ استخدم جهازًا أو دفترًا فارغًا للاستيراد.");
        }
        for (const SnapshotTable &t : kSnapshotTables) {
            const std::string name(t.name);
            auto rows = tables.find(name);
            if (rows == tables.end())
                continue;
            for (const ordered_json &row : *rows)
                insertRow(c, name, row);
        }
        SQLite::Statement archive(c, "INSERT INTO import_archives(id,source_json,imported_at) VALUES(?,?,?)");
        archive.bind(1, identity);
        archive.bind(2, source);
        archive.bind(3, static_cast<std::int64_t>(nowMs()));
        archive.exec();
        return true;
    });
    const bool imported = co_await done;
    if (imported)
        changes->notify();
    co_return imported;
}

} // namespace marqen::ledger
