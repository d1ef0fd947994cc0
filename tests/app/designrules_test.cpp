/*
 * Checks the layout, text and colour rules of DesignRules, and one load-more text of FrameTexts,
 * by calling them directly with chosen widths, counts, strings, dates and colours and comparing
 * each result with a fixed expectation. The cases sit just on and just past each threshold, so a
 * rule that moves its boundary by even one pixel fails here. The parameterized suites carry a
 * readable case name that doubles as the gtest test name. One date test sets a fixed time zone,
 * because it checks which calendar day a UTC instant falls on.
 */
#include "app/designrules.h"
#include "app/shell/frametexts.h"

#include "support/scopedtimezone.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>

namespace marqen::test {
namespace {

using app::DesignRules;
using app::FrameTexts;

// One row of the figure-grid table: the grid's width, how many cards it holds, whether the window
// counts as narrow, and the column count expected.
struct StatsCase
{
    const char *name;
    qreal gridWidth;
    int cards;
    bool narrowWindow;
    int columns;
};

// gtest calls this to print a parameter, so a failure shows the case name instead of the struct's
// raw bytes.
void PrintTo(const StatsCase &c, std::ostream *os)
{
    *os << c.name;
}

class StatsColumnsTest : public ::testing::TestWithParam<StatsCase>
{};

TEST_P(StatsColumnsTest, ChoosesTheColumnsOfTheFigureGrid)
{
    const StatsCase &c = GetParam();
    EXPECT_EQ(DesignRules::statsColumns(c.gridWidth, c.cards, c.narrowWindow), c.columns);
}

// Read together, the cases give the wide rule: 1100 or more gives six columns, 650 to 1099 gives
// three, 400 to 649 gives two, and anything less gives one. In a narrow window, a grid 280 or more
// wide puts up to three cards in a row and uses two columns for four cards. Below 280 it uses one
// column.
INSTANTIATE_TEST_SUITE_P(
    DesignRules, StatsColumnsTest,
    ::testing::Values(StatsCase{"six cards 1200 wide: one row", 1200, 6, false, 6},
                      StatsCase{"six cards 1100 wide: one row", 1100, 6, false, 6},
                      StatsCase{"six cards 1099 wide: rows of three", 1099, 6, false, 3},
                      StatsCase{"six cards 800 wide: rows of three", 800, 6, false, 3},
                      StatsCase{"six cards 650 wide: rows of three", 650, 6, false, 3},
                      StatsCase{"six cards 649 wide: rows of two", 649, 6, false, 2},
                      StatsCase{"six cards 500 wide: rows of two", 500, 6, false, 2},
                      StatsCase{"six cards 399 wide: one per row", 399, 6, false, 1},
                      StatsCase{"narrow 350, three cards: one row", 350, 3, true, 3},
                      StatsCase{"narrow 350, four cards: rows of two", 350, 4, true, 2},
                      StatsCase{"narrow 350, two cards: one row", 350, 2, true, 2},
                      StatsCase{"narrow 280, three cards: one row", 280, 3, true, 3},
                      StatsCase{"narrow 279, three cards: one per row", 279, 3, true, 1},
                      StatsCase{"narrow 250: one per row", 250, 4, true, 1},
                      // A wide grid in a narrow window cannot happen on screen, but the narrow rule wins.
                      StatsCase{"narrow 1200, six cards: rows of two", 1200, 6, true, 2},
                      StatsCase{"no cards 1200 wide: still one column", 1200, 0, false, 1}),
    [](const auto &info) {
        // gtest test names accept only letters, digits and underscores, so every other character
        // becomes an underscore: "six cards 1200 wide: one row" becomes
        // "six_cards_1200_wide__one_row".
        std::string name = info.param.name;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(DesignRules, FigureCardsShareTheWidthLessTheGaps)
{
    // Three cards have two 14-pixel gaps between them, so each card gets (800 - 28) / 3 = 257.33
    // pixels.
    EXPECT_DOUBLE_EQ(DesignRules::statsCardWidth(800, 3), (800 - 2 * 14) / 3.0);
    EXPECT_DOUBLE_EQ(DesignRules::statsCardWidth(500, 1), 500);
    // Two gaps of 14 are wider than 10 pixels, and the width stops at zero instead of going
    // negative.
    EXPECT_DOUBLE_EQ(DesignRules::statsCardWidth(10, 3), 0);
}

TEST(DesignRules, WindowsBelow600AreNarrowAndStackTheirTables)
{
    // 599.9 still counts as narrow: the limit is strictly below 600, and the width is not rounded
    // first.
    for (const auto &[width, narrow] : {std::pair{599.0, true}, {599.9, true}, {600.0, false}, {1024.0, false}}) {
        EXPECT_EQ(DesignRules::narrowWindow(width), narrow) << width;
        EXPECT_EQ(DesignRules::tableStacked(width), narrow) << width;
        EXPECT_EQ(DesignRules::formFrameFullPage(width), narrow) << width;
        // A narrow window also halves the page margin, from 32 to 16.
        EXPECT_EQ(DesignRules::pageMargin(width), narrow ? 16 : 32) << width;
    }
}

TEST(DesignRules, ATableScrollsInsteadOfSqueezingBelowItsMinimum)
{
    // The second argument is the table's minimum: 800 pixels of room still gives a 1050-wide
    // table, while 1300 of room is used in full.
    EXPECT_EQ(DesignRules::tableWidth(800, 1050), 1050);
    EXPECT_EQ(DesignRules::tableWidth(1300, 1050), 1300);
}

struct ListWidthCase
{
    const char *name;
    qreal available;
    qreal width;
};

void PrintTo(const ListWidthCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListWidthTest : public ::testing::TestWithParam<ListWidthCase>
{};

TEST_P(ListWidthTest, ACardListFillsItsSpaceUpToItsReadableWidth)
{
    EXPECT_EQ(DesignRules::listWidth(GetParam().available), GetParam().width);
}

// Expected widths: a list takes all of its room up to 760, and room below zero gives zero.
INSTANTIATE_TEST_SUITE_P(DesignRules, ListWidthTest,
                         ::testing::Values(ListWidthCase{"Phone", 358, 358}, ListWidthCase{"JustReadable", 760, 760},
                                           ListWidthCase{"Wide", 1176, 760}, ListWidthCase{"NoRoom", -8, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(DesignRules, ADropDownHoldsItsLongestChoiceAndItsArrow)
{
    // The box width is the text width plus 56: 80 + 56 = 136.
    EXPECT_EQ(DesignRules::choiceBoxWidth(80), 136);
    // A fraction of a pixel of text still needs the whole pixel.
    EXPECT_EQ(DesignRules::choiceBoxWidth(80.2), 137);
    // With no text the box is the 56 pixels alone.
    EXPECT_EQ(DesignRules::choiceBoxWidth(0), 56);
}

TEST(DesignRules, AListKeepsRoomBelowItsLastCardForTheFloatingButton)
{
    // The result is the button height plus the margin twice: 56 + 2 × 20 = 96, and 0 + 2 × 20 =
    // 40.
    EXPECT_EQ(DesignRules::roomBelowList(56, 20), 96);
    EXPECT_EQ(DesignRules::roomBelowList(0, 20), 40);
}

TEST(DesignRules, BarsRearrangeAtTheirThresholds)
{
    // Both limits include the threshold itself: 260 keeps the panel title inline, and 1000 keeps
    // the header inline.
    EXPECT_TRUE(DesignRules::panelTitleInline(260));
    EXPECT_FALSE(DesignRules::panelTitleInline(259));
    EXPECT_TRUE(DesignRules::headerInline(1000));
    EXPECT_FALSE(DesignRules::headerInline(999));
}

TEST(DesignRules, FormFieldsStandSideBySideFrom400Or280WhenCompact)
{
    // The second argument picks the compact limit of 280 instead of 400. As above, the threshold
    // itself counts.
    EXPECT_TRUE(DesignRules::formColumnsSideBySide(400, false));
    EXPECT_FALSE(DesignRules::formColumnsSideBySide(399, false));
    EXPECT_TRUE(DesignRules::formColumnsSideBySide(280, true));
    EXPECT_FALSE(DesignRules::formColumnsSideBySide(279, true));

    // Two fields side by side share 500 less a 20-pixel gap: (500 - 20) / 2 = 240.
    EXPECT_DOUBLE_EQ(DesignRules::formFieldWidth(500, 2, true), 240);
    // When the fields are not side by side, each one takes the whole width, whatever the column
    // count.
    EXPECT_DOUBLE_EQ(DesignRules::formFieldWidth(500, 3, false), 500);
    EXPECT_DOUBLE_EQ(DesignRules::formFieldWidth(500, 1, true), 500);
}

struct InitialsCase
{
    const char *name;
    QString input;
    QString initials;
};

void PrintTo(const InitialsCase &c, std::ostream *os)
{
    *os << c.name;
}

class AvatarInitialsTest : public ::testing::TestWithParam<InitialsCase>
{};

TEST_P(AvatarInitialsTest, TakesTheFirstLettersOfTheFirstTwoWords)
{
    EXPECT_EQ(DesignRules::avatarInitials(GetParam().input), GetParam().initials);
}

// The expected initials are joined by a single space. Runs of spaces, tabs and newlines count as
// one separator. An input of only whitespace gives an empty result. A letter written as a
// surrogate pair is kept whole, not cut to half a character.
INSTANTIATE_TEST_SUITE_P(
    DesignRules, AvatarInitialsTest,
    ::testing::Values(InitialsCase{"two_words", QStringLiteral("أحمد علي"), QStringLiteral("أ ع")},
                      InitialsCase{"leading_trailing_and_repeated_spaces", QStringLiteral("   أحمد \t  علي  "),
                                   QStringLiteral("أ ع")},
                      InitialsCase{"three_words_count_two", QStringLiteral("محمد أحمد حسن"), QStringLiteral("م أ")},
                      InitialsCase{"one_word", QStringLiteral("Salma"), QStringLiteral("S")},
                      InitialsCase{"empty", QString(), QString()},
                      InitialsCase{"only_spaces", QStringLiteral("  \n "), QString()},
                      InitialsCase{"letter_outside_the_basic_plane", QStringLiteral("\U0001D49C bc"),
                                   QStringLiteral("\U0001D49C b")}));

// Both formats pad the month and day to two digits. An invalid date gives an empty string, not a
// string of zeros.
TEST(DesignRules, DatesPadMonthAndDay)
{
    EXPECT_EQ(DesignRules::designDate(QDate(2025, 1, 5)), QStringLiteral("2025/01/05"));
    EXPECT_EQ(DesignRules::designDate(QDate(2025, 3, 7)), QStringLiteral("2025/03/07"));
    EXPECT_EQ(DesignRules::designDate(QDate(2025, 12, 31)), QStringLiteral("2025/12/31"));
    EXPECT_EQ(DesignRules::dashDate(QDate(2025, 1, 5)), QStringLiteral("2025-01-05"));
    EXPECT_EQ(DesignRules::designDate(QDate()), QString());
}

TEST(DesignRules, AnInstantShowsItsLocalCalendarDate)
{
    // 01:30 on 6 January in Cairo is still 5 January in UTC: the local day is the one shown.
    const ScopedTimeZone cairo("Africa/Cairo");
    // The local 01:30 is turned into milliseconds while the Cairo zone is in force.
    const qint64 earlyMorning = QDateTime(QDate(2025, 1, 6), QTime(1, 30)).toMSecsSinceEpoch();
    // Checks the case's premise first: in UTC this instant is still the day before. Without that,
    // the next two checks would prove nothing.
    ASSERT_EQ(QDateTime::fromMSecsSinceEpoch(earlyMorning, Qt::UTC).date(), QDate(2025, 1, 5));
    EXPECT_EQ(DesignRules::designDateMs(earlyMorning), QStringLiteral("2025/01/06"));
    EXPECT_EQ(DesignRules::dashDateMs(earlyMorning), QStringLiteral("2025-01-06"));
}

TEST(DesignRules, LoadMoreCountsWhatIsShownInEitherLanguage)
{
    // The Arabic text reads "showing 6 of 14" followed by the noun given, just like the English
    // one.
    EXPECT_EQ(FrameTexts::shownOf(6, 14, QStringLiteral("عميل"), true), QStringLiteral("عرض 6 من 14 عميل"));
    EXPECT_EQ(FrameTexts::shownOf(6, 14, QStringLiteral("customers"), false),
              QStringLiteral("Showing 6 of 14 customers"));
}

TEST(DesignRules, FigureTilesDarkenTheirRedLabelAndSmallBlueValue)
{
    const QColor red(0xD3, 0x2F, 0x2F), redLabel(0x91, 0x2B, 0x2B), muted(0x59, 0x69, 0x8D);
    const QColor blue(0x15, 0x65, 0xC0), nearBlack(0x10, 0x13, 0x26), green(0x00, 0x84, 0x5B);
    // The label gets the dark red only when the tile colour equals the red passed in. Any other
    // tile colour, such as green, gets the muted colour.
    EXPECT_EQ(DesignRules::mobileStatLabelColor(red, red, redLabel, muted), redLabel);
    EXPECT_EQ(DesignRules::mobileStatLabelColor(green, red, redLabel, muted), muted);
    // A blue value becomes near-black when the flag is false and stays blue when it is true. A
    // colour other than blue passes through unchanged.
    EXPECT_EQ(DesignRules::mobileStatValueColor(blue, false, blue, nearBlack), nearBlack);
    EXPECT_EQ(DesignRules::mobileStatValueColor(blue, true, blue, nearBlack), blue);
    EXPECT_EQ(DesignRules::mobileStatValueColor(green, false, blue, nearBlack), green);
}

} // namespace
} // namespace marqen::test
