/*
 * Exercises AppDao against the ledger database that LedgerTest provides: each write is checked by
 * reading the tables back with SQL and by decoding the sync_outbox rows it queues. SetUp creates
 * one customer for every test, so the outbox already holds that customer's create row before a
 * test starts. Invoices come from a helper with fixed dates and a manual amount and are then
 * changed per case. Temporary SQLite triggers force failures partway through a write, to show that
 * no table row, outbox row or change notice outlives a failed write. QSignalSpy counts change
 * notices on the database's LocalQueryChanges.
 */
#include "core/ledger/appdao.h"
#include "core/ledger/localquerychanges.h"
#include "core/base/errors.h"
#include "support/testsupport.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <utility>
#include <vector>

namespace marqen::test {
namespace {

using ledger::AppDao;
using ledger::InvoiceLineInput;
using ledger::NewInvoice;
using nlohmann::ordered_json;

// Matches a lowercase version-4 UUID: the third group starts with 4, and the fourth group starts
// with 8, 9, a or b.
const QRegularExpression kUuid4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

class AppDaoTest : public LedgerTest
{
protected:
    // LedgerTest::SetUp must run first because it creates m_db. The customer made here gives every
    // test one outbox row to begin with.
    void SetUp() override
    {
        LedgerTest::SetUp();
        dao = std::make_unique<AppDao>(m_db);
        customer = run(dao->createCustomer(QStringLiteral("أحمد"), QStringLiteral("0100"), std::nullopt));
    }

    // Builds an installments, cash or credit invoice for the fixture's customer. The first due
    // date is one month after the invoice date, at midnight. months defaults to 1, and
    // manualAmount is always set.
    NewInvoice invoice(const QString &method, std::int64_t total, std::int64_t upfront, int months = 1)
    {
        NewInvoice in;
        in.customerId = customer;
        in.totalMinor = total;
        in.invoiceDate = QDateTime(QDate(2026, 3, 10), QTime(14, 30));
        in.firstDueDate = QDateTime(QDate(2026, 4, 10), QTime(0, 0));
        in.method = method;
        in.months = months;
        in.upfrontMinor = upfront;
        in.manualAmount = true;
        return in;
    }

    // where is pasted into the SQL as written; the default "1" selects every row. Rows come back
    // in insertion order (rowid). Payloads are parsed into ordered_json so that the stored key
    // order survives, which the dump() and keysOf comparisons depend on.
    std::vector<ordered_json> outbox(const std::string &where = "1")
    {
        return m_db
            ->run([where](SQLite::Database &c) {
                std::vector<ordered_json> rows;
                SQLite::Statement s(c, "SELECT entity_type, operation_type, entity_id, payload_json, status, "
                                       "base_version, workspace_id FROM sync_outbox WHERE "
                                       + where + " ORDER BY rowid");
                while (s.executeStep()) {
                    ordered_json row;
                    row["entity_type"] = s.getColumn(0).getString();
                    row["operation_type"] = s.getColumn(1).getString();
                    row["entity_id"] = s.getColumn(2).getString();
                    row["payload"] = ordered_json::parse(s.getColumn(3).getString());
                    row["status"] = s.getColumn(4).getString();
                    row["base_version"] = s.getColumn(5).getInt64();
                    row["workspace_id"] = s.getColumn(6).getString();
                    rows.push_back(row);
                }
                return rows;
            })
            .result();
    }

    std::int64_t outstanding()
    {
        // Charges are positive and receipts negative in ledger_entries, so the sum is what the
        // customer still owes. IFNULL turns "no entries" into 0 instead of NULL, which std::stoll
        // could not parse.
        return std::stoll(scalar("SELECT IFNULL(SUM(amount_minor), 0) FROM ledger_entries WHERE customer_id = '"
                                 + customer.toStdString() + "'"));
    }

