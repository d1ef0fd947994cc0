/*
 * Tests the collection rules as pure functions over small ledgers built by CollectionLedger, with
 * no database or threads: aging buckets, expected against collected money per month, the on-time
 * record, and the statuses in today's list with their sort orders. Each parameterized case fills a
 * ledger through a lambda. build() adds the balances, customerAccounts() turns the snapshot into
 * per-customer accounts, and the rule under test reads those at a fixed day. The fixtures hold the
 * Cairo time zone for the whole test, so every due day, payment instant and month boundary falls
 * on Cairo's local days.
 */
#include "features/accounts/agingreport.h"
#include "features/collections/collectionstatus.h"
#include "features/collections/monthlycollections.h"
#include "features/collections/ontimerecord.h"
#include "support/scopedtimezone.h"
#include "features/collections/collectionfixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace marqen::test {
namespace {

using namespace marqen::collections;

QDate d(int y, int m, int day)
{
    return {y, m, day};
}

// Each case runs in Cairo's time zone: its days begin at local midnight as a shop's do.
class CollectionRulesTest
{
protected:
    // Held for the life of each test object, so a case's ledger is built and read in the same
    // zone.
    ScopedTimeZone m_zone{"Africa/Cairo"};
};

// ---- aging ----

struct AgingCase
{
    const char *name;
    // Fills the ledger after the test has added customer "c".
    std::function<void(CollectionLedger &)> ledger;
    QDate at;
    // The expected buckets, in order: 1–30, 31–60, 61–90 and over 90 days late.
    accounts::AgingReport::Buckets buckets; // of the one customer "c"; all 0 when "c" has no row
};

void PrintTo(const AgingCase &c, std::ostream *os)
{
    *os << c.name;
}

class AgingTest : public CollectionRulesTest, public ::testing::TestWithParam<AgingCase>
{
};

// Because "c" is the only customer, the report's totals must equal its row, and `totalMinor` must
// be the sum of the buckets. A row exists only when something is late, which is why `none` stands
// in when there are no rows.
TEST_P(AgingTest, PutsWhatIsLeftOfEachLateInstallmentInTheBucketOfItsDaysLate)
{
    CollectionLedger builder;
    builder.customer(QStringLiteral("c"));
    GetParam().ledger(builder);
    const accounts::LedgerSnapshot ledger = builder.build();
    const accounts::AgingReport report = accounts::AgingReport::build(ledger, accounts::customerAccounts(ledger), GetParam().at);
    // Zero-initialised buckets to compare against when the report has no row.
    const accounts::AgingReport::Buckets none{};
    const accounts::AgingReport::Buckets &got = report.rows.empty() ? none : report.rows.front().buckets;
    EXPECT_EQ(got, GetParam().buckets);
    EXPECT_EQ(report.totals, GetParam().buckets);
    std::int64_t sum = 0;
    for (const std::int64_t b : GetParam().buckets)
        sum += b;
    EXPECT_EQ(report.totalMinor, sum);
    EXPECT_EQ(report.rows.size(), sum > 0 ? 1U : 0U);
}

// One installment of `amount` falling `daysLate` days before 2026-06-30.
std::function<void(CollectionLedger &)> oneDue(std::int64_t amount, int daysLate)
{
    return [=](CollectionLedger &l) { l.installments(QStringLiteral("c"), amount, 1, d(2026, 6, 30).addDays(-daysLate)); };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AgingTest,
    ::testing::Values(
        AgingCase{"DueTodayIsNotLate", oneDue(100, 0), d(2026, 6, 30), {0, 0, 0, 0}},
        AgingCase{"OneDayLate", oneDue(100, 1), d(2026, 6, 30), {100, 0, 0, 0}},
        AgingCase{"ThirtyDaysLate", oneDue(100, 30), d(2026, 6, 30), {100, 0, 0, 0}},
        AgingCase{"ThirtyOneDaysLate", oneDue(100, 31), d(2026, 6, 30), {0, 100, 0, 0}},
        AgingCase{"SixtyDaysLate", oneDue(100, 60), d(2026, 6, 30), {0, 100, 0, 0}},
        AgingCase{"SixtyOneDaysLate", oneDue(100, 61), d(2026, 6, 30), {0, 0, 100, 0}},
        AgingCase{"NinetyDaysLate", oneDue(100, 90), d(2026, 6, 30), {0, 0, 100, 0}},
        AgingCase{"NinetyOneDaysLate", oneDue(100, 91), d(2026, 6, 30), {0, 0, 0, 100}},
        AgingCase{"LeapFebruaryCounts29Days", // 31 January to 1 March 2024: 30 days
                  [](CollectionLedger &l) { l.installments(QStringLiteral("c"), 100, 1, d(2024, 1, 31)); },
                  d(2024, 3, 1), {100, 0, 0, 0}},
        AgingCase{"CommonFebruaryCounts28Days", // 30 January to 2 March 2023: 31 days
                  [](CollectionLedger &l) { l.installments(QStringLiteral("c"), 100, 1, d(2023, 1, 30)); },
                  d(2023, 3, 2), {0, 100, 0, 0}},
        AgingCase{"MonthEndScheduleSpreadsOverBuckets", // 31 Jan, 28 Feb, 31 Mar, 30 Apr 2026: 90, 62, 31, 1 days
                  [](CollectionLedger &l) { l.installments(QStringLiteral("c"), 400, 4, d(2026, 1, 31)); },
                  d(2026, 5, 1), {100, 100, 200, 0}},
        AgingCase{"PaymentCoversTheOldestFirst",
                  [](CollectionLedger &l) {
                      // 150 clears January's 100 and 50 of February's. At 1 May, February has 50
                      // left (62 days), March 100 (31 days) and April 100 (1 day).
                      l.installments(QStringLiteral("c"), 400, 4, d(2026, 1, 31));
                      l.pay(QStringLiteral("c"), 150, d(2026, 4, 1));
                  },
                  d(2026, 5, 1), {100, 100, 50, 0}},
        AgingCase{"PaymentLargerThanAllDuesLeavesNothing",
                  [](CollectionLedger &l) {
                      // The overpayment leaves every due paid, so no row is produced and the extra
                      // money counts in no bucket.
                      l.installments(QStringLiteral("c"), 400, 4, d(2026, 1, 31));
                      l.pay(QStringLiteral("c"), 1000, d(2026, 2, 1));
                  },
                  d(2026, 5, 1), {0, 0, 0, 0}},
        AgingCase{"CreditSaleAbsorbsPaymentButIsNoInstallment",
                  [](CollectionLedger &l) {
                      // The credit sale's single 300 due on 1 January is the oldest, so the 350
                      // pays it first, then 50 of February's 100. At 15 March, February's 50 is 42
                      // days late and March's 100 is 14 days late.
                      l.sale(QStringLiteral("c"), 300, d(2025, 12, 1), QStringLiteral("credit"), 1, d(2026, 1, 1));
                      l.installments(QStringLiteral("c"), 200, 2, d(2026, 2, 1));
                      l.pay(QStringLiteral("c"), 350, d(2026, 3, 1)); // the credit due, then half of February's
                  },
                  d(2026, 3, 15), {100, 50, 0, 0}},
        AgingCase{"VoidedInvoiceHasNoDues",
                  [](CollectionLedger &l) {
                      // A voided sale is not posted, so build() leaves it out of the balance and
                      // it makes no dues.
                      l.sale(QStringLiteral("c"), 300, d(2026, 1, 1), QStringLiteral("installments"), 3, d(2026, 2, 1),
                             0, QStringLiteral("voided"));
                  },
                  d(2026, 6, 30), {0, 0, 0, 0}},
        AgingCase{"UpfrontPaysTheSaleNotTheDues",
                  [](CollectionLedger &l) {
                      // The fixture records the 300 upfront as a payment on the sale day. The two
                      // dues are still 100 each (500 − 300 over 2), both open at 15 March: 42 and
                      // 14 days late.
                      l.sale(QStringLiteral("c"), 500, d(2026, 1, 1), QStringLiteral("installments"), 2, d(2026, 2, 1),
                             300);
                  },
                  d(2026, 3, 15), {100, 100, 0, 0}}),
    [](const ::testing::TestParamInfo<AgingCase> &info) { return std::string(info.param.name); });

TEST(AgingReportTest, BucketBoundaries)
{
    // Zero or negative days late is not late (-1); past 90, every count lands in the last bucket
    // (3).
    EXPECT_EQ(accounts::AgingReport::bucketOf(-3), -1);
    EXPECT_EQ(accounts::AgingReport::bucketOf(0), -1);
    EXPECT_EQ(accounts::AgingReport::bucketOf(1), 0);
    EXPECT_EQ(accounts::AgingReport::bucketOf(30), 0);
    EXPECT_EQ(accounts::AgingReport::bucketOf(31), 1);
    EXPECT_EQ(accounts::AgingReport::bucketOf(91), 3);
    EXPECT_EQ(accounts::AgingReport::bucketOf(5000), 3);
}

// Rows go by largest late total, ties by name; customers with nothing late are left out. Totals
// add up every row.
TEST(AgingReportTest, RowsByLargestTotalThenNameAndTotalsOverAll)
{
    ScopedTimeZone zone("Africa/Cairo");
    CollectionLedger builder;
    builder.customer(QStringLiteral("a"), QStringLiteral("Zainab"))
        .customer(QStringLiteral("b"), QStringLiteral("Amr"))
        .customer(QStringLiteral("c"), QStringLiteral("Basma"))
        .customer(QStringLiteral("settled"), QStringLiteral("Adel"));
    // On 30 June: "a" has 100 late by 29 days, "b" 100 by 121 days, "c" 500 by 10 days, and
    // "settled" owes nothing.
    builder.installments(QStringLiteral("a"), 100, 1, d(2026, 6, 1))
        .installments(QStringLiteral("b"), 100, 1, d(2026, 3, 1))
        .installments(QStringLiteral("c"), 500, 1, d(2026, 6, 20))
        .installments(QStringLiteral("settled"), 100, 1, d(2026, 6, 1))
        .pay(QStringLiteral("settled"), 100, d(2026, 6, 1));
    const accounts::LedgerSnapshot ledger = builder.build();
    const accounts::AgingReport report = accounts::AgingReport::build(ledger, accounts::customerAccounts(ledger), d(2026, 6, 30));
    ASSERT_EQ(report.rows.size(), 3U);
    // Basma's 500 comes first; Amr and Zainab tie at 100, so the name puts Amr ahead.
    EXPECT_EQ(ledger.customers[report.rows[0].customer].name, QStringLiteral("Basma"));
    EXPECT_EQ(ledger.customers[report.rows[1].customer].name, QStringLiteral("Amr"));
    EXPECT_EQ(ledger.customers[report.rows[2].customer].name, QStringLiteral("Zainab"));
    EXPECT_EQ(report.totals, (accounts::AgingReport::Buckets{600, 0, 0, 100}));
    EXPECT_EQ(report.totalMinor, 700);
}

// ---- collections by month ----

struct MonthCase
{
    const char *name;
    std::function<void(CollectionLedger &)> ledger;
    QDate today;
    int months;
    // One entry per month, oldest first, ending at `today`'s month.
    std::vector<MonthCollection> expected;
};

void PrintTo(const MonthCase &c, std::ostream *os)
{
    *os << c.name;
}

class MonthlyCollectionsTest : public CollectionRulesTest, public ::testing::TestWithParam<MonthCase>
{
};

TEST_P(MonthlyCollectionsTest, ExpectedCollectedAndRatePerCalendarMonth)
{
    CollectionLedger builder;
    // Two customers, so some cases can set one sale against another, such as a voided sale beside
    // a posted one.
    builder.customer(QStringLiteral("c")).customer(QStringLiteral("d"));
    GetParam().ledger(builder);
    const accounts::LedgerSnapshot ledger = builder.build();
    const std::vector<MonthCollection> got =
        MonthlyCollections::build(ledger, accounts::customerAccounts(ledger), GetParam().today, GetParam().months);
    ASSERT_EQ(got.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const MonthCollection &e = GetParam().expected[i];
        // Tags each failure with the year and month being checked.
        SCOPED_TRACE(QStringLiteral("%1-%2").arg(e.year).arg(e.month).toStdString());
        EXPECT_EQ(got[i].year, e.year);
        EXPECT_EQ(got[i].month, e.month);
        EXPECT_EQ(got[i].expectedMinor, e.expectedMinor);
        EXPECT_EQ(got[i].collectedMinor, e.collectedMinor);
        EXPECT_EQ(got[i].ratePercent, e.ratePercent);
    }
}

// Positional, in MonthCollection's member order: year, month, expected, collected, rate.
MonthCollection m(int y, int mo, std::int64_t expected, std::int64_t collected, std::optional<int> rate)
{
    return {y, mo, expected, collected, rate};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonthlyCollectionsTest,
    ::testing::Values(
        MonthCase{"LeapYearMonthEnds", // 31 Jan, 29 Feb, 31 Mar 2024
                  [](CollectionLedger &l) { l.installments(QStringLiteral("c"), 300, 3, d(2024, 1, 31)); },
                  d(2024, 3, 31), 3,
                  {m(2024, 1, 100, 0, 0), m(2024, 2, 100, 0, 0), m(2024, 3, 100, 0, 0)}},
        MonthCase{"CommonYearFebruary", // 31 Jan, 28 Feb 2023
                  [](CollectionLedger &l) { l.installments(QStringLiteral("c"), 200, 2, d(2023, 1, 31)); },
                  d(2023, 2, 1), 2, {m(2023, 1, 100, 0, 0), m(2023, 2, 100, 0, 0)}},
        MonthCase{"PaymentAtTheMonthsLastMinute",
                  [](CollectionLedger &l) {
                      // 23:59 on 31 January counts in January, and 00:00 on 1 February counts in
                      // February: months split at local midnight.
                      l.installments(QStringLiteral("c"), 200, 2, d(2026, 1, 31));
                      l.pay(QStringLiteral("c"), 100, d(2026, 1, 31), QTime(23, 59));
                      l.pay(QStringLiteral("c"), 100, d(2026, 2, 1), QTime(0, 0));
                  },
                  d(2026, 2, 28), 2, {m(2026, 1, 100, 100, 100), m(2026, 2, 100, 100, 100)}},
        MonthCase{"PaymentLargerThanDuePassesAHundred",
                  [](CollectionLedger &l) {
                      // The rate is not capped: 250 collected against 100 expected in March gives
                      // 250.
                      l.installments(QStringLiteral("c"), 300, 3, d(2026, 3, 10));
                      l.pay(QStringLiteral("c"), 250, d(2026, 3, 10));
                  },
                  d(2026, 4, 5), 2, {m(2026, 3, 100, 250, 250), m(2026, 4, 100, 0, 0)}},
        MonthCase{"NothingExpectedHasNoRate",
                  [](CollectionLedger &l) {
                      // April expects nothing, so its rate is empty rather than 0, even though 40
                      // arrived early.
                      l.installments(QStringLiteral("c"), 100, 1, d(2026, 5, 1));
                      l.pay(QStringLiteral("c"), 40, d(2026, 4, 20));
                  },
                  d(2026, 5, 2), 2, {m(2026, 4, 0, 40, std::nullopt), m(2026, 5, 100, 0, 0)}},
        MonthCase{"UpfrontAndCashSalesAreNotCollections",
                  [](CollectionLedger &l) {
                      // The 300 upfront (3 May) and the cash sale's 900 (4 May) are paid at the
                      // time of sale, so May collects nothing. June expects (500 − 300) / 2 = 100
                      // and collects the 100 paid on 3 June.
                      l.sale(QStringLiteral("c"), 500, d(2026, 5, 3), QStringLiteral("installments"), 2, d(2026, 6, 3),
                             300);
                      l.sale(QStringLiteral("d"), 900, d(2026, 5, 4), QStringLiteral("cash"), 1, d(2026, 5, 4));
                      l.pay(QStringLiteral("c"), 100, d(2026, 6, 3));
                  },
                  d(2026, 6, 30), 2, {m(2026, 5, 0, 0, std::nullopt), m(2026, 6, 100, 100, 100)}},
        MonthCase{"VoidedInvoiceIsNotExpected",
                  [](CollectionLedger &l) {
                      // The voided 300 is left out, so February expects only "d"'s 300 and
                      // collects 100: a rate of 33.
                      l.sale(QStringLiteral("c"), 300, d(2026, 1, 1), QStringLiteral("installments"), 1, d(2026, 2, 1),
                             0, QStringLiteral("voided"));
                      l.installments(QStringLiteral("d"), 300, 1, d(2026, 2, 1));
                      l.pay(QStringLiteral("d"), 100, d(2026, 2, 1));
                  },
                  d(2026, 2, 1), 1, {m(2026, 2, 300, 100, 33)}},
        MonthCase{"DueOnTheFirstAndLastDayOfTheMonth",
                  [](CollectionLedger &l) {
                      // 1 April and 30 April both count in April; the months either side still
                      // appear, empty and with no rate.
                      l.installments(QStringLiteral("c"), 100, 1, d(2026, 4, 1));
                      l.installments(QStringLiteral("d"), 100, 1, d(2026, 4, 30));
                  },
                  d(2026, 5, 15), 3, {m(2026, 3, 0, 0, std::nullopt), m(2026, 4, 200, 0, 0), m(2026, 5, 0, 0, std::nullopt)}},
        MonthCase{"TwelveMonthsAcrossTheYear",
                  [](CollectionLedger &l) { l.installments(QStringLiteral("c"), 1200, 12, d(2025, 3, 15)); },
                  d(2026, 2, 1), 12,
                  {m(2025, 3, 100, 0, 0), m(2025, 4, 100, 0, 0), m(2025, 5, 100, 0, 0), m(2025, 6, 100, 0, 0),
                   m(2025, 7, 100, 0, 0), m(2025, 8, 100, 0, 0), m(2025, 9, 100, 0, 0), m(2025, 10, 100, 0, 0),
                   m(2025, 11, 100, 0, 0), m(2025, 12, 100, 0, 0), m(2026, 1, 100, 0, 0), m(2026, 2, 100, 0, 0)}}),
    [](const ::testing::TestParamInfo<MonthCase> &info) { return std::string(info.param.name); });

// ---- on-time record ----

struct OnTimeCase
{
    const char *name;
    std::function<void(CollectionLedger &)> ledger;
    QDate today;
    // How many installments count: those due in the last twelve months and before today.
    int installments;
    int onTime;
    std::optional<int> percent;
    // Averaged over the late installments only: one paid 10 days late and one early gives 10, not
    // 5.
    double averageDaysLate;
};

void PrintTo(const OnTimeCase &c, std::ostream *os)
{
    *os << c.name;
}

class OnTimeRecordTest : public CollectionRulesTest, public ::testing::TestWithParam<OnTimeCase>
{
};

// Takes accounts.front(), relying on "c" being the only customer; the NoInstallments case shows it
// has an account even without a sale.
TEST_P(OnTimeRecordTest, SharePaidByTheDueDayAndAverageDaysLate)
{
    CollectionLedger builder;
    builder.customer(QStringLiteral("c"));
    GetParam().ledger(builder);
    const accounts::LedgerSnapshot ledger = builder.build();
    const std::vector<accounts::CustomerAccount> accounts = accounts::customerAccounts(ledger);
    const OnTimeRecord record = OnTimeRecord::of(accounts.front(), GetParam().today);
    EXPECT_EQ(record.installments, GetParam().installments);
    EXPECT_EQ(record.onTime, GetParam().onTime);
    EXPECT_EQ(record.onTimePercent, GetParam().percent);
    EXPECT_DOUBLE_EQ(record.averageDaysLate, GetParam().averageDaysLate);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnTimeRecordTest,
    ::testing::Values(
        OnTimeCase{"NoInstallments", [](CollectionLedger &) {}, d(2026, 6, 1), 0, 0, std::nullopt, 0},
        OnTimeCase{"PaidOnTheDueDay",
                   [](CollectionLedger &l) {
                       l.installments(QStringLiteral("c"), 200, 2, d(2026, 3, 10));
                       // Paid at 23:59 on the due day, so it still counts as on time.
                       l.pay(QStringLiteral("c"), 100, d(2026, 3, 10), QTime(23, 59));
                       l.pay(QStringLiteral("c"), 100, d(2026, 4, 10));
                   },
                   d(2026, 6, 1), 2, 2, 100, 0},
        OnTimeCase{"PaidAheadCountsOnTime",
                   [](CollectionLedger &l) {
                       l.installments(QStringLiteral("c"), 300, 3, d(2026, 3, 10));
                       // One payment ahead of every due pays all three, each counted on time.
                       l.pay(QStringLiteral("c"), 300, d(2026, 2, 1));
                   },
                   d(2026, 6, 1), 3, 3, 100, 0},
        OnTimeCase{"OnePaidTenDaysLate",
                   [](CollectionLedger &l) {
                       l.installments(QStringLiteral("c"), 200, 2, d(2026, 3, 10));
                       // March is paid 10 days late; April is paid a day early. That is 1 of 2 on
                       // time (50%), averaging 10 days late.
                       l.pay(QStringLiteral("c"), 100, d(2026, 3, 20));
                       l.pay(QStringLiteral("c"), 100, d(2026, 4, 9));
                   },
                   d(2026, 6, 1), 2, 1, 50, 10},
        OnTimeCase{"PartPaymentIsNotOnTime", // 60 on 10 March, the rest on 15 March
                   [](CollectionLedger &l) {
                       l.installments(QStringLiteral("c"), 100, 1, d(2026, 3, 10));
                       // An installment is paid only when its last part arrives: here 15 March, 5
                       // days after its due day.
                       l.pay(QStringLiteral("c"), 60, d(2026, 3, 10));
                       l.pay(QStringLiteral("c"), 40, d(2026, 3, 15));
                   },
                   d(2026, 6, 1), 1, 0, 0, 5},
        OnTimeCase{"StillOpenCountsToToday",
                   [](CollectionLedger &l) { l.installments(QStringLiteral("c"), 100, 1, d(2026, 5, 2)); },
                   d(2026, 6, 1), 1, 0, 0, 30},
        OnTimeCase{"DueTodayIsNotCountedYet",
                   [](CollectionLedger &l) { l.installments(QStringLiteral("c"), 100, 1, d(2026, 6, 1)); },
                   d(2026, 6, 1), 0, 0, std::nullopt, 0},
        OnTimeCase{"OlderThanTwelveMonthsLeftOut", // 1 May 2025 is out, 1 June 2025 is in
                   [](CollectionLedger &l) {
                       // The dues fall on 1 May and 1 June 2025. The window reaches back to 1 June
                       // 2025, so only the second counts, and it was paid ahead.
                       l.installments(QStringLiteral("c"), 200, 2, d(2025, 5, 1));
                       l.pay(QStringLiteral("c"), 200, d(2025, 5, 1));
                   },
                   d(2026, 6, 1), 1, 1, 100, 0},
        OnTimeCase{"LatePaymentGoesToTheOldestFirst", // 100 on 20 March pays February's, March's stays open
                   [](CollectionLedger &l) {
                       l.installments(QStringLiteral("c"), 200, 2, d(2026, 2, 28));
                       // The 100 goes to 28 February's due, 20 days late. 28 March's due is still
                       // open at 28 April, 31 days, so the average is 25.5.
                       l.pay(QStringLiteral("c"), 100, d(2026, 3, 20));
                   },
                   d(2026, 4, 28), 2, 0, 0, (20.0 + 31.0) / 2},
        OnTimeCase{"UpfrontDoesNotPayAnInstallment",
                   [](CollectionLedger &l) {
                       // Dues are (300 − 100) / 2 = 100 on 1 March and 1 April. On 11 March only
                       // March's counts, still open 10 days, since the upfront paid none of it.
                       l.sale(QStringLiteral("c"), 300, d(2026, 2, 1), QStringLiteral("installments"), 2,
                              d(2026, 3, 1), 100);
                   },
                   d(2026, 3, 11), 1, 0, 0, 10}),
    [](const ::testing::TestParamInfo<OnTimeCase> &info) { return std::string(info.param.name); });

// ---- today's collections ----

TEST(CollectionStatusTest, DueTodayOverdueAndNext)
{
    ScopedTimeZone zone("Africa/Cairo");
    CollectionLedger builder;
    builder.customer(QStringLiteral("c"));
    // The dues are 100 each on 15 April, May, June and July; 30 arrives on 20 April.
    builder.installments(QStringLiteral("c"), 400, 4, d(2026, 4, 15)).pay(QStringLiteral("c"), 30, d(2026, 4, 20),
                                                                          QTime(9, 0));
    const accounts::LedgerSnapshot ledger = builder.build();
    const std::vector<accounts::CustomerAccount> accounts = accounts::customerAccounts(ledger);
    const CollectionStatus status = CollectionRules::statusOf(accounts.front(), d(2026, 6, 15));
    EXPECT_EQ(status.overdueMinor, 170); // April's 70 left and May's 100
    EXPECT_EQ(status.dueNowMinor, 270); // and June's, due today
    EXPECT_EQ(status.daysLate, 61); // since 15 April
    ASSERT_TRUE(status.nextDue);
    // The next due is the first one after today, not the one falling today.
    EXPECT_EQ(status.nextDue->dueDate, d(2026, 7, 15));
    // The time of the last payment is kept to the exact instant, not rounded to its day.
    EXPECT_EQ(status.lastPaymentMs, base::LocalDay::instant(d(2026, 4, 20), QTime(9, 0)).toMSecsSinceEpoch());
}

struct SortCase
{
    const char *name;
    CollectionRules::Sort sort;
    // The customer names expected, in order.
    std::vector<const char *> order;
};

void PrintTo(const SortCase &c, std::ostream *os)
{
    *os << c.name;
}

class CollectionSortTest : public CollectionRulesTest, public ::testing::TestWithParam<SortCase>
{
};

// Only customers who owe something today are listed: "e" is not yet due and "f" has paid, so both
// are left out, while "c" is kept for a due falling today.
TEST_P(CollectionSortTest, ListsOnlyWhoOwesNowInTheChosenOrder)
{
    CollectionLedger builder;
    builder.customer(QStringLiteral("a"), QStringLiteral("Hoda"))
        .customer(QStringLiteral("b"), QStringLiteral("amal"))
        .customer(QStringLiteral("c"), QStringLiteral("Karim"))
        .customer(QStringLiteral("d"), QStringLiteral("Badr"))
        .customer(QStringLiteral("e"), QStringLiteral("Later"))
        .customer(QStringLiteral("f"), QStringLiteral("Paid"));
    const QDate today = d(2026, 6, 15);
    builder.installments(QStringLiteral("a"), 500, 1, today.addDays(-5)) // 500 overdue, 5 days
        .installments(QStringLiteral("b"), 200, 1, today.addDays(-40)) // 200 overdue, 40 days
        .installments(QStringLiteral("c"), 300, 1, today) // due today only
        .installments(QStringLiteral("d"), 200, 1, today.addDays(-40)) // as amal
        .installments(QStringLiteral("e"), 300, 1, today.addDays(1)) // not yet due
        .installments(QStringLiteral("f"), 300, 1, today.addDays(-3))
        .pay(QStringLiteral("f"), 300, today.addDays(-3));
    const accounts::LedgerSnapshot ledger = builder.build();
    const std::vector<CollectionStatus> rows =
        CollectionRules::dueToday(ledger, accounts::customerAccounts(ledger), today, GetParam().sort);
    std::vector<std::string> names;
    for (const CollectionStatus &row : rows)
        names.push_back(ledger.customers[row.customer].name.toStdString());
    EXPECT_EQ(names, std::vector<std::string>(GetParam().order.begin(), GetParam().order.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollectionSortTest,
    ::testing::Values(SortCase{"ByOverdueAmount", CollectionRules::Sort::OverdueAmount, {"Hoda", "amal", "Badr", "Karim"}},
                      SortCase{"ByDaysLate", CollectionRules::Sort::DaysLate, {"amal", "Badr", "Hoda", "Karim"}},
                      SortCase{"ByNameIgnoringCase", CollectionRules::Sort::Name, {"amal", "Badr", "Hoda", "Karim"}}),
    [](const ::testing::TestParamInfo<SortCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
