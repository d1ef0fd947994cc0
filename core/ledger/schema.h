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
};

} // namespace marqen::ledger
