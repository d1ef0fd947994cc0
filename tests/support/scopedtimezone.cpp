/*
 * Saves TZ, sets the given zone, and restores or unsets the previous value on destruction, calling
 * tzset() after each change.
 */
#include "support/scopedtimezone.h"

#include <QtGlobal>

#include <ctime>

namespace marqen::test {

ScopedTimeZone::ScopedTimeZone(const char *zone)
    : m_previous(qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt)
{
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_previous)
        qputenv("TZ", *m_previous);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace marqen::test
