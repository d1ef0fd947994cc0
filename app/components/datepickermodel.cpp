/*
 * Keeps the date picker's state: the limits, the value, the selected day, the focused day, the
 * shown month and the language. It also derives the grid cells and texts the picker's QML shows.
 * Every focus change goes through focusWithin, which clamps the day to the limits and calls
 * showMonthOf; that sets the shown month and emits gridChanged. The static rules depend only on
 * their arguments. Picking runs pick, then setValue, then emits picked.
 */
#include "app/components/datepickermodel.h"

#include "app/designrules.h"
#include "core/base/bilingualtext.h"

#include <QVariantMap>

namespace marqen::app {

namespace {

// clang-format off
constexpr base::BilingualText kWords[] = {
    // Days in ISO order, Monday first: "day_1" … "day_7".
    {"day_1", "اثنين", "Mon"}, {"day_2", "ثلاثاء", "Tue"}, {"day_3", "أربعاء", "Wed"}, {"day_4", "خميس", "Thu"},
    {"day_5", "جمعة", "Fri"}, {"day_6", "سبت", "Sat"}, {"day_7", "أحد", "Sun"},
    {"month_1", "يناير", "January"}, {"month_2", "فبراير", "February"}, {"month_3", "مارس", "March"},
    {"month_4", "أبريل", "April"}, {"month_5", "مايو", "May"}, {"month_6", "يونيو", "June"},
    {"month_7", "يوليو", "July"}, {"month_8", "أغسطس", "August"}, {"month_9", "سبتمبر", "September"},
    {"month_10", "أكتوبر", "October"}, {"month_11", "نوفمبر", "November"}, {"month_12", "ديسمبر", "December"},
    {"previous_month", "الشهر السابق", "Previous month"},
    {"next_month", "الشهر التالي", "Next month"},
    {"close", "إغلاق", "Close"},
};
// clang-format on

QString word(const QString &key, bool arabic)
{
    return base::bilingualText(kWords, key, arabic);
}

QString monthName(int month, bool arabic)
{
    // The month is a number from 1 to 12, matching the "month_N" keys.
    return word(QStringLiteral("month_") + QString::number(month), arabic);
}

} // namespace

DatePickerModel::DatePickerModel(QObject *parent)
    : QObject(parent)
{
    // This sets the shown year and month, which have no initializer, and, since the focus is still
    // invalid, focuses today.
    showMonthOf(QDate::currentDate());
}

int DatePickerModel::firstDayOfWeek(bool arabic)
{
    // ISO numbers, so 6 (Saturday) or 7 (Sunday).
    return arabic ? Qt::Saturday : Qt::Sunday;
}

QDate DatePickerModel::gridStart(int year, int month, int firstDayOfWeek)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    // March 2024 begins on a Friday (5). With Saturday (6) as the first weekday, (5 − 6 + 7) % 7 =
    // 6, so the grid starts six days back, on Saturday 24 February.
    const int back = (first.dayOfWeek() - firstDayOfWeek + 7) % 7;
    return first.addDays(-back);
}

bool DatePickerModel::isSelectable(QDate date, QDate minimum, QDate maximum)
{
    if (!date.isValid())
        return false;
    if (minimum.isValid() && date < minimum)
        return false;
    return !(maximum.isValid() && date > maximum);
}

QDate DatePickerModel::clamp(QDate date, QDate minimum, QDate maximum)
{
    if (!date.isValid())
        return date;
    // With crossed limits, say minimum the 10th and maximum the 5th, the 3rd becomes the 10th and
    // the 20th stays the 20th.
    if (minimum.isValid() && date < minimum)
        return minimum;
    // Crossed limits: the minimum wins, so there is always one day to pick.
    if (maximum.isValid() && date > maximum && !(minimum.isValid() && minimum > maximum))
        return maximum;
    return date;
}

