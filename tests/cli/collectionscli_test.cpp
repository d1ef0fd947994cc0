// marqen-cli's collecting commands (remind, aging, collections), run as the separate program they are.
#include "support/pdftestsupport.h"
#include "support/testsupport.h"
#include "support/workbookreader.h"

#include <QFile>

#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marqen::test {
namespace {

using json = nlohmann::ordered_json;

// Two customers owe installments, one owes nothing: Ahmed 300 over 3 from 15 January 2026 with 50 paid, Mona 200
// over 2 from 1 March 2026 (her phone is a landline).
class CollectionsCliTest : public ::testing::Test
{
protected:
    // Ahmed's three installments of 100 fall on 15 January, February and March. His 50 goes to the
    // January one. Mona's two installments of 100 fall on 1 March and 1 April. The third customer
    // has no phone and no sale.
    void SetUp() override
    {
        // The phone is written with Arabic-Indic digits and dashes. The reminder test below
        // expects it back as the number 201001234567.
        ahmed = id({"customer", "add", "أحمد", "--phone", "٠١٠٠-١٢٣-٤٥٦٧"});
        mona = id({"customer", "add", "منى", "--phone", "02 2345 6789"});
        nobody = id({"customer", "add", "زياد"});
        ok({"invoice", "add", "--customer", ahmed, "--total", "300", "--method", "installments", "--months", "3",
            "--date", "2026-01-01", "--first-due", "2026-01-15"});
        ok({"invoice", "add", "--customer", mona, "--total", "200", "--method", "installments", "--months", "2",
            "--date", "2026-02-01", "--first-due", "2026-03-01"});
        ok({"payment", "add", "--customer", ahmed, "--amount", "50", "--date", "2026-01-20"});
        // The shop's name and phone appear in the reminder text checked below.
        ok({"profile", "set", "--name", "محل النور", "--phone", "0223456789"});
    }

