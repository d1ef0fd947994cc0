/*
 * Tests for the local snapshot export. ExportTest builds on LedgerTest, puts an AppDao and a
 * CatalogDao over the fixture's connection, and fills the ledger through them or through raw SQL.
 * Each test then reads exportLocalSnapshot's ordered JSON, reduced by keysOf and ids to string
 * lists for comparison. The tests pin the member and column order, value types, the inclusion of
 * archived and acknowledged rows, the exclusion of other workspaces' rows except import archives,
 * and that no transaction is left open afterwards.
 */
#include "core/ledger/appdao.h"
#include "core/ledger/catalogdao.h"
#include "support/testsupport.h"

#include <QRegularExpression>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace marqen::test {
namespace {

using ledger::AppDao;
using ledger::CatalogDao;
using nlohmann::ordered_json;
using Names = std::vector<std::string>;

// Order matters, since ordered_json keeps insertion order and keysOf compares it. The first three
// members are scalars and the rest arrays, which is why the empty-ledger test starts its array
// checks at index 3.
const Names kMembers = {"schema_version", "workspace_id",   "exported_at",        "customers",
                        "invoices",       "payments",       "ledger_entries",     "invoice_terms",
                        "sync_outbox",    "product_categories", "catalog_products", "import_archives",
                        "invoice_items"};

// items() on ordered_json yields keys in insertion order, so the returned list shows the exported
// order.
Names keysOf(const ordered_json &object)
{
    Names names;
    for (const auto &[key, value] : object.items())
        names.push_back(key);
    return names;
}

class ExportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // Runs first because m_db, which both DAOs share, comes from the base fixture.
        LedgerTest::SetUp();
        dao = std::make_unique<AppDao>(m_db);
        catalog = std::make_unique<CatalogDao>(m_db);
    }

    void exec(const std::string &sql)
    {
        // Waits for the statement to finish, so the rows exist before the next step reads or
        // exports.
        m_db->run([sql](SQLite::Database &c) { c.exec(sql); }).waitForFinished();
    }

    // Each call takes a new snapshot of the ledger as it is at that moment.
    ordered_json exported() { return run(dao->exportLocalSnapshot()); }

    // The ids of a member's rows under `key`, in export order.
    static Names ids(const ordered_json &snapshot, const char *member, const char *key = "id")
    {
        Names out;
        for (const auto &row : snapshot.at(member))
            out.push_back(row.at(key).get<std::string>());
        return out;
    }

    QString invoice(const QString &customer)
    {
        ledger::NewInvoice in;
        in.customerId = customer;
        // The single item is 2 at 25000, adding up to the 50000 total. The invoice has a 1000
        // discount and a 4000 upfront over 3 months.
        in.totalMinor = 50000;
        in.discountMinor = 1000;
        in.invoiceDate = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
        in.firstDueDate = QDateTime(QDate(2026, 4, 10), QTime(0, 0));
        in.method = QStringLiteral("installments");
        in.months = 3;
        in.upfrontMinor = 4000;
        in.items = {{QStringLiteral("بند"), 2, 25000, std::nullopt, std::nullopt}};
        // Returns the new invoice's id, which tests compare with exported ids.
        return run(dao->createInvoiceWithTerms(in));
    }

    std::unique_ptr<AppDao> dao;
    std::unique_ptr<CatalogDao> catalog;
};

TEST_F(ExportTest, EmptyLedgerHasEveryMemberInOrder)
{
    const ordered_json snapshot = exported();
    EXPECT_EQ(keysOf(snapshot), kMembers);
    // The exported schema version is the integer 3.
    EXPECT_EQ(snapshot["schema_version"], 3);
    EXPECT_EQ(snapshot["workspace_id"], "default");
    const QString at = QString::fromStdString(snapshot["exported_at"].get<std::string>());
    // exported_at is ISO date and time with exactly three millisecond digits and nothing after, so
    // no zone suffix is allowed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)")).match(at).hasMatch())
        << at.toStdString();
    EXPECT_TRUE(QDateTime::fromString(at, Qt::ISODateWithMs).isValid());
    for (std::size_t i = 3; i < kMembers.size(); ++i) {
        SCOPED_TRACE(kMembers[i]);
        EXPECT_TRUE(snapshot[kMembers[i]].is_array());
        EXPECT_TRUE(snapshot[kMembers[i]].empty());
    }
}