bool DatePickerModel::monthHasSelectable(int year, int month, QDate minimum, QDate maximum)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return false;
    const QDate last(year, month, first.daysInMonth());
    // The whole month is compared with the limits; with crossed limits no month has a selectable
    // day.
    if (minimum.isValid() && last < minimum)
        return false;
    if (maximum.isValid() && first > maximum)
        return false;
    return !(minimum.isValid() && maximum.isValid() && minimum > maximum);
}

QDate DatePickerModel::moved(QDate date, Move move)
{
    switch (move) {
    case PreviousDay:
        return date.addDays(-1);
    case NextDay:
        return date.addDays(1);
    case PreviousWeek:
        return date.addDays(-7);
    case NextWeek:
        return date.addDays(7);
    case PreviousMonth:
        return date.addMonths(-1);
    case NextMonth:
        return date.addMonths(1);
    case StartOfMonth:
        return QDate(date.year(), date.month(), 1);
    case EndOfMonth:
        return QDate(date.year(), date.month(), date.daysInMonth());
    }
    return date;
}

QDateTime DatePickerModel::onDay(const QDateTime &current, QDate day)
{
    if (!day.isValid())
        return current;
    // Without a valid current moment, the picked day starts at midnight.
    const QTime time = current.isValid() ? current.time() : QTime(0, 0);
    QDateTime result(day, time);
    // A time skipped by a clock change on that day moves forward with it.
    return result.isValid() ? result : QDateTime(day, time.addSecs(3600));
}

QString DatePickerModel::monthTitle() const
{
    return monthName(m_month, m_arabic) + QLatin1Char(' ') + QString::number(m_year);
}

QStringList DatePickerModel::weekdayNames() const
{
    QStringList result;
    const int first = firstDayOfWeek(m_arabic);
    for (int i = 0; i < 7; ++i)
        result << word(QStringLiteral("day_") + QString::number((first - 1 + i) % 7 + 1), m_arabic);
    return result;
}

QVariantList DatePickerModel::days() const
{
    QVariantList cells;
    cells.reserve(kCells);
    // Today is read on each call, and days outside the shown month stay in the grid with inMonth
    // false.
    const QDate today = QDate::currentDate();
    const QDate start = gridStart(m_year, m_month, firstDayOfWeek(m_arabic));
    for (int i = 0; i < kCells; ++i) {
        const QDate date = start.addDays(i);
        const QString label = QString::number(date.day()) + QLatin1Char(' ')
                              + monthName(date.month(), m_arabic)
                              + QLatin1Char(' ') + QString::number(date.year());
        cells.append(QVariantMap{
            {QStringLiteral("date"), date},
            {QStringLiteral("day"), date.day()},
            {QStringLiteral("inMonth"), date.month() == m_month},
            {QStringLiteral("enabled"), selectable(date)},
            {QStringLiteral("selected"), date == m_selected},
            {QStringLiteral("focused"), date == m_focus},
            {QStringLiteral("today"), date == today},
            {QStringLiteral("label"), label},
        });
    }
    return cells;
}

QString DatePickerModel::previousMonthText() const
{
    return word(QStringLiteral("previous_month"), m_arabic);
}

QString DatePickerModel::nextMonthText() const
{
    return word(QStringLiteral("next_month"), m_arabic);
}

QString DatePickerModel::closeText() const
{
    return word(QStringLiteral("close"), m_arabic);
}

bool DatePickerModel::canGoPrevious() const
{
    // Steps from the 1st of the shown month, so addMonths never has to shorten the day.
    const QDate previous = QDate(m_year, m_month, 1).addMonths(-1);
    return monthHasSelectable(previous.year(), previous.month(), m_minimum, m_maximum);
}

bool DatePickerModel::canGoNext() const
{
    const QDate next = QDate(m_year, m_month, 1).addMonths(1);
    return monthHasSelectable(next.year(), next.month(), m_minimum, m_maximum);
}

