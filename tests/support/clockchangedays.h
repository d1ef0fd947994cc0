#pragma once

#include <QDate>

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

namespace marqen::test {

// Days on which the clocks change at midnight, in the zones where they do. On the first four the clocks jump from
// 00:00 to 01:00, so the day has no midnight and lasts 23 hours; on the last they go back an hour at the end of
// the day (23:00 to 24:00 happens twice), so it lasts 25 hours and the next day starts after the repeated hour.
struct ClockChangeDay
{
    const char *name;
    const char *zone;
    QDate day;
    int firstHour; // local hour of the day's first instant
    int hours;     // length of the day
};

inline void PrintTo(const ClockChangeDay &day, std::ostream *os)
{
    *os << day.name;
}

inline const std::array<ClockChangeDay, 5> kClockChangeDays{
    ClockChangeDay{"CairoSpring2024", "Africa/Cairo", QDate(2024, 4, 26), 1, 23},
    ClockChangeDay{"CairoSpring2023", "Africa/Cairo", QDate(2023, 4, 28), 1, 23},
    ClockChangeDay{"BeirutSpring2024", "Asia/Beirut", QDate(2024, 3, 31), 1, 23},
    ClockChangeDay{"SantiagoSpring2024", "America/Santiago", QDate(2024, 9, 8), 1, 23},
    ClockChangeDay{"CairoAutumn2024", "Africa/Cairo", QDate(2024, 10, 31), 0, 25},
};

inline std::string clockChangeDayName(const ::testing::TestParamInfo<ClockChangeDay> &info)
{
    return info.param.name;
}

} // namespace marqen::test
