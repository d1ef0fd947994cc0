#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace marqen::backup {

// When the daily backup is due. Days change at the device's local midnight.
class DailyBackupPolicy
{
public:
    // The local date of the moment as "yyyy-MM-dd" (the year in decimal, month and day with two digits); keys of
    // four-digit years compare correctly as text. Throws ArgumentError for an invalid moment.
    [[nodiscard]] static QString day(const QDateTime &moment);
    // True exactly when a day key is stored and it is lower, as text, than the moment's day key.
    [[nodiscard]] static bool due(const QDateTime &moment, const std::optional<QString> &storedDay);
};

} // namespace marqen::backup
