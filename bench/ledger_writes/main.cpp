// Payments recorded per second through AppDao.addPayment (idempotency read, transaction, outbox row, notification,
// all through the connection thread) against raw SQLite running the same statements on one connection in this thread.
#include "core/ledger/appdao.h"
#include "core/ledger/appdatabase.h"
#include "core/base/ids.h"
#include "core/base/waitfor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPayments = 1500;
// Odd, so median returns the true middle; with 5 rounds it returns the third sorted value.
constexpr int kRounds = 5;

// DONE and ROW count as success, so one check wraps prepare, exec and step alike. Any other code
// throws with the connection's last error message.
void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// The reference: one connection, statements prepared once, no thread hop and no notification.
double rawSeconds(const QString &dir, int round)
{
    // Same file set-up as the program: WAL, foreign keys, full schema.
    auto schema = marqen::ledger::AppDatabase::openBlocking(dir, QStringLiteral("raw%1.db").arg(round));
    // The path is read before the AppDatabase is closed and dropped, so the timed work reuses only
    // its file and schema.
    const std::string path = schema->path().toStdString();
    schema->closeBlocking();
    schema.reset();

    sqlite3 *db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    // foreign_keys is a per-connection SQLite setting, so it must be set again on this connection.
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", nullptr, nullptr, nullptr), db);
    // All four statements are prepared before the clock starts, so compiling SQL is not timed.
    sqlite3_stmt *seen, *payment, *entry, *outbox;
    check(sqlite3_prepare_v2(db, "SELECT id FROM payments WHERE idempotency_key = ? LIMIT 1", -1, &seen, nullptr), db);
    check(sqlite3_prepare_v2(db, "INSERT INTO payments (id, workspace_id, customer_id, amount_minor, notes, payment_date, "
                                 "idempotency_key, version, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             -1, &payment, nullptr), db);
    check(sqlite3_prepare_v2(db, "INSERT INTO ledger_entries (id, workspace_id, customer_id, source_id, event_type, "
                                 "amount_minor, notes, occurred_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                             -1, &entry, nullptr), db);
    check(sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO sync_outbox (operation_id, workspace_id, entity_type, entity_id, "
                                 "operation_type, payload_json, base_version, created_at, status) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &outbox, nullptr), db);
    // SQLITE_TRANSIENT makes SQLite copy the text. This is needed because arguments such as the
    // std::string built from "default" or payload.dump() are temporaries, gone before the step.
    auto text = [](sqlite3_stmt *s, int i, const std::string &v) {
        sqlite3_bind_text(s, i, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };

    const auto start = Clock::now();
    for (int i = 0; i < kPayments; ++i) {
        // Keys include the round, and each round has its own file, so the lookup never finds a
        // row. It still runs so that this side pays for the same idempotency read.
        const std::string key = "raw-" + std::to_string(round) + "-" + std::to_string(i);
        sqlite3_reset(seen);
        text(seen, 1, key);
        if (sqlite3_step(seen) == SQLITE_ROW)
            continue;
        const std::string id = marqen::newId();
        const std::int64_t now = marqen::nowMs();
        // The payment, its ledger entry and its outbox row commit as one transaction per payment.
        // BEGIN IMMEDIATE takes the write lock at the start.
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        sqlite3_reset(payment);
        text(payment, 1, id);
        text(payment, 2, "default");
        text(payment, 3, "customer");
        sqlite3_bind_int64(payment, 4, 1500);
        sqlite3_bind_null(payment, 5);
        sqlite3_bind_int64(payment, 6, now);
        text(payment, 7, key);
        sqlite3_bind_int64(payment, 8, 0);
        sqlite3_bind_int64(payment, 9, now);
        sqlite3_bind_int64(payment, 10, now);
        check(sqlite3_step(payment), db);
        sqlite3_reset(entry);
        text(entry, 1, marqen::newId());
        text(entry, 2, "default");
        text(entry, 3, "customer");
        text(entry, 4, id);
        text(entry, 5, "payment_receipt");
        sqlite3_bind_int64(entry, 6, -1500);
        sqlite3_bind_null(entry, 7);
        sqlite3_bind_int64(entry, 8, now);
        sqlite3_bind_int64(entry, 9, now);
        check(sqlite3_step(entry), db);
        nlohmann::ordered_json payload;
        payload["id"] = id;
        payload["workspace_id"] = "default";
        payload["customer_id"] = "customer";
        payload["amount_minor"] = 1500;
        payload["idempotency_key"] = key;
        payload["notes"] = nullptr;
        sqlite3_reset(outbox);
        text(outbox, 1, marqen::newId());
        text(outbox, 2, "default");
        text(outbox, 3, "payment");
        text(outbox, 4, id);
        text(outbox, 5, "create");
        text(outbox, 6, payload.dump());
        sqlite3_bind_int64(outbox, 7, 0);
        sqlite3_bind_int64(outbox, 8, now);
        text(outbox, 9, "pending");
        check(sqlite3_step(outbox), db);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    // The clock stops before finalize and close, so teardown is not timed; daoSeconds does the
    // same before closeBlocking.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (sqlite3_stmt *s : {seen, payment, entry, outbox})
        sqlite3_finalize(s);
    sqlite3_close(db);
    return seconds;
}

double daoSeconds(const QString &dir, int round)
{
    auto database = marqen::ledger::AppDatabase::openBlocking(dir, QStringLiteral("dao%1.db").arg(round));
    marqen::ledger::AppDao dao(database);
    const QDateTime when = QDateTime::currentDateTime();
    const auto start = Clock::now();
    for (int i = 0; i < kPayments; ++i) {
        // waitFor blocks until each addPayment completes, so these payments also run one at a
        // time.
        marqen::waitFor(dao.addPayment(1500, QStringLiteral("customer"),
                                       QStringLiteral("dao-%1-%2").arg(round).arg(i), std::nullopt, when));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    database->closeBlocking();
    return seconds;
}

// Takes the vector by value, so sorting leaves the caller's copy alone. It needs at least one
// element; for an even count it returns the upper of the two middle values.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Each round writes fresh raw%1.db and dao%1.db files here, so no round starts on a file grown
    // by an earlier round.
    QTemporaryDir dir;
    std::vector<double> raw, dao;
    for (int round = 0; round < kRounds; ++round) {
        // Interleaved, so both see the same machine.
        raw.push_back(rawSeconds(dir.path(), round));
        dao.push_back(daoSeconds(dir.path(), round));
    }
    // The median in seconds is converted to microseconds per payment. For example, 0.3 s over 1500
    // payments gives 200 us, printed as 1e6 / 200 = 5000 payments per second.
    const double rawPer = median(raw) / kPayments * 1e6;
    const double daoPer = median(dao) / kPayments * 1e6;
    std::printf("ledger_writes: %d payments x %d rounds (median)\n", kPayments, kRounds);
    std::printf("  raw SQLite, one connection : %8.1f us/payment  %8.0f payments/s\n", rawPer, 1e6 / rawPer);
    std::printf("  AppDao.addPayment          : %8.1f us/payment  %8.0f payments/s\n", daoPer, 1e6 / daoPer);
    std::printf("  ratio (AppDao / raw)       : %8.2fx   (target <= 1.5x)\n", daoPer / rawPer);
    return 0;
}
