#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace marqen::base {

// Local calendar days and the instants that start them. A day starts at its first instant, which is 00:00 on
// most days but 01:00 where the clocks jump forward at midnight: QDateTime(day, QTime(0, 0)) is then invalid.
class LocalDay
{
public:
    // The first instant of the local day. Throws ArgumentError("Invalid date") for an invalid date, so an
    // unreadable day never turns into an instant.
    [[nodiscard]] static QDateTime start(QDate day);
    [[nodiscard]] static std::int64_t startMs(QDate day);

    // The first instant of the local day in which `moment` falls. Throws ArgumentError for an invalid moment.
    [[nodiscard]] static QDateTime startOf(const QDateTime &moment);

    // The instant a local date and time name. A time the clocks skipped (00:30 where they jump from 00:00 to 01:00)
    // is read as a clock that was not moved would show it: that far past the jump (01:30). Invalid when the date
    // or the time is.
    [[nodiscard]] static QDateTime instant(QDate day, QTime time);

    // The local calendar day of an instant; invalid for an invalid moment.
    [[nodiscard]] static QDate of(const QDateTime &moment);
    [[nodiscard]] static QDate ofMs(std::int64_t msSinceEpoch);

    // A day as the screens show it, "yyyy/MM/dd"; empty for an invalid date.
    [[nodiscard]] static QString shown(QDate day);
    // The same for an instant in milliseconds since the epoch, read as a local calendar date.
    [[nodiscard]] static QString shownMs(std::int64_t msSinceEpoch);
};

} // namespace marqen::base
