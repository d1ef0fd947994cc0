/*
 * Tests AccountData, which loads customers, invoices, payments, terms, balances and dues from the
 * ledger and keeps them current as writes are delivered. The fixture writes through AppDao on the
 * held database and opens a bundle with open(), which waits for the first load to end.
 * balancesSettle compares each listed customer's balance with one read straight from the ledger
 * through readBalance. The tests cover the first load, one changed signal per write, archiving,
 * how dues absorb payments, an error that stays once set, disposal and the scope of a refresh. A
 * seeded random walk checks that the refreshed state matches a fresh whole read, compared through
 * describe().
 */
#include "core/ledger/appdao.h"
#include "core/ledger/catalogdao.h"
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
#include <random>
#include <string>

namespace marqen::test {
namespace {

using accounts::AccountData;

// A ledger written through AppDao, served to AccountData through the database holder.
class AccountDataTest : public HeldLedgerTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first because it provides m_db, which the AppDao is built on.
        HeldLedgerTest::SetUp();
        dao = std::make_unique<ledger::AppDao>(m_db);
    }

    // Returns the bundle only after its first load ends. EXPECT is used instead of ASSERT because
    // gtest's ASSERT only works in functions returning void, so on a timeout the failure is
    // recorded and the bundle is still returned.
    std::unique_ptr<AccountData> open()
    {
        auto data = std::make_unique<AccountData>(database());
        EXPECT_TRUE(waitUntil([&] { return !data->loading(); }));
        return data;
    }

    // Creates a customer with both optional fields empty and returns its id, taken from the
    // finished write by run().
    QString customer(const QString &name) { return run(dao->createCustomer(name, std::nullopt, std::nullopt)); }

    // Every sale shares the invoice time 2026-01-05 11:00, so only firstDue moves the due dates.
    // The first due date is midnight of firstDue, and manualAmount is set so that total is taken
    // as given.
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
        // The pre-increment gives keys key-1, key-2 and so on, so no two payments in one fixture
        // share a key. Every payment is dated 2026-02-01 09:00.
        run(dao->addPayment(amount, customerId, QStringLiteral("key-%1").arg(++m_keys), std::nullopt,
                            QDateTime(QDate(2026, 2, 1), QTime(9, 0))));
    }

    ledger::CustomerBalanceSummary aggregateOf(const QString &customerId)
    {
        // Reads the balance on the database holder and blocks on result(), then converts it with
        // fromBalance so it compares directly with AccountData's summaries.
        return ledger::CustomerBalanceSummary::fromBalance(
            m_db->run([customerId](SQLite::Database &c) { return ledger::AppDao::readBalance(c, customerId); }).result());
    }

    // Waits until every listed customer has a balance equal to the one read straight from the ledger.
    bool balancesSettle(const AccountData &data)
    {
        return waitUntil([&] {
            // The size check is needed because value() on a missing id returns a default summary,
            // which would wrongly match a customer with no entries before its balance arrived.
            if (data.balances().size() != static_cast<qsizetype>(data.customers().size()))
                return false;
            return std::all_of(data.customers().begin(), data.customers().end(), [&](const ledger::CustomerModel &c) {
                return data.balances().value(c.id) == aggregateOf(c.id);
            });
        });
    }

    // Rebuilt for each test in SetUp on that test's database.
    std::unique_ptr<ledger::AppDao> dao;
    // Counter behind the payment keys. It starts at zero for each test.
    int m_keys = 0;
};

