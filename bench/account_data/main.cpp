// AccountData on a ledger of 5,000 customers, 50,000 invoices (a third of them in 12 installments) and 100,000
// payments.
//
// One payment: from calling AppDao::addPayment until the data holds it, its customer's balance and dues included
// (the write names its customer, so only that customer's rows are read again). A whole refresh: from a change that
// names no customers (a sync's) until everything has been read again and every due allocated, as every write did
// before. Reference, in the same run: raw SQLite on one connection stepping through the same four lists and the
// balance aggregate, touching every column. Medians (and the payments' 95th percentile) of several rounds, with the
// longest time the UI thread's event loop stood still during each.

#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/localquerychanges.h"
#include "core/base/ids.h"
#include "core/base/waitfor.h"
#include "features/accounts/accountdata.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/benchledger.h"

namespace {

using marqen::bench::kCustomers;
using marqen::bench::kInvoices;
using marqen::bench::kPayments;
using marqen::bench::Ledger;
using marqen::bench::generate;

using marqen::accounts::AccountData;
using Clock = std::chrono::steady_clock;
using nlohmann::ordered_json;

constexpr int kRounds = 7;
constexpr int kPaymentsPerRound = 5;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The reference: the same statements on a raw connection, every row stepped and every column read.
class RawReader
{
public:
    explicit RawReader(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the ledger");
    }
    ~RawReader() { sqlite3_close(m_db); }

    // Returns a checksum so that nothing read can be skipped.
    std::int64_t readAll()
    {
        std::int64_t sum = 0;
        sum += read("SELECT * FROM customers WHERE workspace_id = 'default' AND deleted_at IS NULL ORDER BY name");
        sum += read("SELECT i.*, c.name AS customer_name FROM invoices i LEFT JOIN customers c ON c.id = i.customer_id "
                    "WHERE i.workspace_id = 'default' AND i.deleted_at IS NULL "
                    "ORDER BY i.invoice_date DESC, i.created_at DESC, i.id");
        sum += read("SELECT p.*, c.name AS customer_name FROM payments p LEFT JOIN customers c ON c.id = p.customer_id "
                    "WHERE p.workspace_id = 'default' AND p.deleted_at IS NULL "
                    "ORDER BY p.payment_date DESC, p.created_at DESC, p.id");
        sum += read("SELECT * FROM invoice_terms WHERE workspace_id = 'default'");
        sum += read("SELECT customer_id, "
                    "COALESCE(SUM(CASE WHEN event_type = 'invoice_charge' THEN amount_minor END), 0) AS invoiced, "
                    "COALESCE(SUM(CASE WHEN event_type = 'discount' THEN ABS(amount_minor) END), 0) AS discounts, "
                    "COALESCE(SUM(CASE WHEN event_type = 'payment_receipt' THEN ABS(amount_minor) END), 0) "
                    "AS payments, COALESCE(SUM(CASE WHEN event_type IN ('refund', 'adjustment', 'reversal') "
                    "THEN amount_minor END), 0) AS adjustments FROM ledger_entries GROUP BY customer_id");
        return sum;
    }

private:
    std::int64_t read(const char *sql)
    {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        std::int64_t sum = 0;
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(s, i);
                    break;
                case SQLITE_TEXT:
                    sum += sqlite3_column_text(s, i)[0] + sqlite3_column_bytes(s, i);
                    break;
                default:
                    break;
                }
            }
        }
        sqlite3_finalize(s);
        return sum;
    }

    sqlite3 *m_db = nullptr;
};

// Counts deliveries so that a round ends exactly when the account data has answered the write, and measures the
// longest time the UI thread went without turning its event loop meanwhile (a timer ticks every millisecond).
class Bundle
{
public:
    explicit Bundle(marqen::ledger::DatabaseService &database)
        : m_data(database)
    {
        QObject::connect(&m_data, &AccountData::changed, [this] { ++m_deliveries; });
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            m_longestGap = std::max(m_longestGap, std::chrono::duration<double, std::milli>(now - m_lastTick).count());
            m_lastTick = now;
        });
        waitForRound();
    }

    AccountData &data() { return m_data; }

    void startWatching()
    {
        m_longestGap = 0;
        m_lastTick = Clock::now();
        m_ticker.start();
    }
    // The longest gap between two ticks since startWatching(), in ms.
    double stopWatching()
    {
        m_ticker.stop();
        return m_longestGap;
    }

    // Ends when the data has delivered once more.
    void waitForRound()
    {
        while (m_deliveries < 1)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_deliveries = 0;
        if (m_data.hasError())
            throw std::runtime_error("account data failed");
    }

private:
    AccountData m_data;
    QTimer m_ticker;
    Clock::time_point m_lastTick;
    double m_longestGap = 0;
    int m_deliveries = 0;
};

struct Round
{
    double total = 0;
    double write = 0;
    double dues = 0;
    double longestGap = 0;
    std::size_t dueCount = 0;
};

