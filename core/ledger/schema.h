#pragma once

namespace SQLite {
class Database;
}

namespace marqen::ledger {

// The ledger schema. Every statement is CREATE … IF NOT EXISTS, so set-up is safe on every open.
struct Schema
{
    static void createTables(SQLite::Database &connection);
    static void createCatalogTables(SQLite::Database &connection);
    // Created lazily before every baseline read rather than with the other tables.
    static void createCloudBaselineTable(SQLite::Database &connection);
    // The conflicts of the last sync run that failed on them; created lazily like the baseline. Not part of any
    // snapshot or backup: it describes this device's sync, not the ledger.
    static void createSyncConflictsTable(SQLite::Database &connection);
};

} // namespace marqen::ledger
