// Today's collections and the aging report on a ledger of 5,000 customers, 50,000 invoices (a third of them in 12
// installments) and 100,000 payments.
//
// Reference, in the same run: the AccountData refresh, from AppDao::addPayment until every query of the bundle has
// delivered its new result and dues() has been computed. Ours: from the same write until the page's figures are
// shown; of that, the time spent on the UI thread (copying the lists) is reported apart: the allocation, the rules
// and the formatting run on a worker. Medians of several rounds.

#include "core/base/waitfor.h"
#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "features/accounts/accountdata.h"
#include "features/accounts/collectionledger.h"
#include "features/collections/agingmodel.h"
#include "features/collections/collectionscontext.h"
#include "features/collections/todaycollectionsmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "../common/benchledger.h"

namespace {

using marqen::collections::AgingModel;
using marqen::collections::CollectionsPageModel;
using marqen::accounts::LedgerSnapshot;
using marqen::collections::TodayCollectionsModel;
using marqen::accounts::AccountData;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every query of the bundle answers each write: four lists and the balance aggregate.
void waitForDeliveries(int &deliveries, int wanted)
{
    while (deliveries < wanted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    deliveries -= wanted;
}

void waitShown(CollectionsPageModel &model)
{
    if (!model.waitUntilReady(120000))
        throw std::runtime_error("the page did not finish");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto database = marqen::ledger::AppDatabase::openBlocking(dir.path(), std::nullopt);
    marqen::ledger::DatabaseService service(dir.path());
    service.attach(database, std::nullopt);
    marqen::ledger::AppDao dao(database);
    database->run([](SQLite::Database &c) { c.exec("PRAGMA cache_size = -32768"); }).waitForFinished();
    const marqen::bench::Ledger ledger = marqen::bench::generate(*database);
    database->run([](SQLite::Database &c) { c.exec("PRAGMA cache_size = -2000"); }).waitForFinished();

    AccountData data(service);
    int deliveries = 0;
    QObject::connect(&data, &AccountData::changed, [&] { ++deliveries; });
    waitForDeliveries(deliveries, 5);

    // The pages as the program makes them, without reminders or documents.
    const marqen::app::CollectionsContext context;
    TodayCollectionsModel today(context, nullptr);
    AgingModel aging(context, nullptr);
    today.setAccountData(&data);
    aging.setAccountData(&data);
    waitShown(today);
    waitShown(aging);
    std::printf("collections: %d customers, %d invoices, %d payments; today's list %d customers, aging %lld rows\n",
                marqen::bench::kCustomers, marqen::bench::kInvoices, marqen::bench::kPayments, today.count(),
                static_cast<long long>(aging.rows().size()));

    std::vector<double> reference, todayTotal, agingTotal, copy;
    int key = 0;
    for (int i = 0; i <= kRounds; ++i) {
        const QString customer = QString::fromStdString(ledger.planCustomers[std::size_t(i) * 53]);
        // The reference: the refresh of the account data alone (the pages are not listening).
        today.setAccountData(nullptr);
        aging.setAccountData(nullptr);
        auto start = Clock::now();
        marqen::waitFor(dao.addPayment(1234, customer, QStringLiteral("bench-c-%1").arg(key++), std::nullopt,
                                       QDateTime::currentDateTime()));
        waitForDeliveries(deliveries, 5);
        const std::size_t dues = data.dues().size();
        const double ref = msSince(start);

        // Today's list from the same kind of write to its shown figures.
        today.setAccountData(&data);
        waitShown(today);
        start = Clock::now();
        marqen::waitFor(dao.addPayment(1234, customer, QStringLiteral("bench-c-%1").arg(key++), std::nullopt,
                                       QDateTime::currentDateTime()));
        waitForDeliveries(deliveries, 5);
        waitShown(today);
        const double todayMs = msSince(start);
        today.setAccountData(nullptr);

        aging.setAccountData(&data);
        waitShown(aging);
        start = Clock::now();
        marqen::waitFor(dao.addPayment(1234, customer, QStringLiteral("bench-c-%1").arg(key++), std::nullopt,
                                       QDateTime::currentDateTime()));
        waitForDeliveries(deliveries, 5);
        waitShown(aging);
        const double agingMs = msSince(start);
        aging.setAccountData(nullptr);

        // What the UI thread does for a page: copy the lists.
        start = Clock::now();
        const LedgerSnapshot snapshot = LedgerSnapshot::of(data);
        const double copyMs = msSince(start);
        if (snapshot.customers.size() != data.customers().size() || dues == 0)
            throw std::runtime_error("nothing was read");
        if (i == 0)
            continue; // warm-up
        reference.push_back(ref);
        todayTotal.push_back(todayMs);
        agingTotal.push_back(agingMs);
        copy.push_back(copyMs);
    }

    const double ref = median(reference);
    const double t = median(todayTotal);
    const double a = median(agingTotal);
    std::printf("  reference, AccountData refresh after a payment (with dues()): %8.1f ms (median of %d)\n", ref,
                kRounds);
    std::printf("  today's collections, payment to shown figures:               %8.1f ms, %.2fx (target <= 2x) %s\n", t,
                t / ref, t / ref <= 2.0 ? "met" : "MISSED");
    std::printf("  aging report, payment to shown figures:                      %8.1f ms, %.2fx (target <= 2x) %s\n", a,
                a / ref, a / ref <= 2.0 ? "met" : "MISSED");
    std::printf("  on the UI thread per page: copying the lists %.1f ms; the rest runs on a worker\n", median(copy));
    return 0;
}