    std::unique_ptr<AppDao> dao;
    QString customer;
};

// Returns the keys in stored order, so a test can check both which fields a payload has and their
// order.
std::vector<std::string> keysOf(const ordered_json &object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

TEST_F(AppDaoTest, CustomerWritesAndTheirOutboxRows)
{
    EXPECT_TRUE(kUuid4.match(customer).hasMatch()) << customer.toStdString();
    run(dao->updateCustomer(customer, QStringLiteral("أحمد علي"), std::nullopt, QStringLiteral("جار")));
    run(dao->softDeleteCustomer(customer));

    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 3u);
    const std::string id = customer.toStdString();
    // The create payload carries workspace_id and every field, with null for unset notes. The
    // update payload drops workspace_id and sends phone as null, because the update passed
    // std::nullopt for it. The delete payload carries only the id.
    EXPECT_EQ(rows[0]["payload"].dump(),
              ordered_json::parse(R"({"id":")" + id + R"(","workspace_id":"default","name":"أحمد","phone":"0100","notes":null})").dump());
    EXPECT_EQ(rows[1]["payload"].dump(),
              ordered_json::parse(R"({"id":")" + id + R"(","name":"أحمد علي","phone":null,"notes":"جار"})").dump());
    EXPECT_EQ(rows[2]["payload"].dump(), R"({"id":")" + id + R"("})");
    const char *operations[] = {"create", "update", "delete"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["entity_type"], "customer");
        EXPECT_EQ(rows[i]["operation_type"], operations[i]);
        EXPECT_EQ(rows[i]["entity_id"], id);
        EXPECT_EQ(rows[i]["status"], "pending");
        // All three rows share base version 0, including the update row, even though the
        // customer's own version moved.
        EXPECT_EQ(rows[i]["base_version"], 0);
        EXPECT_EQ(rows[i]["workspace_id"], "default");
    }
    // An update counts as a version; archiving does not.
    EXPECT_EQ(scalar("SELECT version FROM customers"), "1");
    // "<null>" is how scalar renders SQL NULL, so this checks that archiving set deleted_at.
    EXPECT_NE(scalar("SELECT deleted_at FROM customers"), "<null>");
    // The update's std::nullopt phone cleared the stored phone as well, not just the payload
    // field.
    EXPECT_EQ(scalar("SELECT phone FROM customers"), "<null>");
}

TEST_F(AppDaoTest, CashInvoiceLeavesNothingOutstanding)
{
    // A total of 50000 with a 5000 discount leaves a net of 45000. The upfront 45000 pays all of
    // it, as cash requires, so the charge of +45000 and the receipt of −45000 sum to 0.
    auto in = invoice(QStringLiteral("cash"), 50000, 45000);
    in.discountMinor = 5000;
    const QString id = run(dao->createInvoiceWithTerms(in));

    EXPECT_EQ(scalar("SELECT status || ',' || version || ',' || is_manual_amount FROM invoices"), "posted,1,1");
    // Ordering by amount descending fixes the concatenation order: the charge first, then the
    // receipt.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(event_type || ':' || amount_minor) FROM "
                     "(SELECT * FROM ledger_entries ORDER BY amount_minor DESC)"),
              "invoice_charge:45000,payment_receipt:-45000");
    EXPECT_EQ(outstanding(), 0);
    // The upfront payment's idempotency key and its Arabic note both embed the invoice id, which
    // ties the payment to that invoice.
    EXPECT_EQ(scalar("SELECT idempotency_key FROM payments"), "invoice-upfront:" + id.toStdString());
    EXPECT_EQ(scalar("SELECT notes FROM payments"), "دفعة مقدمة للفاتورة " + id.toStdString());
    EXPECT_EQ(scalar("SELECT payment_date = invoice_date FROM payments, invoices"), "1");
    EXPECT_EQ(scalar("SELECT due_date = first_due_date FROM invoices, invoice_terms"), "1");
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 4u); // customer, invoice create, invoice update, payment create
    // Creating and posting are separate outbox rows. The posting update carries only the id and
    // the new status.
    EXPECT_EQ(rows[2]["payload"].dump(), R"({"id":")" + id.toStdString() + R"(","status":"posted"})");
    EXPECT_EQ(rows[3]["entity_type"], "payment");
    // The payment payload has no date field, and its key order is fixed.
    EXPECT_EQ(keysOf(rows[3]["payload"]),
              (std::vector<std::string>{"id", "workspace_id", "customer_id", "amount_minor", "idempotency_key", "notes"}));
}

