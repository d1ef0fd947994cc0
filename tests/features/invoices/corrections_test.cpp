// Corrections without deleting: opening balances, voids, returns and balance corrections, alone and mixed, as the
// balance, the dues and the statement read them afterwards.
#include "core/base/errors.h"
#include "core/ledger/appdao.h"
#include "core/ledger/correctiondao.h"
#include "core/ledger/ledgerdocument.h"
#include "features/accounts/accountstatement.h"
#include "features/accounts/dueallocation.h"
#include "features/accounts/invoiceterms.h"
#include "support/testsupport.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

namespace marqen::test {
namespace {

using customers::AccountStatement;
using customers::StatementMovement;

// Default invoice date: the sales in `sell` are dated here unless a later date is passed, and the
// refusal `void_dated_before_the_invoice` goes one day before it.
const QDateTime kInvoiceDay(QDate(2026, 1, 5), QTime(0, 0));
// Date for corrections. It falls after the fixed payment date in `pay` (2026-02-20), so
// corrections sort after the payments in the statement.
const QDateTime kLater(QDate(2026, 3, 10), QTime(12, 0));

// The scenario tables below drive the fixture from outside: its steps are public.
class CorrectionsTest : public LedgerTest
{
public:
    // The base setup runs first. Both DAOs are then built over the same `m_db` that every reader
    // below queries through `m_db->run`, so what one writes the others see.
    void SetUp() override
    {
        LedgerTest::SetUp();
        dao = std::make_unique<ledger::AppDao>(m_db);
        corrections = std::make_unique<ledger::CorrectionDao>(m_db);
    }

    // Stores the new id in `customer`, which every other helper and correction uses, so a scenario
    // must call this before anything else. An opening balance of 2500 is stored as a `-2500`
    // adjustment sourced by the customer id, and an opening of zero writes no entry.
    QString addCustomer(std::optional<ledger::OpeningBalance> opening = std::nullopt)
    {
        // `run` waits on the DAO's result and rethrows its failure, which the refusal tests catch.
        customer = run(dao->createCustomer(QStringLiteral("سعاد"), std::nullopt, std::nullopt, opening));
        return customer;
    }

    // An invoice of `total`, first due a month after its date.
    QString sell(const QString &method, std::int64_t total, std::int64_t upfront, int months,
                 const QDateTime &date = kInvoiceDay)
    {
        // The invoice belongs to whichever customer `addCustomer` stored last. An `upfront` amount
        // shows in the statement as a separate cash payment line, for example the `-600` in
        // `void_after_partial_payment_leaves_credit`.
        ledger::NewInvoice in;
        in.customerId = customer;
        in.totalMinor = total;
        in.invoiceDate = date;
        in.firstDueDate = date.addMonths(1);
        in.method = method;
        in.months = months;
        in.upfrontMinor = upfront;
        in.manualAmount = true;
        // Overwrites `invoice`, so later corrections target the most recent sale;
        // `void_moves_payments_to_other_dues` restores the earlier id afterwards.
        invoice = run(dao->createInvoiceWithTerms(in));
        return invoice;
    }

    // A payment on the customer as a whole, not on one invoice, always dated 2026-02-20: after the
    // default invoice day and before `kLater`.
    void pay(std::int64_t amount)
    {
        // The pre-increment gives each call its own key (`key-1`, `key-2`, …) from the counter
        // that `arrive` also advances.
        run(dao->addPayment(amount, customer, QStringLiteral("key-%1").arg(++keys), std::nullopt,
                            QDateTime(QDate(2026, 2, 20), QTime(9, 0))));
    }