TEST_F(AccountDataTest, LoadsEveryListThenStopsLoading)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    const QString amr = customer(QStringLiteral("عمرو"));
    // 3000 over three months with nothing upfront gives three dues of 1000, due Feb 5, Mar 5 and
    // Apr 5.
    sell(zaid, QStringLiteral("installments"), 3000, 0, 3, QDate(2026, 2, 5));
    pay(zaid, 1000);

    AccountData data(database());
    // The spy is attached before the load ends, so exactly one loadingChanged (true to false) is
    // expected.
    QSignalSpy loading(&data, &AccountData::loadingChanged);
    EXPECT_TRUE(data.loading());
    EXPECT_TRUE(data.customers().empty());
    EXPECT_TRUE(data.balances().isEmpty());

    ASSERT_TRUE(waitUntil([&] { return !data.loading(); }));
    EXPECT_EQ(loading.count(), 1);
    EXPECT_FALSE(data.hasError());
    ASSERT_EQ(data.customers().size(), 2u);
    // زيد sorts before عمرو because ز (U+0632) comes before ع (U+0639).
    EXPECT_EQ(data.customers()[0].id, zaid); // ordered by name
    EXPECT_EQ(data.customers()[1].id, amr);
    // Loaded means every list is in, not the customers alone: no page shows "no invoices" while they are read.
    ASSERT_EQ(data.invoices().size(), 1u);
    ASSERT_EQ(data.payments().size(), 1u);
    ASSERT_EQ(data.terms().size(), 1u);
    EXPECT_EQ(data.invoices()[0].customerName, QStringLiteral("زيد"));
    EXPECT_EQ(data.terms()[0].months, 3);

    ASSERT_TRUE(balancesSettle(data));
    // 3000 invoiced minus the 1000 payment leaves 2000.
    EXPECT_EQ(data.balances().value(zaid).outstanding, 2000);
    EXPECT_EQ(data.balances().value(amr), ledger::CustomerBalanceSummary{}); // no entries: all zero, yet present

    // The 1000 payment fills the first due completely, leaving remaining amounts of 0, 1000 and
    // 1000.
    const auto dues = data.dues();
    ASSERT_EQ(dues.size(), 3u);
    EXPECT_EQ(dues[0].remainingMinor, 0);
    EXPECT_EQ(dues[1].remainingMinor, 1000);
    EXPECT_EQ(dues[2].dueDate, QDate(2026, 4, 5));
}

TEST_F(AccountDataTest, EveryWriteIsDeliveredAndDuesFollowPayments)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    // 1200 with 200 upfront leaves 1000, split into two dues of 500 starting Feb 10.
    sell(zaid, QStringLiteral("installments"), 1200, 200, 2, QDate(2026, 2, 10));
    auto data = open();
    ASSERT_TRUE(balancesSettle(*data));
    ASSERT_TRUE(waitUntil([&] { return data->dues().size() == 2; }));
    EXPECT_EQ(data->dues()[0].remainingMinor, 500);

    // The spy is attached after the first load, so only refreshes caused by later writes are
    // counted.
    QSignalSpy changed(data.get(), &AccountData::changed);
    pay(zaid, 700);
    ASSERT_TRUE(waitUntil([&] { return data->payments().size() == 2; })); // the upfront one and this one
    ASSERT_TRUE(balancesSettle(*data));
    // 1200 − 200 upfront − 700 = 300.
    EXPECT_EQ(data->balances().value(zaid).outstanding, 300);
    const auto dues = data->dues();
    ASSERT_EQ(dues.size(), 2u);
    // The 700 payment covers the first 500 due and 200 of the second, leaving 0 and 300.
    EXPECT_EQ(dues[0].remainingMinor, 0);
    EXPECT_EQ(dues[1].remainingMinor, 300);
    EXPECT_EQ(changed.count(), 1); // the lists, the balance and the dues of one write arrive together

    const QString hala = customer(QStringLiteral("هالة"));
    ASSERT_TRUE(waitUntil([&] { return data->customers().size() == 2; }));
    ASSERT_TRUE(balancesSettle(*data));
    // A customer with no entries still gets an entry, holding the all-zero summary.
    EXPECT_EQ(data->balances().value(hala), ledger::CustomerBalanceSummary{});
}

