// What synchronisation costs on a large account, measured against the bare local work of one export.
//
// The account is a new backend user whose ledger holds the generated ~9 MB snapshot (photos included), committed
// once. Then:
//   - unchanged run: what every 30-second run costs when nothing changed anywhere;
//   - one payment: a run that applies nothing from the cloud but commits the ledger with one new payment;
//   - 100 conflicts settled: the owner keeps this device's version of 100 customers that were also changed in the
//     cloud copy; the one transaction that settles them and the run that follows (download, merge, commit),
//     reported against one unchanged run.
// Reference: exporting the local ledger and serialising it to JSON text once. Median of several runs.

#include "../common/snapshotgenerator.h"

#include "core/ledger/appdao.h"
#include "core/ledger/appdatabase.h"
#include "core/sync/clouddao.h"
#include "core/network/connectivityservice.h"
#include "core/auth/authservice.h"
#include "core/ledger/databaseservice.h"
#include "startup/initservices.h"
#include "core/backend/memorysecurestore.h"
#include "startup/serviceregistry.h"
#include "core/sync/syncservice.h"
#include "core/base/waitfor.h"
#include "core/sync/cloudsnapshot.h"
#include "core/sync/syncconflict.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace marqen;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

QString envValue(const QString &name)
{
    QFile file(QStringLiteral(MARQEN_BACKEND_ENV_FILE));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith(name.toUtf8() + '='))
                return QString::fromUtf8(line.mid(name.size() + 1)).trimmed();
    return qEnvironmentVariable(name.toUtf8().constData());
}