    // A correction of the current invoice written on another device, as the sync brings it in: the entry as that
    // device stored it (a return under its own source, a void as the status and the reversal of what it knew).
    void arrive(const char *eventType, std::int64_t amount, const QDateTime &at, const QString &reason)
    {
        // Only `refund` is treated as a return; any other type, such as `reversal` below, is
        // written against the invoice itself and also voids it.
        const bool refund = QLatin1String(eventType) == QLatin1String("refund");
        // A refund gets its own source under `<invoice>/return/`, the prefix `recordReturn` uses,
        // so the readers attribute it to the invoice the same way.
        const std::string source = (refund ? invoice + QStringLiteral("/return/other-%1").arg(++keys) : invoice).toStdString();
        // Column order matches the INSERT below: id, customer, source, type, amount, notes,
        // occurred_at in milliseconds. A refund advances `keys` twice (source and id), a reversal
        // once.
        const std::vector<std::string> values{QStringLiteral("other-%1").arg(++keys).toStdString(), customer.toStdString(),
                                              source, eventType, std::to_string(amount), reason.toStdString(),
                                              std::to_string(at.toMSecsSinceEpoch())};
        const std::string id = invoice.toStdString();
        // The entry is written straight into the tables, not through `CorrectionDao`, so its
        // amount is stored as given even when it exceeds what the invoice still holds. Example: a
        // `2500` refund after a `2000` return on a `3000` invoice; the readers must cap it
        // themselves.
        m_db->run([values, refund, id](SQLite::Database &c) {
                SQLite::Statement s(c, "INSERT INTO ledger_entries (id, workspace_id, customer_id, source_id, event_type, "
                                       "amount_minor, notes, occurred_at, created_at) VALUES (?, 'default', ?, ?, ?, ?, ?, ?, ?)");
                // The first seven values fill placeholders 1 to 7; `created_at` (8) reuses the
                // `occurred_at` milliseconds.
                for (int i = 0; i < 7; ++i)
                    s.bind(i + 1, values[std::size_t(i)]);
                s.bind(8, values[6]);
                s.exec();
                // A void from elsewhere sets only the status. The reversal amount is whatever that
                // device knew, for example the full `3000` in
                // `void_elsewhere_of_the_whole_invoice_after_a_return`.
                if (!refund) {
                    SQLite::Statement u(c, "UPDATE invoices SET status = 'voided' WHERE id = ?");
                    u.bind(1, id);
                    u.exec();
                }
            })
            .waitForFinished();
    }

    [[nodiscard]] ledger::CustomerBalance balance()
    {
        // The id is copied into the lambda so the read uses the customer current at call time.
        const QString id = customer;
        return m_db->run([id](SQLite::Database &c) { return ledger::AppDao::readBalance(c, id); }).result();
    }

    // Positive means the customer owes and negative means credit, as in the scenarios'
    // `outstanding` column.
    [[nodiscard]] std::int64_t outstanding() { return ledger::CustomerBalanceSummary::fromBalance(balance()).outstanding; }

    [[nodiscard]] std::vector<ledger::InvoiceModel> invoices()
    {
        return m_db->run([](SQLite::Database &c) { return ledger::AppDao::readAllInvoices(c); }).result();
    }

    // Every due of the customer (credit ones too), with payments applied.
    [[nodiscard]] std::vector<accounts::ScheduledDue> dues()
    {
        // Terms are read for all invoices; `allocateCustomerDues` then spreads only the customer's
        // current `outstanding` over the dues. Payments, returns and corrections therefore reach
        // the dues through that one total.
        const auto terms = accounts::InvoiceTerms::fromRows(
            m_db->run([](SQLite::Database &c) { return ledger::AppDao::readInvoiceTerms(c); }).result());
        return accounts::allocateCustomerDues(invoices(), outstanding(), terms);
    }

