#pragma once

#include <QByteArray>

#include <optional>

namespace marqen::test {

// Puts this process (and the programs it starts) in the time zone `zone` (an IANA name) for one scope, so a test
// never depends on the machine's zone. Qt reads local time through the C library, which follows TZ after tzset().
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::optional<QByteArray> m_previous;
};

} // namespace marqen::test
