// Account statements: how ledger entries read as movements, the period bounds, ordering and the balances.

#include "features/accounts/accountstatement.h"
#include "features/customers/customerrepository.h"

#include "core/ledger/databaseservice.h"
#include "core/base/errors.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <utility>
#include <vector>

namespace marqen::customers {
namespace {

using test::run;
using test::waitUntil;

// Builds a local-time instant; hour through millisecond default to zero, so at(2024, 3, 1) is
// midnight at the start of 1 March.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Minimal movement for the period tests: the reference mirrors the entry id, the description is
// the sale label and the event type is left at its default, so movements built here are ordered at
// one instant by entry id alone.
StatementMovement movement(const char *id, QDateTime when, std::int64_t amount)
{
    StatementMovement m;
    m.entryId = QString::fromLatin1(id);
    m.reference = m.entryId;
    m.occurredAt = std::move(when);
    m.description = QStringLiteral("فاتورة بيع");
    m.amountMinor = amount;
    return m;
}

// A movement of a given ledger type (the order at one instant depends on it).
StatementMovement typed(const char *id, QDateTime when, std::int64_t amount, const char *eventType,
                        bool openingBalance = false)
{
    StatementMovement m = movement(id, std::move(when), amount);
    m.eventType = QString::fromLatin1(eventType);
    m.openingBalance = openingBalance;
    return m;
}

// ---- one ledger entry as a movement ----

struct LedgerCase
{
    const char *name;
    const char *eventType;
    // Raw amount as stored on the ledger row.
    std::int64_t stored;
    const char *description;
    // Signed amount the movement should show: the statement counts positive amounts as debit and
    // negative ones as credit.
    std::int64_t shown;
};

// Lets gtest print a failing case by its name rather than as raw struct bytes.
void PrintTo(const LedgerCase &c, std::ostream *os)
{
    *os << c.name;
}

class StatementMovementFromLedger : public ::testing::TestWithParam<LedgerCase>
{
};

TEST_P(StatementMovementFromLedger, LabelsAndSignsByEventType)
{
    const LedgerCase &c = GetParam();
    ledger::LedgerEntryRow row;
    row.id = QStringLiteral("e1");
    row.sourceId = QStringLiteral("src-1");
    row.eventType = QString::fromLatin1(c.eventType);
    row.amountMinor = c.stored;
    // The row holds epoch milliseconds; the movement must give back the same local instant in
    // occurredAt.
    row.occurredAtMs = at(2024, 5, 2, 9, 30).toMSecsSinceEpoch();

    const StatementMovement m = StatementMovement::fromLedger(row);
    EXPECT_EQ(m.description, QString::fromUtf8(c.description));
    EXPECT_EQ(m.amountMinor, c.shown);
    EXPECT_EQ(m.entryId, QStringLiteral("e1"));
    EXPECT_EQ(m.occurredAt, at(2024, 5, 2, 9, 30));
}

// Sign rules by event type: a charge keeps its sign either way; payments and discounts show
// negative for either stored sign; refunds, reversals and adjustments are negated, so a refund
// stored as 500 shows -500 and an adjustment of -250 shows 250; a type with no rule, such as
// write_off, keeps its amount and takes the adjustment label.
INSTANTIATE_TEST_SUITE_P(
    EventTypes, StatementMovementFromLedger,
    ::testing::Values(LedgerCase{"charge", "invoice_charge", 9500, "فاتورة بيع", 9500},
                      LedgerCase{"charge_negative_kept", "invoice_charge", -9500, "فاتورة بيع", -9500},
                      LedgerCase{"payment_stored_negative", "payment_receipt", -3000, "دفعة نقدية", -3000},
                      LedgerCase{"payment_stored_positive", "payment_receipt", 3000, "دفعة نقدية", -3000},
                      LedgerCase{"discount_positive", "discount", 500, "خصم", -500},
                      LedgerCase{"discount_negative", "discount", -500, "خصم", -500},
                      LedgerCase{"refund_positive_is_credit", "refund", 500, "استرداد", -500},
                      LedgerCase{"refund_negative_is_debit", "refund", -500, "استرداد", 500},
                      LedgerCase{"reversal", "reversal", 700, "عكس قيد", -700},
                      LedgerCase{"adjustment", "adjustment", -250, "تسوية حساب", 250},
                      LedgerCase{"unknown_type_unchanged", "write_off", 400, "تسوية حساب", 400}),
    [](const auto &info) { return std::string(info.param.name); });

// The customer's own adjustment is the opening balance; a return names the invoice it belongs to; only
// corrections carry their notes as the reason.
TEST(StatementMovementCorrections, OpeningBalanceReturnsAndReasons)
{
    ledger::LedgerEntryRow row;
    row.id = QStringLiteral("e1");
    row.customerId = QStringLiteral("c-1");
    // A source id equal to the customer id marks the customer's own adjustment, read as the
    // opening balance; its stored -150000 is negated like any adjustment to show 150000.
    row.sourceId = QStringLiteral("c-1");
    row.eventType = QStringLiteral("adjustment");
    row.amountMinor = -150000;
    StatementMovement m = StatementMovement::fromLedger(row);
    EXPECT_EQ(m.description, QStringLiteral("رصيد افتتاحي"));
    EXPECT_TRUE(m.openingBalance);
    EXPECT_EQ(m.amountMinor, 150000);

    // With a different source id the same row is an ordinary adjustment, and its notes pass
    // through as the reason.
    row.sourceId = QStringLiteral("a-9");
    row.notes = QStringLiteral("فرق سعر");
    m = StatementMovement::fromLedger(row);
    EXPECT_EQ(m.description, QStringLiteral("تسوية حساب"));
    EXPECT_FALSE(m.openingBalance);
    EXPECT_EQ(m.notes, QStringLiteral("فرق سعر"));

    row.eventType = QStringLiteral("refund");
    // A return's source id is the invoice id, then /return/ and the return id; the reference keeps
    // only the invoice part, i-1.
    row.sourceId = QStringLiteral("i-1/return/r-1");
    EXPECT_EQ(StatementMovement::fromLedger(row).reference, QStringLiteral("i-1"));

    row.eventType = QStringLiteral("payment_receipt");
    // A payment is not a correction, so even notes naming an invoice come out as nullopt.
    row.notes = QStringLiteral("دفعة مقدمة للفاتورة i-1");
    EXPECT_EQ(StatementMovement::fromLedger(row).notes, std::nullopt);
}

TEST(StatementMovementReference, InvoiceNumberWhenThereIsOneElseSourceId)
{
    // An empty display reference counts the same as none: both fall back to the source id.
    const struct
    {
        std::optional<QString> displayReference;
        QString expected;
    } cases[] = {
        {QStringLiteral("INV-7"), QStringLiteral("INV-7")},
        {std::nullopt, QStringLiteral("src-1")},
        {QString(), QStringLiteral("src-1")},
    };
    for (const auto &c : cases) {
        ledger::LedgerEntryRow row;
        row.id = QStringLiteral("e1");
        row.sourceId = QStringLiteral("src-1");
        row.eventType = QStringLiteral("invoice_charge");
        row.displayReference = c.displayReference;
        EXPECT_EQ(StatementMovement::fromLedger(row).reference, c.expected)
            << c.displayReference.value_or(QStringLiteral("<none>")).toStdString();
    }
}

// ---- the statement of a period ----

struct StatementCase
{
    const char *name;
    std::vector<StatementMovement> movements;
    // Last day of the period; the period runs to midnight after that day, whatever the time of
    // day.
    QDateTime to;
    // Sum of every movement before kFrom.
    std::int64_t opening;
    // Totals of the positive and of the negative movements inside the period, the credit given as
    // a positive number.
    std::int64_t debit;
    std::int64_t credit;
    // Opening plus debit minus credit; movements after the period count in neither.
    std::int64_t closing;
    std::vector<std::pair<const char *, std::int64_t>> lines; // entry id, running balance
};

void PrintTo(const StatementCase &c, std::ostream *os)
{
    *os << c.name;
}

// Every case covers March 2024: from 1 March 00:00 to 31 March (the time of `to` does not matter).
const QDateTime kFrom = at(2024, 3, 1);

class AccountStatementRules : public ::testing::TestWithParam<StatementCase>
{
};

// A movement exactly at kFrom is inside and one a millisecond earlier is opening; the end is the
// exclusive midnight after the day of to, so 23:59 on 31 March is inside and 00:00 on 1 April is
// not, whether to is 10:15 or midnight.
TEST_P(AccountStatementRules, ComputesOpeningLinesAndClosing)
{
    const StatementCase &c = GetParam();
    // The movements are given in arbitrary order; the statement must order them itself.
    const AccountStatement s(kFrom, c.movements, c.to);

    EXPECT_EQ(s.openingMinor(), c.opening);
    EXPECT_EQ(s.debitMinor(), c.debit);
    EXPECT_EQ(s.creditMinor(), c.credit);
    EXPECT_EQ(s.closingMinor(), c.closing);
    // ASSERT rather than EXPECT: the loop below indexes lines() by the expected count.
    ASSERT_EQ(s.lines().size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(s.lines()[i].movement.entryId, QString::fromLatin1(c.lines[i].first)) << "line " << i;
        EXPECT_EQ(s.lines()[i].balanceMinor, c.lines[i].second) << "line " << i;
    }
}

// In nothing_in_period_keeps_opening both February movements fall before kFrom, so opening is 1000
// - 300 = 700 and closing stays 700 with no lines; in negative_closing_is_a_credit the February
// 1000 opens, March's -1500 takes the running balance to -500, and April's 999 lies past the end
// and is left out of the closing; in the corrections case the opening d gives 500, charge c 1500,
// then a and b bring it to 500 and 300.
INSTANTIATE_TEST_SUITE_P(
    Periods, AccountStatementRules,
    ::testing::Values(
        StatementCase{"no_movements", {}, at(2024, 3, 31), 0, 0, 0, 0, {}},
        StatementCase{"nothing_in_period_keeps_opening",
                      {movement("a", at(2024, 2, 10), 1000), movement("b", at(2024, 2, 20), -300)},
                      at(2024, 3, 31), 700, 0, 0, 700, {}},
        StatementCase{"movement_at_from_is_inside", {movement("a", at(2024, 3, 1), 500)}, at(2024, 3, 31), 0,
                      500, 0, 500, {{"a", 500}}},
        StatementCase{"movement_just_before_from_is_opening",
                      {movement("a", at(2024, 2, 29, 23, 59, 59, 999), 500)}, at(2024, 3, 31), 500, 0, 0, 500, {}},
        StatementCase{"last_minute_of_to_inside_next_midnight_outside",
                      {movement("a", at(2024, 3, 31, 23, 59), 100), movement("b", at(2024, 4, 1), 200)},
                      at(2024, 3, 31, 10, 15), 0, 100, 0, 100, {{"a", 100}}},
        StatementCase{"to_at_midnight_still_covers_its_day", {movement("a", at(2024, 3, 31, 18), 100)},
                      at(2024, 3, 31), 0, 100, 0, 100, {{"a", 100}}},
        StatementCase{"same_instant_ordered_by_entry_id",
                      {movement("b", at(2024, 3, 5, 10), -300), movement("a", at(2024, 3, 5, 10), 1000)},
                      at(2024, 3, 31), 0, 1000, 300, 700, {{"a", 1000}, {"b", 700}}},
        // An installment invoice and its upfront payment share one instant: the charge comes first, whatever the
        // ids, so the running balance never dips below zero; the opening balance precedes both.
        StatementCase{"same_instant_charge_before_its_payment",
                      {typed("a", at(2024, 3, 5), -300, "payment_receipt"),
                       typed("b", at(2024, 3, 5), 1000, "invoice_charge")},
                      at(2024, 3, 31), 0, 1000, 300, 700, {{"b", 1000}, {"a", 700}}},
        StatementCase{"same_instant_corrections_after_the_charge",
                      {typed("a", at(2024, 3, 5), -1000, "reversal"), typed("b", at(2024, 3, 5), -200, "adjustment"),
                       typed("c", at(2024, 3, 5), 1000, "invoice_charge"),
                       typed("d", at(2024, 3, 5), 500, "adjustment", true)},
                      at(2024, 3, 31), 0, 1500, 1200, 300, {{"d", 500}, {"c", 1500}, {"a", 500}, {"b", 300}}},
        StatementCase{"unsorted_input_sorted_by_time",
                      {movement("c", at(2024, 3, 20), -200), movement("z", at(2024, 3, 2), 1000)}, at(2024, 3, 31),
                      0, 1000, 200, 800, {{"z", 1000}, {"c", 800}}},
        StatementCase{"negative_closing_is_a_credit",
                      {movement("a", at(2024, 2, 1), 1000), movement("b", at(2024, 3, 10), -1500),
                       movement("c", at(2024, 4, 5), 999)},
                      at(2024, 3, 31), 1000, 0, 1500, -500, {{"b", -500}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The caller's vector, given out of time order, must keep that order after the statement is built.
TEST(AccountStatement, LeavesTheCallersListAsItWas)
{
    const std::vector<StatementMovement> given = {movement("b", at(2024, 3, 9), 5), movement("a", at(2024, 3, 2), 7)};
    const AccountStatement s(kFrom, given, at(2024, 3, 31));
    ASSERT_EQ(s.lines().size(), 2u);
    EXPECT_EQ(given[0].entryId, QStringLiteral("b"));
    EXPECT_EQ(given[1].entryId, QStringLiteral("a"));
}

TEST(AccountStatement, PeriodEndsAtMidnightAfterTheLastDay)
{
    // The end is midnight after the day of to, here rolling over into the next year.
    const AccountStatement s(kFrom, {}, at(2024, 12, 31, 13, 45));
    EXPECT_EQ(s.periodEnd(), at(2025, 1, 1));
}

TEST(AccountStatement, RefusesAnInvalidPeriod)
{
    // A default-constructed QDateTime is invalid; an invalid bound on either side makes the
    // constructor throw ArgumentError.
    EXPECT_THROW(AccountStatement(QDateTime(), {}, at(2024, 3, 31)), ArgumentError);
    EXPECT_THROW(AccountStatement(kFrom, {}, QDateTime()), ArgumentError);
}

// ---- the live ledger of a customer ----

class CustomerLedgerTest : public test::HeldLedgerTest
{
protected:
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
    }
    void TearDown() override
    {
        m_db.reset();
        HeldLedgerTest::TearDown();
    }

};

TEST_F(CustomerLedgerTest, WatchLedgerDeliversMovementsAndFollowsWrites)
{
    // The repository and dao work on the fixture's one database, so the writes through dao below
    // must reach the watch.
    CustomerRepository customers(database());
    const QString customer = run(customers.create(QStringLiteral("سارة"), std::nullopt, std::nullopt));
    ledger::AppDao &dao = database().dao();

    ledger::NewInvoice invoice;
    invoice.customerId = customer;
    // Total 10000 less discount 500 is the 9500 the charge is expected to show.
    invoice.totalMinor = 10000;
    invoice.discountMinor = 500;
    invoice.invoiceDate = at(2024, 3, 3, 12);
    invoice.firstDueDate = at(2024, 4, 3);
    invoice.method = QStringLiteral("credit");
    invoice.manualAmount = true;
    const QString invoiceId = run(dao.createInvoiceWithTerms(invoice));

    std::vector<StatementMovement> latest;
    int deliveries = 0;
    QString failure;
    // Each delivery carries the customer's whole movement list, so latest is replaced, not
    // appended to; the returned handle is kept in stream until the test ends.
    auto stream = customers.watchLedger(
        customer,
        [&](std::vector<StatementMovement> movements) {
            latest = std::move(movements);
            ++deliveries;
        },
        [&](const QString &message) { failure = message; });
    // waitUntil polls the condition; the first delivery already holds the charge written before
    // the watch opened.
    ASSERT_TRUE(waitUntil([&] { return deliveries >= 1; }));
    ASSERT_EQ(latest.size(), 1u);
    EXPECT_EQ(latest[0].description, QStringLiteral("فاتورة بيع"));
    EXPECT_EQ(latest[0].amountMinor, 9500);
    EXPECT_EQ(latest[0].reference, invoiceId); // no invoice number is ever assigned

    run(dao.addPayment(3000, customer, QStringLiteral("key-1"), std::nullopt, at(2024, 3, 10, 9)));
    // Waits on the list size rather than on deliveries, since a delivery without the payment would
    // not do.
    ASSERT_TRUE(waitUntil([&] { return latest.size() == 2; }));
    EXPECT_EQ(latest[1].description, QStringLiteral("دفعة نقدية"));
    EXPECT_EQ(latest[1].amountMinor, -3000);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();

    // From 5 March the 3 March charge falls before the period and becomes the opening 9500; the 10
    // March payment is the period's credit, so closing is 9500 - 3000 = 6500.
    const AccountStatement s(at(2024, 3, 5), latest, at(2024, 3, 31));
    EXPECT_EQ(s.openingMinor(), 9500);
    EXPECT_EQ(s.creditMinor(), 3000);
    EXPECT_EQ(s.closingMinor(), 6500);
}

} // namespace
} // namespace marqen::customers