// Every row carries all columns of its table, in table order, with integers as integers and nulls as null.
TEST_F(ExportTest, RowsCarryEveryColumnInTableOrder)
{
    const QString customer = run(dao->createCustomer(QStringLiteral("منى"), std::nullopt, QStringLiteral("ملاحظة")));
    invoice(customer);
    const QString category = run(catalog->saveCategory(std::nullopt, QStringLiteral("أدوات")));
    ledger::CatalogProductInput product;
    product.categoryId = category;
    product.barcode = QStringLiteral("B-1");
    product.name = QStringLiteral("مفك");
    // 9007199254740991 is 2^53-1, the largest integer a double holds exactly. Reading it back as
    // int64 checks that the price goes out as an exact integer.
    product.priceMinor = 9007199254740991;
    run(catalog->saveProduct(product));
    // Raw SQL fills import_archives so that table has a row to check.
    exec("INSERT INTO import_archives (id, source_json, imported_at) VALUES ('imp-1', '{}', 5)");

    // The expected columns of each table, in the order every exported row must carry them.
    const std::vector<std::pair<std::string, Names>> tables = {
        {"customers",
         {"id", "workspace_id", "name", "phone", "notes", "version", "created_at", "updated_at", "deleted_at"}},
        {"invoices",
         {"id", "workspace_id", "customer_id", "invoice_number", "status", "total_minor", "discount_minor", "notes",
          "is_manual_amount", "invoice_date", "due_date", "version", "created_at", "updated_at", "deleted_at"}},
        {"payments",
         {"id", "workspace_id", "customer_id", "amount_minor", "notes", "payment_date", "idempotency_key", "version",
          "created_at", "updated_at", "deleted_at"}},
        {"ledger_entries",
         {"id", "workspace_id", "customer_id", "source_id", "event_type", "amount_minor", "notes", "occurred_at",
          "created_at"}},
        {"invoice_terms",
         {"invoice_id", "workspace_id", "customer_id", "method", "upfront_minor", "months", "first_due_date"}},
        {"sync_outbox",
         {"operation_id", "workspace_id", "entity_type", "entity_id", "operation_type", "payload_json", "base_version",
          "created_at", "attempts", "next_retry_at", "status", "last_error"}},
        {"product_categories", {"id", "workspace_id", "name", "created_at", "updated_at", "version", "deleted_at"}},
        {"catalog_products",
         {"id", "workspace_id", "category_id", "barcode", "name", "price_minor", "image_webp", "description",
          "created_at", "updated_at", "version", "deleted_at"}},
        {"import_archives", {"id", "source_json", "imported_at"}},
        {"invoice_items",
         {"id", "invoice_id", "product_id", "description", "quantity", "unit_price_minor", "discount_minor",
          "created_at"}},
    };
    const ordered_json snapshot = exported();
    for (const auto &[table, columns] : tables) {
        SCOPED_TRACE(table);
        // Requires rows in every table, so the column check below cannot pass on an empty array.
        ASSERT_FALSE(snapshot.at(table).empty());
        for (const auto &row : snapshot.at(table))
            EXPECT_EQ(keysOf(row), columns);
    }
    const ordered_json &c = snapshot["customers"][0];
    EXPECT_TRUE(c["phone"].is_null());
    EXPECT_EQ(c["notes"], "ملاحظة");
    EXPECT_TRUE(c["version"].is_number_integer());
    EXPECT_TRUE(c["deleted_at"].is_null());
    const ordered_json &inv = snapshot["invoices"][0];
    // A flag exported as the integer 0, not as a JSON boolean.
    EXPECT_EQ(inv["is_manual_amount"], 0);
    EXPECT_EQ(inv["status"], "posted");
    EXPECT_EQ(inv["total_minor"], 50000);
    EXPECT_EQ(snapshot["catalog_products"][0]["price_minor"].get<std::int64_t>(), 9007199254740991);
    EXPECT_EQ(snapshot["invoice_items"][0]["quantity"], 2);
    EXPECT_EQ(snapshot["import_archives"][0]["imported_at"], 5);
    EXPECT_EQ(snapshot["ledger_entries"].size(), 2u); // the charge and the upfront receipt
}

TEST_F(ExportTest, ArchivedRowsAreExported)
{
    const QString gone = run(dao->createCustomer(QStringLiteral("قديم"), std::nullopt, std::nullopt));
    run(dao->createCustomer(QStringLiteral("حالي"), std::nullopt, std::nullopt));
    run(dao->softDeleteCustomer(gone));
    const QString category = run(catalog->saveCategory(std::nullopt, QStringLiteral("قديم")));
    ledger::CatalogProductInput product;
    product.categoryId = category;
    product.barcode = QStringLiteral("B-1");
    product.name = QStringLiteral("مفك");
    const QString productId = run(catalog->saveProduct(product));
    run(catalog->archiveCatalog(productId));
    run(catalog->archiveCatalog(category, true));

    const ordered_json snapshot = exported();
    ASSERT_EQ(snapshot["customers"].size(), 2u);
    for (const auto &row : snapshot["customers"]) {
        // Only the soft-deleted customer has an integer deleted_at; the other's is null, and both
        // are exported.
        const bool archived = row["id"] == gone.toStdString();
        EXPECT_EQ(row["deleted_at"].is_number_integer(), archived) << row.dump();
        EXPECT_EQ(row["deleted_at"].is_null(), !archived) << row.dump();
    }
    EXPECT_EQ(ids(snapshot, "product_categories"), Names{category.toStdString()});
    EXPECT_TRUE(snapshot["product_categories"][0]["deleted_at"].is_number_integer());
    EXPECT_EQ(ids(snapshot, "catalog_products"), Names{productId.toStdString()});
    EXPECT_TRUE(snapshot["catalog_products"][0]["deleted_at"].is_number_integer());
    EXPECT_EQ(snapshot["catalog_products"][0]["version"], 1);
}