    // Passing false leaves out the leading --json, for the text form or for a --json placed after
    // the command.
    CliResult run(std::initializer_list<const char *> arguments, bool json = true)
    {
        QStringList list;
        if (json)
            list << QStringLiteral("--json");
        for (const char *a : arguments)
            list << QString::fromUtf8(a);
        return runCli(dir.path(), list);
    }
    json ok(std::initializer_list<const char *> arguments)
    {
        const CliResult r = run(arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // An invalid reply parses to a discarded value instead of throwing, so the checks that
        // follow report it.
        return json::parse(r.out.toStdString(), nullptr, false);
    }
    // Every add command answers with an object carrying the new row's id.
    QByteArray id(std::initializer_list<const char *> arguments)
    {
        return QByteArray::fromStdString(ok(arguments)["id"].get<std::string>());
    }

    QTemporaryDir dir;
    QByteArray ahmed, mona, nobody;
};

TEST_F(CollectionsCliTest, RemindersCarryTheFiguresAndAChatLinkOnlyForAReadableMobile)
{
    // At 1 March, Ahmed has 50 left from January and 100 from February overdue, 15000. Mona has
    // her first 100 falling on that very day.
    const json due = ok({"remind", "--due-today", "--at", "2026-03-01", "--lang", "ar"});
    ASSERT_EQ(due.size(), 2U);
    // Largest overdue first: Ahmed owes January's 50 and February's 100; Mona's first installment falls today.
    EXPECT_EQ(due[0]["customer_id"], ahmed.toStdString());
    EXPECT_EQ(due[0]["overdue"], 15000);
    EXPECT_EQ(due[0]["due_now"], 15000);
    // The local mobile number comes back with its leading 0 dropped and the country code 20 in
    // front. The link's path is that same number.
    EXPECT_EQ(due[0]["number"], "201001234567");
    const QUrl link(QString::fromStdString(due[0]["link"].get<std::string>()));
    EXPECT_EQ(link.host(), QStringLiteral("wa.me"));
    EXPECT_EQ(link.path(), QStringLiteral("/201001234567"));
    const QString text = QUrlQuery(link).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    EXPECT_EQ(text.toStdString(), due[0]["text"].get<std::string>());
    EXPECT_TRUE(text.contains(QStringLiteral("أحمد")));
    EXPECT_TRUE(text.contains(QStringLiteral("150.00")));
    // The next installment after 1 March is Ahmed's third, on 15 March, written as day/month/year
    // without leading zeros.
    EXPECT_TRUE(text.contains(QStringLiteral("15/3/2026"))) << "the next installment's date";
    EXPECT_TRUE(text.contains(QStringLiteral("محل النور")));
    EXPECT_TRUE(text.contains(QStringLiteral("0223456789")));

    EXPECT_EQ(due[1]["customer_id"], mona.toStdString());
    EXPECT_EQ(due[1]["overdue"], 0);
    EXPECT_EQ(due[1]["due_now"], 10000);
    // A landline gets no link and no number, only the reason, not_mobile.
    EXPECT_EQ(due[1]["link"], nullptr);
    EXPECT_EQ(due[1]["number"], nullptr);
    EXPECT_EQ(due[1]["phone_problem"], "not_mobile");

    // Only Ahmed has anything past due on 1 March. Mona's installment is due that day, not
    // overdue.
    const json overdue = ok({"remind", "--overdue", "--at", "2026-03-01"});
    ASSERT_EQ(overdue.size(), 1U);
    EXPECT_EQ(overdue[0]["customer_id"], ahmed.toStdString());

    const json one = ok({"remind", "--customer", nobody.constData(), "--lang", "en"});
    ASSERT_EQ(one.size(), 1U);
    EXPECT_EQ(one[0]["due_now"], 0);
    EXPECT_EQ(one[0]["phone_problem"], "missing");
    // A customer named directly is listed even when nothing is due. rfind at position 0 checks
    // that the English text starts with the greeting and the name.
    EXPECT_EQ(one[0]["text"].get<std::string>().rfind("Hello زياد", 0), 0U);

    // The text form prints the link, or why there is none.
    const CliResult plain = run({"remind", "--due-today", "--at", "2026-03-01"}, false);
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_TRUE(plain.out.contains("https://wa.me/201001234567?text="));
    EXPECT_TRUE(plain.out.contains("is not mobile"));
}

TEST_F(CollectionsCliTest, RemindRefusesAmbiguousChoices)
{
    // A missing or conflicting choice, or an unknown language, is a usage error with exit code 2.
    // An unknown customer fails with exit code 1.
    EXPECT_EQ(run({"remind"}).exitCode, 2);
    EXPECT_EQ(run({"remind", "--overdue", "--due-today"}).exitCode, 2);
    EXPECT_EQ(run({"remind", "--overdue", "--lang", "fr"}).exitCode, 2);
    EXPECT_EQ(run({"remind", "--customer", "no-such-id"}).exitCode, 1);
}

TEST_F(CollectionsCliTest, AgingPutsEachLateInstallmentInItsBucket)
{
    // --json after the command reads like the global one.
    const CliResult r = run({"aging", "--at", "2026-04-20", "--json"}, false);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const json aging = json::parse(r.out.toStdString());
    EXPECT_EQ(aging["at"], "2026-04-20");
    // Each bucket counts whole days past the due date up to 20 April. The figure placed in a
    // bucket is what is left on that installment.
    ASSERT_EQ(aging["rows"].size(), 2U);
    // Ahmed: 15 Jan (50 left) 95 days, 15 Feb 64 days, 15 Mar 36 days; Mona: 1 Mar 50 days, 1 Apr 19 days.
    EXPECT_EQ(aging["rows"][0].dump(),
              R"({"customer_id":")" + ahmed.toStdString()
                  + R"(","name":"أحمد","days_1_30":0,"days_31_60":10000,"days_61_90":10000,"days_over_90":5000,"total":25000})");
    EXPECT_EQ(aging["rows"][1]["customer_id"], mona.toStdString());
    // Adding Mona's 10000 (1–30 days) and 10000 (31–60 days) to Ahmed's gives 45000.
    EXPECT_EQ(aging["totals"].dump(),
              R"({"days_1_30":10000,"days_31_60":20000,"days_61_90":10000,"days_over_90":5000,"total":45000})");
}