TEST_F(AppDaoTest, InvoicePayloadCarriesLinesAsGivenAndLocalDates)
{
    auto in = invoice(QStringLiteral("installments"), 30000, 0, 3);
    in.notes = QStringLiteral("ثلاجة");
    // The first line sets quantity 2 and discount 0 explicitly. The second leaves quantity and
    // discount unset and names a product, to show how each form is carried.
    in.items = {InvoiceLineInput{QStringLiteral("ثلاجة"), 2, 10000, 0, std::nullopt},
                InvoiceLineInput{QStringLiteral("توصيل"), std::nullopt, 10000, std::nullopt, QStringLiteral("p-1")}};
    const QString id = run(dao->createInvoiceWithTerms(in));

    const auto rows = outbox("entity_type = 'invoice'");
    ASSERT_EQ(rows.size(), 2u); // no upfront: create and update only
    const ordered_json &payload = rows[0]["payload"];
    EXPECT_EQ(keysOf(payload), (std::vector<std::string>{"id", "workspace_id", "customer_id", "total_minor",
                                                         "discount_minor", "invoice_date", "notes", "items",
                                                         "payment_terms"}));
    // Dates are written as local times with milliseconds and no zone offset.
    EXPECT_EQ(payload["invoice_date"], "2026-03-10T14:30:00.000");
    // The payload keeps the lines as given: unset fields are left out rather than filled with
    // defaults.
    EXPECT_EQ(payload["items"].dump(), R"([{"description":"ثلاجة","quantity":2,"unit_price_minor":10000,"discount_minor":0},)"
                                       R"({"description":"توصيل","unit_price_minor":10000,"product_id":"p-1"}])");
    EXPECT_EQ(payload["payment_terms"].dump(),
              R"({"method":"installments","upfront_minor":0,"months":3,"first_due_date":"2026-04-10T00:00:00.000"})");
    EXPECT_EQ(count("payments"), 0);
    // Stored rows get defaults: quantity 1 and discount 0. Ordering by description descending puts
    // the first line first, because ث sorts after ت.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(quantity || '/' || discount_minor || '/' || IFNULL(product_id, '-')) "
                     "FROM (SELECT * FROM invoice_items ORDER BY description DESC)"),
              "2/0/-,1/0/p-1");
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT created_at) FROM invoice_items"), "1");
    // The invoice's notes are copied to its ledger charge, which is found by source_id.
    EXPECT_EQ(scalar("SELECT notes FROM ledger_entries WHERE source_id = '" + id.toStdString() + "'"), "ثلاجة");
}

