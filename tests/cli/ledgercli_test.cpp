// marqen-cli's ledger commands, run as the separate program they are, on a fresh data folder.
#include "support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marqen::test {
namespace {

using json = nlohmann::ordered_json;

// Every test gets a fresh temporary data folder, which the fixture owns and removes afterwards.
class LedgerCliTest : public ::testing::Test
{
protected:
    // Like the other CLI helpers, it adds --json, expects exit code 0 and parses stdout without
    // exceptions. It also demands that stderr stays empty.
    json ok(const QStringList &arguments)
    {
        const CliResult r = runCli(dir.path(), QStringList{QStringLiteral("--json")} + arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
        // Scripts read stderr for refusals only: start-up diagnostics stay out of it unless asked for.
        EXPECT_TRUE(r.err.isEmpty()) << arguments.join(u' ').toStdString() << " wrote: " << r.err.toStdString();
        return json::parse(r.out.toStdString(), nullptr, false);
    }

    QTemporaryDir dir;
};

TEST_F(LedgerCliTest, InvoicePaymentsDuesAndStatementAgree)
{
    // The phone "0100" is what the later "--search 01" matches.
    const std::string id = ok({QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("أحمد"),
                               QStringLiteral("--phone"), QStringLiteral("0100")})["id"];
    const QString customer = QString::fromStdString(id);
    // "1,200" with a thousands separator is read as 120000 minor units. Upfront 300 leaves 900, so
    // each of the 3 dues is 30000.
    ok({QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
        QStringLiteral("--total"), QStringLiteral("1,200"), QStringLiteral("--months"), QStringLiteral("3"),
        QStringLiteral("--upfront"), QStringLiteral("300"), QStringLiteral("--date"), QStringLiteral("2026-01-31")});
    // Arabic-Indic digits, and the same key twice: recorded once.
    for (int i = 0; i < 2; ++i) {
        // With the same key k1, the second call must return the payment already recorded instead
        // of adding another. The balance below proves it was counted once.
        const json paid = ok({QStringLiteral("payment"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
                              QStringLiteral("--amount"), QStringLiteral("٤٥٠"), QStringLiteral("--date"),
                              QStringLiteral("2026-03-01"), QStringLiteral("--key"), QStringLiteral("k1")});
        EXPECT_EQ(paid["idempotency_key"], "k1");
    }

    // The whole dump is compared, so key order and every figure must match exactly. Payments 75000
    // is the 30000 upfront plus one 45000 payment; counting the payment twice would give 120000.
    // Outstanding is 120000 - 75000 = 45000.
    EXPECT_EQ(ok({QStringLiteral("balance"), customer}).dump(),
              R"({"invoiced":120000,"discounts":0,"payments":75000,"adjustments":0,"outstanding":45000})");

    // The dues are listed as of 2026-03-28, the day the second one falls due.
    const json dues = ok({QStringLiteral("dues"), QStringLiteral("--at"), QStringLiteral("2026-03-28")});
    ASSERT_EQ(dues.size(), 3u);
    // The 45000 payment clears the first 30000 due and 15000 of the second, leaving 15000 of it.
    // The third is still a full 30000.
    const struct
    {
        const char *date;
        int remaining;
        const char *state;
    } expected[] = {{"2026-02-28", 0, "paid"}, {"2026-03-28", 15000, "upcoming"}, {"2026-04-28", 30000, "upcoming"}};
    for (std::size_t i = 0; i < 3; ++i) {
        // Dues are numbered from 1 in date order. Each one carries the customer's id as a string.
        EXPECT_EQ(dues[i]["number"], i + 1);
        EXPECT_EQ(dues[i]["due_date"], expected[i].date);
        EXPECT_EQ(dues[i]["amount"], 30000);
        EXPECT_EQ(dues[i]["remaining"], expected[i].remaining);
        EXPECT_EQ(dues[i]["state"], expected[i].state);
        EXPECT_EQ(dues[i]["customer_id"], id);
    }
    // One day past its due date, the partly paid second due turns overdue.
    EXPECT_EQ(ok({QStringLiteral("dues"), QStringLiteral("--at"), QStringLiteral("2026-03-29")})[1]["state"], "overdue");

    // The period is 2026-02-01 through 2026-03-01. The payment dated on the last day is inside it,
    // so the end date counts.
    const json st = ok({QStringLiteral("statement"), customer, QStringLiteral("--from"), QStringLiteral("2026-02-01"),
                        QStringLiteral("--to"), QStringLiteral("2026-03-01")});
    // 120000 charged less the 30000 upfront gives 90000.
    EXPECT_EQ(st["opening"], 90000); // the invoice and its upfront payment lie before the period
    EXPECT_EQ(st["debit"], 0);
    // The one payment in the period credits 45000, and 90000 - 45000 leaves a closing of 45000.
    EXPECT_EQ(st["credit"], 45000);
    EXPECT_EQ(st["closing"], 45000);
    ASSERT_EQ(st["lines"].size(), 1u);
    EXPECT_EQ(st["lines"][0]["description"], "دفعة نقدية");
    // Payments show as negative amounts on the statement's lines.
    EXPECT_EQ(st["lines"][0]["amount"], -45000);
    // The time is midnight of the payment's date, written without a zone offset.
    EXPECT_EQ(st["lines"][0]["occurred_at"], "2026-03-01T00:00:00.000");

    // The search matches the stored phone "0100". Unset notes come back as JSON null.
    const json list = ok({QStringLiteral("customer"), QStringLiteral("list"), QStringLiteral("--search"), QStringLiteral("01")});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], "أحمد");
    EXPECT_EQ(list[0]["notes"], nullptr);
}

// runCli is called directly because ok() demands an empty stderr, and --verbose may write start-up
// diagnostics there. Placing it before --json shows that it is accepted as a global option.
TEST_F(LedgerCliTest, VerboseIsAGlobalOption)
{
    const CliResult r = runCli(dir.path(), {QStringLiteral("--verbose"), QStringLiteral("--json"),
                                            QStringLiteral("customer"), QStringLiteral("list")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A fresh folder lists no customers, so the output is an empty JSON array.
    EXPECT_EQ(json::parse(r.out.toStdString(), nullptr, false), json::array());
}

TEST_F(LedgerCliTest, RefusalsGoToStandardErrorWithTheSystemsMessage)
{
    // An existing customer is created so that each refusal below fails on its own rule and not on
    // an unknown customer.
    const QString customer = QString::fromStdString(
        ok({QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("B")})["id"].get<std::string>());
    // Each case pairs a command that must be refused with a part of the message expected in
    // stderr.
    const struct
    {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{QStringLiteral("payment"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
          QStringLiteral("--amount"), QStringLiteral("0")},
         QStringLiteral("أدخل مبلغًا أكبر من صفر")},
        {{QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
          QStringLiteral("--total"), QStringLiteral("0.05"), QStringLiteral("--months"), QStringLiteral("6")},
         QStringLiteral("راجع المقدم وعدد الشهور وتاريخ أول قسط")},
        {{QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
          QStringLiteral("--total"), QStringLiteral("1.234")},
         QStringLiteral("is not an amount")},
        {{QStringLiteral("payment"), QStringLiteral("add"), QStringLiteral("--customer"), QStringLiteral("nobody"),
          QStringLiteral("--amount"), QStringLiteral("5")},
         QStringLiteral("No customer nobody")},
        {{QStringLiteral("statement"), customer, QStringLiteral("--from"), QStringLiteral("2026-13-01"),
          QStringLiteral("--to"), QStringLiteral("2026-12-01")},
         QStringLiteral("is not a date")},
    };
    // Every refusal must exit non-zero, explain itself in stderr and write nothing to stdout, so
    // that scripts do not parse a partial result.
    for (const auto &c : cases) {
        const CliResult r = runCli(dir.path(), c.arguments);
        EXPECT_NE(r.exitCode, 0) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // None of the refused commands may have written anything, so the customer still owes 0.
    EXPECT_EQ(ok({QStringLiteral("balance"), customer})["outstanding"], 0);
}

} // namespace
} // namespace marqen::test
