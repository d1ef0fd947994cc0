// marqen-cli's corrections: an opening balance, a void, a return and balance corrections, the refusal to archive
// a customer who still owes, and the statement's order at one instant.
#include "support/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marqen::test {
namespace {

using json = nlohmann::ordered_json;

class CorrectionCliTest : public ::testing::Test
{
protected:
    // Runs one command with --json. A failure is recorded with the command line but does not stop
    // the test, and an invalid reply parses to a discarded value.
    json ok(const QStringList &arguments)
    {
        const CliResult r = runCli(dir.path(), QStringList{QStringLiteral("--json")} + arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
        return json::parse(r.out.toStdString(), nullptr, false);
    }

    // For commands that must fail. It only checks for a nonzero exit and returns the result so
    // stderr can be read.
    CliResult refused(const QStringList &arguments)
    {
        const CliResult r = runCli(dir.path(), QStringList{QStringLiteral("--json")} + arguments);
        EXPECT_NE(r.exitCode, 0) << arguments.join(u' ').toStdString() << " was accepted";
        return r;
    }

    json balance(const QString &customer) { return ok({QStringLiteral("balance"), customer}); }

    json statement(const QString &customer)
    {
        // A range wide enough to take in every dated entry the tests make.
        return ok({QStringLiteral("statement"), customer, QStringLiteral("--from"), QStringLiteral("2025-01-01"),
                   QStringLiteral("--to"), QStringLiteral("2030-12-31")});
    }

    QTemporaryDir dir;
};

TEST_F(CorrectionCliTest, OpeningBalanceVoidReturnAndCorrectionsReadBack)
{
    // The thousands separator is accepted: 1,500 is read as 150000 minor units.
    const QString customer = QString::fromStdString(
        ok({QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("منى"), QStringLiteral("--opening"),
            QStringLiteral("1,500"), QStringLiteral("--as-of"), QStringLiteral("2026-01-01")})["id"]);
    EXPECT_EQ(balance(customer)["outstanding"], 150000);
    EXPECT_EQ(balance(customer)["invoiced"], 0); // not an invoice figure

    const QString kept = QString::fromStdString(
        ok({QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
            QStringLiteral("--total"), QStringLiteral("900"), QStringLiteral("--months"), QStringLiteral("3"),
            QStringLiteral("--date"), QStringLiteral("2026-02-01")})["id"]);
    const QString voided = QString::fromStdString(
        ok({QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
            QStringLiteral("--total"), QStringLiteral("400"), QStringLiteral("--method"), QStringLiteral("credit"),
            QStringLiteral("--date"), QStringLiteral("2026-02-01")})["id"]);
    // Both sales count toward the balance, including the 400 on credit that is voided next.
    EXPECT_EQ(balance(customer)["outstanding"], 150000 + 90000 + 40000);

    // A void needs its reason; a second void is refused.
    refused({QStringLiteral("invoice"), QStringLiteral("void"), voided});
    EXPECT_EQ(ok({QStringLiteral("invoice"), QStringLiteral("void"), voided, QStringLiteral("--reason"),
                  QStringLiteral("بيع بالخطأ"), QStringLiteral("--date"), QStringLiteral("2026-02-03")})["status"],
              "voided");
    const CliResult again = refused({QStringLiteral("invoice"), QStringLiteral("void"), voided, QStringLiteral("--reason"),
                                     QStringLiteral("مرة أخرى")});
    // After the first void, the invoice is no longer posted, so the second void is refused with
    // that message.
    EXPECT_NE(again.err.indexOf(QStringLiteral("Invoice is not posted")), -1) << again.err.toStdString();

    ok({QStringLiteral("invoice"), QStringLiteral("return"), kept, QStringLiteral("300"), QStringLiteral("--reason"),
        QStringLiteral("مرتجع"), QStringLiteral("--date"), QStringLiteral("2026-02-04")});
    ok({QStringLiteral("adjust"), customer, QStringLiteral("25"), QStringLiteral("--reason"), QStringLiteral("فرق سعر"),
        QStringLiteral("--date"), QStringLiteral("2026-02-05")});
    // The "--" ends option parsing, so -10 is read as a negative amount and not as an option.
    ok({QStringLiteral("adjust"), customer, QStringLiteral("--reason"), QStringLiteral("خصم"), QStringLiteral("--date"),
        QStringLiteral("2026-02-06"), QStringLiteral("--"), QStringLiteral("-10")});
    // Opening 150000, plus the kept sale 90000, minus the 300 return, plus 25, minus 10. The
    // voided sale adds nothing.
    const std::int64_t expected = 150000 + 90000 - 30000 + 2500 - 1000;
    EXPECT_EQ(balance(customer)["outstanding"], expected);
    // The voided sale is not an invoice figure; the kept one is, whole (its return is a correction).
    EXPECT_EQ(balance(customer)["invoiced"], 90000);

    // The remaining dues shrank from the last one: 300 + 300 + 0 of the first invoice are left.
    std::int64_t due = 0;
    // Only the kept sale still has dues. Its three installments of 300 lost the returned 300 from
    // the last one.
    for (const json &d : ok({QStringLiteral("dues"), QStringLiteral("--at"), QStringLiteral("2026-02-10")}))
        due += d["remaining"].get<std::int64_t>();
    EXPECT_EQ(due, 60000);

    const json st = statement(customer);
    EXPECT_EQ(st["closing"], expected);
    std::vector<std::string> lines;
    for (const json &line : st["lines"])
        lines.push_back(line["description"].get<std::string>() + "|" +
                        (line["reason"].is_null() ? std::string() : line["reason"].get<std::string>()));
    // The lines in statement order: the opening balance, both sales, the reversal with its reason,
    // the refund, and the two adjustments. A line with no reason shows as an empty text after the
    // bar.
    const std::vector<std::string> wanted = {"رصيد افتتاحي|",      "فاتورة بيع|",       "فاتورة بيع|",
                                             "عكس قيد|بيع بالخطأ", "استرداد|مرتجع",     "تسوية حساب|فرق سعر",
                                             "تسوية حساب|خصم"};
    EXPECT_EQ(lines, wanted);
}

TEST_F(CorrectionCliTest, ACustomerWhoOwesIsNotArchivedUntilSettled)
{
    const QString customer = QString::fromStdString(
        ok({QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("سامي"), QStringLiteral("--opening"),
            QStringLiteral("200")})["id"]);
    // An outstanding opening balance of 200 blocks archiving. The refusal must carry the message
    // shown, and the customer stays listed.
    const CliResult r = refused({QStringLiteral("customer"), QStringLiteral("archive"), customer});
    EXPECT_NE(r.err.indexOf(QStringLiteral("لا يمكن حذف عميل لديه رصيد مالي قائم")), -1) << r.err.toStdString();
    EXPECT_EQ(ok({QStringLiteral("customer"), QStringLiteral("list")}).size(), 1u);

    // An adjustment of -200 brings the balance to zero, after which archiving succeeds and the
    // customer drops out of the list.
    ok({QStringLiteral("adjust"), customer, QStringLiteral("--reason"), QStringLiteral("إعفاء"), QStringLiteral("--"),
        QStringLiteral("-200")});
    EXPECT_EQ(ok({QStringLiteral("customer"), QStringLiteral("archive"), customer})["archived"], true);
    EXPECT_EQ(ok({QStringLiteral("customer"), QStringLiteral("list")}).size(), 0u);
}

// An installment invoice and its upfront payment share one instant: the charge comes first, so the running
// balance never dips below zero.
TEST_F(CorrectionCliTest, AChargeComesBeforeThePaymentOfTheSameInstant)
{
    const QString customer =
        QString::fromStdString(ok({QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("هدى")})["id"]);
    // Six sales of 1000, each with 200 upfront, all on the same date. The result is a sale line
    // and a payment line for each one, twelve in all.
    for (int i = 0; i < 6; ++i) {
        ok({QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
            QStringLiteral("--total"), QStringLiteral("1000"), QStringLiteral("--months"), QStringLiteral("4"),
            QStringLiteral("--upfront"), QStringLiteral("200"), QStringLiteral("--date"), QStringLiteral("2026-03-01")});
    }
    const json st = statement(customer);
    ASSERT_EQ(st["lines"].size(), 12u);
    // If a payment were listed before its own charge, the running balance would go below zero.
    for (const json &line : st["lines"])
        EXPECT_GE(line["balance"].get<std::int64_t>(), 0) << line.dump();
    EXPECT_EQ(st["lines"][0]["description"], "فاتورة بيع");
}

} // namespace
} // namespace marqen::test
