#include "core/base/localday.h"

#include "core/base/errors.h"

namespace marqen::base {

QDateTime LocalDay::start(QDate day)
{
    // startOfDay() looks for the day's first valid local time instead of assuming midnight exists.
    const QDateTime first = day.isValid() ? day.startOfDay() : QDateTime();
    if (!first.isValid())
        throw ArgumentError("Invalid date");
    return first;
}

std::int64_t LocalDay::startMs(QDate day)
{
    return start(day).toMSecsSinceEpoch();
}

QDateTime LocalDay::startOf(const QDateTime &moment)
{
    if (!moment.isValid())
        throw ArgumentError("Invalid date");
    return start(of(moment));
}

QDateTime LocalDay::instant(QDate day, QTime time)
{
    if (!day.isValid() || !time.isValid())
        return {};
    const QDateTime at(day, time);
    if (at.isValid())
        return at;
    // Inside a gap: apply the offset in force a day earlier, before the jump (no zone jumps twice in a day).
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    const qint64 wallClock = QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch();
    const int offsetBefore = QDateTime::fromMSecsSinceEpoch(wallClock - kDayMs).offsetFromUtc();
    return QDateTime::fromMSecsSinceEpoch(wallClock - qint64(offsetBefore) * 1000);
}

QDate LocalDay::of(const QDateTime &moment)
{
    // A moment given in UTC or with an offset still belongs to the local day it falls in.
    return moment.isValid() ? moment.toLocalTime().date() : QDate();
}

QDate LocalDay::ofMs(std::int64_t msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).date();
}

QString LocalDay::shown(QDate day)
{
    return day.isValid() ? day.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QString LocalDay::shownMs(std::int64_t msSinceEpoch)
{
    return shown(QDateTime::fromMSecsSinceEpoch(msSinceEpoch).date());
}

} // namespace marqen::base
