/*
 * Checks the account scheduling functions: splitting a financed amount into monthly installments,
 * stepping an installment date by months, reading invoice terms from a SQL row, applying a
 * customer's outstanding balance to the scheduled dues of their invoices, and judging when a due
 * is overdue. Most groups are table-driven: a case struct, a PrintTo so gtest names failures by
 * case, and an INSTANTIATE_TEST_SUITE_P whose name generator returns the case name. Dates are
 * built at local midnight through ms() and day(), matching the local-midnight dates the functions
 * are expected to return.
 */
#include "core/base/errors.h"
#include "features/accounts/dueallocation.h"
#include "features/accounts/invoiceterms.h"
#include "features/accounts/paymentschedule.h"
#include "features/accounts/scheduleddue.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace marqen::test {
namespace {

using ledger::InvoiceModel;
using accounts::InvoiceTerms;
using accounts::ScheduledDue;

// Epoch milliseconds of local midnight on a day, the form the Ms fields and the first_due_date
// column take here.
std::int64_t ms(QDate day)
{
    return QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
}

// ---- installment amounts ----

struct AmountsCase
{
    const char *name;
    std::int64_t principal;
    int months;
    // Installment amounts in order; in every case they sum to principal.
    std::vector<std::int64_t> expected;
};

void PrintTo(const AmountsCase &c, std::ostream *os)
{
    *os << c.name;
}

class InstallmentAmountsTest : public ::testing::TestWithParam<AmountsCase>
{
};

TEST_P(InstallmentAmountsTest, SplitsEvenlyWithTheRemainderLast)
{
    EXPECT_EQ(accounts::installmentAmounts(GetParam().principal, GetParam().months), GetParam().expected);
}

// Expected vector of zeros and one final amount, for splits where principal is smaller than
// months.
std::vector<std::int64_t> zerosThen(int zeros, std::int64_t last)
{
    std::vector<std::int64_t> v(static_cast<std::size_t>(zeros), 0);
    v.push_back(last);
    return v;
}

// Each installment is principal / months rounded down and the last one adds the remainder: 1000
// over 3 is 333, 333 and 333 + 1 = 334; 5 over 6 gives five zeros and 5; the largest case splits
// 9007199254740991 into 4503599627370495 and one more; 120 months is still accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallmentAmountsTest,
    ::testing::Values(AmountsCase{"ThousandOverThree", 1000, 3, {333, 333, 334}},
                      AmountsCase{"FiveOverSix", 5, 6, zerosThen(5, 5)},
                      AmountsCase{"ZeroPrincipal", 0, 3, {0, 0, 0}},
                      AmountsCase{"OneMonth", 100, 1, {100}},
                      AmountsCase{"EvenOver120", 1200, 120, std::vector<std::int64_t>(120, 10)},
                      AmountsCase{"LessThanMonthsOver120", 119, 120, zerosThen(119, 119)},
                      AmountsCase{"LargestAmount", 9007199254740991, 2, {4503599627370495, 4503599627370496}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InstallmentAmountsRefusal, RefusesNegativePrincipalAndMonthsOutsidePlan)
{
    // Refused plans: a negative principal, and months outside 1 to 120; zero months is refused
    // even for a zero principal.
    const std::pair<std::int64_t, int> refused[] = {{-1, 1}, {100, 0}, {100, 121}, {100, -3}, {0, 0}};
    for (const auto &[principal, months] : refused) {
        SCOPED_TRACE(std::to_string(principal) + " over " + std::to_string(months));
        // try/catch rather than EXPECT_THROW, so the message text is checked as well as the type.
        try {
            (void)accounts::installmentAmounts(principal, months);
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError &e) {
            EXPECT_STREQ(e.what(), "Invalid installment plan");
        }
    }
}

// ---- installment dates ----

struct DateCase
{
    const char *name;
    QDateTime base;
    // Months after base; 0 gives the base day itself.
    int index;
    QDate expected;
};

void PrintTo(const DateCase &c, std::ostream *os)
{
    *os << c.name;
}

class InstallmentDateTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(InstallmentDateTest, KeepsTheDayOrTakesTheLastDayAtMidnight)
{
    const QDateTime date = accounts::installmentDate(GetParam().base, GetParam().index);
    EXPECT_EQ(date.date(), GetParam().expected) << date.toString(Qt::ISODate).toStdString();
    // The time of day is dropped: the result is midnight in local time.
    EXPECT_EQ(date.time(), QTime(0, 0));
    EXPECT_EQ(date.timeSpec(), Qt::LocalTime);
}

QDateTime day(int y, int m, int d, QTime time = QTime(0, 0))
{
    return QDateTime(QDate(y, m, d), time);
}

// The base day is kept when the target month has it, else that month's last day: Jan 30 plus 1 is
// Feb 28, or Feb 29 in a leap year, yet plus 2 is Mar 30 again, because each index counts from
// base rather than from the previous date; 2100 is not a leap year while 2000 is; Nov 15 plus 3
// carries into Feb 2027; a base at 23:59:59 still yields its own day.
INSTANTIATE_TEST_SUITE_P(
    Cases, InstallmentDateTest,
    ::testing::Values(DateCase{"IndexZeroIsBaseDay", day(2026, 1, 30), 0, QDate(2026, 1, 30)},
                      DateCase{"Jan30ToFebruary", day(2026, 1, 30), 1, QDate(2026, 2, 28)},
                      DateCase{"Jan30ToMarchKeepsDay", day(2026, 1, 30), 2, QDate(2026, 3, 30)},
                      DateCase{"Jan30LeapFebruary", day(2028, 1, 30), 1, QDate(2028, 2, 29)},
                      DateCase{"Jan31ToFebruary", day(2026, 1, 31), 1, QDate(2026, 2, 28)},
                      DateCase{"Jan31ToMarch", day(2026, 1, 31), 2, QDate(2026, 3, 31)},
                      DateCase{"Jan31ToApril", day(2026, 1, 31), 3, QDate(2026, 4, 30)},
                      DateCase{"Jan31LeapFebruary", day(2024, 1, 31), 1, QDate(2024, 2, 29)},
                      DateCase{"CenturyIsNotLeap", day(2100, 1, 31), 1, QDate(2100, 2, 28)},
                      DateCase{"Year2000IsLeap", day(2000, 1, 31), 1, QDate(2000, 2, 29)},
                      DateCase{"OverflowIntoNextYear", day(2026, 11, 15), 3, QDate(2027, 2, 15)},
                      DateCase{"Dec31IntoNextFebruary", day(2026, 12, 31), 2, QDate(2027, 2, 28)},
                      DateCase{"TenYearsLater", day(2026, 3, 10), 120, QDate(2036, 3, 10)},
                      DateCase{"TimeOfDayDropped", day(2026, 5, 31, QTime(15, 45, 12)), 1, QDate(2026, 6, 30)},
                      DateCase{"LateEveningIsSameDay", day(2026, 1, 31, QTime(23, 59, 59)), 0, QDate(2026, 1, 31)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InstallmentDateRefusal, RefusesNegativeIndexAndInvalidBase)
{
    // A negative index or an invalid base throws ArgumentError.
    EXPECT_THROW((void)accounts::installmentDate(day(2026, 1, 1), -1), ArgumentError);
    EXPECT_THROW((void)accounts::installmentDate(QDateTime(), 0), ArgumentError);
}

// ---- terms from a row ----

ledger::SqlRow termsRow(std::vector<std::string> columns, std::vector<ledger::SqlValue> values)
{
    // Rows share their column-name list through a shared pointer; values line up with columns by
    // position.
    return ledger::SqlRow(std::make_shared<const std::vector<std::string>>(std::move(columns)), std::move(values));
}

// Column order matches the value order in the rows below.
const std::vector<std::string> kTermsColumns = {"invoice_id", "workspace_id", "customer_id",   "method",
                                                "upfront_minor", "months",     "first_due_date"};

TEST(InvoiceTermsFromMap, ReadsEveryColumn)
{
    const auto row = termsRow(kTermsColumns, {std::string("inv-1"), std::string("default"), std::string("cus-1"),
                                              std::string("installments"), std::int64_t(2500), std::int64_t(12),
                                              ms(QDate(2026, 2, 1))});
    const InvoiceTerms terms = InvoiceTerms::fromMap(row);
    EXPECT_EQ(terms.invoiceId, u"inv-1");
    EXPECT_EQ(terms.customerId, u"cus-1");
    EXPECT_EQ(terms.method, u"installments");
    EXPECT_TRUE(terms.isInstallments());
    EXPECT_EQ(terms.upfrontMinor, 2500);
    EXPECT_EQ(terms.months, 12);
    // first_due_date comes back from epoch milliseconds as local midnight.
    EXPECT_EQ(terms.firstDueDate(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
}

TEST(InvoiceTermsFromMap, RefusesMissingOrNullColumns)
{
    // For each required column, two broken rows: one where the column is absent and one where it
    // is present but null, and both must throw; workspace_id is skipped, so neither of its cases
    // is required to throw.
    for (std::size_t skip = 0; skip < kTermsColumns.size(); ++skip) {
        if (kTermsColumns[skip] == "workspace_id")
            continue;
        std::vector<std::string> columns;
        std::vector<ledger::SqlValue> withNull;
        std::vector<ledger::SqlValue> values;
        const std::vector<ledger::SqlValue> full = {std::string("inv"), std::string("default"), std::string("cus"),
                                                std::string("credit"), std::int64_t(0), std::int64_t(1),
                                                std::int64_t(0)};
        for (std::size_t i = 0; i < kTermsColumns.size(); ++i) {
            // withNull keeps every column and blanks only the skipped value, while columns and
            // values leave it out altogether.
            withNull.push_back(i == skip ? ledger::SqlValue{} : full[i]);
            if (i != skip) {
                columns.push_back(kTermsColumns[i]);
                values.push_back(full[i]);
            }
        }
        SCOPED_TRACE(kTermsColumns[skip]);
        EXPECT_THROW((void)InvoiceTerms::fromMap(termsRow(columns, values)), std::runtime_error);
        EXPECT_THROW((void)InvoiceTerms::fromMap(termsRow(kTermsColumns, withNull)), std::runtime_error);
    }
}

TEST(InvoiceTermsFromMap, HugeMonthCountStaysInvalid)
{
    // 2^32 + 1 must not wrap round to a valid count of 1.
    const auto row = termsRow(kTermsColumns, {std::string("inv"), std::string("default"), std::string("cus"),
                                              std::string("installments"), std::int64_t(0),
                                              std::int64_t(4294967297LL), std::int64_t(0)});
    // The count is clamped to the largest int, which lies outside 1 to 120 and so is refused
    // later, as AllocationRefusal checks.
    EXPECT_EQ(InvoiceTerms::fromMap(row).months, std::numeric_limits<int>::max());
}

// ---- allocation ----

InvoiceModel invoice(const char *id, std::int64_t total, QDate invoiceDate, std::int64_t discount = 0,
                     const char *status = "posted", std::optional<QDate> dueDate = std::nullopt)
{
    InvoiceModel m;
    m.id = QString::fromLatin1(id);
    m.customerId = QStringLiteral("cus");
    m.status = QString::fromLatin1(status);
    m.totalMinor = total;
    m.discountMinor = discount;
    // The afternoon time checks that a due without terms takes only the invoice's date.
    m.invoiceDateMs = ms(invoiceDate) + 13 * 3600 * 1000; // bought in the afternoon
    if (dueDate)
        m.dueDateMs = ms(*dueDate);
    return m;
}

InvoiceTerms terms(const char *invoiceId, const char *method, std::int64_t upfront, int months, QDate firstDue)
{
    // Fields in declaration order: invoice, customer, method, upfront, months, then first due in
    // epoch milliseconds.
    return {QString::fromLatin1(invoiceId), QStringLiteral("cus"), QString::fromLatin1(method), upfront, months,
            ms(firstDue)};
}

struct Due
{
    const char *invoice;
    QDate date;
    std::int64_t amount;
    // What is left unpaid of amount once payments are applied.
    std::int64_t remaining;
    // Installment number within its invoice, from 1.
    int number;
};

struct AllocationCase
{
    const char *name;
    std::vector<InvoiceModel> invoices;
    std::vector<InvoiceTerms> terms;
    // The customer's balance; in every case below the amount applied to the dues is the sum of
    // their amounts minus this, so a negative value covers every due.
    std::int64_t outstanding;
    std::vector<Due> expected;
};

void PrintTo(const AllocationCase &c, std::ostream *os)
{
    *os << c.name;
}

class AllocationTest : public ::testing::TestWithParam<AllocationCase>
{
};

// Without terms an invoice is one due, at its due date or else its invoice day; when one invoice
// has several terms the last ones win; a negative outstanding pays every due down to zero, never
// below.
TEST_P(AllocationTest, AppliesPaymentsToTheOldestDueFirst)
{
    const AllocationCase &c = GetParam();
    const std::vector<ScheduledDue> dues = accounts::allocateCustomerDues(c.invoices, c.outstanding, c.terms);
    std::vector<ScheduledDue> expected;
    // Every expected due has customer cus, the id the invoice and terms helpers set.
    for (const Due &d : c.expected)
        expected.push_back({QString::fromLatin1(d.invoice), QStringLiteral("cus"), d.date, d.amount, d.remaining,
                            d.number});
    // ASSERT, not EXPECT: the loop indexes both vectors by the same count.
    ASSERT_EQ(dues.size(), expected.size());
    for (std::size_t i = 0; i < dues.size(); ++i) {
        SCOPED_TRACE("due " + std::to_string(i));
        EXPECT_EQ(dues[i].invoiceId, expected[i].invoiceId);
        EXPECT_EQ(dues[i].customerId, expected[i].customerId);
        EXPECT_EQ(dues[i].dueDate, expected[i].dueDate) << dues[i].dueDate.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(dues[i].amountMinor, expected[i].amountMinor);
        EXPECT_EQ(dues[i].remainingMinor, expected[i].remainingMinor);
        EXPECT_EQ(dues[i].number, expected[i].number);
    }
}

const QDate kJan1(2026, 1, 1);

// Dues of all invoices are ordered by date, ties by invoice id, and the paid amount fills them in
// that order. In OneAndAHalfInstallments 5000 in dues minus 3500 outstanding leaves 1500 paid: A's
// 10 January due takes 1000 and B's 20 January due the other 500, leaving 500. In
// DiscountAndUpfront 1200 - 200 - 100 upfront finances 900, three dues of 300; 900 - 500 = 400
// paid covers the first due and 100 of the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllocationTest,
    ::testing::Values(
        // 5000 charged, 1500 paid: the first due is paid, the second half paid, the rest untouched.
        AllocationCase{"OneAndAHalfInstallments",
                       {invoice("A", 3000, kJan1), invoice("B", 2000, kJan1)},
                       {terms("A", "installments", 0, 3, QDate(2026, 1, 10)),
                        terms("B", "installments", 0, 2, QDate(2026, 1, 20))},
                       3500,
                       {{"A", QDate(2026, 1, 10), 1000, 0, 1},
                        {"B", QDate(2026, 1, 20), 1000, 500, 1},
                        {"A", QDate(2026, 2, 10), 1000, 1000, 2},
                        {"B", QDate(2026, 2, 20), 1000, 1000, 2},
                        {"A", QDate(2026, 3, 10), 1000, 1000, 3}}},
        AllocationCase{"SameDayByInvoiceId",
                       {invoice("b-second", 1000, kJan1), invoice("a-first", 1000, kJan1)},
                       {terms("b-second", "installments", 0, 1, QDate(2026, 2, 1)),
                        terms("a-first", "installments", 0, 1, QDate(2026, 2, 1))},
                       1000,
                       {{"a-first", QDate(2026, 2, 1), 1000, 0, 1}, {"b-second", QDate(2026, 2, 1), 1000, 1000, 1}}},
        // The cash sale is charged and paid at once: no due, and its payment is not counted twice.
        AllocationCase{"CashUpfrontYieldsNothing",
                       {invoice("C", 5000, kJan1), invoice("I", 2000, kJan1)},
                       {terms("C", "cash", 5000, 1, kJan1), terms("I", "installments", 0, 2, QDate(2026, 2, 1))},
                       1000,
                       {{"I", QDate(2026, 2, 1), 1000, 0, 1}, {"I", QDate(2026, 3, 1), 1000, 1000, 2}}},
        // A draft is never charged: counting it would make the unpaid installments look paid.
        AllocationCase{"DraftsYieldNothing",
                       {invoice("D", 1000, kJan1, 0, "draft"), invoice("I", 1000, kJan1)},
                       {terms("D", "installments", 0, 1, QDate(2026, 2, 1)),
                        terms("I", "installments", 0, 2, QDate(2026, 2, 1))},
                       1000,
                       {{"I", QDate(2026, 2, 1), 500, 500, 1}, {"I", QDate(2026, 3, 1), 500, 500, 2}}},
        AllocationCase{"OverpaymentPaysEverything",
                       {invoice("I", 3000, kJan1)},
                       {terms("I", "installments", 0, 3, QDate(2026, 2, 1))},
                       -2000,
                       {{"I", QDate(2026, 2, 1), 1000, 0, 1},
                        {"I", QDate(2026, 3, 1), 1000, 0, 2},
                        {"I", QDate(2026, 4, 1), 1000, 0, 3}}},
        AllocationCase{"NothingPaid",
                       {invoice("I", 1000, kJan1)},
                       {terms("I", "installments", 0, 3, QDate(2026, 2, 1))},
                       1000,
                       {{"I", QDate(2026, 2, 1), 333, 333, 1},
                        {"I", QDate(2026, 3, 1), 333, 333, 2},
                        {"I", QDate(2026, 4, 1), 334, 334, 3}}},
        // The credit sale falls due first and absorbs the payment before the installments do.
        AllocationCase{"CreditAbsorbsPayments",
                       {invoice("I", 2000, kJan1), invoice("K", 1000, kJan1)},
                       {terms("I", "installments", 0, 2, QDate(2026, 2, 1)), terms("K", "credit", 0, 1, QDate(2026, 1, 5))},
                       1500,
                       {{"K", QDate(2026, 1, 5), 1000, 0, 1},
                        {"I", QDate(2026, 2, 1), 1000, 500, 1},
                        {"I", QDate(2026, 3, 1), 1000, 1000, 2}}},
        // Net 1000 with 100 upfront finances 900; 400 paid later covers one installment and a third.
        AllocationCase{"DiscountAndUpfront",
                       {invoice("I", 1200, kJan1, 200)},
                       {terms("I", "installments", 100, 3, QDate(2026, 2, 1))},
                       500,
                       {{"I", QDate(2026, 2, 1), 300, 0, 1},
                        {"I", QDate(2026, 3, 1), 300, 200, 2},
                        {"I", QDate(2026, 4, 1), 300, 300, 3}}},
        AllocationCase{"WithoutTermsDueDateThenInvoiceDate",
                       {invoice("X", 700, QDate(2026, 3, 3), 0, "posted", QDate(2026, 4, 4)),
                        invoice("Y", 300, QDate(2026, 3, 2))},
                       {},
                       800,
                       {{"Y", QDate(2026, 3, 2), 300, 100, 1}, {"X", QDate(2026, 4, 4), 700, 700, 1}}},
        // Months of a non-installment method are ignored: a credit sale is one due.
        AllocationCase{"CreditIgnoresMonths",
                       {invoice("K", 900, kJan1)},
                       {terms("K", "credit", 0, 3, QDate(2026, 2, 1))},
                       900,
                       {{"K", QDate(2026, 2, 1), 900, 900, 1}}},
        AllocationCase{"LaterTermsReplaceEarlier",
                       {invoice("I", 400, kJan1)},
                       {terms("I", "installments", 0, 2, QDate(2026, 2, 1)),
                        terms("I", "installments", 0, 4, QDate(2026, 1, 31))},
                       400,
                       {{"I", QDate(2026, 1, 31), 100, 100, 1},
                        {"I", QDate(2026, 2, 28), 100, 100, 2},
                        {"I", QDate(2026, 3, 31), 100, 100, 3},
                        {"I", QDate(2026, 4, 30), 100, 100, 4}}},
        AllocationCase{"NoInvoices", {}, {}, -500, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AllocationRefusal, MonthsOutsidePlanRaise)
{
    // The largest int is what fromMap clamps a huge stored month count to; it must be refused here
    // like 0 and 121.
    for (const int months : {0, 121, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(months);
        try {
            (void)accounts::allocateCustomerDues({invoice("I", 1000, kJan1)}, 1000,
                                                 {terms("I", "installments", 0, months, QDate(2026, 2, 1))});
            ADD_FAILURE() << "accepted";
        } catch (const ArgumentError &e) {
            EXPECT_STREQ(e.what(), "Invalid installment plan");
        }
    }
}

// ---- overdue ----

struct OverdueCase
{
    const char *name;
    QDate due;
    std::int64_t remaining;
    QDateTime at;
    bool overdue;
    ScheduledDue::State state;
};

void PrintTo(const OverdueCase &c, std::ostream *os)
{
    *os << c.name;
}

class OverdueTest : public ::testing::TestWithParam<OverdueCase>
{
};

TEST_P(OverdueTest, OnlyUnpaidDuesOfEarlierDays)
{
    const OverdueCase &c = GetParam();
    // Amount 1000 and number 1 are fixed; only the due date and remaining vary per case.
    const ScheduledDue due{QStringLiteral("I"), QStringLiteral("cus"), c.due, 1000, c.remaining, 1};
    EXPECT_EQ(due.overdueAt(c.at), c.overdue);
    EXPECT_EQ(due.stateAt(c.at), c.state);
    // The due's instant is local midnight at the start of its date.
    EXPECT_EQ(due.dueDateTime(), QDateTime(c.due, QTime(0, 0)));
}

const QDate kToday(2026, 5, 20);
using State = ScheduledDue::State;

// A due is overdue only from the first moment of the day after its date and only while remaining
// is above zero: at 00:00 on the 20th a due of the 19th is already overdue, while one due on the
// 20th is still upcoming at 23:59:59; remaining 0 is Paid whether or not the date has passed.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverdueTest,
    ::testing::Values(
        OverdueCase{"YesterdayRemainingOne", kToday.addDays(-1), 1, QDateTime(kToday, QTime(10, 0)), true, State::Overdue},
        OverdueCase{"YesterdayRemainingZero", kToday.addDays(-1), 0, QDateTime(kToday, QTime(10, 0)), false, State::Paid},
        OverdueCase{"YesterdayAtFirstMoment", kToday.addDays(-1), 1, QDateTime(kToday, QTime(0, 0)), true, State::Overdue},
        OverdueCase{"TodayIsNotOverdue", kToday, 1000, QDateTime(kToday, QTime(23, 59, 59)), false, State::Upcoming},
        OverdueCase{"TomorrowUpcoming", kToday.addDays(1), 1000, QDateTime(kToday, QTime(10, 0)), false, State::Upcoming},
        OverdueCase{"LastYearUnpaid", QDate(2025, 5, 20), 500, QDateTime(kToday, QTime(10, 0)), true, State::Overdue},
        OverdueCase{"PaidTomorrow", kToday.addDays(1), 0, QDateTime(kToday, QTime(10, 0)), false, State::Paid}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
