// marqen-cli's dated commands on a day whose midnight is skipped or whose last hour repeats, run as the separate
// program they are with TZ set to the zone where that happens.
#include "support/clockchangedays.h"
#include "support/testpaths.h"
#include "support/scopedtimezone.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace marqen::test {
namespace {

using json = nlohmann::ordered_json;

// Formats a date as yyyy-MM-dd, the form the tool's --date, --first-due, --from, --to and --at
// options take and the form its JSON gives back for due dates.
QString iso(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

// Runs once for each entry of the clock-change day list. Each test gets a fresh temporary data
// directory and the entry's zone for its whole run.
class ClockChangeDayCliTest : public ::testing::TestWithParam<ClockChangeDay>
{
protected:
    // The zone is held from the start of each test, so every command the test starts and every
    // local time the test computes itself reads the same zone.
    void SetUp() override { m_zone = std::make_unique<ScopedTimeZone>(GetParam().zone); }
    // Drops the zone when the test ends, before the next entry's SetUp sets its own.
    void TearDown() override { m_zone.reset(); }

    // Runs one command with --json in front. A nonzero exit is recorded with the command line and
    // stderr, but the test goes on. Output that is not JSON parses to a discarded value instead of
    // throwing, so the checks that follow fail in its place.
    json ok(const QString &dir, const QStringList &arguments)
    {
        const CliResult r = runCli(dir, QStringList{QStringLiteral("--json")} + arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
        return json::parse(r.out.toStdString(), nullptr, false);
    }
    // Same, in the test's own temporary directory.
    json ok(const QStringList &arguments) { return ok(m_dir.path(), arguments); }

    // Records a 300 sale over 3 months, which makes three installments of 100, on the given sale
    // date and first due date. Returns its id, or an empty string when the output had no object,
    // which the caller then asserts against.
    QString sell(const QString &customer, const QDate &date, const QDate &firstDue)
    {
        const json made = ok({QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
                              QStringLiteral("--total"), QStringLiteral("300"), QStringLiteral("--months"),
                              QStringLiteral("3"), QStringLiteral("--date"), iso(date), QStringLiteral("--first-due"),
                              iso(firstDue)});
        return made.is_object() ? QString::fromStdString(made.value("id", std::string())) : QString();
    }

    // A statement for one customer over the inclusive range from..to. With from equal to to, it
    // covers a single day.
    json statement(const QString &customer, const QDate &from, const QDate &to)
    {
        return ok({QStringLiteral("statement"), customer, QStringLiteral("--from"), iso(from), QStringLiteral("--to"),
                   iso(to)});
    }

    // The dues that fall on `day`, as `dues --at AT` lists them.
    std::vector<json> duesOn(const QDate &at, const QDate &day)
    {
        // Keeps only the dues whose due_date text equals the day in ISO form. So one listing taken
        // at one instant can be asked about any single day.
        std::vector<json> found;
        for (const json &due : ok({QStringLiteral("dues"), QStringLiteral("--at"), iso(at)}))
            if (due["due_date"] == iso(day).toStdString())
                found.push_back(due);
        return found;
    }

    // The instant the day starts, read by the test itself: 00:00, or 01:00 where midnight is skipped.
    [[nodiscard]] std::int64_t dayStartMs() const
    {
        // Builds the day at its first hour in the local zone. An entry whose first hour is skipped
        // would give an invalid time, which the next line catches.
        const QDateTime start(GetParam().day, QTime(GetParam().firstHour, 0));
        EXPECT_TRUE(start.isValid());
        // Milliseconds since the epoch, the unit the snapshot stores dates in.
        return start.toMSecsSinceEpoch();
    }
    [[nodiscard]] std::string dayStartText() const
    {
        // The text a statement line's occurred_at is expected to carry. For example, a first hour
        // of 1 gives the day followed by T01:00:00.000, the hour padded to two digits.
        return QStringLiteral("%1T%2:00:00.000")
            .arg(iso(GetParam().day))
            .arg(GetParam().firstHour, 2, 10, QLatin1Char('0'))
            .toStdString();
    }

    // Held by pointer so it can be made in SetUp, once GetParam is available, and released in
    // TearDown.
    std::unique_ptr<ScopedTimeZone> m_zone;
    QTemporaryDir m_dir;
};

// Returns the first row whose key equals value. It throws when none matches, and googletest
// reports that as a failure of the current test instead of letting it read a missing row.
const json &rowWith(const json &rows, const char *key, const std::string &value)
{
    for (const json &row : rows)
        if (row[key] == value)
            return row;
    throw std::runtime_error(std::string("no row with ") + key + " " + value);
}

// One customer, a sale made two months before the day, a sale and a payment of 50 on the day. All
// amounts come back in minor units, 100 per pound.
TEST_P(ClockChangeDayCliTest, InvoicePaymentDuesAndStatementsOfTheDay)
{
    const QDate day = GetParam().day;
    const QString customer = QString::fromStdString(
        ok({QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("سعاد")})["id"].get<std::string>());
    // Its three monthly installments fall two months before, one month before and on the day, so
    // its third installment shares the day with the new sale's first.
    const QString older = sell(customer, day.addMonths(-2), day.addMonths(-2));
    const QString current = sell(customer, day, day);
    ASSERT_FALSE(older.isEmpty());
    ASSERT_FALSE(current.isEmpty());
    ok({QStringLiteral("payment"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
        QStringLiteral("--amount"), QStringLiteral("50"), QStringLiteral("--date"), iso(day), QStringLiteral("--key"),
        QStringLiteral("p1")});

    // Stored on the day, at its first instant: not today, not a month from today.
    const json snapshot = ok({QStringLiteral("export-snapshot")});
    // Every date recorded for the day, the invoice's own, its first due date and the payment's,
    // must be the day's first instant, not the moment the command ran.
    const json &invoice = rowWith(snapshot["invoices"], "id", current.toStdString());
    EXPECT_EQ(invoice["invoice_date"], dayStartMs());
    EXPECT_EQ(invoice["due_date"], dayStartMs());
    EXPECT_EQ(rowWith(snapshot["invoice_terms"], "invoice_id", current.toStdString())["first_due_date"], dayStartMs());
    EXPECT_EQ(rowWith(snapshot["payments"], "idempotency_key", "p1")["payment_date"], dayStartMs());

    // The statement of the day: the day's sale and payment, the older sale carried in.
    const json st = statement(customer, day, day);
    // Opening 30000 is the older sale. Closing is 30000 + 30000 - 5000 = 55000.
    EXPECT_EQ(st["opening"], 30000);
    EXPECT_EQ(st["debit"], 30000);
    EXPECT_EQ(st["credit"], 5000);
    EXPECT_EQ(st["closing"], 55000);
    // Exactly the day's sale and payment, both at the day's first instant, so neither slips into
    // the day before.
    ASSERT_EQ(st["lines"].size(), 2u);
    for (const json &line : st["lines"])
        EXPECT_EQ(line["occurred_at"], dayStartText());

    // The day before holds none of it.
    const json before = statement(customer, day.addDays(-1), day.addDays(-1));
    EXPECT_EQ(before["lines"].size(), 0u);
    // The older sale, two months back, is already the opening and closing balance of the day
    // before.
    EXPECT_EQ(before["opening"], 30000);
    EXPECT_EQ(before["closing"], 30000);

    // Two installments fall on the day: the first of the day's sale and the third of the older one. Not overdue
    // on the day, overdue the day after.
    const std::vector<json> onTheDay = duesOn(day, day);
    ASSERT_EQ(onTheDay.size(), 2u);
    for (const json &due : onTheDay) {
        // The older sale's third installment and the new sale's first each still owe the whole 100
        // (10000). The 50 payment went to the older sale's first installment, two months earlier.
        EXPECT_EQ(due["number"], due["invoice_id"] == older.toStdString() ? 3 : 1);
        EXPECT_EQ(due["remaining"], 10000);
        EXPECT_EQ(due["state"], "upcoming");
    }
    // The same two installments, listed from the next day, are overdue. So "overdue" starts the
    // day after the due date, not at some hour inside it.
    const std::vector<json> dayAfter = duesOn(day.addDays(1), day);
    ASSERT_EQ(dayAfter.size(), 2u);
    for (const json &due : dayAfter)
        EXPECT_EQ(due["state"], "overdue");
    // The older sale's first installment kept 5000 of its 10000, the payment having covered the
    // other half.
    const std::vector<json> first = duesOn(day, day.addMonths(-2));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["remaining"], 5000);
    EXPECT_EQ(first[0]["state"], "overdue");
}

// A backup in the older layout, with every date moved to the clock-change day, imported and then
// read back as a statement and as dues.
TEST_P(ClockChangeDayCliTest, AnOlderLayoutBackupDatedTheDay)
{
    const QDate day = GetParam().day;
    QFile fixture(fixturesDir() + QStringLiteral("/backup/legacy_basic.json"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    json file = json::parse(fixture.readAll().toStdString());
    const std::string date = iso(day).toStdString();
    // The fixture's sale is 10 paid upfront and 3 × 20, 70 in all, which the debit of 7000 below
    // reflects.
    json &invoice = file["invoices"][0]; // three installments of 20 pounds after 10 paid upfront
    invoice["date"] = date;
    invoice["installmentPlan"]["firstDueDate"] = date;
    invoice["payments"][0]["date"] = date;
    // The payment on account, 5.25 in the fixture, as the 525 checked below shows.
    file["customerPayments"][0]["date"] = date;
    const QString path = m_dir.filePath(QStringLiteral("legacy.json"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(file.dump()));
    out.close();

    // Run without --json. The import's own output is not read, only its exit code.
    const CliResult imported = runCli(m_dir.path(), {QStringLiteral("import-backup"), path, QStringLiteral("--yes")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    const json customers = ok({QStringLiteral("customer"), QStringLiteral("list"), QStringLiteral("--search"),
                               QStringLiteral("أحمد")});
    ASSERT_EQ(customers.size(), 1u);
    const QString customer = QString::fromStdString(customers[0]["id"].get<std::string>());

    const json st = statement(customer, day, day);
    EXPECT_EQ(st["opening"], 0);
    EXPECT_EQ(st["debit"], 7000);
    // The credit is the 10 upfront (1000) plus the 5.25 on account (525). Together with the sale,
    // that makes the three lines.
    EXPECT_EQ(st["credit"], 1000 + 525);
    ASSERT_EQ(st["lines"].size(), 3u);
    for (const json &line : st["lines"])
        EXPECT_EQ(line["occurred_at"], dayStartText());
    EXPECT_EQ(statement(customer, day.addDays(-1), day.addDays(-1))["lines"].size(), 0u);

    // The payment on account (5.25) goes to the first installment, which falls on the day.
    const std::vector<json> dues = duesOn(day, day);
    ASSERT_EQ(dues.size(), 1u);
    EXPECT_EQ(dues[0]["number"], 1);
    // 2000 - 525 = 1475 is left on the first installment.
    EXPECT_EQ(dues[0]["remaining"], 2000 - 525);
    EXPECT_EQ(dues[0]["state"], "upcoming");
    // The second installment falls one month after the day.
    EXPECT_EQ(duesOn(day, day.addMonths(1)).size(), 1u);
}

// The name generator turns each clock-change day into the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Days, ClockChangeDayCliTest, ::testing::ValuesIn(kClockChangeDays), clockChangeDayName);

// A date the tool cannot read is refused, naming the option; nothing is written in its place.
TEST(ClockChangeCli, UnreadableDatesAreRefusedNotReplacedByToday)
{
    // A fixed zone; the dates refused below do not depend on it.
    const ScopedTimeZone zone("Africa/Cairo");
    QTemporaryDir dir;
    const CliResult added = runCli(dir.path(), {QStringLiteral("--json"), QStringLiteral("customer"),
                                                QStringLiteral("add"), QStringLiteral("سعاد")});
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    const QString customer = QString::fromStdString(json::parse(added.out.toStdString())["id"].get<std::string>());
    const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
    // Each case is one command with one date the tool must not accept, and the option the error
    // message has to name.
    const struct
    {
        const char *label;
        QStringList arguments;
        const char *option;
    } cases[] = {
        {"invoice date", {QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
                          QStringLiteral("--total"), QStringLiteral("300"), QStringLiteral("--date"),
                          QStringLiteral("2024-02-30")}, "--date"},
        {"first due", {QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
                       QStringLiteral("--total"), QStringLiteral("300"), QStringLiteral("--first-due"),
                       QStringLiteral("2024-13-01")}, "--first-due"},
        {"payment date", {QStringLiteral("payment"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
                          QStringLiteral("--amount"), QStringLiteral("5"), QStringLiteral("--date"),
                          QStringLiteral("26/04/2024")}, "--date"},
        {"statement from", {QStringLiteral("statement"), customer, QStringLiteral("--from"),
                            QStringLiteral("2024-04-31"), QStringLiteral("--to"), QStringLiteral("2024-05-01")},
         "--from"},
        {"statement to", {QStringLiteral("statement"), customer, QStringLiteral("--from"),
                          QStringLiteral("2024-04-26"), QStringLiteral("--to"), QStringLiteral("today")},
         "--to"},
        {"statement pdf", {QStringLiteral("statement-pdf"), customer, QStringLiteral("--from"),
                           QStringLiteral("2024-04-26"), QStringLiteral("--to"), QStringLiteral("2024-4-2x"), pdf},
         "--to"},
        {"dues at", {QStringLiteral("dues"), QStringLiteral("--at"), QStringLiteral("2024-04-26T00:00")}, "--at"},
    };
    // Each refusal must exit with 2, name its option together with "is not a date" on stderr, and
    // print nothing on stdout.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const CliResult r = runCli(dir.path(), c.arguments);
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.option)) && r.err.contains(QStringLiteral("is not a date")))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // Proof that none of the refused commands stored a row or wrote the PDF file.
    const CliResult snapshot = runCli(dir.path(), {QStringLiteral("export-snapshot")});
    ASSERT_EQ(snapshot.exitCode, 0) << snapshot.err.toStdString();
    const json tables = json::parse(snapshot.out.toStdString());
    EXPECT_EQ(tables["invoices"].size(), 0u);
    EXPECT_EQ(tables["payments"].size(), 0u);
    EXPECT_FALSE(QFile::exists(pdf));
}

} // namespace
} // namespace marqen::test
