// A backup of the older layout dated on a day whose midnight is skipped or whose last hour repeats, and the daily
// backup's day key around the start of that day, in the zone where that happens.
#include "core/backup/backupimportplan.h"
#include "support/testpaths.h"
#include "core/backup/dailybackuppolicy.h"
#include "core/base/errors.h"
#include "core/base/localday.h"
#include "support/clockchangedays.h"
#include "support/scopedtimezone.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace marqen::test {
namespace {

using backup::BackupImportPlan;
using backup::DailyBackupPolicy;
using base::LocalDay;
using Json = nlohmann::ordered_json;

// For each day in kClockChangeDays, the suite sets the process time zone for the test and builds,
// from the legacy fixture, a backup in which every date is that day. BackupImportPlan::parse must
// turn each plain date into LocalDay's start of that day. It must read a local time the clocks
// skipped as a time past the jump, take a time with an explicit offset as exactly that instant,
// and refuse a date that does not exist with a FormatError. The last test checks
// DailyBackupPolicy's day key and due rule at the day's first and last milliseconds, given both as
// local time and as UTC.
Json legacyFileDated(const QDate &day)
{
    QFile file(fixturesDir() + QStringLiteral("/backup/legacy_basic.json"));
    // Throws instead of using an expectation because the function must return a Json; gtest
    // reports the exception as a failure of the calling test.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture missing");
    Json root = Json::parse(file.readAll().toStdString());
    const std::string date = day.toString(Qt::ISODate).toStdString();
    root["updatedAt"] = date;
    for (Json &invoice : root["invoices"]) {
        invoice["date"] = date;
        // Only due dates that are already set are moved, so an empty due date stays empty and is
        // skipped by the null check in the first test.
        if (!invoice["dueDate"].get<std::string>().empty())
            invoice["dueDate"] = date;
        // Installment plans exist on some invoices only; contains() avoids creating the key on the
        // others.
        if (invoice.contains("installmentPlan"))
            invoice["installmentPlan"]["firstDueDate"] = date;
        for (Json &payment : invoice["payments"])
            payment["date"] = date;
    }
    for (Json &payment : root["customerPayments"])
        payment["date"] = date;
    return root;
}

// Run once for each ClockChangeDay, with test names made by clockChangeDayName.
class ClockChangeDayBackupTest : public ::testing::TestWithParam<ClockChangeDay>
{
};

TEST_P(ClockChangeDayBackupTest, OlderLayoutDatesBecomeTheStartOfTheirDay)
{
    const ClockChangeDay &c = GetParam();
    const ScopedTimeZone zone(c.zone);
    // Computed after the zone is set, so it is the start of the day in that zone and not in the
    // machine's own zone.
    const std::int64_t start = LocalDay::startMs(c.day);

    const BackupImportPlan plan = BackupImportPlan::parse(legacyFileDated(c.day).dump(), QStringLiteral("u1"));
    const Json &t = plan.tables();
    ASSERT_TRUE(plan.isLegacy());
    int dated = 0;
    // An ASSERT inside the lambda returns from the lambda only, skipping the count, so a bad value
    // also leaves `dated` short of the total below.
    const auto expectStart = [&](const Json &value, const std::string &what) {
        ASSERT_TRUE(value.is_number_integer()) << what << ": " << value.dump();
        EXPECT_EQ(value.get<std::int64_t>(), start) << what;
        ++dated;
    };
    for (const Json &invoice : t["invoices"]) {
        expectStart(invoice["invoice_date"], "invoice_date");
        expectStart(invoice["created_at"], "created_at");
        if (!invoice["due_date"].is_null())
            expectStart(invoice["due_date"], "due_date");
    }
    for (const Json &terms : t["invoice_terms"])
        expectStart(terms["first_due_date"], "first_due_date");
    for (const Json &payment : t["payments"])
        expectStart(payment["payment_date"], "payment_date");
    for (const Json &entry : t["ledger_entries"])
        expectStart(entry["occurred_at"], "occurred_at");
    // Three invoices (dates and creation times), one due date, two terms, two payments, four ledger entries.
    EXPECT_EQ(dated, 3 + 3 + 1 + 2 + 2 + 4);
}

TEST_P(ClockChangeDayBackupTest, AnOlderLayoutTimeTheClocksSkippedIsReadPastTheJump)
{
    const ClockChangeDay &c = GetParam();
    const ScopedTimeZone zone(c.zone);
    Json file = legacyFileDated(c.day);
    const std::string day = c.day.toString(Qt::ISODate).toStdString();
    // Written without an offset, so it is read as local time on a day whose early hours may not
    // exist.
    file["customerPayments"][0]["date"] = day + "T00:30:00";
    file["invoices"][0]["payments"][0]["date"] = day + "T00:30:00+02:00"; // with its offset: exactly that instant
    const BackupImportPlan plan = BackupImportPlan::parse(file.dump(), QStringLiteral("u1"));
    const Json &payments = plan.tables()["payments"];
    ASSERT_EQ(payments.size(), 2u);
    const std::int64_t halfHour = 30 * 60 * 1000;
    for (const Json &payment : payments) {
        // The payment of 525 minor units is expected to be the one written without an offset,
        // landing half an hour after the day's start; the other must be 00:30 at UTC+2 exactly.
        const std::int64_t expected = payment["amount_minor"] == 525
            ? LocalDay::startMs(c.day) + halfHour
            : QDateTime(c.day, QTime(0, 30), QTimeZone(2 * 3600)).toMSecsSinceEpoch();
        EXPECT_EQ(payment["payment_date"].get<std::int64_t>(), expected) << payment.dump();
    }
}

TEST_P(ClockChangeDayBackupTest, AnOlderLayoutDateThatDoesNotExistIsRefused)
{
    const ClockChangeDay &c = GetParam();
    const ScopedTimeZone zone(c.zone);
    Json file = legacyFileDated(c.day);
    // February 30 exists in no calendar, so parse has to throw; an exception of any other type
    // escapes the try and fails the test.
    file["invoices"][0]["date"] = "2024-02-30";
    try {
        (void)BackupImportPlan::parse(file.dump(), QStringLiteral("u1"));
        // Reached only when parse returns normally.
        ADD_FAILURE() << "an impossible date was imported";
    } catch (const FormatError &e) {
        EXPECT_STREQ(e.what(), "تاريخ غير صالح؛ لم يتم تغيير أي بيانات");
    }
}

TEST_P(ClockChangeDayBackupTest, TheDayKeyChangesAtTheStartOfTheDay)
{
    const ClockChangeDay &c = GetParam();
    const ScopedTimeZone zone(c.zone);
    const QDateTime start = LocalDay::start(c.day);
    const QString key = c.day.toString(Qt::ISODate);
    const QString keyBefore = c.day.addDays(-1).toString(Qt::ISODate);

    EXPECT_EQ(DailyBackupPolicy::day(start), key);
    // The key is taken in the local zone, so the same instant given as UTC has to give the same
    // day.
    EXPECT_EQ(DailyBackupPolicy::day(start.toUTC()), key);
    EXPECT_EQ(DailyBackupPolicy::day(start.addMSecs(-1)), keyBefore);
    // The last millisecond is worked out from the next day's start, because a clock-change day is
    // not 24 hours long.
    const QDateTime last = LocalDay::start(c.day.addDays(1)).addMSecs(-1);
    EXPECT_EQ(DailyBackupPolicy::day(last), key);
    // Backed up the day before: due from the day's first instant, not before.
    EXPECT_FALSE(DailyBackupPolicy::due(start.addMSecs(-1), keyBefore));
    EXPECT_TRUE(DailyBackupPolicy::due(start, keyBefore));
    // Backed up today: not due even at the day's last millisecond.
    EXPECT_FALSE(DailyBackupPolicy::due(last, key));
}

INSTANTIATE_TEST_SUITE_P(Days, ClockChangeDayBackupTest, ::testing::ValuesIn(kClockChangeDays), clockChangeDayName);

} // namespace
} // namespace marqen::test