TEST_F(AccountDataTest, BalancesEqualThePerCustomerAggregate)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    const QString amr = customer(QStringLiteral("عمرو"));
    const QString gone = customer(QStringLiteral("سامي"));
    customer(QStringLiteral("بلا حركة"));
    // Zaid owes 5000 − 1000 = 4000. Amr's cash sale is paid in full, so his 1500 payment leaves
    // −1500.
    sell(zaid, QStringLiteral("credit"), 5000, 1000, 1, QDate(2026, 3, 1));
    sell(amr, QStringLiteral("cash"), 800, 800, 1, QDate(2026, 1, 5));
    sell(gone, QStringLiteral("installments"), 900, 0, 3, QDate(2026, 2, 1));
    pay(amr, 1500); // more than owed: a credit
    pay(gone, 300);
    // Only a settled customer may be archived: the rest is forgiven by a correction first.
    run(ledger::CorrectionDao(m_db).adjustBalance(gone, -600, QStringLiteral("إعفاء"), QDateTime(QDate(2026, 2, 2), QTime(9, 0))));
    run(dao->softDeleteCustomer(gone));

    auto data = open();
    ASSERT_TRUE(balancesSettle(*data));
    // Zaid, Amr and the customer with no movement remain. The archived customer is dropped.
    EXPECT_EQ(data->balances().size(), 3);
    EXPECT_FALSE(data->balances().contains(gone)); // archived: out of the list, out of the balances
    EXPECT_EQ(data->balances().value(amr).outstanding, -1500);
    EXPECT_EQ(data->balances().value(zaid).outstanding, 4000);
    // The archived customer's invoice is still listed but has no dues.
    EXPECT_EQ(data->invoices().size(), 3u);
    EXPECT_TRUE(std::none_of(data->dues().begin(), data->dues().end(),
                             [&](const auto &due) { return due.customerId == gone; }));
}

TEST_F(AccountDataTest, ArchivingDropsTheBalance)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    const QString amr = customer(QStringLiteral("عمرو"));
    // A payment with no invoice leaves zaid at −100, a credit.
    pay(zaid, 100);
    auto data = open();
    ASSERT_TRUE(balancesSettle(*data));
    ASSERT_TRUE(data->balances().contains(zaid));

    // The credit is settled first (a customer with a balance is not archived), then the customer goes.
    run(ledger::CorrectionDao(m_db).adjustBalance(zaid, 100, QStringLiteral("ردّ المبلغ"), QDateTime(QDate(2026, 2, 2), QTime(9, 0))));
    run(dao->softDeleteCustomer(zaid));
    // The test waits on the customer list. The balance checks after it then show that balances
    // were updated in the same delivery.
    ASSERT_TRUE(waitUntil([&] { return data->customers().size() == 1; }));
    EXPECT_FALSE(data->balances().contains(zaid));
    EXPECT_TRUE(data->balances().contains(amr));
}

TEST_F(AccountDataTest, OnlyInstallmentDuesAreListedWhileCreditAbsorbsPayments)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    // The credit sale is due Jan 20, earlier than the installments starting Feb 1. The cash sale
    // is paid upfront in full.
    const QString credit = sell(zaid, QStringLiteral("credit"), 1000, 0, 1, QDate(2026, 1, 20));
    const QString plan = sell(zaid, QStringLiteral("installments"), 2000, 0, 2, QDate(2026, 2, 1));
    sell(zaid, QStringLiteral("cash"), 400, 400, 1, QDate(2026, 1, 5));
    pay(zaid, 1500);
    auto data = open();
    ASSERT_TRUE(balancesSettle(*data));
    // Each of the three sales has terms, including the cash and credit ones.
    ASSERT_TRUE(waitUntil([&] { return data->terms().size() == 3 && data->invoices().size() == 3; }));

    const auto dues = data->dues();
    ASSERT_EQ(dues.size(), 2u);
    for (const auto &due : dues)
        EXPECT_EQ(due.invoiceId, plan);
    // The 1500 payment clears the 1000 credit sale first, and the remaining 500 goes into the
    // first 1000 installment.
    EXPECT_EQ(dues[0].remainingMinor, 500); // the credit sale took the first 1000
    EXPECT_EQ(dues[1].remainingMinor, 1000);
    EXPECT_NE(credit, plan);
}

