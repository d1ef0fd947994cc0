#include "core/ledger/appdao.h"
#include "core/ledger/localquerychanges.h"
#include "core/ledger/databaseservice.h"
#include "features/accounts/accountdata.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace marqen::test {
namespace {

using accounts::AccountData;
using Source = AccountData::BalanceSource;

// A ledger written through AppDao, served to AccountData through the database holder.
class AccountDataTest : public HeldLedgerTest, public ::testing::WithParamInterface<Source>
{
protected:
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
        dao = std::make_unique<ledger::AppDao>(m_db);
    }

    std::unique_ptr<AccountData> open(Source source)
    {
        auto data = std::make_unique<AccountData>(database(), source);
        EXPECT_TRUE(waitUntil([&] { return !data->loading(); }));
        return data;
    }

    QString customer(const QString &name) { return run(dao->createCustomer(name, std::nullopt, std::nullopt)); }

    QString sell(const QString &customerId, const QString &method, std::int64_t total, std::int64_t upfront,
                 int months, QDate firstDue)
    {
        ledger::NewInvoice in;
        in.customerId = customerId;
        in.totalMinor = total;
        in.invoiceDate = QDateTime(QDate(2026, 1, 5), QTime(11, 0));
        in.firstDueDate = QDateTime(firstDue, QTime(0, 0));
        in.method = method;
        in.months = months;
        in.upfrontMinor = upfront;
        in.manualAmount = true;
        return run(dao->createInvoiceWithTerms(in));
    }

    void pay(const QString &customerId, std::int64_t amount)
    {
        run(dao->addPayment(amount, customerId, QStringLiteral("key-%1").arg(++m_keys), std::nullopt,
                            QDateTime(QDate(2026, 2, 1), QTime(9, 0))));
    }

    ledger::CustomerBalanceSummary aggregateOf(const QString &customerId)
    {
        return ledger::CustomerBalanceSummary::fromBalance(
            m_db->run([customerId](SQLite::Database &c) { return ledger::AppDao::readBalance(c, customerId); }).result());
    }

    // Waits until every listed customer has a balance equal to the one read straight from the ledger.
    bool balancesSettle(const AccountData &data)
    {
        return waitUntil([&] {
            if (data.balances().size() != static_cast<qsizetype>(data.customers().size()))
                return false;
            return std::all_of(data.customers().begin(), data.customers().end(), [&](const ledger::CustomerModel &c) {
                return data.balances().value(c.id) == aggregateOf(c.id);
            });
        });
    }

    std::unique_ptr<ledger::AppDao> dao;
    int m_keys = 0;
};

TEST_P(AccountDataTest, LoadsEveryListThenStopsLoading)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    const QString amr = customer(QStringLiteral("عمرو"));
    sell(zaid, QStringLiteral("installments"), 3000, 0, 3, QDate(2026, 2, 5));
    pay(zaid, 1000);

    AccountData data(database(), GetParam());
    QSignalSpy loading(&data, &AccountData::loadingChanged);
    EXPECT_TRUE(data.loading());
    EXPECT_TRUE(data.customers().empty());
    EXPECT_TRUE(data.balances().isEmpty());

    ASSERT_TRUE(waitUntil([&] { return !data.loading(); }));
    EXPECT_EQ(loading.count(), 1);
    EXPECT_FALSE(data.hasError());
    ASSERT_EQ(data.customers().size(), 2u);
    EXPECT_EQ(data.customers()[0].id, zaid); // ordered by name
    EXPECT_EQ(data.customers()[1].id, amr);
    // Loaded means every list is in, not the customers alone: no page shows "no invoices" while they are read.
    ASSERT_EQ(data.invoices().size(), 1u);
    ASSERT_EQ(data.payments().size(), 1u);
    ASSERT_EQ(data.terms().size(), 1u);
    EXPECT_EQ(data.invoices()[0].customerName, QStringLiteral("زيد"));
    EXPECT_EQ(data.terms()[0].months, 3);

    ASSERT_TRUE(balancesSettle(data));
    EXPECT_EQ(data.balances().value(zaid).outstanding, 2000);
    EXPECT_EQ(data.balances().value(amr), ledger::CustomerBalanceSummary{}); // no entries: all zero, yet present

    const auto dues = data.dues();
    ASSERT_EQ(dues.size(), 3u);
    EXPECT_EQ(dues[0].remainingMinor, 0);
    EXPECT_EQ(dues[1].remainingMinor, 1000);
    EXPECT_EQ(dues[2].dueDate, QDate(2026, 4, 5));
}

