#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace marqen::app {

// The month grid of the date picker: which month is shown, its 6 × 7 days starting on the language's first weekday,
// which days lie within the limits, and where the keyboard moves the focused day. The picker only lays it out.
class DatePickerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDate minimumDate READ minimumDate WRITE setMinimumDate NOTIFY limitsChanged)
    Q_PROPERTY(QDate maximumDate READ maximumDate WRITE setMaximumDate NOTIFY limitsChanged)
    // The limits as ISO dates ("2020-01-01"), as a screen writes them; empty or not a date: no limit.
    Q_PROPERTY(QString minimumText READ minimumText WRITE setMinimumText NOTIFY limitsChanged)
    Q_PROPERTY(QString maximumText READ maximumText WRITE setMaximumText NOTIFY limitsChanged)
    // The moment the field holds; its day is the selected one and the grid opens on its month.
    Q_PROPERTY(QDateTime value READ value WRITE setValue NOTIFY selectedDateChanged)
    Q_PROPERTY(QDate selectedDate READ selectedDate WRITE setSelectedDate NOTIFY selectedDateChanged)
    // The value as the field's button shows it.
    Q_PROPERTY(QString valueText READ valueText NOTIFY selectedDateChanged)
    // The day the keyboard is on; always within the limits and shown in the grid.
    Q_PROPERTY(QDate focusDate READ focusDate WRITE setFocusDate NOTIFY gridChanged)
    Q_PROPERTY(bool arabic READ arabic WRITE setArabic NOTIFY gridChanged)
    Q_PROPERTY(int shownYear READ shownYear NOTIFY gridChanged)
    Q_PROPERTY(int shownMonth READ shownMonth NOTIFY gridChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY gridChanged)
    Q_PROPERTY(QStringList weekdayNames READ weekdayNames NOTIFY gridChanged)
    // 42 maps: "date", "day", "inMonth", "enabled", "selected", "focused", "today", "label" (the day for screen
    // readers).
    Q_PROPERTY(QVariantList days READ days NOTIFY gridChanged)
    // The grid's own words: the month buttons' tooltips and the close button.
    Q_PROPERTY(QString previousMonthText READ previousMonthText NOTIFY gridChanged)
    Q_PROPERTY(QString nextMonthText READ nextMonthText NOTIFY gridChanged)
    Q_PROPERTY(QString closeText READ closeText NOTIFY gridChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY gridChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY gridChanged)

public:
    static constexpr int kWeeks = 6;
    static constexpr int kCells = kWeeks * 7;

    // The keys the grid answers to; "previous/next day" are the visual left/right, mirrored for right to left.
    enum Move { PreviousDay, NextDay, PreviousWeek, NextWeek, PreviousMonth, NextMonth, StartOfMonth, EndOfMonth };
    Q_ENUM(Move)

    explicit DatePickerModel(QObject *parent = nullptr);

    [[nodiscard]] QDate minimumDate() const { return m_minimum; }
    [[nodiscard]] QDate maximumDate() const { return m_maximum; }
    [[nodiscard]] QString minimumText() const { return m_minimum.toString(Qt::ISODate); }
    [[nodiscard]] QString maximumText() const { return m_maximum.toString(Qt::ISODate); }
    [[nodiscard]] QDateTime value() const { return m_value; }
    [[nodiscard]] QDate selectedDate() const { return m_selected; }
    [[nodiscard]] QString valueText() const;
    [[nodiscard]] QDate focusDate() const { return m_focus; }
    [[nodiscard]] bool arabic() const { return m_arabic; }
    [[nodiscard]] int shownYear() const { return m_year; }
    [[nodiscard]] int shownMonth() const { return m_month; }
    [[nodiscard]] QString monthTitle() const;
    [[nodiscard]] QStringList weekdayNames() const;
    [[nodiscard]] QVariantList days() const;
    [[nodiscard]] QString previousMonthText() const;
    [[nodiscard]] QString nextMonthText() const;
    [[nodiscard]] QString closeText() const;
    [[nodiscard]] bool canGoPrevious() const;
    [[nodiscard]] bool canGoNext() const;

    void setMinimumDate(QDate date);
    void setMaximumDate(QDate date);
    void setMinimumText(const QString &text) { setMinimumDate(QDate::fromString(text, Qt::ISODate)); }
    void setMaximumText(const QString &text) { setMaximumDate(QDate::fromString(text, Qt::ISODate)); }
    void setValue(const QDateTime &value);
    void setSelectedDate(QDate date);
    void setFocusDate(QDate date);
    void setArabic(bool arabic);

    // Shows the month before or after; the focused day moves along, kept within the limits.
    Q_INVOKABLE void showPreviousMonth();
    Q_INVOKABLE void showNextMonth();
    // Back to the selected day's month (the picker opening again).
    Q_INVOKABLE void showSelected() { focusWithin(m_selected.isValid() ? m_selected : QDate::currentDate()); }
    // A key press: moves the focused day (within the limits) and shows its month.
    Q_INVOKABLE void move(int move);
    // Picking (days are handed over by their cell, so no date crosses into script and back): a day within the
    // limits becomes the selected one and `picked` reports the value on that day; others are refused.
    Q_INVOKABLE bool pickCell(int index);
    Q_INVOKABLE bool pickFocused();
    Q_INVOKABLE void focusCell(int index);
    // Whether a day may be picked.
    [[nodiscard]] Q_INVOKABLE bool selectable(QDate date) const { return isSelectable(date, m_minimum, m_maximum); }
    // The picked day on the moment being edited: its time of day is kept, so the order of a day's entries is too.
    [[nodiscard]] Q_INVOKABLE static QDateTime onDay(const QDateTime &current, QDate day);

    // The rules, for every picker.
    // Saturday in Arabic (the week of Egypt), Sunday in English; ISO numbering (Monday 1 … Sunday 7).
    [[nodiscard]] static int firstDayOfWeek(bool arabic);
    // The first cell of a month's grid: the first weekday on or before the 1st.
    [[nodiscard]] static QDate gridStart(int year, int month, int firstDayOfWeek);
    // Invalid limits do not limit.
    [[nodiscard]] static bool isSelectable(QDate date, QDate minimum, QDate maximum);
    [[nodiscard]] static QDate clamp(QDate date, QDate minimum, QDate maximum);
    // Whether the month holds at least one selectable day.
    [[nodiscard]] static bool monthHasSelectable(int year, int month, QDate minimum, QDate maximum);
    // Where a key moves a day, before the limits: months keep the day of month where they can (31 January → end
    // of February).
    [[nodiscard]] static QDate moved(QDate date, Move move);

signals:
    void limitsChanged();
    void selectedDateChanged();
    void gridChanged();
    void picked(const QDateTime &value);

private:
    void showMonthOf(QDate date);
    void focusWithin(QDate date);
    [[nodiscard]] QDate cellDate(int index) const;
    bool pick(QDate date);

    QDate m_minimum;
    QDate m_maximum;
    QDateTime m_value;
    QDate m_selected;
    QDate m_focus;
    bool m_arabic = true;
    int m_year;
    int m_month;
};

} // namespace marqen::app