TEST_F(AccountDataTest, AFailingQueryLeavesTheErrorForGood)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    auto data = open();
    ASSERT_FALSE(data->hasError());
    QSignalSpy errors(data.get(), &AccountData::errorChanged);

    // Dropping the terms table makes the next load fail. notify() then forces a refresh without
    // any ledger write.
    m_db->run([](SQLite::Database &c) { c.exec("DROP TABLE invoice_terms"); }).waitForFinished();
    m_db->changes()->notify();
    ASSERT_TRUE(waitUntil([&] { return data->hasError(); }));
    EXPECT_EQ(data->error(), QStringLiteral("تعذر تحميل البيانات"));
    // A failed refresh still ends loading. The error does not leave the bundle stuck in loading.
    EXPECT_FALSE(data->loading());

    // Later deliveries still update the lists; the error stays and is announced once.
    customer(QStringLiteral("عمرو"));
    // The customer list keeps refreshing even though the terms table is gone.
    ASSERT_TRUE(waitUntil([&] { return data->customers().size() == 2; }));
    EXPECT_EQ(data->error(), QStringLiteral("تعذر تحميل البيانات"));
    EXPECT_EQ(errors.count(), 1);
    // Balances from before the failure are kept.
    EXPECT_TRUE(data->balances().contains(zaid));
}

TEST_F(AccountDataTest, DisposalStopsListening)
{
    customer(QStringLiteral("زيد"));
    auto data = open();
    ASSERT_TRUE(balancesSettle(*data));
    data->dispose();
    EXPECT_FALSE(data->isListening());
    // The spy is attached after dispose(), so any later emission would show that it kept
    // listening.
    QSignalSpy changed(data.get(), &AccountData::changed);

    // A second bundle still listening shows when the write has been delivered everywhere.
    auto witness = open();
    customer(QStringLiteral("عمرو"));
    // The disposed bundle still holds its one customer, zaid, so the payment goes to zaid.
    pay(data->customers()[0].id, 100);
    ASSERT_TRUE(waitUntil([&] { return witness->customers().size() == 2 && witness->payments().size() == 1; }));
    ASSERT_TRUE(balancesSettle(*witness));
    // The disposed bundle neither signalled nor updated, although the witness saw both writes.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(data->customers().size(), 1u);
    EXPECT_TRUE(data->payments().empty());
}

// Everything a page reads of the account data, as text: two states are the same when their texts are.
std::string describe(const AccountData &data)
{
    QStringList out;
    // Customers, invoices, payments and dues are written in the bundle's own order, so a different
    // order counts as a different state.
    for (const auto &c : data.customers())
        out << QStringLiteral("customer %1 %2 %3 %4 %5")
                   .arg(c.id, c.name, c.phone.value_or(QStringLiteral("-")), c.notes.value_or(QStringLiteral("-")))
                   .arg(c.createdAtMs);
    for (const auto &i : data.invoices())
        out << QStringLiteral("invoice %1 %2 %3 %4 %5 %6 %7 %8 %9")
                   .arg(i.id, i.customerId, i.customerName.value_or(QStringLiteral("-")), i.status)
                   .arg(i.totalMinor)
                   .arg(i.discountMinor)
                   .arg(i.invoiceDateMs)
                   .arg(i.returnedMinor)
                   .arg(i.createdAtMs);
    for (const auto &p : data.payments())
        out << QStringLiteral("payment %1 %2 %3 %4 %5")
                   .arg(p.id, p.customerId, p.customerName.value_or(QStringLiteral("-")))
                   .arg(p.amountMinor)
                   .arg(p.paymentDateMs);
    QStringList terms;
    for (const auto &t : data.terms())
        terms << QStringLiteral("terms %1 %2 %3 %4 %5").arg(t.invoiceId, t.customerId, t.method).arg(t.months).arg(t.upfrontMinor);
    terms.sort(); // terms have no order of their own
    out << terms;
    QStringList balances;
    // Balances live in a hash whose iteration order is not defined, so their lines are sorted
    // before comparing.
    for (auto it = data.balances().cbegin(); it != data.balances().cend(); ++it)
        balances << QStringLiteral("balance %1 %2 %3 %4 %5")
                        .arg(it.key())
                        .arg(it->invoiced)
                        .arg(it->discounts)
                        .arg(it->payments)
                        .arg(it->outstanding);
    balances.sort();
    out << balances;
    for (const auto &d : data.dues())
        out << QStringLiteral("due %1 %2 %3 %4 %5")
                   .arg(d.invoiceId, d.customerId, d.dueDate.toString(Qt::ISODate))
                   .arg(d.amountMinor)
                   .arg(d.remainingMinor);
    // One multi-line string, so a mismatch can be printed whole in the failure message.
    return out.join(QLatin1Char('\n')).toStdString();
}