TEST_P(AccountDataTest, EveryWriteIsDeliveredAndDuesFollowPayments)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    sell(zaid, QStringLiteral("installments"), 1200, 200, 2, QDate(2026, 2, 10));
    auto data = open(GetParam());
    ASSERT_TRUE(balancesSettle(*data));
    ASSERT_TRUE(waitUntil([&] { return data->dues().size() == 2; }));
    EXPECT_EQ(data->dues()[0].remainingMinor, 500);

    QSignalSpy changed(data.get(), &AccountData::changed);
    pay(zaid, 700);
    ASSERT_TRUE(waitUntil([&] { return data->payments().size() == 2; })); // the upfront one and this one
    ASSERT_TRUE(balancesSettle(*data));
    EXPECT_EQ(data->balances().value(zaid).outstanding, 300);
    const auto dues = data->dues();
    ASSERT_EQ(dues.size(), 2u);
    EXPECT_EQ(dues[0].remainingMinor, 0);
    EXPECT_EQ(dues[1].remainingMinor, 300);
    EXPECT_GE(changed.count(), 5); // four lists and a balance

    const QString hala = customer(QStringLiteral("هالة"));
    ASSERT_TRUE(waitUntil([&] { return data->customers().size() == 2; }));
    ASSERT_TRUE(balancesSettle(*data));
    EXPECT_EQ(data->balances().value(hala), ledger::CustomerBalanceSummary{});
}

TEST_P(AccountDataTest, BalancesEqualThePerCustomerAggregate)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    const QString amr = customer(QStringLiteral("عمرو"));
    const QString gone = customer(QStringLiteral("سامي"));
    customer(QStringLiteral("بلا حركة"));
    sell(zaid, QStringLiteral("credit"), 5000, 1000, 1, QDate(2026, 3, 1));
    sell(amr, QStringLiteral("cash"), 800, 800, 1, QDate(2026, 1, 5));
    sell(gone, QStringLiteral("installments"), 900, 0, 3, QDate(2026, 2, 1));
    pay(amr, 1500); // more than owed: a credit
    pay(gone, 300);
    // Only a settled customer may be archived: the rest is forgiven by a correction first.
    run(ledger::CorrectionDao(m_db).adjustBalance(gone, -600, QStringLiteral("إعفاء"), QDateTime(QDate(2026, 2, 2), QTime(9, 0))));
    run(dao->softDeleteCustomer(gone));

    auto data = open(GetParam());
    ASSERT_TRUE(balancesSettle(*data));
    EXPECT_EQ(data->balances().size(), 3);
    EXPECT_FALSE(data->balances().contains(gone)); // archived: out of the list, out of the balances
    EXPECT_EQ(data->balances().value(amr).outstanding, -1500);
    EXPECT_EQ(data->balances().value(zaid).outstanding, 4000);
    // The archived customer's invoice is still listed but has no dues.
    EXPECT_EQ(data->invoices().size(), 3u);
    EXPECT_TRUE(std::none_of(data->dues().begin(), data->dues().end(),
                             [&](const auto &due) { return due.customerId == gone; }));
}

TEST_P(AccountDataTest, ArchivingDropsTheBalance)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    const QString amr = customer(QStringLiteral("عمرو"));
    pay(zaid, 100);
    auto data = open(GetParam());
    ASSERT_TRUE(balancesSettle(*data));
    ASSERT_TRUE(data->balances().contains(zaid));

    // The credit is settled first (a customer with a balance is not archived), then the customer goes.
    run(ledger::CorrectionDao(m_db).adjustBalance(zaid, 100, QStringLiteral("ردّ المبلغ"), QDateTime(QDate(2026, 2, 2), QTime(9, 0))));
    run(dao->softDeleteCustomer(zaid));
    ASSERT_TRUE(waitUntil([&] { return data->customers().size() == 1; }));
    EXPECT_FALSE(data->balances().contains(zaid));
    EXPECT_TRUE(data->balances().contains(amr));
}

