#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <string>

namespace marqen {

// A random version-4 UUID in its 36-character lower-case text form.
[[nodiscard]] inline std::string newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

[[nodiscard]] inline std::int64_t nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// ISO-8601 local date-time without a zone, with milliseconds: the form used inside JSON payloads.
[[nodiscard]] inline std::string isoLocal(std::int64_t msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
        .toStdString();
}

} // namespace marqen