// Random writes of every kind a page can make, each followed by a comparison of the data kept up to date by the
// writes' own refreshes with data read whole from the ledger.
class AccountDataRefreshTest : public AccountDataTest, public ::testing::WithParamInterface<unsigned>
{
};

TEST_P(AccountDataRefreshTest, EveryRefreshEqualsAWholeRead)
{
    // Seeding from the parameter makes each run repeatable, so a failing step can be replayed.
    std::mt19937 random(GetParam());
    // Returns a value in [0, n). Modulo is enough here because only variety matters, not an even
    // spread.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Same names on purpose (ties are ordered by id), Latin beside Arabic, and a character beyond U+FFFF.
    const QStringList names = {QStringLiteral("زيد"), QStringLiteral("عمرو"), QStringLiteral("Zaid"),
                               QStringLiteral("زيد"), QStringLiteral("\U0001F600 ممتاز"), QStringLiteral("\uFB50 ب"),
                               QStringLiteral("amr"), QStringLiteral("هالة")};
    ledger::CorrectionDao corrections(m_db);
    ledger::CatalogDao catalog(m_db);
    std::vector<QString> customers;
    std::vector<QString> invoices;
    // Sales, corrections and adjustments are dated relative to 2026-03-01 10:00. at(n) adds n
    // days.
    const QDateTime day(QDate(2026, 3, 1), QTime(10, 0));
    const auto at = [&](int days) { return day.addDays(days); };

    customers.push_back(customer(names[0]));
    auto data = open();
    // Each step picks one of ten cases. Sales (2, 3) and payments (4, 5) each take two cases, so
    // they come up twice as often.
    for (int step = 0; step < 60; ++step) {
        std::string what;
        try {
            switch (pick(10)) {
            case 0:
                what = "new customer";
                customers.push_back(customer(names[pick(static_cast<int>(names.size()))]));
                break;
            case 1:
                what = "rename";
                run(dao->updateCustomer(customers[pick(static_cast<int>(customers.size()))],
                                        names[pick(static_cast<int>(names.size()))], QStringLiteral("0100"), std::nullopt));
                break;
            case 2:
            case 3: {
                what = "sale";
                const QString methods[] = {QStringLiteral("cash"), QStringLiteral("credit"), QStringLiteral("installments")};
                const QString method = methods[pick(3)];
                // Totals are multiples of 100, from 100 to 5000.
                const std::int64_t total = 100 * (1 + pick(50));
                ledger::NewInvoice in;
                in.customerId = customers[pick(static_cast<int>(customers.size()))];
                in.totalMinor = total;
                in.invoiceDate = at(pick(3)); // several sales share a day
                in.firstDueDate = at(30);
                in.method = method;
                // Only installment sales span several months. Every other method uses a single
                // month.
                in.months = method == QStringLiteral("installments") ? 1 + pick(6) : 1;
                // Cash pays the whole total upfront. The others pay either a quarter or nothing,
                // e.g. 300 / 4 = 75.
                in.upfrontMinor = method == QStringLiteral("cash") ? total : (pick(2) ? total / 4 : 0);
                in.manualAmount = true;
                invoices.push_back(run(dao->createInvoiceWithTerms(in)));
                break;
            }
            case 4:
            case 5:
                what = "payment";
                pay(customers[pick(static_cast<int>(customers.size()))], 50 * (1 + pick(40)));
                break;
            case 6:
                // With no invoice yet, the step is skipped, including the comparison.
                if (invoices.empty())
                    continue;
                what = pick(2) ? "void" : "return";
                if (what == "void")
                    run(corrections.voidInvoice(invoices[pick(static_cast<int>(invoices.size()))], QStringLiteral("خطأ"), at(5)));
                else
                    run(corrections.recordReturn(invoices[pick(static_cast<int>(invoices.size()))], 100,
                                                 QStringLiteral("مرتجع"), at(5)));
                break;
            case 7:
                what = "adjustment";
                run(corrections.adjustBalance(customers[pick(static_cast<int>(customers.size()))], pick(2) ? 300 : -300,
                                              QStringLiteral("تسوية"), at(6)));
                break;
            case 8: {
                what = "archive";
                const QString id = customers[pick(static_cast<int>(customers.size()))];
                run(dao->softDeleteCustomer(id));
                // The archived id is removed from the local list so later steps do not pick it,
                // and a customer is added if the list becomes empty.
                std::erase(customers, id);
                if (customers.empty())
                    customers.push_back(customer(names[1]));
                break;
            }
            default:
                // Case 9 is either a catalog write, which should refresh nothing, or a bare
                // notify(), which rereads everything.
                what = pick(2) ? "catalog" : "whole change";
                if (what == "catalog")
                    run(catalog.saveCategory(std::nullopt, QStringLiteral("فئة %1").arg(step)));
                else
                    m_db->changes()->notify();
                break;
            }
        } catch (const std::exception &) {
            continue; // refused writes (an archived customer, a voided invoice, a balance not settled) change nothing
        }
        // A fresh bundle is opened at every step as the reference. The waitUntil repeats the
        // comparison because the refreshed bundle may receive the write after the new bundle has
        // loaded.
        auto whole = open();
        ASSERT_FALSE(whole->hasError());
        const bool same = waitUntil([&] { return describe(*data) == describe(*whole); });
        ASSERT_TRUE(same) << "after step " << step << " (" << what << ")\nrefreshed:\n"
                          << describe(*data) << "\n\nread whole:\n"
                          << describe(*whole);
    }
    EXPECT_FALSE(data->hasError());
    // Guards against a seed that wrote almost nothing and so tested little.
    EXPECT_GT(data->invoices().size(), 3u); // the walk did write
}