TEST_P(AccountDataTest, OnlyInstallmentDuesAreListedWhileCreditAbsorbsPayments)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    const QString credit = sell(zaid, QStringLiteral("credit"), 1000, 0, 1, QDate(2026, 1, 20));
    const QString plan = sell(zaid, QStringLiteral("installments"), 2000, 0, 2, QDate(2026, 2, 1));
    sell(zaid, QStringLiteral("cash"), 400, 400, 1, QDate(2026, 1, 5));
    pay(zaid, 1500);
    auto data = open(GetParam());
    ASSERT_TRUE(balancesSettle(*data));
    ASSERT_TRUE(waitUntil([&] { return data->terms().size() == 3 && data->invoices().size() == 3; }));

    const auto dues = data->dues();
    ASSERT_EQ(dues.size(), 2u);
    for (const auto &due : dues)
        EXPECT_EQ(due.invoiceId, plan);
    EXPECT_EQ(dues[0].remainingMinor, 500); // the credit sale took the first 1000
    EXPECT_EQ(dues[1].remainingMinor, 1000);
    EXPECT_NE(credit, plan);
}

TEST_P(AccountDataTest, AFailingQueryLeavesTheErrorForGood)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    auto data = open(GetParam());
    ASSERT_FALSE(data->hasError());
    QSignalSpy errors(data.get(), &AccountData::errorChanged);

    m_db->run([](SQLite::Database &c) { c.exec("DROP TABLE invoice_terms"); }).waitForFinished();
    m_db->changes()->notify();
    ASSERT_TRUE(waitUntil([&] { return data->hasError(); }));
    EXPECT_EQ(data->error(), QStringLiteral("تعذر تحميل البيانات"));
    EXPECT_FALSE(data->loading());

    // Later deliveries still update the lists; the error stays and is announced once.
    customer(QStringLiteral("عمرو"));
    ASSERT_TRUE(waitUntil([&] { return data->customers().size() == 2; }));
    EXPECT_EQ(data->error(), QStringLiteral("تعذر تحميل البيانات"));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(data->balances().contains(zaid));
}

TEST_P(AccountDataTest, DisposalStopsListening)
{
    customer(QStringLiteral("زيد"));
    auto data = open(GetParam());
    ASSERT_TRUE(balancesSettle(*data));
    data->dispose();
    EXPECT_FALSE(data->isListening());
    QSignalSpy changed(data.get(), &AccountData::changed);

    // A second bundle still listening shows when the write has been delivered everywhere.
    auto witness = open(GetParam());
    customer(QStringLiteral("عمرو"));
    pay(data->customers()[0].id, 100);
    ASSERT_TRUE(waitUntil([&] { return witness->customers().size() == 2 && witness->payments().size() == 1; }));
    ASSERT_TRUE(balancesSettle(*witness));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(data->customers().size(), 1u);
    EXPECT_TRUE(data->payments().empty());
}

INSTANTIATE_TEST_SUITE_P(Sources, AccountDataTest, ::testing::Values(Source::OneQuery, Source::PerCustomer),
                         [](const auto &info) {
                             return std::string(info.param == Source::OneQuery ? "OneQuery" : "PerCustomer");
                         });

TEST(AccountDataWithoutDatabase, ReportsTheErrorAtOnce)
{
    QTemporaryDir dir;
    ledger::DatabaseService nothingOpen(dir.path());
    AccountData data(nothingOpen);
    EXPECT_FALSE(data.loading());
    EXPECT_EQ(data.error(), QStringLiteral("تعذر تحميل البيانات"));
    EXPECT_FALSE(data.isListening());
}

} // namespace
} // namespace marqen::test
