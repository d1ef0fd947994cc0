/*
 * Checks DatePickerModel, first through its static helpers and then as a live model. Table-driven
 * suites fix three things: the grid's first cell for each language's first weekday, the
 * minimum/maximum rules of isSelectable and clamp, and how each keyboard Move shifts a date. An
 * exhaustive loop then proves that kCells days from gridStart cover every month of 2020–2030. A
 * fixture with fixed limits drives a model through setValue, move, the month buttons and
 * pickCell/pickFocused, watching picked with QSignalSpy. A last suite checks titles, weekday
 * names, cell labels and button texts in Arabic and English.
 */
#include "app/components/datepickermodel.h"

#include <QDate>
#include <QDateTime>
#include <QSignalSpy>
#include <QTime>

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::test {
namespace {

using app::DatePickerModel;

// Limits shared by the limit cases and the fixture. 2020-01-01 is a Wednesday, so its grid also
// shows days of December 2019, which lie below the lower limit.
const QDate kMinimum(2020, 1, 1);
const QDate kMaximum(2100, 1, 1);

// One month's expected first grid cell; arabic picks the week start that is passed to gridStart.
struct GridStartCase
{
    const char *name;
    int year;
    int month;
    bool arabic;
    QDate start;
};

// Prints only the case name, so gtest failure output names the case instead of dumping the
// struct's raw bytes.
void PrintTo(const GridStartCase &c, std::ostream *os)
{
    *os << c.name;
}

class GridStartTest : public ::testing::TestWithParam<GridStartCase>
{};

TEST_P(GridStartTest, StartsOnTheLanguagesFirstWeekdayOnOrBeforeTheFirst)
{
    const GridStartCase &c = GetParam();
    // The week start comes from firstDayOfWeek, so these cases also pin its two values. 1 March
    // 2025 is a Saturday and stays put in Arabic, while English goes back to Sunday 23 February:
    // Arabic weeks open on Saturday, English ones on Sunday.
    EXPECT_EQ(DatePickerModel::gridStart(c.year, c.month, DatePickerModel::firstDayOfWeek(c.arabic)), c.start);
}

// Worked example: 1 February 2024 is a Thursday, five days after Saturday 27 January and four
// after Sunday 28 January. The last case shows the walk back crossing into the previous year.
INSTANTIATE_TEST_SUITE_P(
    Months, GridStartTest,
    ::testing::Values(GridStartCase{"ArabicMonthStartingOnSaturday", 2025, 3, true, QDate(2025, 3, 1)},
                      GridStartCase{"EnglishSameMonthGoesBackToSunday", 2025, 3, false, QDate(2025, 2, 23)},
                      GridStartCase{"ArabicThursdayFirstGoesBackFiveDays", 2024, 2, true, QDate(2024, 1, 27)},
                      GridStartCase{"EnglishThursdayFirstGoesBackFourDays", 2024, 2, false, QDate(2024, 1, 28)},
                      GridStartCase{"EnglishMonthStartingOnSunday", 2026, 2, false, QDate(2026, 2, 1)},
                      GridStartCase{"ArabicFridayFirstGoesBackSixDays", 2026, 5, true, QDate(2026, 4, 25)},
                      GridStartCase{"CrossesTheYear", 2025, 1, true, QDate(2024, 12, 28)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DatePickerGrid, SixWeeksHoldEveryDayOfEveryMonthInBothLanguages)
{
    // Every month of 2020–2030 in both languages, which covers leap Februaries and every weekday a
    // month can start on.
    for (const bool arabic : {true, false}) {
        const int first = DatePickerModel::firstDayOfWeek(arabic);
        for (int year = 2020; year <= 2030; ++year) {
            for (int month = 1; month <= 12; ++month) {
                const QDate start = DatePickerModel::gridStart(year, month, first);
                const QDate firstDay(year, month, 1);
                const QDate lastDay(year, month, firstDay.daysInMonth());
                SCOPED_TRACE(firstDay.toString(Qt::ISODate).toStdString());
                // Together these checks say the grid starts on the week's first day, no later than
                // the 1st and less than a week before it. Its last cell, kCells - 1 days on, is on
                // or after the month's last day, so no day of the month is cut off.
                EXPECT_EQ(start.dayOfWeek(), first);
                EXPECT_LE(start, firstDay);
                EXPECT_LT(start.daysTo(firstDay), 7);
                EXPECT_GE(start.addDays(DatePickerModel::kCells - 1), lastDay);
            }
        }
    }
}

// One date checked against a pair of limits: whether it can be picked, and where clamp puts it.
struct LimitCase
{
    const char *name;
    QDate date;
    QDate minimum;
    QDate maximum;
    bool selectable;
    QDate clamped;
};

void PrintTo(const LimitCase &c, std::ostream *os)
{
    *os << c.name;
}

class DatePickerLimitsTest : public ::testing::TestWithParam<LimitCase>
{};

TEST_P(DatePickerLimitsTest, KeepsDaysWithinTheLimits)
{
    const LimitCase &c = GetParam();
    EXPECT_EQ(DatePickerModel::isSelectable(c.date, c.minimum, c.maximum), c.selectable);
    EXPECT_EQ(DatePickerModel::clamp(c.date, c.minimum, c.maximum), c.clamped);
}

// A null QDate limit means no bound on that side. When the minimum is after the maximum, clamp
// answers with the minimum. A null date is never selectable and clamps to itself.
INSTANTIATE_TEST_SUITE_P(
    Days, DatePickerLimitsTest,
    ::testing::Values(
        LimitCase{"TheMinimumItself", kMinimum, kMinimum, kMaximum, true, kMinimum},
        LimitCase{"TheDayBeforeTheMinimum", QDate(2019, 12, 31), kMinimum, kMaximum, false, kMinimum},
        LimitCase{"TheMaximumItself", kMaximum, kMinimum, kMaximum, true, kMaximum},
        LimitCase{"TheDayAfterTheMaximum", QDate(2100, 1, 2), kMinimum, kMaximum, false, kMaximum},
        LimitCase{"AnOrdinaryDay", QDate(2025, 6, 15), kMinimum, kMaximum, true, QDate(2025, 6, 15)},
        LimitCase{"NoLimits", QDate(1990, 1, 1), QDate(), QDate(), true, QDate(1990, 1, 1)},
        LimitCase{"OnlyAMaximum", QDate(2101, 5, 5), QDate(), kMaximum, false, kMaximum},
        LimitCase{"CrossedLimitsKeepTheMinimum", QDate(2025, 1, 1), QDate(2025, 3, 1), QDate(2025, 2, 1), false,
                  QDate(2025, 3, 1)},
        LimitCase{"NoDay", QDate(), kMinimum, kMaximum, false, QDate()}),
    [](const auto &info) { return std::string(info.param.name); });

// A date and the date a keyboard Move should take it to.
struct MoveCase
{
    const char *name;
    QDate from;
    DatePickerModel::Move move;
    QDate to;
};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class DatePickerMoveTest : public ::testing::TestWithParam<MoveCase>
{};

TEST_P(DatePickerMoveTest, MovesTheFocusedDay)
{
    const MoveCase &c = GetParam();
    EXPECT_EQ(DatePickerModel::moved(c.from, c.move), c.to);
}

using enum DatePickerModel::Move;

// Month moves keep the day of the month where they can, otherwise they fall to the target month's
// last day: 31 January 2024 goes to 29 February, 31 March 2025 to 28 February. Day and week moves
// cross month and year ends.
INSTANTIATE_TEST_SUITE_P(
    Keys, DatePickerMoveTest,
    ::testing::Values(MoveCase{"PreviousDayCrossesTheYear", QDate(2025, 1, 1), PreviousDay, QDate(2024, 12, 31)},
                      MoveCase{"NextDayCrossesTheMonth", QDate(2024, 2, 29), NextDay, QDate(2024, 3, 1)},
                      MoveCase{"WeekBack", QDate(2025, 3, 3), PreviousWeek, QDate(2025, 2, 24)},
                      MoveCase{"WeekOn", QDate(2025, 12, 29), NextWeek, QDate(2026, 1, 5)},
                      MoveCase{"MonthOnFromTheThirtyFirstInALeapYear", QDate(2024, 1, 31), NextMonth,
                               QDate(2024, 2, 29)},
                      MoveCase{"MonthBackToAShortFebruary", QDate(2025, 3, 31), PreviousMonth, QDate(2025, 2, 28)},
                      MoveCase{"StartOfMonth", QDate(2025, 7, 19), StartOfMonth, QDate(2025, 7, 1)},
                      MoveCase{"EndOfALeapFebruary", QDate(2024, 2, 3), EndOfMonth, QDate(2024, 2, 29)}),
    [](const auto &info) { return std::string(info.param.name); });

// Fixture whose model is bounded to 2020-01-01..2100-01-01 before each test; the shown month then
// follows setValue.
class DatePickerModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.setMinimumDate(kMinimum);
        model.setMaximumDate(kMaximum);
    }

    // The index of a day in the grid shown now, -1 when it is not shown.
    [[nodiscard]] int cellOf(QDate date) const
    {
        // Scans the cell maps of days() for the one whose "date" entry matches; the first match
        // wins.
        const QVariantList days = model.days();
        for (int i = 0; i < days.size(); ++i) {
            if (days.at(i).toMap().value(QStringLiteral("date")).toDate() == date)
                return i;
        }
        return -1;
    }

    DatePickerModel model;
};

// Setting a value shows its month and focuses its day. Exactly one of the grid's cells is flagged
// selected, and that cell belongs to the shown month.
TEST_F(DatePickerModelTest, OpensOnTheMonthOfTheValueWithItsDaySelected)
{
    model.setValue(QDateTime(QDate(2025, 3, 14), QTime(15, 30)));
    EXPECT_EQ(model.shownYear(), 2025);
    EXPECT_EQ(model.shownMonth(), 3);
    EXPECT_EQ(model.focusDate(), QDate(2025, 3, 14));
    const QVariantList days = model.days();
    ASSERT_EQ(days.size(), DatePickerModel::kCells);
    int selected = 0;
    for (const QVariant &cell : days) {
        const QVariantMap map = cell.toMap();
        if (map.value(QStringLiteral("selected")).toBool()) {
            ++selected;
            EXPECT_EQ(map.value(QStringLiteral("date")).toDate(), QDate(2025, 3, 14));
            EXPECT_TRUE(map.value(QStringLiteral("inMonth")).toBool());
        }
    }
    EXPECT_EQ(selected, 1);
}

// picked carries the new day with the old value's time of day (15:30), and value() changes to
// match.
TEST_F(DatePickerModelTest, APickedDayKeepsTheTimeOfDayAndIsReported)
{
    model.setValue(QDateTime(QDate(2025, 3, 14), QTime(15, 30)));
    QSignalSpy picked(&model, &DatePickerModel::picked);
    ASSERT_TRUE(model.pickCell(cellOf(QDate(2025, 3, 20))));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).toDateTime(), QDateTime(QDate(2025, 3, 20), QTime(15, 30)));
    EXPECT_EQ(model.value(), QDateTime(QDate(2025, 3, 20), QTime(15, 30)));
}

