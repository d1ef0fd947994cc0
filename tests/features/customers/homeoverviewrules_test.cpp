/*
 * Exercises the home overview rules against lists built with SnapshotLists from the snapshot
 * fixture and read through view(), with a fixed today and a fixed mid-morning "now" so that day
 * and month boundaries are reproducible. The tests cover the headline figures, the open dues and
 * their order, activity filtering, searching, sorting and limiting, the order of customer
 * balances, the collection chart's bars, and the label and tone given to a due. Dates are written
 * as day offsets from kToday through at(), so each expectation can be traced in days.
 */
#include "features/customers/homeoverviewrules.h"

#include "accountsnapshotfixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::test {
namespace {

using app::screens::HomeOverviewRules;
using app::screens::Tone;

// Every date in these tests is an offset from this one; kNow falls mid-morning, so a payment later
// the same day still falls after "now".
const QDate kToday(2026, 3, 18);
const QDateTime kNow(kToday, QTime(10, 30));

// Builds a moment dayOffset days from today; the time defaults to noon.
QDateTime at(int dayOffset, int hour = 12, int minute = 0)
{
    return QDateTime(kToday.addDays(dayOffset), QTime(hour, minute));
}

// Only p1 and p3 fall on today's calendar day: 100 + 10 = 110. p1 at 23:59 is after kNow yet still
// counted, while p2 at the next midnight and p4 at 23:59 yesterday are not.
TEST(HomeOverviewFigures, TodayCollectionCountsTheWholeDayOnly)
{
    SnapshotLists lists;
    lists.payment(QStringLiteral("p1"), QStringLiteral("c"), at(0, 23, 59), 100);
    lists.payment(QStringLiteral("p2"), QStringLiteral("c"), at(1, 0, 0), 1000);
    lists.payment(QStringLiteral("p3"), QStringLiteral("c"), at(0, 0, 0), 10);
    lists.payment(QStringLiteral("p4"), QStringLiteral("c"), at(-1, 23, 59), 10000);
    EXPECT_EQ(HomeOverviewRules::figures(lists.view(), kNow).todayCollection, 110);
}

// totalDue adds only positive balances (500), so b's -200 and c's 0 take nothing off;
// totalCollected sums the third arguments, 70 + 300 + 5 = 375; customerCount counts d even though
// it has no balance.
TEST(HomeOverviewFigures, CreditsAreNotSubtractedFromTheTotalDue)
{
    SnapshotLists lists;
    for (const char *id : {"a", "b", "c", "d"})
        lists.customer(QString::fromLatin1(id), QString::fromLatin1(id), at(-10));
    lists.balance(QStringLiteral("a"), 500, 70);
    lists.balance(QStringLiteral("b"), -200, 300);
    lists.balance(QStringLiteral("c"), 0, 5);
    const auto figures = HomeOverviewRules::figures(lists.view(), kNow);
    EXPECT_EQ(figures.totalDue, 500);
    EXPECT_EQ(figures.totalCollected, 375);
    EXPECT_EQ(figures.customerCount, 4);
}

// A due counts toward the month only when its month and year match today's and something remains
// (40 + 50 + 9; the later-year due is excluded). It counts as overdue only when it falls before
// today and something remains (40 + 7), so the last-month due is overdue but not part of this
// month.
TEST(HomeOverviewFigures, MonthAndOverdueSumsFollowTheRemainingAmounts)
{
    SnapshotLists lists;
    lists.due(QStringLiteral("a"), kToday.addDays(-1), 0, 300); // paid yesterday: nothing
    lists.due(QStringLiteral("a"), kToday.addDays(-3), 40, 100); // overdue, this month
    lists.due(QStringLiteral("a"), kToday, 50); // today: this month, not overdue
    lists.due(QStringLiteral("b"), QDate(2026, 2, 27), 7); // overdue, last month
    lists.due(QStringLiteral("b"), QDate(2026, 3, 31), 9); // later this month
    lists.due(QStringLiteral("b"), QDate(2027, 3, 5), 1000); // same month, next year
    const auto figures = HomeOverviewRules::figures(lists.view(), kNow);
    EXPECT_EQ(figures.monthInstallments, 40 + 50 + 9);
    EXPECT_EQ(figures.overdueAmounts, 40 + 7);
}

// Reads lists.dues directly, not view(). The due with 0 remaining is dropped, and the rest are
// sorted by date: offset -4 (20), offset 0 (30), offset +5 (10).
TEST(HomeOverviewDues, OpenDuesLeaveOutPaidOnesEarliestFirst)
{
    SnapshotLists lists;
    lists.due(QStringLiteral("a"), kToday.addDays(5), 10);
    lists.due(QStringLiteral("a"), kToday.addDays(-1), 0);
    lists.due(QStringLiteral("b"), kToday.addDays(-4), 20);
    lists.due(QStringLiteral("c"), kToday, 30);
    const auto open = HomeOverviewRules::openDues(lists.dues);
    ASSERT_EQ(open.size(), 3U);
    EXPECT_EQ(open[0].remainingMinor, 20);
    EXPECT_EQ(open[1].remainingMinor, 30);
    EXPECT_EQ(open[2].remainingMinor, 10);
}

// filter 0 means all records, 1 invoices only, and 2 payments only, as the cases use them;
// expectedIds lists the ids in the exact order required.
struct ActivityCase
{
    const char *name;
    int filter;
    const char *search;
    std::vector<const char *> expectedIds;
};

void PrintTo(const ActivityCase &c, std::ostream *os)
{
    *os << c.name;
}

// Records sit at offsets 0 (pay-2), -1 (inv-2), -2 (pay-1), -3 (inv-1) and -5 (inv-3), so
// newest-first order is the "All" case's list; inv-3 points at a customer id that no customer has.
class HomeOverviewActivityTest : public ::testing::TestWithParam<ActivityCase>
{
protected:
    void SetUp() override
    {
        lists.customer(QStringLiteral("c1"), QStringLiteral("Ahmed"), at(-30));
        lists.customer(QStringLiteral("c2"), QStringLiteral("Mona"), at(-30));
        // Its last argument is taken off the amount: RecordsCarryNetAmountsAndNames expects 1000 -
        // 100 = 900.
        lists.invoice(QStringLiteral("inv-1"), QStringLiteral("c1"), at(-3), 1000, QStringLiteral("posted"), 100);
        lists.invoice(QStringLiteral("inv-2"), QStringLiteral("c2"), at(-1), 500, QStringLiteral("draft"));
        // With no matching customer, this record takes the fallback name passed to activity (the
        // dash), which the search then matches.
        lists.invoice(QStringLiteral("inv-3"), QStringLiteral("gone"), at(-5), 70);
        lists.payment(QStringLiteral("pay-1"), QStringLiteral("c2"), at(-2), 300);
        lists.payment(QStringLiteral("pay-2"), QStringLiteral("c1"), at(0), 40);
    }
    SnapshotLists lists;
};

// Compares the whole id vector, so both which records pass and their order are checked at once.
TEST_P(HomeOverviewActivityTest, FiltersSearchesAndSortsNewestFirst)
{
    const ActivityCase &c = GetParam();
    const auto records = HomeOverviewRules::activity(lists.view(), c.filter, QString::fromUtf8(c.search),
                                                     QStringLiteral("—"));
    std::vector<QString> ids;
    for (const auto &record : records)
        ids.push_back(record.recordId);
    std::vector<QString> expected;
    for (const char *id : c.expectedIds)
        expected.push_back(QString::fromLatin1(id));
    EXPECT_EQ(ids, expected);
}

// The search matches customer names, record ids or the fallback dash, and is case-sensitive
// ("mona" finds nothing). Filter and search apply together, so "pay-" under the invoices filter
// gives an empty result.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomeOverviewActivityTest,
    ::testing::Values(ActivityCase{"All", 0, "", {"pay-2", "inv-2", "pay-1", "inv-1", "inv-3"}},
                      ActivityCase{"InvoicesOnly", 1, "", {"inv-2", "inv-1", "inv-3"}},
                      ActivityCase{"PaymentsOnly", 2, "", {"pay-2", "pay-1"}},
                      ActivityCase{"ByCustomerName", 0, "Mona", {"inv-2", "pay-1"}},
                      ActivityCase{"InvoicesOnlySearchMatchingOnlyAPayment", 1, "pay-", {}},
                      ActivityCase{"ByRecordId", 0, "inv-3", {"inv-3"}},
                      ActivityCase{"UnknownCustomerShowsDash", 0, "—", {"inv-3"}},
                      ActivityCase{"CaseSensitive", 0, "mona", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HomeOverviewActivityTest, RecordsCarryNetAmountsAndNames)
{
    // Filter 1 plus the id search isolate inv-1: its amount is net of the 100 deduction, its name
    // comes from customer c1, and its "posted" status sets posted.
    const auto records = HomeOverviewRules::activity(lists.view(), 1, QStringLiteral("inv-1"), QStringLiteral("—"));
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].amountMinor, 900);
    EXPECT_EQ(records[0].customerName, QStringLiteral("Ahmed"));
    EXPECT_TRUE(records[0].posted);
    EXPECT_FALSE(records[0].payment);
}

