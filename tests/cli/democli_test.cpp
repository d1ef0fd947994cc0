// marqen-cli's demo shop, run as the separate program it is, on fresh data folders.
#include "support/testsupport.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <tuple>

namespace marqen::test {
namespace {

using json = nlohmann::ordered_json;

json ok(const QString &dataDir, const QStringList &arguments)
{
    const CliResult r = runCli(dataDir, QStringList{QStringLiteral("--json")} + arguments);
    EXPECT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
    return json::parse(r.out.toStdString(), nullptr, false);
}

QDate dayOf(const json &ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms.get<std::int64_t>()).date();
}

// What stays the same between two fills with one seed: everything but the record ids and the write times.
using ShopContent = std::tuple<std::multiset<std::tuple<std::string, std::string>>, // customers: name, phone
                               std::multiset<std::tuple<std::int64_t, std::int64_t, std::int64_t>>, // invoices
                               std::multiset<std::tuple<std::int64_t, std::int64_t>>>;             // payments
ShopContent contentOf(const json &snapshot)
{
    ShopContent content;
    for (const json &c : snapshot["customers"])
        std::get<0>(content).emplace(c["name"].get<std::string>(),
                                     c["phone"].is_null() ? "" : c["phone"].get<std::string>());
    for (const json &i : snapshot["invoices"])
        std::get<1>(content).emplace(i["invoice_date"].get<std::int64_t>(), i["total_minor"].get<std::int64_t>(),
                                     i["discount_minor"].get<std::int64_t>());
    // A payment made today is dated no later than the moment it was written.
    for (const json &p : snapshot["payments"])
        std::get<2>(content).emplace(dayOf(p["payment_date"]).toJulianDay(), p["amount_minor"].get<std::int64_t>());
    return content;
}

TEST(DemoCliTest, FillsAnEmptyLedgerWithAShopWhoseBooksAgree)
{
    QTemporaryDir dir;
    const QDateTime started = QDateTime::currentDateTime();
    const json written = ok(dir.path(), {QStringLiteral("demo")});
    const json snapshot = ok(dir.path(), {QStringLiteral("export-snapshot")});
    ASSERT_TRUE(snapshot.is_object());

    // What it reports is what the ledger holds.
    EXPECT_EQ(written["customers"], snapshot["customers"].size());
    EXPECT_EQ(written["categories"], snapshot["product_categories"].size());
    EXPECT_EQ(written["products"], snapshot["catalog_products"].size());
    EXPECT_EQ(written["invoices"], snapshot["invoices"].size());
    EXPECT_EQ(written["payments"], snapshot["payments"].size());
    EXPECT_GE(snapshot["customers"].size(), 35u);
    EXPECT_LE(snapshot["customers"].size(), 45u);
    EXPECT_GE(snapshot["catalog_products"].size(), 10u);
    for (const char *method : {"cash_invoices", "credit_invoices", "installment_invoices"})
        EXPECT_GT(written[method].get<int>(), 0) << method;

    // Believable customers: distinct names, Egyptian mobile numbers.
    const QRegularExpression mobile(QStringLiteral("^01[0125][0-9]{8}$"));
    QSet<QString> names;
    for (const json &c : snapshot["customers"]) {
        names.insert(QString::fromStdString(c["name"].get<std::string>()));
        if (!c["phone"].is_null()) {
            EXPECT_TRUE(mobile.match(QString::fromStdString(c["phone"].get<std::string>())).hasMatch()) << c["phone"];
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(names.size()), snapshot["customers"].size());

    // Photos stored as the product form stores them.
    for (const json &p : snapshot["catalog_products"]) {
        ASSERT_TRUE(p["image_webp"].is_string()) << p["name"];
        const QByteArray photo = QByteArray::fromBase64(QByteArray::fromStdString(p["image_webp"].get<std::string>()));
        EXPECT_TRUE(photo.startsWith("RIFF") && photo.mid(8, 4) == "WEBP") << p["name"];
        EXPECT_FALSE(QImage::fromData(photo).isNull()) << p["name"];
    }

    // Every invoice charged and every payment received in the customer's ledger, dated within the eight months.
    std::map<std::string, json> entries; // by source
    std::map<std::string, std::int64_t> outstanding; // by customer
    for (const json &e : snapshot["ledger_entries"]) {
        entries[e["source_id"].get<std::string>()] = e;
        outstanding[e["customer_id"].get<std::string>()] += e["amount_minor"].get<std::int64_t>();
    }
    const QDate today = started.date();
    for (const json &i : snapshot["invoices"]) {
        const json &charge = entries[i["id"].get<std::string>()];
        ASSERT_FALSE(charge.is_null()) << i["id"];
        EXPECT_EQ(charge["event_type"], "invoice_charge");
        EXPECT_EQ(charge["amount_minor"], i["total_minor"].get<std::int64_t>() - i["discount_minor"].get<std::int64_t>());
        EXPECT_GE(dayOf(i["invoice_date"]), today.addMonths(-8));
        EXPECT_LE(dayOf(i["invoice_date"]), today);
    }
    for (const json &p : snapshot["payments"]) {
        const json &receipt = entries[p["id"].get<std::string>()];
        ASSERT_FALSE(receipt.is_null()) << p["id"];
        EXPECT_EQ(receipt["event_type"], "payment_receipt");
        EXPECT_EQ(receipt["amount_minor"], -p["amount_minor"].get<std::int64_t>());
        EXPECT_EQ(receipt["customer_id"], p["customer_id"]);
        EXPECT_GT(p["amount_minor"].get<std::int64_t>(), 0);
        EXPECT_LE(p["payment_date"].get<std::int64_t>(), QDateTime::currentMSecsSinceEpoch());
    }
    EXPECT_EQ(entries.size(), snapshot["invoices"].size() + snapshot["payments"].size());

    // One pending outbox row per write: it syncs like typed-in data. An invoice is created, then posted.
    std::size_t pending = 0;
    for (const json &row : snapshot["sync_outbox"])
        pending += row["status"] == "pending" ? 1 : 0;
    EXPECT_EQ(pending, snapshot["customers"].size() + snapshot["product_categories"].size()
                           + snapshot["catalog_products"].size() + 2 * snapshot["invoices"].size()
                           + snapshot["payments"].size());

    // Nobody paid more than they owed. What is still owed is what the open installment dues add up to, plus at
    // most the financed part of the credit sales (their single due is not an installment); some dues are overdue,
    // some fall this month.
    std::int64_t owed = 0;
    for (const auto &[customer, balance] : outstanding) {
        EXPECT_GE(balance, 0) << customer;
        owed += balance;
    }
    std::map<std::string, std::int64_t> creditUpfront; // by invoice
    for (const json &t : snapshot["invoice_terms"]) {
        if (t["method"] == "credit")
            creditUpfront[t["invoice_id"].get<std::string>()] = t["upfront_minor"].get<std::int64_t>();
    }
    std::int64_t creditFinanced = 0;
    for (const json &i : snapshot["invoices"]) {
        const auto credit = creditUpfront.find(i["id"].get<std::string>());
        if (credit != creditUpfront.end())
            creditFinanced +=
                i["total_minor"].get<std::int64_t>() - i["discount_minor"].get<std::int64_t>() - credit->second;
    }
    const json dues = ok(dir.path(), {QStringLiteral("dues")});
    std::int64_t remaining = 0;
    std::map<std::string, int> states;
    int dueThisMonth = 0;
    for (const json &due : dues) {
        remaining += due["remaining"].get<std::int64_t>();
        ++states[due["state"].get<std::string>()];
        const QDate date = QDate::fromString(QString::fromStdString(due["due_date"].get<std::string>()), Qt::ISODate);
        dueThisMonth += date.year() == today.year() && date.month() == today.month() ? 1 : 0;
    }
    EXPECT_GT(remaining, 0);
    EXPECT_GE(owed, remaining);
    EXPECT_LE(owed, remaining + creditFinanced);
    EXPECT_GT(states["overdue"], 0);
    EXPECT_GT(states["paid"], 0);
    EXPECT_GT(dueThisMonth, 0);

    // The same seed writes the same shop into another ledger.
    QTemporaryDir again;
    ok(again.path(), {QStringLiteral("demo"), QStringLiteral("--seed"), QString::number(written["seed"].get<int>())});
    EXPECT_EQ(contentOf(ok(again.path(), {QStringLiteral("export-snapshot")})), contentOf(snapshot));
}

TEST(DemoCliTest, LeavesALedgerWithCustomersAloneUnlessForced)
{
    QTemporaryDir dir;
    ok(dir.path(), {QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("سعيد")});

    const CliResult refused = runCli(dir.path(), {QStringLiteral("demo")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("--force"))) << refused.err.toStdString();
    const json untouched = ok(dir.path(), {QStringLiteral("export-snapshot")});
    EXPECT_EQ(untouched["customers"].size(), 1u);
    EXPECT_TRUE(untouched["catalog_products"].empty());
    EXPECT_TRUE(untouched["invoices"].empty());

    const CliResult badSeed = runCli(dir.path(), {QStringLiteral("demo"), QStringLiteral("--seed"), QStringLiteral("x")});
    EXPECT_EQ(badSeed.exitCode, 2);

    const json forced = ok(dir.path(), {QStringLiteral("demo"), QStringLiteral("--force"), QStringLiteral("--seed"),
                                        QStringLiteral("7")});
    const json both = ok(dir.path(), {QStringLiteral("customer"), QStringLiteral("list")});
    EXPECT_EQ(both.size(), forced["customers"].get<std::size_t>() + 1);
}

} // namespace
} // namespace marqen::test