// With the value at the lower limit, 31 December 2019 still appears in January 2020's grid, but it
// is disabled and pickCell refuses it without emitting picked.
TEST_F(DatePickerModelTest, DaysOutsideTheLimitsCannotBePickedOrReached)
{
    model.setValue(QDateTime(kMinimum, QTime(9, 0)));
    EXPECT_FALSE(model.canGoPrevious());
    EXPECT_TRUE(model.canGoNext());
    QSignalSpy picked(&model, &DatePickerModel::picked);
    const int beforeMinimum = cellOf(QDate(2019, 12, 31));
    ASSERT_GE(beforeMinimum, 0);
    EXPECT_FALSE(model.days().at(beforeMinimum).toMap().value(QStringLiteral("enabled")).toBool());
    EXPECT_FALSE(model.pickCell(beforeMinimum));
    EXPECT_EQ(picked.size(), 0);

    // Each way back past the minimum leaves the focus on the minimum and the view on January 2020.
    model.move(PreviousDay);
    model.move(PreviousMonth);
    model.showPreviousMonth();
    EXPECT_EQ(model.focusDate(), kMinimum);
    EXPECT_EQ(model.shownMonth(), 1);
    EXPECT_EQ(model.shownYear(), 2020);

    // The same at the top: 2 January 2100 sits in the January grid past the maximum and cannot be
    // picked.
    model.setValue(QDateTime(kMaximum, QTime(9, 0)));
    EXPECT_FALSE(model.canGoNext());
    model.move(NextWeek);
    model.showNextMonth();
    EXPECT_EQ(model.focusDate(), kMaximum);
    EXPECT_FALSE(model.pickCell(cellOf(QDate(2100, 1, 2))));
    EXPECT_EQ(picked.size(), 0);
}