TEST_F(HomeOverviewActivityTest, LimitKeepsOnlyTheNewestRecords)
{
    // Adds eight payments at offsets -40 to -47, all older than the five base records.
    for (int i = 0; i < 8; ++i)
        lists.payment(QStringLiteral("late-%1").arg(i), QStringLiteral("c1"), at(-40 - i), 5);
    const auto all = HomeOverviewRules::activity(lists.view(), 0, QString(), QStringLiteral("—"));
    const auto six = HomeOverviewRules::activity(lists.view(), 0, QString(), QStringLiteral("—"), 6);
    // 5 base records + 8 added = 13; the limited list must be the first six of the full
    // newest-first list, which ends at late-0, the newest of the added payments.
    ASSERT_EQ(all.size(), 13U);
    ASSERT_EQ(six.size(), 6U);
    for (std::size_t i = 0; i < six.size(); ++i)
        EXPECT_EQ(six[i].recordId, all[i].recordId) << i;
    EXPECT_EQ(six.back().recordId, QStringLiteral("late-0"));
}

// Returns indexes into the customer list, largest balance first: b (900) is 1, d (0) is 3, a (-50)
// is 0; c has no loaded balance and is left out, while zero and negative balances stay in.
TEST(HomeOverviewBalances, LoadedBalancesLargestFirst)
{
    SnapshotLists lists;
    lists.customer(QStringLiteral("a"), QStringLiteral("A"), at(-1));
    lists.customer(QStringLiteral("b"), QStringLiteral("B"), at(-1));
    lists.customer(QStringLiteral("c"), QStringLiteral("C"), at(-1));
    lists.customer(QStringLiteral("d"), QStringLiteral("D"), at(-1));
    lists.balance(QStringLiteral("a"), -50);
    lists.balance(QStringLiteral("b"), 900);
    lists.balance(QStringLiteral("d"), 0);
    EXPECT_EQ(HomeOverviewRules::balancesOrder(lists.view()), (std::vector<int>{1, 3, 0}));
}