template <typename F>
double medianMs(F &&work, int runs = kRuns)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void waitUntilOnline(network::ConnectivityService &connectivity)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (connectivity.isOnline())
            loop.quit();
    });
    poll.start(20);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString url = envValue(QStringLiteral("MARQEN_BACKEND_URL"));
    const QString key = envValue(QStringLiteral("MARQEN_BACKEND_KEY"));
    if (url.isEmpty() || key.isEmpty()) {
        std::fprintf(stderr, "bench_sync: no backend (run scripts/backend-up)\n");
        return 1;
    }

    QTemporaryDir dir;
    startup::ServiceRegistry registry;
    startup::StartupOptions options;
    options.dataDirectory = dir.path();
    options.backendUrl = url;
    options.backendKey = key;
    options.secureStore = std::make_shared<backend::MemorySecureStore>();
    options.startBackgroundWork = false;
    marqen::waitFor(startup::initServices(registry, options));

    auto &auth = registry.get<auth::AuthService>();
    const QString email = QStringLiteral("bench-sync-%1@example.com").arg(QUuid::createUuid().toString(QUuid::Id128));
    if (!marqen::waitFor(auth.signUp(email, QStringLiteral("secret-pass"), QStringLiteral("Bench")))) {
        std::fprintf(stderr, "bench_sync: sign-up failed: %s\n", qPrintable(auth.errorText()));
        return 1;
    }
    waitUntilOnline(registry.get<network::ConnectivityService>());

    // The generated ledger written into the account's empty ledger as rows from the cloud would be (an import
    // would also keep the whole file in its archive), then committed once.
    auto &dao = registry.get<ledger::DatabaseService>().dao();
    {
        sync::CloudDao cloud(dao.database());
        const auto empty = sync::CloudSnapshot::normalize(marqen::waitFor(dao.exportLocalSnapshot()));
        marqen::waitFor(cloud.applyCloudSnapshot(empty, bench::generateSnapshot()));
    }
    auto &syncService = registry.get<sync::SyncService>();
    if (!marqen::waitFor(syncService.syncNow())) {
        std::fprintf(stderr, "bench_sync: first run failed: %s\n", qPrintable(syncService.error()));
        return 1;
    }

    std::size_t bytes = 0;
    const double reference = medianMs([&] {
        const nlohmann::ordered_json exported = marqen::waitFor(dao.exportLocalSnapshot());
        bytes = exported.dump().size();
    });
    bool ok = true;
    const double unchanged = medianMs([&] { ok = marqen::waitFor(syncService.syncNow()) && ok; });
    const QString customer = QString::fromStdString(bench::id("c", 7));
    int payment = 0;
    const double onePayment = medianMs([&] {
        marqen::waitFor(dao.addPayment(1500, customer, QStringLiteral("bench-pay-%1").arg(++payment), std::nullopt,
                               QDateTime::currentDateTime()));
        ok = marqen::waitFor(syncService.syncNow()) && ok;
    });
    if (!ok) {
        std::fprintf(stderr, "bench_sync: a run failed: %s\n", qPrintable(syncService.error()));
        return 1;
    }

    // 100 conflicts: this device renames 100 customers while its baseline is made to say that the cloud changed
    // them too (an older revision with other names, written through a second connection as another program would).
    const QString userId = registry.get<ledger::DatabaseService>().currentAccount().value_or(QString());
    int round = 0;
    std::vector<double> settleTimes;
    for (int i = 0; i < kRuns && ok; ++i) {
        ++round;
        std::vector<std::string> ids;
        for (int n = 0; n < 100; ++n) {
            const QString customerId = QString::fromStdString(bench::id("c", n));
            marqen::waitFor(dao.updateCustomer(customerId, QStringLiteral("هنا %1-%2").arg(round).arg(n), std::nullopt,
                                               std::nullopt));
            ids.push_back(customerId.toStdString());
        }
        {
            const auto other = ledger::AppDatabase::openBlocking(dir.path(), ledger::DatabaseService::fileNameFor(userId));
            other->run([&ids, round](SQLite::Database &c) {
                     SQLite::Statement read(c, "SELECT revision,snapshot_json FROM cloud_baseline");
                     read.executeStep();
                     const std::int64_t revision = read.getColumn(0).getInt64();
                     nlohmann::ordered_json baseline = nlohmann::ordered_json::parse(read.getColumn(1).getString());
                     read.reset();
                     for (auto &row : baseline["customers"])
                         if (std::find(ids.begin(), ids.end(), row["id"].get<std::string>()) != ids.end())
                             row["name"] = "قديم " + std::to_string(round);
                     SQLite::Statement write(c, "UPDATE cloud_baseline SET revision=?, snapshot_json=?");
                     write.bind(1, static_cast<std::int64_t>(revision - 1));
                     write.bind(2, baseline.dump());
                     write.exec();
                 })
                .waitForFinished();
            other->close().waitForFinished();
        }
        if (marqen::waitFor(syncService.syncNow()) || syncService.conflicts()->count() != 100) {
            std::fprintf(stderr, "bench_sync: expected 100 conflicts, got %d\n", syncService.conflicts()->count());
            return 1;
        }
        const auto start = Clock::now();
        ok = marqen::waitFor(syncService.resolve(std::nullopt, sync::ConflictChoice::KeepMine)) && ok;
        settleTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (!ok) {
        std::fprintf(stderr, "bench_sync: settling failed: %s\n", qPrintable(syncService.error()));
        return 1;
    }
    std::sort(settleTimes.begin(), settleTimes.end());
    const double settle = settleTimes[settleTimes.size() / 2];

    std::printf("ledger: %.1f MB exported\n", double(bytes) / 1e6);
    std::printf("reference: export + serialise once        %8.1f ms\n", reference);
    std::printf("sync run, nothing changed                 %8.1f ms  ratio %.2f (target <= 2)\n", unchanged,
                unchanged / reference);
    std::printf("sync run carrying one new payment         %8.1f ms  ratio %.2f\n", onePayment,
                onePayment / reference);
    std::printf("100 conflicts settled, then one run       %8.1f ms  ratio %.2f to the unchanged run\n", settle,
                settle / unchanged);
    return 0;
}