void DatePickerModel::setMinimumDate(QDate date)
{
    // An unchanged limit emits nothing. A new one refocuses the current focus, or today, so the
    // focus stays within the limits.
    if (date == m_minimum)
        return;
    m_minimum = date;
    emit limitsChanged();
    focusWithin(m_focus.isValid() ? m_focus : QDate::currentDate());
}

void DatePickerModel::setMaximumDate(QDate date)
{
    if (date == m_maximum)
        return;
    m_maximum = date;
    emit limitsChanged();
    focusWithin(m_focus.isValid() ? m_focus : QDate::currentDate());
}

QString DatePickerModel::valueText() const
{
    return m_selected.isValid() ? DesignRules::designDate(m_selected) : QString();
}

void DatePickerModel::setValue(const QDateTime &value)
{
    // An invalid value clears the selection, and the grid then focuses today.
    if (value == m_value)
        return;
    m_value = value;
    m_selected = value.isValid() ? value.date() : QDate();
    emit selectedDateChanged();
    focusWithin(m_selected.isValid() ? m_selected : QDate::currentDate());
}

QDate DatePickerModel::cellDate(int index) const
{
    // An index outside the grid gives an invalid date, which selectable refuses.
    if (index < 0 || index >= kCells)
        return {};
    return gridStart(m_year, m_month, firstDayOfWeek(m_arabic)).addDays(index);
}

bool DatePickerModel::pick(QDate date)
{
    if (!selectable(date))
        return false;
    // The time of day of the current value is kept. picked is emitted even when setValue found the
    // value unchanged.
    const QDateTime value = onDay(m_value, date);
    setValue(value);
    emit picked(value);
    return true;
}

bool DatePickerModel::pickCell(int index)
{
    return pick(cellDate(index));
}

bool DatePickerModel::pickFocused()
{
    return pick(m_focus);
}

void DatePickerModel::focusCell(int index)
{
    const QDate date = cellDate(index);
    // Days outside the limits are ignored here rather than clamped, unlike move.
    if (selectable(date))
        focusWithin(date);
}

void DatePickerModel::setSelectedDate(QDate date)
{
    // Only the selected day changes; m_value is left as it is.
    if (date != m_selected) {
        m_selected = date;
        emit selectedDateChanged();
    }
    focusWithin(date.isValid() ? date : QDate::currentDate());
}

void DatePickerModel::setFocusDate(QDate date)
{
    focusWithin(date);
}

void DatePickerModel::setArabic(bool arabic)
{
    // The first weekday, the cells and every text depend on the language, so the grid is redrawn.
    if (arabic == m_arabic)
        return;
    m_arabic = arabic;
    emit gridChanged();
}

void DatePickerModel::showPreviousMonth()
{
    // The focus keeps its day of month where it can, then is clamped: 31 January 2024 becomes 29
    // February.
    if (canGoPrevious())
        focusWithin(m_focus.addMonths(-1));
}

void DatePickerModel::showNextMonth()
{
    if (canGoNext())
        focusWithin(m_focus.addMonths(1));
}

void DatePickerModel::move(int move)
{
    // Numbers outside the Move values, from script, are ignored.
    if (move < PreviousDay || move > EndOfMonth)
        return;
    focusWithin(moved(m_focus, static_cast<Move>(move)));
}

void DatePickerModel::focusWithin(QDate date)
{
    // An invalid date leaves the focus and the shown month as they were.
    if (!date.isValid())
        return;
    m_focus = clamp(date, m_minimum, m_maximum);
    showMonthOf(m_focus);
}

void DatePickerModel::showMonthOf(QDate date)
{
    m_year = date.year();
    m_month = date.month();
    // The focus is set here only while it is still invalid, which is the case at construction;
    // gridChanged is emitted on every call.
    if (!m_focus.isValid())
        m_focus = date;
    emit gridChanged();
}

} // namespace marqen::app