TEST_F(DatePickerModelTest, TheKeyboardWalksAcrossMonthsAndPicksTheFocusedDay)
{
    // Moving the focus out of the shown month moves the view with it: 31 January plus one day
    // shows February, and a week back from 1 February returns to January.
    model.setValue(QDateTime(QDate(2025, 1, 31), QTime(8, 0)));
    model.move(NextDay);
    EXPECT_EQ(model.focusDate(), QDate(2025, 2, 1));
    EXPECT_EQ(model.shownMonth(), 2);
    model.move(PreviousWeek);
    EXPECT_EQ(model.focusDate(), QDate(2025, 1, 25));
    EXPECT_EQ(model.shownMonth(), 1);
    QSignalSpy picked(&model, &DatePickerModel::picked);
    // pickFocused picks the focused day, again keeping the value's 08:00.
    ASSERT_TRUE(model.pickFocused());
    EXPECT_EQ(picked.at(0).at(0).toDateTime(), QDateTime(QDate(2025, 1, 25), QTime(8, 0)));
}

// With the minimum on 15 January, the previous-month button from 10 February stops the focus on
// the 15th, the first allowed day. After that no further month back is offered.
TEST_F(DatePickerModelTest, MonthButtonsStopAtAPartlyAllowedMonthsFirstAllowedDay)
{
    model.setMinimumDate(QDate(2025, 1, 15));
    model.setValue(QDateTime(QDate(2025, 2, 10), QTime(8, 0)));
    EXPECT_TRUE(model.canGoPrevious());
    model.showPreviousMonth();
    EXPECT_EQ(model.focusDate(), QDate(2025, 1, 15));
    EXPECT_FALSE(model.canGoPrevious());
}

