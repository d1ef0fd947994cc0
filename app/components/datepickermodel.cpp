#include "app/components/datepickermodel.h"

#include "app/designrules.h"

#include <QVariantMap>

#include <array>

namespace marqen::app {

namespace {

// ISO order: Monday first.
constexpr std::array<const char *, 7> kArabicDays{"اثنين", "ثلاثاء", "أربعاء", "خميس", "جمعة", "سبت", "أحد"};
constexpr std::array<const char *, 7> kEnglishDays{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char *, 12> kArabicMonths{"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو",
                                                     "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};
constexpr std::array<const char *, 12> kEnglishMonths{"January", "February", "March",     "April",   "May",      "June",
                                                      "July",    "August",   "September", "October", "November", "December"};

} // namespace

DatePickerModel::DatePickerModel(QObject *parent)
    : QObject(parent)
{
    showMonthOf(QDate::currentDate());
}

int DatePickerModel::firstDayOfWeek(bool arabic)
{
    return arabic ? Qt::Saturday : Qt::Sunday;
}

QDate DatePickerModel::gridStart(int year, int month, int firstDayOfWeek)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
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
    const QTime time = current.isValid() ? current.time() : QTime(0, 0);
    QDateTime result(day, time);
    // A time skipped by a clock change on that day moves forward with it.
    return result.isValid() ? result : QDateTime(day, time.addSecs(3600));
}

QString DatePickerModel::monthTitle() const
{
    const auto &names = m_arabic ? kArabicMonths : kEnglishMonths;
    return QString::fromUtf8(names[static_cast<std::size_t>(m_month - 1)]) + QLatin1Char(' ') + QString::number(m_year);
}

QStringList DatePickerModel::weekdayNames() const
{
    const auto &names = m_arabic ? kArabicDays : kEnglishDays;
    QStringList result;
    const int first = firstDayOfWeek(m_arabic);
    for (int i = 0; i < 7; ++i)
        result << QString::fromUtf8(names[static_cast<std::size_t>((first - 1 + i) % 7)]);
    return result;
}

QVariantList DatePickerModel::days() const
{
    QVariantList cells;
    cells.reserve(kCells);
    const QDate today = QDate::currentDate();
    const QDate start = gridStart(m_year, m_month, firstDayOfWeek(m_arabic));
    const auto &months = m_arabic ? kArabicMonths : kEnglishMonths;
    for (int i = 0; i < kCells; ++i) {
        const QDate date = start.addDays(i);
        const QString label = QString::number(date.day()) + QLatin1Char(' ')
                              + QString::fromUtf8(months[static_cast<std::size_t>(date.month() - 1)])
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
    return m_arabic ? QStringLiteral("الشهر السابق") : QStringLiteral("Previous month");
}

QString DatePickerModel::nextMonthText() const
{
    return m_arabic ? QStringLiteral("الشهر التالي") : QStringLiteral("Next month");
}

QString DatePickerModel::closeText() const
{
    return m_arabic ? QStringLiteral("إغلاق") : QStringLiteral("Close");
}

bool DatePickerModel::canGoPrevious() const
{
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
    if (value == m_value)
        return;
    m_value = value;
    m_selected = value.isValid() ? value.date() : QDate();
    emit selectedDateChanged();
    focusWithin(m_selected.isValid() ? m_selected : QDate::currentDate());
}

QDate DatePickerModel::cellDate(int index) const
{
    if (index < 0 || index >= kCells)
        return {};
    return gridStart(m_year, m_month, firstDayOfWeek(m_arabic)).addDays(index);
}

bool DatePickerModel::pick(QDate date)
{
    if (!selectable(date))
        return false;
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
    if (selectable(date))
        focusWithin(date);
}

void DatePickerModel::setSelectedDate(QDate date)
{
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
    if (arabic == m_arabic)
        return;
    m_arabic = arabic;
    emit gridChanged();
}

void DatePickerModel::showPreviousMonth()
{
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
    if (move < PreviousDay || move > EndOfMonth)
        return;
    focusWithin(moved(m_focus, static_cast<Move>(move)));
}

void DatePickerModel::focusWithin(QDate date)
{
    if (!date.isValid())
        return;
    m_focus = clamp(date, m_minimum, m_maximum);
    showMonthOf(m_focus);
}

void DatePickerModel::showMonthOf(QDate date)
{
    m_year = date.year();
    m_month = date.month();
    if (!m_focus.isValid())
        m_focus = date;
    emit gridChanged();
}

} // namespace marqen::app