// Each seed becomes a named case such as seed29.
INSTANTIATE_TEST_SUITE_P(Seeds, AccountDataRefreshTest, ::testing::Values(1u, 29u, 2026u),
                         [](const auto &info) { return "seed" + std::to_string(info.param); });

TEST_F(AccountDataTest, AWriteRefreshesOnlyItsCustomerAndACatalogWriteNothing)
{
    const QString zaid = customer(QStringLiteral("زيد"));
    const QString amr = customer(QStringLiteral("عمرو"));
    auto data = open();
    // The first load always reads everything.
    ASSERT_TRUE(data->lastScope().everything);

    QSignalSpy changed(data.get(), &AccountData::changed);
    pay(amr, 100);
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
    EXPECT_FALSE(data->lastScope().everything);
    // A payment limits the refresh to the customer it was made for.
    EXPECT_EQ(data->lastScope().customers, QSet<QString>{amr});
    // Amr's 100 payment with no invoice gives −100, while zaid stays at 0.
    EXPECT_EQ(data->balances().value(amr).outstanding, -100);
    EXPECT_EQ(data->balances().value(zaid).outstanding, 0);

    run(ledger::CatalogDao(m_db).saveCategory(std::nullopt, QStringLiteral("أجهزة")));
    // Reaching two signals with zaid's scope shows the catalog write produced no changed signal of
    // its own.
    pay(zaid, 50); // a later write shows the catalog write has been passed over
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 2; }));
    EXPECT_EQ(data->lastScope().customers, QSet<QString>{zaid});

    // A notify() that names no customer produces a full reread.
    m_db->changes()->notify(); // a change that does not say what it touched reads everything
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 3; }));
    EXPECT_TRUE(data->lastScope().everything);
}

TEST(AccountDataWithoutDatabase, ReportsTheErrorAtOnce)
{
    QTemporaryDir dir;
    // A service over an empty temporary directory, with no ledger opened.
    ledger::DatabaseService nothingOpen(dir.path());
    AccountData data(nothingOpen);
    // With nothing to read, the bundle never enters loading and reports the fixed error at once
    // without listening.
    EXPECT_FALSE(data.loading());
    EXPECT_EQ(data.error(), QStringLiteral("تعذر تحميل البيانات"));
    EXPECT_FALSE(data.isListening());
}

} // namespace
} // namespace marqen::test