TEST_F(AppDaoTest, InvoiceRulesAreCheckedBeforeAnyWrite)
{
    struct Case
    {
        const char *name;
        std::function<void(NewInvoice &)> change;
        const char *message; // nullptr: accepted
    };
    // Every case starts from an installments invoice of 12000 over 12 months with no upfront and
    // changes one thing. The cases mark the boundaries: months run from 1 to 120, and the first
    // due may fall at midnight on the invoice day but not at 23:59 the day before. Credit is
    // accepted both when paid in full and when due before the invoice.
    const Case cases[] = {
        {"zero total", [](NewInvoice &i) { i.totalMinor = 0; }, "Invalid invoice terms"},
        {"negative discount", [](NewInvoice &i) { i.discountMinor = -1; }, "Invalid invoice terms"},
        {"discount eats the total", [](NewInvoice &i) { i.discountMinor = i.totalMinor; }, "Invalid invoice terms"},
        {"negative upfront", [](NewInvoice &i) { i.upfrontMinor = -1; }, "Invalid invoice terms"},
        {"upfront above net", [](NewInvoice &i) { i.upfrontMinor = i.totalMinor + 1; }, "Invalid invoice terms"},
        {"months 0", [](NewInvoice &i) { i.months = 0; }, "Invalid invoice terms"},
        {"months 121", [](NewInvoice &i) { i.months = 121; }, "Invalid invoice terms"},
        {"unknown method", [](NewInvoice &i) { i.method = QStringLiteral("barter"); }, "Invalid invoice terms"},
        {"cash not paid in full",
         [](NewInvoice &i) {
             i.method = QStringLiteral("cash");
             i.upfrontMinor = 100;
         },
         "Invalid payment schedule"},
        {"installments paid in full", [](NewInvoice &i) { i.upfrontMinor = i.totalMinor; }, "Invalid payment schedule"},
        {"first due the day before",
         [](NewInvoice &i) { i.firstDueDate = QDateTime(i.invoiceDate.date().addDays(-1), QTime(23, 59)); },
         "Invalid payment schedule"},
        {"first due on the invoice day",
         [](NewInvoice &i) { i.firstDueDate = QDateTime(i.invoiceDate.date(), QTime(0, 0)); }, nullptr},
        {"credit paid in full",
         [](NewInvoice &i) {
             i.method = QStringLiteral("credit");
             i.upfrontMinor = i.totalMinor;
         },
         nullptr},
        {"credit due before the invoice",
         [](NewInvoice &i) {
             i.method = QStringLiteral("credit");
             i.firstDueDate = i.invoiceDate.addDays(-30);
         },
         nullptr},
        {"120 months", [](NewInvoice &i) { i.months = 120; }, nullptr},
    };
    for (const Case &c : cases) {
        auto in = invoice(QStringLiteral("installments"), 12000, 0, 12);
        c.change(in);
        // Counts are taken per case, because accepted cases keep adding invoices as the loop goes
        // on.
        const auto invoicesBefore = count("invoices");
        const auto outboxBefore = count("sync_outbox");
        if (c.message) {
            try {
                run(dao->createInvoiceWithTerms(in));
                ADD_FAILURE() << c.name << ": accepted";
            } catch (const ArgumentError &e) {
                EXPECT_STREQ(e.what(), c.message) << c.name;
            }
            // The unchanged invoice and outbox counts show that the rules are checked before
            // anything is written.
            EXPECT_EQ(count("invoices"), invoicesBefore) << c.name;
            EXPECT_EQ(count("sync_outbox"), outboxBefore) << c.name;
        } else {
            EXPECT_NO_THROW(run(dao->createInvoiceWithTerms(in))) << c.name;
            EXPECT_EQ(count("invoices"), invoicesBefore + 1) << c.name;
        }
    }
}