// days is the number of bars; each payment is placed at 09:00 on its offset day, and each expected
// height is checked by bar index.
struct ChartCase
{
    const char *name;
    int days;
    std::vector<std::pair<int, std::int64_t>> payments; // day offset, amount
    std::vector<std::pair<int, qreal>> heights; // bar index, height
};

void PrintTo(const ChartCase &c, std::ostream *os)
{
    *os << c.name;
}

class HomeOverviewChartTest : public ::testing::TestWithParam<ChartCase>
{};

// The first bar is days-1 days before today and the last is today, so an offset maps to bar index
// offset + days - 1.
TEST_P(HomeOverviewChartTest, BarsRunFromTheOldestDayToToday)
{
    const ChartCase &c = GetParam();
    std::vector<ledger::PaymentModel> payments;
    // Only the amount and the timestamp (milliseconds since the epoch) vary between the built
    // payments.
    for (const auto &[offset, amount] : c.payments)
        payments.push_back({QStringLiteral("p"), QStringLiteral("c"), std::nullopt, amount, std::nullopt,
                            at(offset, 9).toMSecsSinceEpoch()});
    const auto bars = HomeOverviewRules::chart(payments, kNow, c.days);
    ASSERT_EQ(static_cast<int>(bars.size()), c.days);
    EXPECT_EQ(bars.front().day, kToday.addDays(1 - c.days));
    EXPECT_EQ(bars.back().day, kToday);
    for (const auto &[index, height] : c.heights)
        EXPECT_DOUBLE_EQ(bars[static_cast<std::size_t>(index)].height, height) << "bar " << index;
}