TEST_F(DatePickerModelTest, WeekdayNamesFollowTheLanguagesWeek)
{
    model.setArabic(true);
    ASSERT_EQ(model.weekdayNames().size(), 7);
    EXPECT_EQ(model.weekdayNames().constFirst(), QStringLiteral("سبت"));
    EXPECT_EQ(model.weekdayNames().constLast(), QStringLiteral("جمعة"));
    model.setArabic(false);
    EXPECT_EQ(model.weekdayNames().constFirst(), QStringLiteral("Sun"));
    EXPECT_EQ(model.weekdayNames().constLast(), QStringLiteral("Sat"));
    model.setValue(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
    EXPECT_EQ(model.monthTitle(), QStringLiteral("March 2025"));
    model.setArabic(true);
    EXPECT_EQ(model.monthTitle(), QStringLiteral("مارس 2025"));
    // 1 March 2025 is a Saturday, so in Arabic the grid's first cell is the 1st itself.
    EXPECT_EQ(model.days().constFirst().toMap().value(QStringLiteral("date")).toDate(), QDate(2025, 3, 1));
}

// Words the picker shows for one language and month; firstCellLabel is the label of the grid's
// top-left cell.
struct PickerWordsCase
{
    const char *name;
    bool arabic;
    QDate shown;
    QString title;
    QStringList weekdays;
    QString firstCellLabel;
    QString previous;
    QString next;
    QString close;
};

void PrintTo(const PickerWordsCase &c, std::ostream *os)
{
    *os << c.name;
}

using DatePickerWordsTest = ::testing::TestWithParam<PickerWordsCase>;

// Every month's and weekday's name, the cells' spoken labels and the buttons, in the picker's language.
TEST_P(DatePickerWordsTest, NamesTheMonthDaysAndButtons)
{
    const PickerWordsCase &c = GetParam();
    DatePickerModel model;
    model.setMinimumDate(kMinimum);
    model.setMaximumDate(kMaximum);
    model.setArabic(c.arabic);
    model.setValue(QDateTime(c.shown, QTime(8, 0)));
    EXPECT_EQ(model.monthTitle(), c.title);
    EXPECT_EQ(model.weekdayNames(), c.weekdays);
    // In every case the first cell falls in the month before, so its label carries that month's
    // name and, in January, the previous year.
    EXPECT_EQ(model.days().constFirst().toMap().value(QStringLiteral("label")).toString(), c.firstCellLabel);
    EXPECT_EQ(model.previousMonthText(), c.previous);
    EXPECT_EQ(model.nextMonthText(), c.next);
    EXPECT_EQ(model.closeText(), c.close);
}

// Weekday names in grid order: Arabic from Saturday, English from Sunday.
const QStringList kArabicWeek{QStringLiteral("سبت"),    QStringLiteral("أحد"),  QStringLiteral("اثنين"),
                              QStringLiteral("ثلاثاء"), QStringLiteral("أربعاء"), QStringLiteral("خميس"),
                              QStringLiteral("جمعة")};
const QStringList kEnglishWeek{QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                               QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};

// 1 January 2025 is a Wednesday, so Saturday 28 December opens the Arabic grid and Sunday 29
// December the English one. 1 July 2026 (Wednesday) goes back to 27 June, 1 October 2026
// (Thursday) to 27 September, and 1 November 2026, a Sunday, to Saturday 31 October.
INSTANTIATE_TEST_SUITE_P(
    Languages, DatePickerWordsTest,
    ::testing::Values(
        // January's grid starts in December of the year before: both names appear.
        PickerWordsCase{"ArabicJanuary", true, QDate(2025, 1, 10), QStringLiteral("يناير 2025"), kArabicWeek,
                        QStringLiteral("28 ديسمبر 2024"), QStringLiteral("الشهر السابق"), QStringLiteral("الشهر التالي"),
                        QStringLiteral("إغلاق")},
        PickerWordsCase{"EnglishJanuary", false, QDate(2025, 1, 10), QStringLiteral("January 2025"), kEnglishWeek,
                        QStringLiteral("29 December 2024"), QStringLiteral("Previous month"),
                        QStringLiteral("Next month"), QStringLiteral("Close")},
        PickerWordsCase{"ArabicJuly", true, QDate(2026, 7, 15), QStringLiteral("يوليو 2026"), kArabicWeek,
                        QStringLiteral("27 يونيو 2026"), QStringLiteral("الشهر السابق"), QStringLiteral("الشهر التالي"),
                        QStringLiteral("إغلاق")},
        PickerWordsCase{"EnglishOctober", false, QDate(2026, 10, 5), QStringLiteral("October 2026"), kEnglishWeek,
                        QStringLiteral("27 September 2026"), QStringLiteral("Previous month"),
                        QStringLiteral("Next month"), QStringLiteral("Close")},
        PickerWordsCase{"ArabicNovember", true, QDate(2026, 11, 20), QStringLiteral("نوفمبر 2026"), kArabicWeek,
                        QStringLiteral("31 أكتوبر 2026"), QStringLiteral("الشهر السابق"), QStringLiteral("الشهر التالي"),
                        QStringLiteral("إغلاق")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