TEST_F(AppDaoTest, FailureInsideTheInvoiceTransactionRollsEverythingBack)
{
    // The upfront receipt is the last write of the transaction; refusing it must undo all before it.
    m_db->run([](SQLite::Database &c) {
          // A TEMP trigger lives only on this connection. It aborts only payment_receipt inserts,
          // so the invoice's own writes succeed until then.
          c.exec("CREATE TEMP TRIGGER refuse_receipts BEFORE INSERT ON ledger_entries "
                 "WHEN NEW.event_type = 'payment_receipt' BEGIN SELECT RAISE(ABORT, 'refused'); END");
      }).waitForFinished();
    // The spy is attached before the failing call, so a notice raised for any part of the
    // rolled-back work would be counted.
    QSignalSpy notices(m_db->changes().get(), &ledger::LocalQueryChanges::changed);
    auto in = invoice(QStringLiteral("installments"), 12000, 2000, 6);
    in.items = {InvoiceLineInput{QStringLiteral("شاشة"), 1, 12000, 0, std::nullopt}};
    // The trigger's abort reaches the caller as SQLite::Exception, not as one of the DAO's own
    // error types.
    EXPECT_THROW(run(dao->createInvoiceWithTerms(in)), SQLite::Exception);
    for (const char *table : {"invoices", "invoice_items", "invoice_terms", "payments", "ledger_entries"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(count("sync_outbox"), 1); // the customer's
    // Queued signals are delivered only once the event loop runs, so events are processed before
    // the spy's count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(notices.count(), 0);
}

// A customer write and its outbox row are one unit: neither stays without the other, and a write to a customer
// that does not exist queues nothing.
TEST_F(AppDaoTest, CustomerWritesKeepTheirOutboxRowOrNothing)
{
    const std::int64_t outboxBefore = count("sync_outbox");
    // Each write targets an id that is not in the table. Each must throw StateError naming that id
    // and leave the outbox count as it was.
    for (const auto &[name, write] : std::vector<std::pair<const char *, std::function<QCoro::Task<>()>>>{
             {"update", [&] { return dao->updateCustomer(QStringLiteral("nobody"), QStringLiteral("X"), {}, {}); }},
             {"archive", [&] { return dao->softDeleteCustomer(QStringLiteral("nobody")); }}}) {
        try {
            run(write());
            ADD_FAILURE() << name << " of a missing customer was accepted";
        } catch (const StateError &e) {
            EXPECT_STREQ(e.what(), "Customer nobody not found") << name;
        }
        EXPECT_EQ(count("sync_outbox"), outboxBefore) << name;
    }

    m_db->run([](SQLite::Database &c) {
          // With every outbox insert aborted, each customer write must fail as a whole, including
          // create, which would otherwise leave a customer with no outbox row.
          c.exec("CREATE TEMP TRIGGER outbox_down BEFORE INSERT ON sync_outbox "
                 "BEGIN SELECT RAISE(ABORT, 'outbox unavailable'); END");
      }).waitForFinished();
    const std::string before = scalar("SELECT name || '|' || version FROM customers WHERE id = '" + customer.toStdString() + "'");
    const std::int64_t customersBefore = count("customers");
    EXPECT_THROW(run(dao->createCustomer(QStringLiteral("Twice?"), std::nullopt, std::nullopt)), SQLite::Exception);
    EXPECT_THROW(run(dao->updateCustomer(customer, QStringLiteral("Renamed"), std::nullopt, std::nullopt)),
                 SQLite::Exception);
    EXPECT_THROW(run(dao->softDeleteCustomer(customer)), SQLite::Exception);
    // Nothing of the refused writes stayed: trying again cannot give the customer twice.
    EXPECT_EQ(count("customers"), customersBefore);
    EXPECT_EQ(scalar("SELECT name || '|' || version FROM customers WHERE id = '" + customer.toStdString() + "'"),
              before);
    // Checks that the archive attempt was undone, not just the rename.
    EXPECT_EQ(scalar("SELECT deleted_at IS NULL FROM customers WHERE id = '" + customer.toStdString() + "'"), "1");
}

TEST_F(AppDaoTest, SamePaymentKeyRecordsOnce)
{
    QSignalSpy notices(m_db->changes().get(), &ledger::LocalQueryChanges::changed);
    const QDateTime when(QDate(2026, 5, 1), QTime(9, 0));
    run(dao->addPayment(2500, customer, QStringLiteral("key-1"), QStringLiteral("نقدي"), when));
    // A second call with the same key returns without throwing and writes nothing: one payment,
    // one ledger entry, one outbox row and one notice.
    run(dao->addPayment(2500, customer, QStringLiteral("key-1"), QStringLiteral("نقدي"), when));
    EXPECT_EQ(count("payments"), 1);
    EXPECT_EQ(count("ledger_entries"), 1);
    EXPECT_EQ(count("sync_outbox WHERE entity_type = 'payment'"), 1);
    EXPECT_EQ(notices.count(), 1);
    // No invoice charge exists for this customer, so the lone receipt leaves the balance at −2500.
    EXPECT_EQ(outstanding(), -2500);
    EXPECT_EQ(scalar("SELECT occurred_at = payment_date FROM ledger_entries, payments"), "1");
    // The fourth argument ends up as the ledger entry's notes.
    EXPECT_EQ(scalar("SELECT notes FROM ledger_entries"), "نقدي");
}

TEST_F(AppDaoTest, PostingRefusesMissingAndPostedInvoices)
{
    // createInvoiceWithTerms already posts the invoice, so an explicit post counts as a second
    // posting and is refused.
    const QString id = run(dao->createInvoiceWithTerms(invoice(QStringLiteral("credit"), 1000, 0)));
    try {
        run(dao->postInvoice(id));
        ADD_FAILURE() << "posted twice";
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), "Invoice already posted or voided");
    }
    try {
        run(dao->postInvoice(QStringLiteral("missing")));
        ADD_FAILURE() << "posted a missing invoice";
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), "Invoice missing not found");
    }
    // A credit invoice with no upfront writes only its charge, so a single entry shows that
    // neither refused post wrote anything.
    EXPECT_EQ(count("ledger_entries"), 1);
}

