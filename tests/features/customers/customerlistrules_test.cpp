/*
 * Tests CustomerListRules, the pure functions behind the customer list: paging and the pager's
 * text, batches of cards, search, filter and sort over snapshot lists, headline figures, last
 * dealings and invoice counts, and the balance pills with their tones. The matching and figure
 * tests share one SnapshotLists fixture of five customers with balances and dues. Each test first
 * works out the overdue set from the dues at a fixed now, so the results do not depend on the real
 * date. Row indices returned by the rules index lists.customers, and the helpers map them back to
 * ids.
 */
#include "features/customers/customerlistrules.h"

#include "accountsnapshotfixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::test {
namespace {

using app::screens::CustomerListRules;
using app::screens::CustomerListState;
using app::screens::Tone;

// A fixed today and now make "overdue" stable: a due two days earlier is overdue, and one due
// today is not.
const QDate kToday(2026, 3, 18);
const QDateTime kNow(kToday, QTime(10, 30));

// matching is the count of matching customers and page the requested page. The fields after that
// are the expected clamped page, the 1-based first and last rows shown, the page numbers offered,
// and the pager's text.
struct PagerCase
{
    const char *name;
    int matching;
    int page;
    int shownPage;
    int first;
    int last;
    std::vector<int> numbers;
    bool hasPrevious;
    bool hasNext;
    const char *text;
};

void PrintTo(const PagerCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerPagerTest : public ::testing::TestWithParam<PagerCase>
{};

TEST_P(CustomerPagerTest, ClampsAndNumbersThePages)
{
    const PagerCase &c = GetParam();
    const auto pager = CustomerListRules::pager(c.matching, c.page);
    EXPECT_EQ(pager.page, c.shownPage);
    EXPECT_EQ(pager.first, c.first);
    EXPECT_EQ(pager.last, c.last);
    EXPECT_EQ(pager.numbers, c.numbers);
    EXPECT_EQ(pager.hasPrevious, c.hasPrevious);
    EXPECT_EQ(pager.hasNext, c.hasNext);
    // The text carries the shown range and the total from the same pager, here with true as the
    // second argument.
    EXPECT_EQ(CustomerListRules::pagerText(pager, true), QString::fromUtf8(c.text));
}

// Pages hold seven rows. For 15 rows, page 1 shows rows 8 to 14 and page 2 shows 15 to 15. A page
// past the end is clamped to the last one, and a negative page to 0. With no match, first and last
// are 0 and no numbers are offered. With 84 rows there are 12 pages, and the numbers form a window
// of up to five around the page: page 5 gives 3 to 7, and at page 11 the window is cut to 9 to 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomerPagerTest,
    ::testing::Values(
        PagerCase{"FifteenFirstPage", 15, 0, 0, 1, 7, {0, 1, 2}, false, true, "عرض 1 – 7 من 15 عميل"},
        PagerCase{"FifteenSecondPage", 15, 1, 1, 8, 14, {0, 1, 2}, true, true, "عرض 8 – 14 من 15 عميل"},
        PagerCase{"FifteenThirdPage", 15, 2, 2, 15, 15, {0, 1, 2}, true, false, "عرض 15 – 15 من 15 عميل"},
        PagerCase{"ClampedAfterSearch", 3, 2, 0, 1, 3, {0}, false, false, "عرض 1 – 3 من 3 عميل"},
        PagerCase{"NothingMatches", 0, 4, 0, 0, 0, {}, false, false, "عرض 0 – 0 من 0 عميل"},
        PagerCase{"TwelvePagesMiddle", 84, 5, 5, 36, 42, {3, 4, 5, 6, 7}, true, true, "عرض 36 – 42 من 84 عميل"},
        PagerCase{"TwelvePagesLast", 84, 11, 11, 78, 84, {9, 10, 11}, true, false, "عرض 78 – 84 من 84 عميل"},
        PagerCase{"ExactlySeven", 7, 0, 0, 1, 7, {0}, false, false, "عرض 1 – 7 من 7 عميل"},
        PagerCase{"NegativePage", 10, -3, 0, 1, 7, {0, 1}, false, true, "عرض 1 – 7 من 10 عميل"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CustomerCards, BatchesOfSixNoMoreThanMatch)
{
    // The shown count is min((loads + 1) × 6, matching): 6 and 12 for 14 matches, then capped at
    // 14, and 0 for no match.
    EXPECT_EQ(CustomerListRules::cardsShown(14, 0), 6);
    EXPECT_EQ(CustomerListRules::cardsShown(14, 1), 12);
    EXPECT_EQ(CustomerListRules::cardsShown(14, 2), 14);
    EXPECT_EQ(CustomerListRules::cardsShown(0, 3), 0);
}

class CustomerMatchingTest : public ::testing::Test
{
protected:
    // Creation times run from nine days ago for a to one day ago for b, which fixes the
    // newest-first order b, d, c, e, a. Balances: a owes 500, b is in credit at -300, c is settled
    // at 0, d owes 20, and e has no balance loaded.
    void SetUp() override
    {
        lists.customer(QStringLiteral("a"), QStringLiteral("Zeinab"), at(-9), QStringLiteral("0100 555 1234"));
        lists.customer(QStringLiteral("b"), QStringLiteral("Ahmed"), at(-1));
        lists.customer(QStringLiteral("c"), QStringLiteral("ahmed"), at(-5), QStringLiteral("0122"));
        lists.customer(QStringLiteral("d"), QStringLiteral("Mona"), at(-3));
        lists.customer(QStringLiteral("e"), QStringLiteral("Badr"), at(-7));
        lists.balance(QStringLiteral("a"), 500);
        lists.balance(QStringLiteral("b"), -300);
        lists.balance(QStringLiteral("c"), 0);
        lists.balance(QStringLiteral("d"), 20);
        // e: balance not loaded yet.
        lists.due(QStringLiteral("d"), kToday.addDays(-2), 20);
        lists.due(QStringLiteral("e"), kToday.addDays(-2), 10);
        lists.due(QStringLiteral("a"), kToday, 10); // due today: not overdue
        lists.due(QStringLiteral("c"), kToday.addDays(-20), 0); // paid
    }

    static QDateTime at(int days) { return QDateTime(kToday.addDays(days), QTime(9, 0)); }

    // Works out the overdue set at kNow and turns the matching row indices into ids, keeping the
    // rule's order.
    [[nodiscard]] std::vector<QString> ids(const CustomerListState &state) const
    {
        const auto overdue = CustomerListRules::overdueSet(lists.dues, kNow);
        std::vector<QString> result;
        for (int row : CustomerListRules::matching(lists.view(), state, overdue))
            result.push_back(lists.customers[static_cast<std::size_t>(row)].id);
        return result;
    }

    SnapshotLists lists;
};

struct MatchingCase
{
    const char *name;
    const char *search;
    int filter;
    bool newestFirst;
    std::vector<const char *> expected;
};

void PrintTo(const MatchingCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerMatchingCases : public CustomerMatchingTest, public ::testing::WithParamInterface<MatchingCase>
{};

TEST_P(CustomerMatchingCases, SearchesFiltersAndSorts)
{
    const MatchingCase &c = GetParam();
    std::vector<QString> expected;
    for (const char *id : c.expected)
        expected.push_back(QString::fromLatin1(id));
    // The state is built from the search text, the filter, 0 and the sort flag, in that order.
    EXPECT_EQ(ids({QString::fromUtf8(c.search), c.filter, 0, c.newestFirst}), expected);
}

// Filter 1 keeps positive balances (d, a). Filter 2 keeps zero and credit but skips e, whose
// balance is not loaded. Filter 3 keeps overdue customers, e included. The name order puts Ahmed,
// Badr, Mona and Zeinab before the lowercase ahmed. Phone searches are normalised, so "٥٥٥١٢" and
// "0100-555" both match the stored "0100 555 1234".
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomerMatchingCases,
    ::testing::Values(MatchingCase{"AllNewestFirst", "", 0, true, {"b", "d", "c", "e", "a"}},
                      MatchingCase{"AllByNameCodeUnits", "", 0, false, {"b", "e", "d", "a", "c"}},
                      MatchingCase{"Owing", "", 1, true, {"d", "a"}},
                      MatchingCase{"SettledIncludesCredit", "", 2, true, {"b", "c"}},
                      MatchingCase{"WithOverdueEvenUnloaded", "", 3, true, {"d", "e"}},
                      MatchingCase{"PhonePart", "555", 0, true, {"a"}},
                      MatchingCase{"AnyCaseName", "ahmed", 0, true, {"b", "c"}},
                      MatchingCase{"PhoneInArabicDigitsWithoutSpaces", "٥٥٥١٢", 0, true, {"a"}},
                      MatchingCase{"PhoneWithHyphens", "0100-555", 0, true, {"a"}},
                      MatchingCase{"SearchAndFilter", "hmed", 2, false, {"b", "c"}},
                      MatchingCase{"NoMatch", "xyz", 0, true, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CustomerMatchingTest, FiguresCountEveryoneAndOnlyLoadedPositiveBalances)
{
    const auto overdue = CustomerListRules::overdueSet(lists.dues, kNow);
    const auto figures = CustomerListRules::figures(lists.view(), overdue);
    EXPECT_EQ(figures.customerCount, 5);
    // 500 + 20 = 520: b's credit and e's unloaded balance are left out.
    EXPECT_EQ(figures.totalDue, 520);
    // Everyone is counted in customerCount, but only d and e are overdue.
    EXPECT_EQ(figures.overdueCustomers, 2);
}

// For a, the latest of creation (-9), invoices (-4, -6) and payment (-2) is -2. For b, creation at
// -1 beats a payment at -8. For c, with no dealings, it is creation at -5. d was not asked for, so
// it has no entry.
TEST_F(CustomerMatchingTest, LastDealingIsTheLatestOfCreationInvoicesAndPayments)
{
    lists.invoice(QStringLiteral("i1"), QStringLiteral("a"), at(-4), 100);
    lists.invoice(QStringLiteral("i2"), QStringLiteral("a"), at(-6), 100);
    lists.payment(QStringLiteral("p1"), QStringLiteral("a"), at(-2), 10);
    lists.payment(QStringLiteral("p2"), QStringLiteral("b"), at(-8), 10);
    const QSet<QString> wanted{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    const auto dealings = CustomerListRules::lastDealings(lists.view(), wanted);
    EXPECT_EQ(dealings.value(QStringLiteral("a")), SnapshotLists::ms(at(-2)));
    EXPECT_EQ(dealings.value(QStringLiteral("b")), SnapshotLists::ms(at(-1)));
    EXPECT_EQ(dealings.value(QStringLiteral("c")), SnapshotLists::ms(at(-5)));
    EXPECT_FALSE(dealings.contains(QStringLiteral("d")));
    const auto counts = CustomerListRules::invoiceCounts(lists.view(), wanted);
    EXPECT_EQ(counts.value(QStringLiteral("a")), 2);
    // A wanted customer with no invoices still reads 0.
    EXPECT_EQ(counts.value(QStringLiteral("b")), 0);
}

struct PillCase
{
    const char *name;
    std::optional<std::int64_t> outstanding;
    bool overdue;
    const char *wide;
    Tone wideTone;
    const char *narrow;
    Tone narrowTone;
    Tone amountTone;
};

void PrintTo(const PillCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerPillTest : public ::testing::TestWithParam<PillCase>
{};

TEST_P(CustomerPillTest, LabelsByBalanceAndOverdue)
{
    const PillCase &c = GetParam();
    // An absent outstanding sum stands for a balance not loaded yet, and the rules receive
    // nullptr. Otherwise the sum is the fourth field of the summary, with the others 0.
    std::optional<ledger::CustomerBalanceSummary> balance;
    if (c.outstanding)
        balance = ledger::CustomerBalanceSummary{0, 0, 0, *c.outstanding};
    const auto *b = balance ? &*balance : nullptr;
    // The wide pill is given no overdue flag, so its label and tone depend on the balance alone.
    const auto wide = CustomerListRules::widePill(b, true);
    EXPECT_EQ(wide.text, QString::fromUtf8(c.wide));
    EXPECT_EQ(wide.tone, c.wideTone);
    const auto narrow = CustomerListRules::narrowPill(b, c.overdue, true);
    EXPECT_EQ(narrow.text, QString::fromUtf8(c.narrow));
    EXPECT_EQ(narrow.tone, c.narrowTone);
    EXPECT_EQ(CustomerListRules::narrowAmountTone(b, c.overdue), c.amountTone);
}

// Overdue changes only the narrow pill and the amount's tone. For a loading balance, the narrow
// tone turns Overdue. For an owing one, both the narrow label and its tone change. A credit keeps
// the DueSoon narrow tone, but its amount is toned Settled.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomerPillTest,
    ::testing::Values(
        PillCase{"Loading", std::nullopt, false, "جارٍ التحميل", Tone::Settled, "تحميل", Tone::DueSoon, Tone::Plain},
        PillCase{"LoadingOverdue", std::nullopt, true, "جارٍ التحميل", Tone::Settled, "تحميل", Tone::Overdue, Tone::Overdue},
        PillCase{"Credit", -300, false, "رصيد دائن", Tone::Settled, "رصيد دائن", Tone::DueSoon, Tone::Settled},
        PillCase{"Owing", 50, false, "مستحق", Tone::DueSoon, "مستحق", Tone::DueSoon, Tone::Plain},
        PillCase{"OwingOverdue", 50, true, "مستحق", Tone::DueSoon, "متأخر", Tone::Overdue, Tone::Overdue},
        PillCase{"Settled", 0, false, "مسدد", Tone::Settled, "مسدد", Tone::Settled, Tone::Plain}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