    [[nodiscard]] AccountStatement statement()
    {
        const QString id = customer;
        std::vector<StatementMovement> movements;
        for (const auto &row :
             m_db->run([id](SQLite::Database &c) { return ledger::AppDao::readCustomerLedger(c, id); }).result())
            movements.push_back(StatementMovement::fromLedger(row));
        // The window runs from 2025-01-01 to 2027-01-01, covering every date used here, so no
        // movement falls outside it.
        return AccountStatement(QDateTime(QDate(2025, 1, 1), QTime(0, 0)), std::move(movements),
                                QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
    }

    // Customer, invoice and payment writes go through this DAO; `corrections` handles voids,
    // returns and balance adjustments.
    std::unique_ptr<ledger::AppDao> dao;
    std::unique_ptr<ledger::CorrectionDao> corrections;
    QString customer;
    QString invoice;
    // Shared counter for payment keys and the ids of arrived entries. It keeps each generated key
    // distinct within one test.
    int keys = 0;
};

// One expected statement line: charges are positive, payments, returns and reversals negative.
struct Line
{
    // Compared as UTF-8 against the movement's description label.
    const char *description;
    std::int64_t amount;
    // The movement's notes must then be `std::nullopt`, not an empty string.
    const char *reason; // nullptr: none
};

struct Due
{
    // The due as scheduled, after any return has shrunk it.
    std::int64_t amount;
    // What is left of it once the customer's outstanding has been allocated.
    std::int64_t remaining;
};

struct Scenario
{
    // Also the gtest case name, so it must be unique and made only of letters, digits and
    // underscores.
    const char *name;
    std::function<void(CorrectionsTest &)> steps;
    // Also the statement's closing figure and the exported document's balance.
    std::int64_t outstanding;
    std::vector<Due> dues;         // oldest first
    std::vector<Line> statement;   // in statement order
    // Checked on the invoice whose id `t.invoice` holds when the steps end.
    const char *status;            // of the last invoice sold; nullptr when none
    std::int64_t invoiceCount;     // rows of the invoices list
    // The balance's figures: a voided sale is in neither (its charge and what cancels it leave both).
    std::int64_t invoiced;
    // Example: an opening balance of 1500 gives `-1500`, a return of 1500 gives `+1500`, and an
    // `adjustBalance` of `+200` then `-500` gives `-200 + 500 = 300`.
    std::int64_t adjustments;      // as stored: negative raises what is owed
};

// Gtest prints the parameter by name in failure messages instead of dumping its bytes.
void PrintTo(const Scenario &c, std::ostream *os)
{
    *os << c.name;
}

const std::vector<Scenario> kScenarios = {
    {"opening_balance_alone",
     [](CorrectionsTest &t) { t.addCustomer(ledger::OpeningBalance{1500, QDateTime(QDate(2026, 1, 1), QTime(0, 0))}); },
     1500, {}, {{"رصيد افتتاحي", 1500, nullptr}}, nullptr, 0, 0, -1500},
    {"opening_credit_alone",
     [](CorrectionsTest &t) { t.addCustomer(ledger::OpeningBalance{-700, QDateTime(QDate(2026, 1, 1), QTime(0, 0))}); },
     -700, {}, {{"رصيد افتتاحي", -700, nullptr}}, nullptr, 0, 0, 700},
    {"opening_absorbs_payments_before_the_dues",
     [](CorrectionsTest &t) {
         // The opening 1000 and the sale of 3000 minus the 1500 paid leave 2500. The payment
         // clears the opening balance first, and the remaining 500 comes off the first due
         // (remaining 500).
         t.addCustomer(ledger::OpeningBalance{1000, kInvoiceDay});
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         t.pay(1500);
     },
     2500, {{1000, 500}, {1000, 1000}, {1000, 1000}},
     {{"رصيد افتتاحي", 1000, nullptr}, {"فاتورة بيع", 3000, nullptr}, {"دفعة نقدية", -1500, nullptr}}, "posted", 1, 3000, -1000},
    {"void_unpaid",
     [](CorrectionsTest &t) {
         t.addCustomer();
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         // The reason has surrounding spaces; the statement expects it trimmed.
         run(t.corrections->voidInvoice(t.invoice, QStringLiteral("  بيع بالخطأ "), kLater));
     },
     0, {}, {{"فاتورة بيع", 3000, nullptr}, {"عكس قيد", -3000, "بيع بالخطأ"}}, "voided", 1, 0, 0},
    {"void_after_partial_payment_leaves_credit",
     [](CorrectionsTest &t) {
         t.addCustomer();
         // Paid 600 upfront plus 800 comes to 1400. The void reverses the full 3000, so `3000 -
         // 1400 - 3000 = -1400` credit. `invoiced` drops to 0 because the voided charge leaves the
         // figures with its reversal.
         t.sell(QStringLiteral("installments"), 3000, 600, 3);
         t.pay(800);
         run(t.corrections->voidInvoice(t.invoice, QStringLiteral("أعاد البضاعة"), kLater));
     },
     -1400, {},
     {{"فاتورة بيع", 3000, nullptr},
      {"دفعة نقدية", -600, nullptr},
      {"دفعة نقدية", -800, nullptr},
      {"عكس قيد", -3000, "أعاد البضاعة"}},
     "voided", 1, 0, 0},
    {"void_moves_payments_to_other_dues",
     [](CorrectionsTest &t) {
         t.addCustomer();
         t.sell(QStringLiteral("credit"), 2000, 0, 1);
         const QString kept = t.invoice;
         // Dated one day later, so this invoice is the newer of the two.
         t.sell(QStringLiteral("installments"), 3000, 0, 3, kInvoiceDay.addDays(1));
         t.pay(1000); // shared between both invoices' first dues until the void
         run(t.corrections->voidInvoice(t.invoice, QStringLiteral("خطأ"), kLater));
         // After the void only the credit invoice's single due of 2000 is left, with 1000
         // remaining. The voided invoice still counts in the two-row list.
         t.invoice = kept;
     },
     1000, {{2000, 1000}},
     {{"فاتورة بيع", 2000, nullptr}, {"فاتورة بيع", 3000, nullptr}, {"دفعة نقدية", -1000, nullptr},
      {"عكس قيد", -3000, "خطأ"}},
     "posted", 2, 2000, 0},
    {"return_shrinks_the_last_dues",
     [](CorrectionsTest &t) {
         t.addCustomer();
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         t.pay(1000);
         // `3000 - 1000 - 1500 = 500`. The return takes from the last dues: the third goes and the
         // second drops to 500, and the payment clears the first.
         run(t.corrections->recordReturn(t.invoice, 1500, QStringLiteral("مرتجع جزئي"), kLater));
     },
     500, {{1000, 0}, {500, 500}},
     {{"فاتورة بيع", 3000, nullptr}, {"دفعة نقدية", -1000, nullptr}, {"استرداد", -1500, "مرتجع جزئي"}}, "posted", 1, 3000, 1500},
    {"return_larger_than_what_is_due_leaves_credit",
     [](CorrectionsTest &t) {
         t.addCustomer();
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         t.pay(2000);
         // Paid 2000 plus returned 1500 is 3500 against 3000, so 500 of credit remains and both
         // remaining dues show nothing left.
         run(t.corrections->recordReturn(t.invoice, 1500, QStringLiteral("مرتجع"), kLater));
     },
     -500, {{1000, 0}, {500, 0}},
     {{"فاتورة بيع", 3000, nullptr}, {"دفعة نقدية", -2000, nullptr}, {"استرداد", -1500, "مرتجع"}}, "posted", 1, 3000, 1500},
    {"return_of_a_cash_sale_is_credit",
     [](CorrectionsTest &t) {
         t.addCustomer();
         // Fully paid upfront, so there are no dues and the returned 400 becomes credit.
         t.sell(QStringLiteral("cash"), 1000, 1000, 1);
         run(t.corrections->recordReturn(t.invoice, 400, QStringLiteral("قطعة معيبة"), kLater));
     },
     -400, {},
     {{"فاتورة بيع", 1000, nullptr}, {"دفعة نقدية", -1000, nullptr}, {"استرداد", -400, "قطعة معيبة"}}, "posted", 1, 1000, 400},
    {"corrections_up_and_down",
     [](CorrectionsTest &t) {
         t.addCustomer();
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         // `3000 + 200 - 500 = 2700`. The net 300 comes off the oldest due, which then has 700
         // remaining.
         run(t.corrections->adjustBalance(t.customer, 200, QStringLiteral("فرق سعر"), kLater));
         run(t.corrections->adjustBalance(t.customer, -500, QStringLiteral("خصم تسوية"), kLater.addDays(1)));
     },
     2700, {{1000, 700}, {1000, 1000}, {1000, 1000}},
     {{"فاتورة بيع", 3000, nullptr}, {"تسوية حساب", 200, "فرق سعر"}, {"تسوية حساب", -500, "خصم تسوية"}}, "posted",
     1, 3000, 300},
    {"return_then_void_reverses_only_the_rest",
     [](CorrectionsTest &t) {
         t.addCustomer();
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         // The return already gave back 1000, so the void reverses only the remaining 2000 and the
         // customer ends at 0.
         run(t.corrections->recordReturn(t.invoice, 1000, QStringLiteral("مرتجع"), kLater));
         run(t.corrections->voidInvoice(t.invoice, QStringLiteral("إلغاء"), kLater.addDays(1)));
     },
     0, {}, {{"فاتورة بيع", 3000, nullptr}, {"استرداد", -1000, "مرتجع"}, {"عكس قيد", -2000, "إلغاء"}}, "voided", 1, 0, 0},
    // Two devices correct the same invoice unseen by each other; the sync keeps both entries. What the invoice gives
    // back never exceeds its charge, in whichever order the entries arrived, and the earlier by date counts first.
    {"return_elsewhere_dated_after_the_void_counts_nothing",
     [](CorrectionsTest &t) {
         t.addCustomer();
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         run(t.corrections->voidInvoice(t.invoice, QStringLiteral("إلغاء"), kLater));
         // The void already reversed all 3000, so the later-dated refund appears in the statement
         // with amount 0.
         t.arrive("refund", 1000, kLater.addDays(1), QStringLiteral("مرتجع"));
     },
     0, {}, {{"فاتورة بيع", 3000, nullptr}, {"عكس قيد", -3000, "إلغاء"}, {"استرداد", 0, "مرتجع"}}, "voided", 1, 0, 0},
    {"return_elsewhere_dated_before_the_void_leaves_the_reversal_the_rest",
     [](CorrectionsTest &t) {
         t.addCustomer();
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         run(t.corrections->voidInvoice(t.invoice, QStringLiteral("إلغاء"), kLater));
         // Dated before the void, the refund sorts first and counts its 1000; the stored 3000
         // reversal then shows only the remaining 2000.
         t.arrive("refund", 1000, kLater.addDays(-1), QStringLiteral("مرتجع"));
     },
     0, {}, {{"فاتورة بيع", 3000, nullptr}, {"استرداد", -1000, "مرتجع"}, {"عكس قيد", -2000, "إلغاء"}}, "voided", 1, 0, 0},
    {"void_elsewhere_of_the_whole_invoice_after_a_return",
     [](CorrectionsTest &t) {
         t.addCustomer();
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         t.pay(800);
         run(t.corrections->recordReturn(t.invoice, 1000, QStringLiteral("مرتجع"), kLater));
         // The arriving reversal of 3000 did not know of the return, so it counts 2000. `3000 -
         // 800 - 1000 - 2000 = -800` credit.
         t.arrive("reversal", 3000, kLater.addDays(1), QStringLiteral("إلغاء"));
     },
     -800, {},
     {{"فاتورة بيع", 3000, nullptr},
      {"دفعة نقدية", -800, nullptr},
      {"استرداد", -1000, "مرتجع"},
      {"عكس قيد", -2000, "إلغاء"}},
     "voided", 1, 0, 0},
    {"two_returns_on_two_devices_give_back_at_most_the_invoice",
     [](CorrectionsTest &t) {
         t.addCustomer();
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         t.pay(1000);
         run(t.corrections->recordReturn(t.invoice, 2000, QStringLiteral("أ"), kLater));
         // 2000 of the 3000 was already returned, so the arriving 2500 counts 1000. Together that
         // is the 3000 in `adjustments`, and `3000 - 1000 - 3000 = -1000`.
         t.arrive("refund", 2500, kLater.addDays(2), QStringLiteral("ب"));
     },
     -1000, {},
     {{"فاتورة بيع", 3000, nullptr},
      {"دفعة نقدية", -1000, nullptr},
      {"استرداد", -2000, "أ"},
      {"استرداد", -1000, "ب"}},
     "posted", 1, 3000, 3000},
    {"everything_mixed",
     [](CorrectionsTest &t) {
         t.addCustomer(ledger::OpeningBalance{500, QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
         t.sell(QStringLiteral("installments"), 3000, 0, 3);
         t.pay(1000);
         // `500 + 3000 - 1000 - 600 - 100 = 1800`. The return cuts the last due to 400, the
         // remaining amounts of the dues add up to the 1800, and the shortfall is taken off the
         // oldest due.
         run(t.corrections->recordReturn(t.invoice, 600, QStringLiteral("مرتجع"), kLater));
         run(t.corrections->adjustBalance(t.customer, -100, QStringLiteral("تقريب"), kLater.addDays(1)));
     },
     1800, {{1000, 400}, {1000, 1000}, {400, 400}},
     {{"رصيد افتتاحي", 500, nullptr},
      {"فاتورة بيع", 3000, nullptr},
      {"دفعة نقدية", -1000, nullptr},
      {"استرداد", -600, "مرتجع"},
      {"تسوية حساب", -100, "تقريب"}},
     "posted", 1, 3000, 200},
};

// Gives each scenario a fresh fixture with its own database.
class CorrectionScenarioTest : public CorrectionsTest, public ::testing::WithParamInterface<Scenario>
{
};

TEST_P(CorrectionScenarioTest, BalanceDuesAndStatementAgree)
{
    const Scenario &s = GetParam();
    // The steps run against this fixture, so `customer` and `invoice` afterwards are whatever the
    // steps left.
    s.steps(*this);

    EXPECT_EQ(outstanding(), s.outstanding);
    const ledger::CustomerBalance figures = balance();
    EXPECT_EQ(figures.invoiced, s.invoiced);
    EXPECT_EQ(figures.adjustments, s.adjustments);

    const auto allDues = dues();
    // Fatal, so the indexed loop below never reads past either vector.
    ASSERT_EQ(allDues.size(), s.dues.size());
    std::int64_t remaining = 0;
    for (std::size_t i = 0; i < allDues.size(); ++i) {
        EXPECT_EQ(allDues[i].amountMinor, s.dues[i].amount) << "due " << i;
        EXPECT_EQ(allDues[i].remainingMinor, s.dues[i].remaining) << "due " << i;
        // Summed to check, after the loop, that the allocation never hands out more than the
        // customer owes.
        remaining += allDues[i].remainingMinor;
    }
    // What is still due never exceeds what is owed.
    EXPECT_LE(remaining, std::max<std::int64_t>(s.outstanding, 0));

    const AccountStatement st = statement();
    // Fatal for the same reason as the dues check.
    ASSERT_EQ(st.lines().size(), s.statement.size());
    for (std::size_t i = 0; i < st.lines().size(); ++i) {
        const StatementMovement &m = st.lines()[i].movement;
        EXPECT_EQ(m.description, QString::fromUtf8(s.statement[i].description)) << "line " << i;
        EXPECT_EQ(m.amountMinor, s.statement[i].amount) << "line " << i;
        if (s.statement[i].reason)
            EXPECT_EQ(m.notes, QString::fromUtf8(s.statement[i].reason)) << "line " << i;
        else
            EXPECT_EQ(m.notes, std::nullopt) << "line " << i;
    }
    // The statement's running total must end where the balance readers do.
    EXPECT_EQ(st.closingMinor(), s.outstanding);

    const auto list = invoices();
    EXPECT_EQ(static_cast<std::int64_t>(list.size()), s.invoiceCount);
    // Scenarios with only an opening balance have no invoice to check.
    if (s.status) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto &i) { return i.id == invoice; });
        ASSERT_NE(it, list.end());
        EXPECT_EQ(it->status, QString::fromUtf8(s.status));
    }