TEST_F(ExportTest, OutboxRowsAreExportedAcknowledgedOrNot)
{
    run(dao->createCustomer(QStringLiteral("أ"), std::nullopt, std::nullopt));
    run(dao->createCustomer(QStringLiteral("ب"), std::nullopt, std::nullopt));
    // Each created customer queues one outbox row; this reads the first queued row's id.
    const std::string first = scalar("SELECT operation_id FROM sync_outbox ORDER BY rowid LIMIT 1");
    run(dao->markOutboxAcknowledged({QString::fromStdString(first)}));
    // A row of workspace 'other' goes in raw. The export must leave it out, so only the two
    // default rows come back.
    exec("INSERT INTO sync_outbox (operation_id, workspace_id, entity_type, entity_id, operation_type, payload_json, "
         "created_at, status) VALUES ('elsewhere', 'other', 'customer', 'x', 'create', '{}', 1, 'pending')");

    const ordered_json snapshot = exported();
    const ordered_json &rows = snapshot["sync_outbox"];
    ASSERT_EQ(rows.size(), 2u);
    std::multiset<std::string> statuses;
    for (const auto &row : rows) {
        statuses.insert(row["status"].get<std::string>());
        EXPECT_EQ(row["workspace_id"], "default");
        EXPECT_TRUE(row["payload_json"].is_string());
        EXPECT_EQ(row["attempts"], 0);
        EXPECT_TRUE(row["next_retry_at"].is_null());
    }
    EXPECT_EQ(statuses, (std::multiset<std::string>{"acknowledged", "pending"}));
    // The first exported outbox row is the first one queued.
    EXPECT_EQ(snapshot["sync_outbox"][0]["operation_id"], first);
}

// Items go out only with an invoice of this workspace: the join drops lines of a missing or foreign invoice.
TEST_F(ExportTest, ItemsOfMissingOrForeignInvoicesAreLeftOut)
{
    const QString customer = run(dao->createCustomer(QStringLiteral("منى"), std::nullopt, std::nullopt));
    const QString own = invoice(customer);
    exec("INSERT INTO invoices (id, workspace_id, customer_id, status, invoice_date, created_at, updated_at) "
         "VALUES ('foreign-inv', 'other', 'c', 'posted', 1, 1, 1)");
    // One item points at a missing invoice, one at the foreign invoice and one at this workspace's
    // invoice. Items carry no workspace column, so only the join decides.
    exec("INSERT INTO invoice_items (id, invoice_id, description, created_at) VALUES "
         "('orphan-item', 'missing-inv', 'x', 1), ('foreign-item', 'foreign-inv', 'y', 1), "
         "('own-item', '" + own.toStdString() + "', 'z', 2)");
    exec("INSERT INTO customers (id, workspace_id, name, created_at, updated_at) VALUES ('far', 'other', 'x', 1, 1)");
    exec("INSERT INTO import_archives (id, source_json, imported_at) VALUES ('imp-1', '{}', 5), ('imp-2', '[]', 6)");

    const ordered_json snapshot = exported();
    Names items = ids(snapshot, "invoice_items");
    // Two items remain: the raw own-item and the item invoice() created.
    EXPECT_EQ(items.size(), 2u);
    EXPECT_EQ(std::count(items.begin(), items.end(), "own-item"), 1);
    EXPECT_EQ(std::count(items.begin(), items.end(), "orphan-item"), 0);
    EXPECT_EQ(std::count(items.begin(), items.end(), "foreign-item"), 0);
    for (const auto &row : snapshot["invoice_items"])
        EXPECT_EQ(row["invoice_id"], own.toStdString());
    EXPECT_EQ(ids(snapshot, "invoices"), Names{own.toStdString()});
    // The customer of workspace 'other' is left out like the foreign invoice.
    EXPECT_EQ(ids(snapshot, "customers"), Names{customer.toStdString()});
    // The archive of imports is not kept per workspace.
    EXPECT_EQ(ids(snapshot, "import_archives"), (Names{"imp-1", "imp-2"}));
    // Terms are keyed by invoice_id, so ids reads that column.
    EXPECT_EQ(ids(snapshot, "invoice_terms", "invoice_id"), Names{own.toStdString()});
}

// The export reads inside its own transaction and ends it, so the next write is not refused.
TEST_F(ExportTest, LeavesNoTransactionOpen)
{
    run(dao->createCustomer(QStringLiteral("أ"), std::nullopt, std::nullopt));
    (void)exported();
    // sqlite3_get_autocommit returns nonzero only when the connection has no transaction open.
    const bool autocommit =
        m_db->run([](SQLite::Database &c) { return sqlite3_get_autocommit(c.getHandle()) != 0; }).result();
    EXPECT_TRUE(autocommit);
    // A write right after the export succeeds, which also shows no read transaction is blocking
    // it.
    EXPECT_NO_THROW(run(dao->createCustomer(QStringLiteral("ب"), std::nullopt, std::nullopt)));
}

} // namespace
} // namespace marqen::test