// From the write until the data holds it, its dues included.
Round measurePayment(Bundle &bundle, marqen::ledger::AppDao &dao, const std::string &customerId, int key)
{
    AccountData &data = bundle.data();
    const std::size_t paymentsBefore = data.payments().size();
    const QString customer = QString::fromStdString(customerId);
    const std::int64_t outstandingBefore = data.balances().value(customer).outstanding;

    Round round;
    bundle.startWatching();
    const auto start = Clock::now();
    marqen::waitFor(dao.addPayment(1234, customer, QStringLiteral("bench-%1").arg(key), std::nullopt,
                                   QDateTime::currentDateTime()));
    round.write = msSince(start);
    bundle.waitForRound();
    round.total = msSince(start);
    round.longestGap = bundle.stopWatching();
    // What a page that reads every due in one list pays on top, on its own thread.
    const auto duesStart = Clock::now();
    round.dueCount = data.dues().size();
    round.dues = msSince(duesStart);

    if (data.payments().size() != paymentsBefore + 1
        || data.balances().value(customer).outstanding != outstandingBefore - 1234)
        throw std::runtime_error("the round did not see its payment");
    return round;
}

// A change that names no customers (a sync, an import): everything is read again, as every write once did.
Round measureWholeRefresh(Bundle &bundle, marqen::ledger::DatabaseService &service)
{
    Round round;
    bundle.startWatching();
    const auto start = Clock::now();
    service.dao().database()->changes()->notify();
    bundle.waitForRound();
    round.dueCount = bundle.data().dues().size();
    round.total = msSince(start);
    round.longestGap = bundle.stopWatching();
    return round;
}

double percentile95(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 95 / 100)];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
#ifndef NDEBUG
    std::puts("warning: built without NDEBUG; build the tree as Release or RelWithDebInfo for meaningful timings");
#endif
    QTemporaryDir dir;
    auto database = marqen::ledger::AppDatabase::openBlocking(dir.path(), std::nullopt);
    marqen::ledger::DatabaseService service(dir.path());
    service.attach(database, std::nullopt);
    marqen::ledger::AppDao dao(database);

    auto started = Clock::now();
    // A larger page cache only while writing (kept below the peak of the reads); both sides read with the default.
    database->run([](SQLite::Database &c) { c.exec("PRAGMA cache_size = -32768"); }).waitForFinished();
    const Ledger ledger = generate(*database);
    database->run([](SQLite::Database &c) { c.exec("PRAGMA cache_size = -2000"); }).waitForFinished();
    std::printf("account_data: generated %d customers, %d invoices (a third in 12 installments), %d payments "
                "in %.1f s; peak RSS %ld MB\n",
                kCustomers, kInvoices, kPayments, msSince(started) / 1000, peakRssMb());

    RawReader raw(database->path());
    std::int64_t checksum = raw.readAll(); // warm the page cache for both sides

    int key = 0;
    std::vector<double> reference;
    std::vector<Round> payments;
    std::vector<Round> whole;
    {
        started = Clock::now();
        Bundle bundle(service);
        std::printf("  first load: %.0f ms\n", msSince(started));
        measurePayment(bundle, dao, ledger.planCustomers[0], key++); // warm-up
        for (int i = 0; i < kRounds; ++i) {
            // Alternate the sides so that all see the same machine.
            started = Clock::now();
            checksum += raw.readAll();
            reference.push_back(msSince(started));
            whole.push_back(measureWholeRefresh(bundle, service));
            for (int k = 0; k < kPaymentsPerRound; ++k)
                payments.push_back(measurePayment(
                    bundle, dao, ledger.planCustomers[(std::size_t(i) * kPaymentsPerRound + std::size_t(k) + 1) * 7],
                    key++));
        }
    }

    const auto pick = [](const std::vector<Round> &rounds, double Round::*field) {
        std::vector<double> v;
        for (const Round &r : rounds)
            v.push_back(r.*field);
        return v;
    };
    const double ref = median(reference);
    const double wholeTotal = median(pick(whole, &Round::total));
    const double paymentTotal = median(pick(payments, &Round::total));
    const double paymentP95 = percentile95(pick(payments, &Round::total));
    std::printf("  reference, raw SQLite reading the four lists and the balance aggregate: %8.1f ms (median of %d)\n",
                ref, kRounds);
    std::printf("  whole refresh (a sync's change), to complete state with dues:          %8.1f ms (median of %d), "
                "%.2fx the reference; longest UI-thread gap %.1f ms\n",
                wholeTotal, kRounds, wholeTotal / ref, median(pick(whole, &Round::longestGap)));
    std::printf("  one payment, addPayment to complete state with its customer's dues:    %8.1f ms median, %.1f ms "
                "p95 (%zu payments; target 20 / 50 ms) %s\n",
                paymentTotal, paymentP95, payments.size(), paymentTotal <= 20 && paymentP95 <= 50 ? "met" : "MISSED");
    std::printf("      of which the write %.1f ms; the whole refresh takes %.0fx as long; after it, dues() as one list "
                "in list order (what the pages read today) %.1f ms for %zu installment dues\n",
                median(pick(payments, &Round::write)), wholeTotal / paymentTotal, median(pick(payments, &Round::dues)),
                payments.front().dueCount);
    const std::vector<double> gaps = pick(payments, &Round::longestGap);
    std::printf("  longest UI-thread gap during a payment's refresh: %.1f ms median, %.1f ms at most (target 16)\n",
                median(gaps), *std::max_element(gaps.begin(), gaps.end()));
    std::printf("  peak RSS: %ld MB (checksum %lld)\n", peakRssMb(), static_cast<long long>(checksum % 1000));
    return 0;
}