TEST_F(CollectionsCliTest, AgingDocumentHoldsTheSameFigures)
{
    const QString out = dir.filePath(QStringLiteral("aging.pdf"));
    const QByteArray path = out.toUtf8();
    const json written = ok({"aging-pdf", path.constData(), "--at", "2026-04-20"});
    EXPECT_EQ(written["path"], out.toStdString());
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(pdf::info(bytes).pages, 1);
    const QString text = pdf::squeezed(pdf::text(bytes));
    // The day, Ahmed's total and the grand total, as the aging command gives them.
    EXPECT_TRUE(text.contains(QStringLiteral("20/4/2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("250.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("450.00"))) << text.toStdString();
    // Without an output path the command is a usage error.
    EXPECT_EQ(run({"aging-pdf"}).exitCode, 2);
}

// The workbook's aging worksheet is the aging command's report of the same day: a row per late customer in the
// same order, then the totals; a day when nobody is late leaves only the heading and the totals.
class CollectionsCliWorkbookTest : public CollectionsCliTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(CollectionsCliWorkbookTest, AgingSheetHoldsTheAgingReport)
{
    // Each date is used both for the aging command and for the workbook, so the two reports
    // describe the same day.
    const char *at = GetParam();
    const json aging = ok({"aging", "--at", at});
    const QString out = dir.filePath(QStringLiteral("book.xlsx"));
    const QByteArray path = out.toUtf8();
    ok({"workbook", path.constData(), "--at", at});
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Workbook book = readWorkbook(file.readAll());
    EXPECT_EQ(book.sheetNames, (QStringList{QStringLiteral("Customers"), QStringLiteral("Invoices"), QStringLiteral("Aging")}));
    ASSERT_EQ(book.sheets.size(), 3U);
    const Sheet &sheet = book.sheets[2];
    // The heading row comes first and the totals row last. With nobody late, the sheet has only
    // those two rows.
    ASSERT_EQ(sheet.size(), aging["rows"].size() + 2) << "heading, rows, totals";
    EXPECT_EQ(sheet[0].at(QStringLiteral("C")).text, QStringLiteral("1-30 days (EGP)"));

    // Minor units become pounds with two decimals, for example 25000 becomes "250.00", the text
    // the sheet's cells hold.
    const auto amount = [](const json &minor) { return QString::number(minor.get<std::int64_t>() / 100.0, 'f', 2); };
    const auto expectRow = [&](const std::map<QString, Cell> &row, const json &figures, const QString &id,
                               const QString &name) {
        // The totals row has no column A cell at all, so a missing cell counts as an empty id.
        EXPECT_EQ(row.count(QStringLiteral("A")) ? row.at(QStringLiteral("A")).text : QString(), id);
        EXPECT_EQ(row.at(QStringLiteral("B")).text, name);
        const char *keys[] = {"days_1_30", "days_31_60", "days_61_90", "days_over_90", "total"};
        const char *columns[] = {"C", "D", "E", "F", "G"};
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(row.at(QLatin1String(columns[k])).text, amount(figures[keys[k]])) << name.toStdString() << " " << keys[k];
    };
    // Worksheet rows follow the aging rows in the same order, starting after the heading.
    for (std::size_t i = 0; i < aging["rows"].size(); ++i) {
        const json &row = aging["rows"][i];
        expectRow(sheet[i + 1], row, QString::fromStdString(row["customer_id"].get<std::string>()),
                  QString::fromStdString(row["name"].get<std::string>()));
    }
    expectRow(sheet.back(), aging["totals"], QString(), QStringLiteral("Total"));
}

// Both customers late, only Ahmed late, nobody late yet.
INSTANTIATE_TEST_SUITE_P(Days, CollectionsCliWorkbookTest, ::testing::Values("2026-04-20", "2026-02-20", "2026-01-10"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             // Test names may not contain hyphens, so 2026-04-20 becomes
                             // at_20260420.
                             return "at_" + QString::fromLatin1(info.param).remove(QLatin1Char('-')).toStdString();
                         });

TEST_F(CollectionsCliTest, CollectionsByMonth)
{
    // Expected is what fell due in each month and collected is what was paid against it. January
    // is 10000 due and 5000 paid, which gives 50 percent. March's 20000 is Ahmed's third
    // installment plus Mona's first.
    const json months = ok({"collections", "--months", "3", "--at", "2026-03-31"});
    EXPECT_EQ(months.dump(), R"([{"month":"2026-01","expected":10000,"collected":5000,"rate_percent":50},)"
                             R"({"month":"2026-02","expected":10000,"collected":0,"rate_percent":0},)"
                             R"({"month":"2026-03","expected":20000,"collected":0,"rate_percent":0}])");
    // A month count of zero, or one that is not a number, is a usage error.
    EXPECT_EQ(run({"collections", "--months", "0"}).exitCode, 2);
    EXPECT_EQ(run({"collections", "--months", "many"}).exitCode, 2);
}

} // namespace
} // namespace marqen::test