// The cases fit a height of 2 plus 150 times the day's share of the largest daily sum. In
// LargestIsFull, offset -6 sums 100 + 100 = 200, matching today's 200, so both bars are 152;
// offset -3 (bar 3) gets 2 + 150 × 50/200 = 39.5. In OutsideThePeriodIgnored, offset -7 with 7
// days and tomorrow both fall outside the bars.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomeOverviewChartTest,
    ::testing::Values(ChartCase{"NoPaymentsAllMinimum", 14, {}, {{0, 2}, {13, 2}}},
                      ChartCase{"OutsideThePeriodIgnored", 7, {{-7, 500}, {1, 500}}, {{0, 2}, {6, 2}}},
                      ChartCase{"LargestIsFull", 7, {{0, 200}, {-6, 100}, {-6, 100}, {-3, 50}},
                                {{6, 152}, {0, 152}, {3, 2 + 150 * 0.25}, {1, 2}}},
                      ChartCase{"FourteenDays", 14, {{-13, 10}}, {{0, 152}, {13, 2}}}),
    [](const auto &info) { return std::string(info.param.name); });

// days is the offset of the due from today; each case gives the expected Arabic and English label.
struct DueLabelCase
{
    const char *name;
    int days;
    const char *arabic;
    const char *english;
};

void PrintTo(const DueLabelCase &c, std::ostream *os)
{
    *os << c.name;
}

class HomeOverviewDueLabelTest : public ::testing::TestWithParam<DueLabelCase>
{};

// The third argument selects the Arabic text when true and the English text when false.
TEST_P(HomeOverviewDueLabelTest, ReadsTheDistanceInDays)
{
    const DueLabelCase &c = GetParam();
    EXPECT_EQ(HomeOverviewRules::dueLabel(kToday.addDays(c.days), kToday, true), QString::fromUtf8(c.arabic));
    EXPECT_EQ(HomeOverviewRules::dueLabel(kToday.addDays(c.days), kToday, false), QString::fromUtf8(c.english));
}

// Covers past, today, one day ahead and several days ahead; one day ahead gets its own word rather
// than the "in N days" form.
INSTANTIATE_TEST_SUITE_P(Cases, HomeOverviewDueLabelTest,
                         ::testing::Values(DueLabelCase{"ThreeDaysAgo", -3, "متأخر 3 أيام", "3 days overdue"},
                                           DueLabelCase{"Today", 0, "يستحق اليوم", "Due today"},
                                           DueLabelCase{"Tomorrow", 1, "غدًا", "Tomorrow"},
                                           DueLabelCase{"InFiveDays", 5, "بعد 5 أيام", "In 5 days"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The tone depends only on the due date relative to today: before today is Overdue, today is
// DueSoon, and any later day, tomorrow included, is Secondary.
TEST(HomeOverviewDueTone, RedWhenOverdueOrangeTodayGreyBlueLater)
{
    // Builds a due at the given day offset with the given remaining amount; the checks vary only
    // the date.
    const auto due = [](int offset, std::int64_t remaining) {
        return accounts::ScheduledDue{QStringLiteral("i"), QStringLiteral("c"), kToday.addDays(offset), 100,
                                      remaining, 1};
    };
    EXPECT_EQ(HomeOverviewRules::dueTone(due(-3, 100), kNow), Tone::Overdue);
    EXPECT_EQ(HomeOverviewRules::dueTone(due(0, 100), kNow), Tone::DueSoon);
    EXPECT_EQ(HomeOverviewRules::dueTone(due(1, 100), kNow), Tone::Secondary);
    EXPECT_EQ(HomeOverviewRules::dueTone(due(5, 100), kNow), Tone::Secondary);
}

} // namespace
} // namespace marqen::test