    // Every reader of the balance agrees: the list of all customers' balances and a backup's summary.
    const auto all = m_db->run([](SQLite::Database &c) { return ledger::AppDao::readAllBalances(c); }).result();
    const auto own = std::find_if(all.begin(), all.end(), [&](const auto &b) { return b.customerId == customer; });
    // If the list of all balances leaves the customer out, the scenario must expect a zero
    // outstanding.
    if (own != all.end()) {
        EXPECT_EQ(ledger::CustomerBalanceSummary::fromBalance(*own).outstanding, s.outstanding);
        EXPECT_EQ(own->adjustments, s.adjustments);
    } else {
        EXPECT_EQ(s.outstanding, 0);
    }

    // Whatever was written passes the ledger document check every backup import and sync merge applies.
    const auto exported = m_db->run([](SQLite::Database &c) { return ledger::AppDao::exportLocalSnapshotIn(c); }).result();
    // A parse failure is reported as a failed expectation rather than aborting the test.
    EXPECT_NO_THROW({
        const ledger::LedgerDocument document = ledger::LedgerDocument::parse(exported);
        EXPECT_EQ(document.balanceMinor(), s.outstanding);
    });
}

// Test names come from `Scenario::name` instead of an index.
INSTANTIATE_TEST_SUITE_P(Kinds, CorrectionScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario> &info) { return std::string(info.param.name); });

// A correction that must fail. `message` must equal the exception's `what()` exactly.
struct Refusal
{
    const char *name;
    std::function<void(CorrectionsTest &)> attempt;
    const char *message;
};

void PrintTo(const Refusal &c, std::ostream *os)
{
    *os << c.name;
}

class CorrectionRefusalTest : public CorrectionsTest, public ::testing::WithParamInterface<Refusal>
{
};

// Each attempt runs after the fixture's customer and 3000 installments sale; `t.invoice` is that
// sale.
const std::vector<Refusal> kRefusals = {
    {"void_without_reason", [](CorrectionsTest &t) { run(t.corrections->voidInvoice(t.invoice, QStringLiteral("  "), kLater)); },
     "A reason is required"},
    {"void_twice",
     [](CorrectionsTest &t) {
         // This first void succeeds and writes one entry; only the second is refused.
         run(t.corrections->voidInvoice(t.invoice, QStringLiteral("أ"), kLater));
         run(t.corrections->voidInvoice(t.invoice, QStringLiteral("ب"), kLater));
     },
     "Invoice is not posted"},
    {"void_dated_before_the_invoice",
     [](CorrectionsTest &t) { run(t.corrections->voidInvoice(t.invoice, QStringLiteral("أ"), kInvoiceDay.addDays(-1))); },
     "Invalid correction date"},
    {"void_unknown_invoice",
     [](CorrectionsTest &t) { run(t.corrections->voidInvoice(QStringLiteral("nope"), QStringLiteral("أ"), kLater)); },
     "Invoice nope not found"},
    {"return_of_nothing",
     [](CorrectionsTest &t) { run(t.corrections->recordReturn(t.invoice, 0, QStringLiteral("أ"), kLater)); },
     "Invalid correction amount"},
    {"return_beyond_the_invoice",
     [](CorrectionsTest &t) {
         // Accepted: 2000 of the 3000 is returned, so 1000 is left and the 1001 below exceeds it
         // by one.
         run(t.corrections->recordReturn(t.invoice, 2000, QStringLiteral("أ"), kLater));
         run(t.corrections->recordReturn(t.invoice, 1001, QStringLiteral("ب"), kLater));
     },
     "Return exceeds what the invoice still holds"},
    {"return_of_a_voided_invoice",
     [](CorrectionsTest &t) {
         // The void succeeds first, so the return meets an invoice that is no longer posted.
         run(t.corrections->voidInvoice(t.invoice, QStringLiteral("أ"), kLater));
         run(t.corrections->recordReturn(t.invoice, 100, QStringLiteral("ب"), kLater));
     },
     "Invoice is not posted"},
    {"correction_of_nothing",
     [](CorrectionsTest &t) { run(t.corrections->adjustBalance(t.customer, 0, QStringLiteral("أ"), kLater)); },
     "Invalid correction amount"},
    {"correction_without_reason",
     [](CorrectionsTest &t) { run(t.corrections->adjustBalance(t.customer, 10, QString(), kLater)); },
     "A reason is required"},
    {"correction_of_an_unknown_customer",
     [](CorrectionsTest &t) { run(t.corrections->adjustBalance(QStringLiteral("nobody"), 10, QStringLiteral("أ"), kLater)); },
     "Customer nobody not found"},
};

TEST_P(CorrectionRefusalTest, RefusesAndWritesNothingMore)
{
    addCustomer();
    sell(QStringLiteral("installments"), 3000, 0, 3);
    // Counted after the sale, so only what the attempt writes shows in the differences below.
    const std::int64_t entries = count("ledger_entries");
    const std::int64_t outbox = count("sync_outbox");
    try {
        GetParam().attempt(*this);
        // Reached only when the attempt threw nothing; `FAIL()` returns from the test, so the
        // catch does not see it.
        FAIL() << "not refused";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
    // Only a first step that was meant to succeed may have written (one entry and its outbox rows).
    const std::int64_t newEntries = count("ledger_entries") - entries;
    // Only the refusals whose first call succeeds (`void_twice`, `return_beyond_the_invoice`,
    // `return_of_a_voided_invoice`) may add an entry.
    EXPECT_LE(newEntries, 1);
    // The outbox must hold exactly as many `ledger_entry` rows as entries the attempt added, so a
    // refused call leaves no stray row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sync_outbox WHERE entity_type = 'ledger_entry'"), std::to_string(newEntries));
    // Rows are never removed by a refusal.
    EXPECT_GE(count("sync_outbox"), outbox);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CorrectionRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_F(CorrectionsTest, EachCorrectionIsOneEntryWithItsOutboxRows)
{
    addCustomer(ledger::OpeningBalance{2500, QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
    // The opening balance is one adjustment, sourced by the customer and stored with the opposite
    // sign to what is owed.
    EXPECT_EQ(scalar("SELECT source_id || '|' || event_type || '|' || amount_minor FROM ledger_entries"),
              customer.toStdString() + "|adjustment|-2500");
    // Ordering by `rowid` checks that the customer is queued before its entry.
    EXPECT_EQ(scalar("SELECT group_concat(entity_type || ':' || operation_type, ',') FROM "
                     "(SELECT * FROM sync_outbox ORDER BY rowid)"),
              "customer:create,ledger_entry:create");

    sell(QStringLiteral("credit"), 3000, 0, 1);
    const std::int64_t before = count("sync_outbox");
    run(corrections->voidInvoice(invoice, QStringLiteral("خطأ"), kLater));
    // A void queues exactly two rows: the invoice status change checked below and the reversal
    // entry.
    EXPECT_EQ(count("sync_outbox") - before, 2);
    // The void bumps the invoice's version, here to 2.
    EXPECT_EQ(scalar("SELECT status || '|' || version FROM invoices"), "voided|2");
    EXPECT_EQ(scalar("SELECT payload_json FROM sync_outbox WHERE entity_type = 'invoice' ORDER BY rowid DESC LIMIT 1"),
              R"({"id":")" + invoice.toStdString() + R"(","status":"voided"})");
    // The reversal is stored as a positive 3000; only the statement shows it as `-3000`.
    EXPECT_EQ(scalar("SELECT amount_minor || '|' || notes FROM ledger_entries WHERE event_type = 'reversal'"),
              "3000|خطأ");
    // Nothing was deleted: the charge stays beside its reversal.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM ledger_entries WHERE source_id = '" + invoice.toStdString() + "'"), "2");
}

TEST_F(CorrectionsTest, AnOpeningBalanceOfZeroWritesNoEntry)
{
    addCustomer(ledger::OpeningBalance{0, kInvoiceDay});
    // The customer's own create is the only outbox row.
    EXPECT_EQ(count("ledger_entries"), 0);
    EXPECT_EQ(count("sync_outbox"), 1);
}

TEST_F(CorrectionsTest, ReturnsAddUpOnTheInvoice)
{
    addCustomer();
    sell(QStringLiteral("installments"), 3000, 0, 3);
    // Two returns of 700 and 300 on the same invoice; both are under the 3000 it holds.
    run(corrections->recordReturn(invoice, 700, QStringLiteral("أ"), kLater));
    run(corrections->recordReturn(invoice, 300, QStringLiteral("ب"), kLater));
    const auto list = invoices();
    ASSERT_EQ(list.size(), 1u);
    // The invoice keeps the running total `700 + 300 = 1000`, which later returns are checked
    // against.
    EXPECT_EQ(list[0].returnedMinor, 1000);
    const QString id = invoice;
    const auto rows = m_db->run([id](SQLite::Database &c) { return ledger::CorrectionDao::readInvoiceCorrections(c, id); }).result();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].notes, QStringLiteral("أ"));
    // Each return has its own source under the invoice, so the charge and each return stay
    // separate entries.
    EXPECT_TRUE(rows[0].sourceId.startsWith(invoice + QStringLiteral("/return/")));
}

struct Removal
{
    const char *name;
    std::function<void(CorrectionsTest &)> before;
    // True when archiving must fail with an outstanding-balance `StateError`.
    bool refused;
};

void PrintTo(const Removal &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerRemovalTest : public CorrectionsTest, public ::testing::WithParamInterface<Removal>
{
};

TEST_P(CustomerRemovalTest, OnlyASettledCustomerMayBeArchived)
{
    addCustomer();
    // Runs after `addCustomer`, so `t.customer` is set for these steps.
    GetParam().before(*this);
    if (GetParam().refused) {
        try {
            run(dao->softDeleteCustomer(customer));
            FAIL() << "archived";
        } catch (const StateError &e) {
            EXPECT_STREQ(e.what(), "Cannot delete a customer with an outstanding balance");
        }
        // A refused archive leaves `deleted_at` unset and queues no delete.
        EXPECT_EQ(scalar("SELECT deleted_at IS NULL FROM customers"), "1");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM sync_outbox WHERE operation_type = 'delete'"), "0");
    } else {
        // Allowed only when the balance is zero, whether there were no entries, a cash sale paid
        // in full, a correction or a void.
        run(dao->softDeleteCustomer(customer));
        EXPECT_EQ(scalar("SELECT deleted_at IS NULL FROM customers"), "0");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Balances, CustomerRemovalTest,
    ::testing::Values(
        Removal{"no_entries", [](CorrectionsTest &) {}, false},
        Removal{"owes", [](CorrectionsTest &t) { t.sell(QStringLiteral("credit"), 1000, 0, 1); }, true},
        Removal{"has_credit", [](CorrectionsTest &t) { t.pay(100); }, true},
        Removal{"paid_up", [](CorrectionsTest &t) { t.sell(QStringLiteral("cash"), 1000, 1000, 1); }, false},
        Removal{"settled_by_a_correction",
                [](CorrectionsTest &t) {
                    t.sell(QStringLiteral("credit"), 1000, 0, 1);
                    // `-1000` cancels the 1000 owed, leaving zero, so archiving is allowed.
                    run(t.corrections->adjustBalance(t.customer, -1000, QStringLiteral("إعفاء"), kLater));
                },
                false},
        Removal{"voided_sale", [](CorrectionsTest &t) {
                    // The reversal cancels the charge, so the customer ends at zero.
                    t.sell(QStringLiteral("credit"), 1000, 0, 1);
                    run(t.corrections->voidInvoice(t.invoice, QStringLiteral("خطأ"), kLater));
                }, false}),
    [](const ::testing::TestParamInfo<Removal> &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