TEST_F(AppDaoTest, UpfrontInvoiceNotifiesForThePaymentAndTheInvoice)
{
    QSignalSpy notices(m_db->changes().get(), &ledger::LocalQueryChanges::changed);
    run(dao->createInvoiceWithTerms(invoice(QStringLiteral("installments"), 12000, 2000, 5)));
    // An upfront payment adds a second notice to the invoice's; without one, only the invoice
    // notifies.
    EXPECT_EQ(notices.count(), 2);
    notices.clear();
    run(dao->createInvoiceWithTerms(invoice(QStringLiteral("installments"), 12000, 0, 5)));
    EXPECT_EQ(notices.count(), 1);
}

TEST_F(AppDaoTest, OutboxAcknowledgement)
{
    run(dao->markOutboxAcknowledged({})); // nothing to run, nothing to fail
    // The only row so far is the SetUp customer's create row.
    const std::string first = scalar("SELECT operation_id FROM sync_outbox");
    run(dao->createCustomer(QStringLiteral("B"), std::nullopt, std::nullopt));
    // The unknown id is ignored without an error. Only the first row is acknowledged, so customer
    // B's row stays pending.
    run(dao->markOutboxAcknowledged({QString::fromStdString(first), QStringLiteral("unknown")}));
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(status) FROM (SELECT status FROM sync_outbox ORDER BY rowid)"),
              "acknowledged,pending");
}

TEST_F(AppDaoTest, SyncStateKeepsCursorAndClearsErrorOnSuccess)
{
    run(dao->updateSyncState({QStringLiteral("7"), std::nullopt, 1000}));
    // The three fields are, in order, the cursor, the error and the success time, as the query
    // below reads them back. std::nullopt leaves a field as it was, so this call only records the
    // error.
    run(dao->updateSyncState({std::nullopt, QStringLiteral("REVISION_CONFLICT"), std::nullopt}));
    EXPECT_EQ(scalar("SELECT last_cursor || ',' || last_success_at || ',' || last_error FROM sync_state"),
              "7,1000,REVISION_CONFLICT");
    // A new cursor with a success time clears the stored error, while the cursor and time move
    // forward.
    run(dao->updateSyncState({QStringLiteral("8"), std::nullopt, 2000}));
    EXPECT_EQ(scalar("SELECT last_cursor || ',' || last_success_at || ',' || IFNULL(last_error, 'none') FROM sync_state"),
              "8,2000,none");
    EXPECT_EQ(scalar("SELECT pending_count FROM sync_state"), "0");
}

} // namespace
} // namespace marqen::test
