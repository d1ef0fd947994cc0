// AccountData after one payment, on a ledger of 5,000 customers, 50,000 invoices (a third of them in 12
// installments) and 100,000 payments.
//
// Ours: from calling AppDao::addPayment until every query of the bundle has delivered its new result and dues()
// has been computed from it. Reference, in the same run: raw SQLite on one connection stepping through the same
// four lists and the balance aggregate (the same statements), touching every column. Medians of several rounds.
// The per-customer variant (one watched balance query per customer) is measured the same way, for comparison.

#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/databaseservice.h"
#include "core/base/ids.h"
#include "core/base/waitfor.h"
#include "features/accounts/accountdata.h"

#include <QCoreApplication>
#include <QTemporaryDir>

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
constexpr int kPerCustomerRounds = 3;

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

// Counts deliveries so that a round ends exactly when every query of the bundle has answered the write.
class Bundle
{
public:
    Bundle(marqen::ledger::DatabaseService &database, AccountData::BalanceSource source, int customers)
        : m_data(database, source)
        , m_perRound(4 + (source == AccountData::BalanceSource::OneQuery ? 1 : customers))
    {
        QObject::connect(&m_data, &AccountData::changed, [this] { ++m_deliveries; });
        waitFor(m_perRound);
    }

    AccountData &data() { return m_data; }

    // Ends when every query has delivered its run after the write.
    void waitForRound() { waitFor(m_perRound); }

private:
    void waitFor(int deliveries)
    {
        while (m_deliveries < deliveries)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        m_deliveries -= deliveries;
        if (m_data.hasError())
            throw std::runtime_error("account data failed");
    }

    AccountData m_data;
    const int m_perRound;
    int m_deliveries = 0;
};

struct Round
{
    double total = 0;
    double write = 0;
    double dues = 0;
    std::size_t dueCount = 0;
};

Round measureRound(Bundle &bundle, marqen::ledger::AppDao &dao, const std::string &customerId, int key)
{
    AccountData &data = bundle.data();
    const std::size_t paymentsBefore = data.payments().size();
    const QString customer = QString::fromStdString(customerId);
    const std::int64_t outstandingBefore = data.balances().value(customer).outstanding;

    Round round;
    const auto start = Clock::now();
    marqen::waitFor(dao.addPayment(1234, customer, QStringLiteral("bench-%1").arg(key), std::nullopt,
                                   QDateTime::currentDateTime()));
    round.write = msSince(start);
    bundle.waitForRound();
    const auto duesStart = Clock::now();
    const std::vector<marqen::accounts::ScheduledDue> dues = data.dues();
    round.dues = msSince(duesStart);
    round.total = msSince(start);
    round.dueCount = dues.size();

    if (data.payments().size() != paymentsBefore + 1
        || data.balances().value(customer).outstanding != outstandingBefore - 1234)
        throw std::runtime_error("the round did not see its payment");
    return round;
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
    std::vector<Round> ours;
    {
        started = Clock::now();
        Bundle bundle(service, AccountData::BalanceSource::OneQuery, kCustomers);
        std::printf("  first load (one balance query): %.0f ms\n", msSince(started));
        measureRound(bundle, dao, ledger.planCustomers[0], key++); // warm-up
        for (int i = 0; i < kRounds; ++i) {
            // Alternate the two sides so that both see the same machine.
            started = Clock::now();
            checksum += raw.readAll();
            reference.push_back(msSince(started));
            ours.push_back(measureRound(bundle, dao, ledger.planCustomers[std::size_t(i + 1) * 97], key++));
        }
    }
    const long peakOneQuery = peakRssMb();

    std::vector<double> perCustomer;
    std::vector<double> perCustomerReference;
    {
        started = Clock::now();
        Bundle bundle(service, AccountData::BalanceSource::PerCustomer, kCustomers);
        std::printf("  first load (one balance query per customer): %.0f ms\n", msSince(started));
        for (int i = 0; i < kPerCustomerRounds; ++i) {
            started = Clock::now();
            checksum += raw.readAll();
            perCustomerReference.push_back(msSince(started));
            perCustomer.push_back(measureRound(bundle, dao, ledger.planCustomers[std::size_t(i) * 31], key++).total);
        }
    }

    const auto pick = [&](double Round::*field) {
        std::vector<double> v;
        for (const Round &r : ours)
            v.push_back(r.*field);
        return median(v);
    };
    const double ref = median(reference);
    const double total = pick(&Round::total);
    std::printf("  reference, raw SQLite reading the four lists and the balance aggregate: %8.1f ms (median of %d)\n",
                ref, kRounds);
    std::printf("  AccountData, addPayment to complete state (one balance query):         %8.1f ms (median of %d)\n",
                total, kRounds);
    std::printf("      of which the write %.1f ms, dues() %.1f ms for %zu installment dues\n", pick(&Round::write),
                pick(&Round::dues), ours.front().dueCount);
    std::printf("  ratio: %.2fx (target <= 2x) %s\n", total / ref, total / ref <= 2.0 ? "met" : "MISSED");
    std::printf("  AccountData with one balance query per customer:                       %8.1f ms (median of %d), "
                "%.2fx its reference of %.1f ms in the same rounds\n",
                median(perCustomer), kPerCustomerRounds, median(perCustomer) / median(perCustomerReference),
                median(perCustomerReference));
    std::printf("  peak RSS: %ld MB after the one-query rounds, %ld MB at the end (checksum %lld)\n", peakOneQuery,
                peakRssMb(), static_cast<long long>(checksum % 1000));
    return 0;
}
