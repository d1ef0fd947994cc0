#include "core/backup/dailybackuppolicy.h"

#include "core/base/errors.h"
#include "core/base/localday.h"

namespace marqen::backup {

QString DailyBackupPolicy::day(const QDateTime &moment)
{
    if (!moment.isValid())
        throw ArgumentError(QStringLiteral("Invalid moment"));
    const QDate date = base::LocalDay::of(moment);
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

bool DailyBackupPolicy::due(const QDateTime &moment, const std::optional<QString> &storedDay)
{
    // QString's operator< compares UTF-16 code units, which for these keys is the text order.
    return storedDay.has_value() && *storedDay < day(moment);
}

} // namespace marqen::backup
