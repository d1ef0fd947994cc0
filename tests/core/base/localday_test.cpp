// The start of a local day and the local day of an instant, on days whose midnight is skipped or whose last hour
// repeats, with the zone set by the test.
#include "core/base/localday.h"

#include "core/base/errors.h"
#include "support/clockchangedays.h"
#include "support/scopedtimezone.h"

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using base::LocalDay;

constexpr qint64 kHourMs = 3600 * 1000;

class LocalDayTest : public ::testing::TestWithParam<ClockChangeDay>
{
};

TEST_P(LocalDayTest, TheDayStartsAtItsFirstInstant)
{
    const ClockChangeDay &c = GetParam();
    const ScopedTimeZone zone(c.zone);
    // The trap itself: without a midnight, 00:00 of that day is not a time at all. This also shows that Qt
    // follows the zone the test set rather than the machine's.
    EXPECT_EQ(QDateTime(c.day, QTime(0, 0)).isValid(), c.firstHour == 0);

    const QDateTime start = LocalDay::start(c.day);
    ASSERT_TRUE(start.isValid());
    EXPECT_EQ(start.date(), c.day);
    EXPECT_EQ(start.time(), QTime(c.firstHour, 0));
    EXPECT_EQ(LocalDay::startMs(c.day), start.toMSecsSinceEpoch());

    // The instant before belongs to the day before, the start and the day's last instant to the day itself.
    const qint64 next = LocalDay::startMs(c.day.addDays(1));
    EXPECT_EQ(next - start.toMSecsSinceEpoch(), c.hours * kHourMs);
    EXPECT_EQ(LocalDay::ofMs(start.toMSecsSinceEpoch() - 1), c.day.addDays(-1));
    EXPECT_EQ(LocalDay::ofMs(start.toMSecsSinceEpoch()), c.day);
    EXPECT_EQ(LocalDay::ofMs(next - 1), c.day);
    EXPECT_EQ(LocalDay::ofMs(next), c.day.addDays(1));

    // Any moment of the day, in whatever time spec it is given, leads back to the same start.
    for (const qint64 offset : {qint64(0), kHourMs / 2, 12 * kHourMs, c.hours * kHourMs - 1}) {
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(start.toMSecsSinceEpoch() + offset);
        EXPECT_EQ(LocalDay::startOf(moment), start) << offset;
        EXPECT_EQ(LocalDay::startOf(moment.toUTC()), start) << offset;
        EXPECT_EQ(LocalDay::of(moment.toUTC()), c.day) << offset;
    }
    EXPECT_EQ(LocalDay::startOf(start.addMSecs(-1)), LocalDay::start(c.day.addDays(-1)));
}

TEST_P(LocalDayTest, ATimeTheClocksSkippedIsReadPastTheJump)
{
    const ClockChangeDay &c = GetParam();
    const ScopedTimeZone zone(c.zone);
    const QDateTime start = LocalDay::start(c.day);
    // Half an hour into the day by the clock that was not moved: half an hour after the day's first instant.
    EXPECT_EQ(LocalDay::instant(c.day, QTime(0, 0)), start);
    EXPECT_EQ(LocalDay::instant(c.day, QTime(0, 30)), start.addSecs(30 * 60));
    // Times that exist are read as they are.
    EXPECT_EQ(LocalDay::instant(c.day, QTime(13, 15)), QDateTime(c.day, QTime(13, 15)));
    EXPECT_EQ(LocalDay::instant(c.day, QTime(13, 15)).time(), QTime(13, 15));
    EXPECT_FALSE(LocalDay::instant(QDate(), QTime(1, 0)).isValid());
    EXPECT_FALSE(LocalDay::instant(c.day, QTime()).isValid());
}

TEST_P(LocalDayTest, TheSameDayAMonthLaterStartsAtMidnight)
{
    const ClockChangeDay &c = GetParam();
    const ScopedTimeZone zone(c.zone);
    for (const int months : {-1, 1}) {
        const QDate other = c.day.addMonths(months);
        EXPECT_EQ(LocalDay::start(other).time(), QTime(0, 0)) << other.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(LocalDay::start(other).date(), other);
    }
}

INSTANTIATE_TEST_SUITE_P(Days, LocalDayTest, ::testing::ValuesIn(kClockChangeDays), clockChangeDayName);

TEST(LocalDay, AnUnreadableDateOrMomentIsRefused)
{
    EXPECT_THROW((void)LocalDay::start(QDate()), ArgumentError);
    EXPECT_THROW((void)LocalDay::start(QDate(2024, 2, 30)), ArgumentError);
    EXPECT_THROW((void)LocalDay::startMs(QDate()), ArgumentError);
    EXPECT_THROW((void)LocalDay::startOf(QDateTime()), ArgumentError);
    try {
        (void)LocalDay::start(QDate());
    } catch (const ArgumentError &e) {
        EXPECT_STREQ(e.what(), "Invalid date");
    }
    EXPECT_FALSE(LocalDay::of(QDateTime()).isValid());
}

} // namespace
} // namespace marqen::test
