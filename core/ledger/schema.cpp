/*
 * Creates the ledger database's tables and indexes with CREATE ... IF NOT EXISTS, so running it on
 * an existing file adds only what is missing and leaves stored rows and existing columns alone.
 * createTables reads the stored user_version first, builds the core tables, calls
 * createCatalogTables, and raises the version at the end. Money is kept as integer minor units and
 * times as integers. Most record tables mark removal with a nullable deleted_at instead of
 * deleting the row.
 */
#include "core/ledger/schema.h"

#include "core/ledger/appdatabase.h"

#include <SQLiteCpp/Database.h>

namespace marqen::ledger {

void Schema::createCatalogTables(SQLite::Database &c)
{
    c.exec("CREATE TABLE IF NOT EXISTS product_categories ("
           "id TEXT PRIMARY KEY, "
           "workspace_id TEXT NOT NULL, "
           "name TEXT NOT NULL CHECK(length(trim(name)) > 0), "
           "created_at INTEGER NOT NULL, "
           "updated_at INTEGER NOT NULL, "
           "version INTEGER NOT NULL DEFAULT 0, "
           "deleted_at INTEGER)");
    // Partial unique index: among rows not deleted, a category name occurs once per workspace,
    // ignoring ASCII case (NOCASE folds only ASCII letters). So a live "Tea" blocks "tea", but a
    // deleted "Tea" does not block a new one.
    c.exec("CREATE UNIQUE INDEX IF NOT EXISTS category_name_unique "
           "ON product_categories(workspace_id, name COLLATE NOCASE) WHERE deleted_at IS NULL");
    c.exec("CREATE TABLE IF NOT EXISTS catalog_products ("
           "id TEXT PRIMARY KEY, "
           "workspace_id TEXT NOT NULL, "
           "category_id TEXT NOT NULL, "
           "barcode TEXT NOT NULL CHECK(length(trim(barcode)) > 0), "
           "name TEXT NOT NULL CHECK(length(trim(name)) > 0), "
           "price_minor INTEGER NOT NULL CHECK(price_minor >= 0), "
           "image_webp TEXT, "
           "description TEXT, "
           "created_at INTEGER NOT NULL, "
           "updated_at INTEGER NOT NULL, "
           "version INTEGER NOT NULL DEFAULT 0, "
           "deleted_at INTEGER, "
           "FOREIGN KEY(category_id) REFERENCES product_categories(id))");
    // Same rule for barcodes: one live product per barcode in a workspace, matched without ASCII
    // case, and deleted products do not block reuse of their barcode.
    c.exec("CREATE UNIQUE INDEX IF NOT EXISTS catalog_barcode_unique "
           "ON catalog_products(workspace_id, barcode COLLATE NOCASE) WHERE deleted_at IS NULL");
    // Covers listing one workspace's products by category.
    c.exec("CREATE INDEX IF NOT EXISTS catalog_category_idx ON catalog_products(workspace_id, category_id)");
}

void Schema::createCloudBaselineTable(SQLite::Database &c)
{
    // Keyed by workspace id, so each workspace holds one baseline row, and a second plain insert
    // for the same workspace fails on the key.
    c.exec("CREATE TABLE IF NOT EXISTS cloud_baseline "
           "(workspace_id TEXT PRIMARY KEY, revision INTEGER NOT NULL, snapshot_json TEXT NOT NULL)");
}

void Schema::createSyncConflictsTable(SQLite::Database &c)
{
    c.exec("CREATE TABLE IF NOT EXISTS sync_conflicts ("
           "id TEXT PRIMARY KEY, "
           "workspace_id TEXT NOT NULL, "
           "table_name TEXT NOT NULL, "
           "row_key TEXT NOT NULL, "
           "money_record INTEGER NOT NULL DEFAULT 0, "
           "conflict_json TEXT NOT NULL, "
           "detected_at INTEGER NOT NULL)");
}

void Schema::createTables(SQLite::Database &c)
{
    // Read before any CREATE runs, so it shows the version the file had when it was opened; a new
    // file reads 0.
    const int stored = c.execAndGet("PRAGMA user_version").getInt();

    c.exec("CREATE TABLE IF NOT EXISTS import_archives ("
           "id TEXT PRIMARY KEY, "
           "source_json TEXT NOT NULL, "
           "imported_at INTEGER NOT NULL)");
    createCatalogTables(c);
    // The CHECKs make SQLite reject a method outside the three names, a negative upfront amount,
    // or months outside 1 to 120, whatever code does the write.
    c.exec("CREATE TABLE IF NOT EXISTS invoice_terms ("
           "invoice_id TEXT PRIMARY KEY, "
           "workspace_id TEXT NOT NULL, "
           "customer_id TEXT NOT NULL, "
           "method TEXT NOT NULL CHECK(method IN ('cash','credit','installments')), "
           "upfront_minor INTEGER NOT NULL CHECK(upfront_minor >= 0), "
           "months INTEGER NOT NULL CHECK(months BETWEEN 1 AND 120), "
           "first_due_date INTEGER NOT NULL)");
    // An insert that leaves out the currency gets 'EGP'.
    c.exec("CREATE TABLE IF NOT EXISTS workspaces ("
           "id TEXT PRIMARY KEY, "
           "name TEXT NOT NULL, "
           "currency_code TEXT NOT NULL DEFAULT 'EGP', "
           "owner_id TEXT, "
           "created_at INTEGER NOT NULL, "
           "updated_at INTEGER NOT NULL, "
           "version INTEGER NOT NULL DEFAULT 0, "
           "deleted_at INTEGER)");
    c.exec("CREATE TABLE IF NOT EXISTS customers ("
           "id TEXT PRIMARY KEY, "
           "workspace_id TEXT NOT NULL, "
           "name TEXT NOT NULL, "
           "phone TEXT, "
           "notes TEXT, "
           "version INTEGER NOT NULL DEFAULT 0, "
           "created_at INTEGER NOT NULL, "
           "updated_at INTEGER NOT NULL, "
           "deleted_at INTEGER)");
    c.exec("CREATE INDEX IF NOT EXISTS customers_ws_idx ON customers(workspace_id)");
    // status defaults to 'draft', which InvoiceModel::isDraft tests for; the net an invoice shows
    // is total_minor minus discount_minor, both defaulting to 0.
    c.exec("CREATE TABLE IF NOT EXISTS invoices ("
           "id TEXT PRIMARY KEY, "
           "workspace_id TEXT NOT NULL, "
           "customer_id TEXT NOT NULL, "
           "invoice_number TEXT, "
           "status TEXT NOT NULL DEFAULT 'draft', "
           "total_minor INTEGER NOT NULL DEFAULT 0, "
           "discount_minor INTEGER NOT NULL DEFAULT 0, "
           "notes TEXT, "
           "is_manual_amount INTEGER NOT NULL DEFAULT 0, "
           "invoice_date INTEGER NOT NULL, "
           "due_date INTEGER, "
           "version INTEGER NOT NULL DEFAULT 0, "
           "created_at INTEGER NOT NULL, "
           "updated_at INTEGER NOT NULL, "
           "deleted_at INTEGER)");
    c.exec("CREATE INDEX IF NOT EXISTS invoices_customer_idx ON invoices(customer_id)");
    // No line amount is stored; it is worked out from quantity, unit price and discount, for
    // example 3 × 250 − 50 = 700 minor units.
    c.exec("CREATE TABLE IF NOT EXISTS invoice_items ("
           "id TEXT PRIMARY KEY, "
           "invoice_id TEXT NOT NULL, "
           "product_id TEXT, "
           "description TEXT NOT NULL, "
           "quantity INTEGER NOT NULL DEFAULT 1, "
           "unit_price_minor INTEGER NOT NULL DEFAULT 0, "
           "discount_minor INTEGER NOT NULL DEFAULT 0, "
           "created_at INTEGER NOT NULL)");
    c.exec("CREATE INDEX IF NOT EXISTS items_invoice_idx ON invoice_items(invoice_id)");
    // idempotency_key is UNIQUE, so a second insert with the same key fails and the payment is
    // recorded once.
    c.exec("CREATE TABLE IF NOT EXISTS payments ("
           "id TEXT PRIMARY KEY, "
           "workspace_id TEXT NOT NULL, "
           "customer_id TEXT NOT NULL, "
           "amount_minor INTEGER NOT NULL, "
           "notes TEXT, "
           "payment_date INTEGER NOT NULL, "
           "idempotency_key TEXT NOT NULL UNIQUE, "
           "version INTEGER NOT NULL DEFAULT 0, "
           "created_at INTEGER NOT NULL, "
           "updated_at INTEGER NOT NULL, "
           "deleted_at INTEGER)");
    c.exec("CREATE INDEX IF NOT EXISTS payments_customer_idx ON payments(customer_id)");
    c.exec("CREATE TABLE IF NOT EXISTS ledger_entries ("
           "id TEXT PRIMARY KEY, "
           "workspace_id TEXT NOT NULL, "
           "customer_id TEXT NOT NULL, "
           "source_id TEXT NOT NULL, "
           "event_type TEXT NOT NULL, "
           "amount_minor INTEGER NOT NULL, "
           "notes TEXT, "
           "occurred_at INTEGER NOT NULL, "
           "created_at INTEGER NOT NULL)");
    // At most one entry per workspace, source and event type, so the same event for the same
    // source row cannot be inserted twice.
    c.exec("CREATE UNIQUE INDEX IF NOT EXISTS ledger_source_idx ON ledger_entries(workspace_id, source_id, event_type)");
    c.exec("CREATE INDEX IF NOT EXISTS ledger_customer_idx ON ledger_entries(customer_id)");
    // Outbox rows start as 'pending' with 0 attempts, no retry time and no error unless the insert
    // gives them.
    c.exec("CREATE TABLE IF NOT EXISTS sync_outbox ("
           "operation_id TEXT PRIMARY KEY, "
           "workspace_id TEXT NOT NULL, "
           "entity_type TEXT NOT NULL, "
           "entity_id TEXT NOT NULL, "
           "operation_type TEXT NOT NULL, "
           "payload_json TEXT NOT NULL, "
           "base_version INTEGER NOT NULL DEFAULT 0, "
           "created_at INTEGER NOT NULL, "
           "attempts INTEGER NOT NULL DEFAULT 0, "
           "next_retry_at INTEGER, "
           "status TEXT NOT NULL DEFAULT 'pending', "
           "last_error TEXT)");
    c.exec("CREATE TABLE IF NOT EXISTS sync_state ("
           "workspace_id TEXT PRIMARY KEY, "
           "last_cursor TEXT, "
           "last_success_at INTEGER, "
           "pending_count INTEGER NOT NULL DEFAULT 0, "
           "last_error TEXT, "
           "updated_at INTEGER NOT NULL)");

    // Only raised, never lowered: a file stamped by a newer schema keeps its higher number. A new
    // file (0) gets kSchemaVersion, and one already at it is not written.
    if (stored < AppDatabase::kSchemaVersion)
        c.exec("PRAGMA user_version = " + std::to_string(AppDatabase::kSchemaVersion));
}

} // namespace marqen::ledger
