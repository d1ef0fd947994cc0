/*
 * Drives the sync service end to end against a live test backend, with several devices signed in
 * to one freshly created account. Each Device wraps one data folder and its services.
 * SyncTest::device builds devices in order: the first signs up, and every later one signs in.
 * Tests write to a device's ledger through its DAOs or raw SQL, call syncNow, then compare
 * normalised exports, outbox counts, stored baselines and the account's cloud row. Hooks on the
 * ledger's change signal and on localLedgerRead inject edits, commits or a sign-out in the middle
 * of a run, which forces revision clashes. Parameterised suites run randomised three-device
 * sessions and concurrent invoice corrections, and the last test checks that start-up work waits
 * for the first reachability answer.
 */
#include "support/authfixture.h"
#include "support/authtestbackend.h"

#include "core/ledger/appdao.h"
#include "core/ledger/correctiondao.h"
#include "features/accounts/accountstatement.h"
#include "core/sync/clouddao.h"
#include "core/ledger/localquerychanges.h"
#include "core/network/connectivityservice.h"
#include "core/network/reachabilitychecker.h"
#include "core/auth/authservice.h"
#include "core/backend/backendclient.h"
#include "core/settings/businessprofile.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/settingsstore.h"
#include "core/backend/supabaseservice.h"
#include "core/sync/cloudsnapshot.h"
#include "core/sync/syncservice.h"
#include "core/sync/syncconflictmodel.h"
#include "core/ledger/catalogdao.h"
#include "core/backup/dailybackupservice.h"
#include "core/base/waitfor.h"
#include "core/base/errors.h"
#include "support/testsupport.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <map>
#include <random>
#include <set>

namespace marqen::test {
namespace {

using Json = nlohmann::ordered_json;
using auth::AuthService;
using ledger::DatabaseService;
using sync::CloudSnapshot;
using sync::SyncService;

// One password for every test account; both the sign-up in SyncTest::device and Device::signIn use
// it.
const QString kPassword = QStringLiteral("secret-pass");
// The error text the service reports when a run stopped because something changed under it and
// will be retried. Tests compare sync().error() with it to tell a retry apart from a conflict.
const QString kRetry = QStringLiteral("وصل تحديث أثناء المزامنة؛ التغييرات محفوظة وستُعاد المحاولة.");

// One device of a shop: a data folder and the program's services over it.
struct Device
{
    // Declared before app, so it is constructed first; app's initializer reads dir.path(). It is
    // destroyed after app, so the folder outlives the services that use it.
    QTemporaryDir dir;
    // The whole program for this data folder: its service registry, the ledger and the sync
    // service.
    std::unique_ptr<AppInstance> app;

    // Builds the program over the temporary folder with the shared backend configuration;
    // background is forwarded unchanged. No account is signed in here; SyncTest::device does that.
    explicit Device(bool background = false)
        : app(std::make_unique<AppInstance>(dir.path(), BackendEnv::instance().config(), false, background))
    {
    }

    // These accessors look the service up in the registry on every call and never cache it. After
    // a sign-out, sign-in or restart they return whatever service the registry holds at that
    // moment.
    startup::ServiceRegistry &registry() { return app->registry(); }
    ledger::AppDao &dao() { return registry().get<DatabaseService>().dao(); }
    SyncService &sync() { return registry().get<SyncService>(); }
    AuthService &auth() { return registry().get<AuthService>(); }
    // Empty while no one is signed in, as SigningOutDuringARunWritesNothing checks.
    QString userId() { return registry().get<backend::SupabaseService>().currentUserId(); }

    void signIn(const QString &email)
    {
        // An ASSERT inside a void helper only returns from the helper, so the calling test goes on
        // after a failed sign-in and fails later on its own checks.
        ASSERT_TRUE(run(auth().signIn(email, kPassword))) << auth().errorText().toStdString();
        // Sign-in is followed by a wait for connectivity, because a run started while offline does
        // nothing and returns false.
        waitOnline();
    }

    void waitOnline()
    {
        // Polls the connectivity service for up to 15000 ms.
        ASSERT_TRUE(waitUntil([&] { return registry().get<network::ConnectivityService>().isOnline(); }, 15000));
    }

    // Drives the run to its end. True means the run completed; false means it stopped with an
    // error, either the retry message or a conflict.
    bool syncNow() { return run(sync().syncNow()); }

    QString addCustomer(const QString &name)
    {
        // Returns the new customer's id, which tests later use to rename or look up that row.
        return run(dao().createCustomer(name, std::nullopt, std::nullopt));
    }

    // The ledger as every device should hold it: the normalised export without the shop profile.
    Json ledger()
    {
        // Normalising makes exports from different devices comparable with CloudSnapshot::same.
        // The profile is dropped because tests compare it through the settings store instead.
        Json snapshot = CloudSnapshot::normalize(run(dao().exportLocalSnapshot()));
        snapshot.erase("business_profile");
        return snapshot;
    }

    std::set<std::string> customerNames()
    {
        // A set: two customers with the same name count once, so tests use names that differ.
        std::set<std::string> names;
        const Json snapshot = ledger();
        for (const Json &row : snapshot.at("customers"))
            names.insert(row.at("name").get<std::string>());
        return names;
    }

    std::int64_t pendingOutbox()
    {
        return dao()
            .database()
            ->run([](SQLite::Database &c) {
                // Counts outbox rows that are still pending or being sent. Zero means every local
                // edit was acknowledged by a completed run.
                return c.execAndGet("SELECT count(*) FROM sync_outbox WHERE status IN ('pending','sending')").getInt64();
            })
            .result();
    }

    // Returns an empty string when no customer has this id.
    std::string customerName(const QString &id)
    {
        const Json snapshot = ledger();
        for (const Json &row : snapshot.at("customers"))
            if (row.at("id") == id.toStdString())
                return row.at("name").get<std::string>();
        return {};
    }

    QVariantMap profile()
    {
        // The shop profile is read from the settings store under the user id, not from the ledger
        // export.
        return settings::BusinessProfile::values(registry().get<settings::SettingsStore>(), userId());
    }

    void saveProfileName(const QString &name)
    {
        // Read, modify, save: the other profile keys are kept and only the name is replaced.
        QVariantMap values = profile();
        values.insert(QStringLiteral("name"), name);
        settings::BusinessProfile::save(registry().get<settings::SettingsStore>(), userId(), values);
    }

    // The conflicts stored in the ledger, as a later start would read them.
    std::vector<sync::SyncConflict> storedConflicts()
    {
        // A fresh CloudDao over the same database reads what is stored, not what the running
        // service holds in memory. That is what a later start would see.
        sync::CloudDao cloud(dao().database());
        return run(cloud.conflicts());
    }

    std::string baselineText()
    {
        sync::CloudDao cloud(dao().database());
        const auto baseline = run(cloud.cloudBaseline());
        // An empty string when no baseline is stored. The dumped text lets tests check that a
        // refused resolution left the baseline byte-for-byte unchanged.
        return baseline ? baseline->data.dump() : std::string();
    }

    // Runs raw SQL on the ledger's own connection without going through the DAO's methods. Every
    // value binds as text to the ? placeholders in order, starting at 1. Numbers are passed as
    // decimal strings and a NULL cannot be bound.
    void exec(const std::string &sql, const std::vector<std::string> &values = {})
    {
        dao().database()
            ->run([sql, values](SQLite::Database &c) {
                SQLite::Statement s(c, sql);
                for (std::size_t i = 0; i < values.size(); ++i)
                    s.bind(int(i) + 1, values[i]);
                s.exec();
            })
            .waitForFinished();
    }

    // The account's cloud row as the backend holds it, or null.
    Json cloudRow()
    {
        auto *client = registry().get<backend::SupabaseService>().client();
        // Selects only revision and data for the signed-in user. MaybeSingle gives null when the
        // account has no cloud row yet, as before the first run.
        return run(client->select(QStringLiteral("marqen_v2_cloud"), QStringLiteral("revision,data"),
                                              {{QStringLiteral("user_id"), userId()}},
                                              backend::BackendClient::Rows::MaybeSingle));
    }
};

// Two or more devices signed in to one new account.
class SyncTest : public ::testing::Test
{
protected:
    // The first call in a test signs up a new, uniquely named account. Every later call signs its
    // device in to that same account, so all devices share one cloud row.
    Device &device(bool background = false)
    {
        devices.push_back(std::make_unique<Device>(background));
        Device &d = *devices.back();
        // Tests that loop clear email and devices first, so each pass starts with a new account.
        if (email.isEmpty()) {
            email = uniqueEmail(QStringLiteral("sync"));
            d.app->signUpNew(email, kPassword);
            d.waitOnline();
        } else {
            d.signIn(email);
        }
        return d;
    }

    QString email;
    // Each device lives behind its own unique_ptr, so references returned by device() stay valid
    // when the vector grows. All devices are destroyed at fixture teardown.
    std::vector<std::unique_ptr<Device>> devices;
};

// The very first run creates the cloud row at revision 1 even though the ledger is empty. After
// that, only a run with local changes raises the revision.
TEST_F(SyncTest, FirstRunCommitsEvenAnEmptyLedgerAndAnUnchangedRunOnlyAcknowledges)
{
    Device &a = device();
    // A brand-new account has no cloud row before any run.
    ASSERT_TRUE(a.cloudRow().is_null());
    ASSERT_TRUE(a.syncNow()) << a.sync().error().toStdString();
    const Json row = a.cloudRow();
    ASSERT_TRUE(row.is_object());
    EXPECT_EQ(row.at("revision"), 1);
    // Both sides are normalised before the comparison, so the committed empty ledger matches
    // CloudSnapshot::empty().
    EXPECT_TRUE(CloudSnapshot::same(CloudSnapshot::normalize(row.at("data")), CloudSnapshot::normalize(CloudSnapshot::empty())));
    EXPECT_FALSE(a.sync().syncing());
    EXPECT_TRUE(a.sync().summary().lastSyncedAt.has_value());

    // A customer written, then a run: committed once, its outbox row acknowledged.
    a.addCustomer(QStringLiteral("أحمد"));
    // Creating one customer queues exactly one outbox row.
    EXPECT_EQ(a.pendingOutbox(), 1);
    ASSERT_TRUE(a.syncNow());
    EXPECT_EQ(a.pendingOutbox(), 0);
    EXPECT_EQ(a.cloudRow().at("revision"), 2);

    // Nothing changed on either side: no commit, the baseline stays at the same revision.
    ASSERT_TRUE(a.syncNow());
    EXPECT_EQ(a.cloudRow().at("revision"), 2);
    sync::CloudDao cloud(a.dao().database());
    // The stored baseline follows the cloud revision, so the unchanged run left it at 2 as well.
    EXPECT_EQ(run(cloud.cloudBaseline())->revision, 2);
}

TEST_F(SyncTest, ABaselineWrittenByAnotherConnectionIsReadAgain)
{
    Device &a = device();
    a.addCustomer(QStringLiteral("أحمد"));
    ASSERT_TRUE(a.syncNow());
    // The second run finds nothing changed and does not commit, so the revision stays at 1.
    ASSERT_TRUE(a.syncNow());
    EXPECT_EQ(a.cloudRow().at("revision"), 1);

    // Another program on the same ledger file stores a different baseline under the same revision. This run must
    // see it (the customer is then new against the baseline and the cloud, so it is committed again).
    {
        // A second, independent connection to the same ledger file, found by the file name
        // DatabaseService derives from the user id.
        const auto other = ledger::AppDatabase::openBlocking(a.app->dataDirectory(), DatabaseService::fileNameFor(a.userId()));
        other->run([](SQLite::Database &c) {
                 SQLite::Statement s(c, "UPDATE cloud_baseline SET snapshot_json = ?");
                 s.bind(1, CloudSnapshot::empty().dump());
                 s.exec();
             })
            .waitForFinished();
        // Closed before the run, so only the device's own connection is left on the file.
        other->close().waitForFinished();
    }
    ASSERT_TRUE(a.syncNow()) << a.sync().error().toStdString();
    // Revision 2 shows that the run used the rewritten empty baseline rather than a copy held in
    // memory.
    EXPECT_EQ(a.cloudRow().at("revision"), 2);
}

TEST_F(SyncTest, TwoDevicesEditingDifferentCustomersConverge)
{
    Device &a = device();
    Device &b = device();
    // Each device creates a different customer, so the merge has no record in common to conflict
    // on.
    a.addCustomer(QStringLiteral("من الجهاز الأول"));
    ASSERT_TRUE(a.syncNow());
    b.addCustomer(QStringLiteral("من الجهاز الثاني"));
    ASSERT_TRUE(b.syncNow()) << b.sync().error().toStdString();
    // A needs a second run to download B's customer; B already merged A's customer during its own
    // run.
    ASSERT_TRUE(a.syncNow()) << a.sync().error().toStdString();

    const std::set<std::string> both = {"من الجهاز الأول", "من الجهاز الثاني"};
    EXPECT_EQ(a.customerNames(), both);
    EXPECT_EQ(b.customerNames(), both);
    EXPECT_TRUE(CloudSnapshot::same(a.ledger().at("customers"), b.ledger().at("customers")));

    // The shop profile travels with the ledger.
    auto &settingsA = a.registry().get<settings::SettingsStore>();
    // The profile is saved with a name and a paper key; only the name is expected to reach B.
    settings::BusinessProfile::save(settingsA, a.userId(),
                                    {{QStringLiteral("name"), QStringLiteral("محل النور")},
                                     {QStringLiteral("paper"), QStringLiteral("80")}});
    ASSERT_TRUE(a.syncNow());
    ASSERT_TRUE(b.syncNow());
    const QVariantMap profileB =
        settings::BusinessProfile::values(b.registry().get<settings::SettingsStore>(), b.userId());
    EXPECT_EQ(profileB.value(QStringLiteral("name")).toString(), QStringLiteral("محل النور"));
    // The paper key stays on the device that saved it.
    EXPECT_FALSE(profileB.contains(QStringLiteral("paper")));
}

TEST_F(SyncTest, ACommitBetweenReadAndCommitIsARevisionConflictAndTheNextRunSucceeds)
{
    Device &a = device();
    Device &b = device();
    // A syncs first, so its baseline is revision 1 before B moves the cloud ahead.
    ASSERT_TRUE(a.syncNow());
    b.addCustomer(QStringLiteral("ب"));
    ASSERT_TRUE(b.syncNow());
    a.addCustomer(QStringLiteral("أ"));

    // A's run downloads B's customer and writes it here; right then, before A commits, B commits again.
    bool fired = false;
    // The ledger's change signal fires on every write. The guard makes B's extra commit happen
    // only once, and only while A's run is in progress, which is when A writes B's downloaded
    // customer.
    const auto hook = QObject::connect(a.dao().database()->changes().get(), &ledger::LocalQueryChanges::changed, [&] {
        if (fired || !a.sync().syncing())
            return;
        fired = true;
        b.addCustomer(QStringLiteral("ب٢"));
        // B's commit completes inside the handler, before A's run reaches its own commit, so A now
        // holds a stale revision.
        EXPECT_TRUE(b.syncNow());
    });
    // A's commit is refused, and the run ends with the retry message instead of a conflict.
    EXPECT_FALSE(a.syncNow());
    QObject::disconnect(hook);
    ASSERT_TRUE(fired);
    EXPECT_EQ(a.sync().error(), kRetry);
    // A's customer is still queued; the failed run acknowledged nothing.
    EXPECT_GE(a.pendingOutbox(), 1);

    // The next run reads the newer revision, merges both of B's customers and commits A's.
    ASSERT_TRUE(a.syncNow()) << a.sync().error().toStdString();
    EXPECT_FALSE(a.sync().hasError());
    ASSERT_TRUE(b.syncNow());
    const std::set<std::string> all = {"أ", "ب", "ب٢"};
    EXPECT_EQ(a.customerNames(), all);
    EXPECT_EQ(b.customerNames(), all);
}

TEST_F(SyncTest, AnEditMadeWhileARunWaitsIsNeverLost)
{
    // False leaves the cloud where A's baseline is; true has B commit first, so A's run also has
    // something to download.
    for (bool cloudMoved : {false, true}) {
        // Each pass starts from a new account with new devices.
        devices.clear();
        email.clear();
        Device &a = device();
        Device &b = device();
        ASSERT_TRUE(a.syncNow());
        if (cloudMoved) {
            b.addCustomer(QStringLiteral("من ب"));
            ASSERT_TRUE(b.syncNow());
        }
        // localLedgerRead fires after the run has read the local ledger. The edit lands after that
        // read, so the data the run is working from does not include it.
        const auto hook = QObject::connect(&a.sync(), &SyncService::localLedgerRead,
                                           [&] { a.addCustomer(QStringLiteral("أثناء الانتظار")); });
        // Either outcome is accepted; the checks below hold for both.
        const bool completed = a.syncNow();
        QObject::disconnect(hook);
        // Either the run refused to write over the edit, or it completed and left the edit pending.
        if (completed)
            EXPECT_EQ(a.pendingOutbox(), 1) << "cloud moved: " << cloudMoved;
        else
            EXPECT_EQ(a.sync().error(), kRetry) << "cloud moved: " << cloudMoved;
        // The edit is kept locally whichever way the run ended.
        EXPECT_TRUE(a.customerNames().contains("أثناء الانتظار"));

        ASSERT_TRUE(a.syncNow()) << a.sync().error().toStdString();
        ASSERT_TRUE(b.syncNow());
        EXPECT_TRUE(b.customerNames().contains("أثناء الانتظار")) << "cloud moved: " << cloudMoved;
        // After a second, complete run the edit was committed and acknowledged, and B received it.
        EXPECT_EQ(a.pendingOutbox(), 0);
    }
}

TEST_F(SyncTest, SigningOutDuringARunWritesNothing)
{
    Device &a = device();
    a.addCustomer(QStringLiteral("لن يُرفع"));
    const QString user = a.userId();
    // Recorded so the test can check that signing in again reopens the same ledger file.
    const QString ledgerPath = a.registry().get<DatabaseService>().db()->path();
    QSignalSpy summaries(&a.sync(), &SyncService::summaryChanged);
    // Stays -1 if the hook never fired; the ASSERT below catches that case.
    qsizetype atRead = -1;
    const auto hook = QObject::connect(&a.sync(), &SyncService::localLedgerRead, [&] {
        atRead = summaries.count();
        // The sign-out is queued with a zero timer, so it runs from the event loop while syncNow
        // is still waiting, not inside the signal handler.
        QTimer::singleShot(0, [&] { run(a.auth().signOut()); });
    });
    // The run ends without success because its account was signed out under it.
    EXPECT_FALSE(a.syncNow());
    QObject::disconnect(hook);
    EXPECT_TRUE(a.userId().isEmpty());
    // The service of the account was closed and replaced; it published nothing once the run had read the ledger.
    ASSERT_GE(atRead, 0) << "the run never read the ledger";
    // The summary count taken at the read is also the final count: no summary was published after
    // the ledger was read.
    EXPECT_EQ(summaries.count(), atRead);

    // Nothing reached the cloud, and the account's ledger has no baseline and still a pending edit.
    a.signIn(email);
    // Signing in again opens the same ledger file as before.
    EXPECT_EQ(a.registry().get<DatabaseService>().db()->path(), ledgerPath);
    EXPECT_TRUE(a.cloudRow().is_null());
    sync::CloudDao cloud(a.dao().database());
    EXPECT_FALSE(run(cloud.cloudBaseline()).has_value());
    // The customer added before the run is still queued, so the next run will upload it.
    EXPECT_EQ(a.pendingOutbox(), 1);
    EXPECT_EQ(a.userId(), user);
}

TEST_F(SyncTest, AConflictOnOneRecordNamesItsTableAndKeepsEverything)
{
    Device &a = device();
    Device &b = device();
    const QString id = a.addCustomer(QStringLiteral("الاسم الأول"));
    ASSERT_TRUE(a.syncNow());
    ASSERT_TRUE(b.syncNow());
    // Both devices rename the same customer starting from the same baseline, which makes one
    // record conflict.
    run(a.dao().updateCustomer(id, QStringLiteral("تعديل أ"), std::nullopt, std::nullopt));
    run(b.dao().updateCustomer(id, QStringLiteral("تعديل ب"), std::nullopt, std::nullopt));
    // B also adds an unrelated customer. The conflict blocks it too: it stays local and pending.
    b.addCustomer(QStringLiteral("جديد عند ب"));
    ASSERT_TRUE(a.syncNow());
    const Json cloudBefore = a.cloudRow();

    // B's run fails with an error that names the customers table.
    EXPECT_FALSE(b.syncNow());
    EXPECT_EQ(b.sync().error(),
              QStringLiteral("يوجد تعارض بين جهازين في سجل customers. التغييرات المحلية محفوظة؛ راجع السجل قبل المزامنة."));
    EXPECT_EQ(b.customerNames(), (std::set<std::string>{"تعديل ب", "جديد عند ب"}));
    // Two pending rows: the rename and the new customer, neither acknowledged.
    EXPECT_EQ(b.pendingOutbox(), 2);
    // B's failed run committed nothing, so the cloud row is byte-identical.
    EXPECT_EQ(a.cloudRow().dump(), cloudBefore.dump());
    const std::string lastError = b.dao()
                                      .database()
                                      ->run([](SQLite::Database &c) {
                                          // The same error is also stored in
                                          // sync_state.last_error; execAndGet reads the first row.
                                          return c.execAndGet("SELECT last_error FROM sync_state").getString();
                                      })
                                      .result();
    EXPECT_EQ(QString::fromStdString(lastError), b.sync().error());
    // Reported again by every run while the two versions disagree.
    EXPECT_FALSE(b.syncNow());
    EXPECT_TRUE(b.sync().hasError());
}

TEST_F(SyncTest, OfflineDoesNothingAndAReconnectStartsARun)
{
    // A gateway the test can stop and start. It is declared first so it outlives the device that
    // talks to it.
    ExtraGateway gateway;
    Device &a = device();
    // This device talks to its own gateway (same database), probed often so that the test sees changes quickly.
    auto &registry = a.registry();
    // The registry's connectivity service is replaced by one that probes this gateway's health
    // endpoint.
    registry.remove<network::ConnectivityService>();
    auto &connectivity = registry.put(std::make_unique<network::ConnectivityService>(
        std::make_unique<network::ReachabilityChecker>(QUrl(gateway.url() + QStringLiteral("/auth/v1/health")),
                                                       BackendEnv::instance().config().key.toUtf8(), 100, 2000),
        false));
    // start() is run to completion, so the first probe has answered before isOnline is checked.
    run(connectivity.start());
    ASSERT_TRUE(connectivity.isOnline());

    // A separate sync service over the device's services, using the replacement connectivity.
    SyncService service({registry.get<DatabaseService>(), registry.get<backend::SupabaseService>(), connectivity,
                         registry.get<settings::SettingsStore>()},
                        SyncService::Timing{600000, 750});
    QSignalSpy runs(&service, &SyncService::runFinished);
    service.start();
    // start() triggers a first run with no syncNow call.
    ASSERT_TRUE(waitUntil([&] { return runs.count() >= 1; }, 15000));

    // Stopping the gateway makes the probes fail, so connectivity turns offline within 10 s.
    gateway.stop();
    ASSERT_TRUE(waitUntil([&] { return !connectivity.isOnline(); }, 10000));
    QSignalSpy summaries(&service, &SyncService::summaryChanged);
    // Offline, syncNow returns false and publishes no summary.
    EXPECT_FALSE(run(service.syncNow()));
    EXPECT_EQ(summaries.count(), 0);

    const qsizetype before = runs.count();
    QSignalSpy reconnects(&connectivity, &network::ConnectivityService::reconnected);
    gateway.start();
    // Restarting the gateway brings connectivity back. That triggers a run by itself, and
    // reconnected fires exactly once.
    ASSERT_TRUE(waitUntil([&] { return runs.count() > before; }, 15000));
    EXPECT_EQ(reconnects.count(), 1);
    // Closed explicitly before it goes out of scope, while the services it uses still exist.
    service.close();
}

TEST_F(SyncTest, ABurstOfEditsLeadsToOneRun)
{
    Device &a = device();
    SyncService service({a.registry().get<DatabaseService>(), a.registry().get<backend::SupabaseService>(),
                         a.registry().get<network::ConnectivityService>(), a.registry().get<settings::SettingsStore>()},
                        SyncService::Timing{600000, 750});
    QSignalSpy runs(&service, &SyncService::runFinished);
    service.start();
    // Wait for the start-up run first, so it is not counted among the runs the edits cause.
    ASSERT_TRUE(waitUntil([&] { return runs.count() == 1; }, 15000));
    // The ten writes are handed to the ledger's thread at once, so their change signals follow each other by the
    // time of one insert, not by how fast this machine returns to the test between writes.
    std::vector<QCoro::Task<QString>> writes;
    // All ten tasks are created before any is awaited; each run(...) then waits for one in turn.
    for (int i = 0; i < 10; ++i)
        writes.push_back(a.dao().createCustomer(QStringLiteral("عميل %1").arg(i), std::nullopt, std::nullopt));
    for (auto &write : writes)
        run(std::move(write));
    // The burst causes exactly one more run.
    ASSERT_TRUE(waitUntil([&] { return runs.count() == 2; }, 15000));
    // An extra 1.5 s wait catches any late run that a stray change signal might have started.
    QTest::qWait(1500);
    EXPECT_EQ(runs.count(), 2);
    // That single run carried all ten edits: the service has nothing pending and the outbox is
    // empty.
    EXPECT_EQ(service.pendingCount(), 0);
    EXPECT_EQ(a.pendingOutbox(), 0);
    service.close();
}

// Three devices, random edits and syncs in random order, some of them concurrent. Without conflicts each device
// edits only the customers it created, so no record ever conflicts and every run either completes or asks to be
// retried. With conflicts devices also rename any customer they hold and the shop's name; a run that fails on a
// conflict is settled with a random choice. Either way all devices end on one ledger with every payment once.
class ThreeDevicesTest : public SyncTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(ThreeDevicesTest, ConvergeUnderRandomEditsAndSyncs)
{
    // True enables the conflicting actions (cases 5 and 6) and settling conflicts at random.
    const bool conflicting = GetParam();
    // The first device signs up; the other two sign in to the same account.
    std::vector<Device *> d = {&device(), &device(), &device()};
    // A fixed seed makes the sequence of random choices the same on every run of the test.
    std::mt19937 rng(1216);
    // The ids of the customers each device created, indexed by device. Cases 2 and 3 act only on
    // these.
    std::vector<std::vector<QString>> owned(3);
    // The idempotency key of every payment added. The final ledger must hold each exactly once.
    std::set<QString> payments;
    int retries = 0;
    int settled = 0;

    // A run that did not complete: a retry, or (with conflicts) settled until a run completes.
    const auto acceptable = [&](Device *x, bool completed) {
        // At most six resolve attempts. Without conflicts listed, or with conflicts disabled, the
        // only acceptable failure is the retry message. An ASSERT here only returns from the
        // lambda, so the test keeps running after a failure is recorded.
        for (int attempt = 0; !completed && attempt < 6; ++attempt) {
            if (!conflicting || x->sync().conflicts()->count() == 0) {
                ASSERT_EQ(x->sync().error(), kRetry);
                ++retries;
                return;
            }
            // A fair coin picks which side wins. std::nullopt names no single conflict, as in the
            // shop profile test.
            const auto choice = std::bernoulli_distribution(0.5)(rng) ? sync::ConflictChoice::KeepMine
                                                                       : sync::ConflictChoice::TakeCloud;
            ++settled;
            completed = run(x->sync().resolve(std::nullopt, choice));
        }
        // Still failing after six attempts: the failure must then be the retry message.
        if (!completed) {
            ASSERT_EQ(x->sync().error(), kRetry);
        }
    };
    for (int round = 0; round < 40; ++round) {
        const int who = std::uniform_int_distribution<int>(0, 2)(rng);
        Device *x = d[std::size_t(who)];
        // Without conflicts the draw is 0 to 4, so cases 5 and 6 never occur and 4 falls to the
        // concurrent syncs in default. With conflicts 0 to 6 are all possible. Two values add a
        // customer, which makes that the most likely action.
        switch (std::uniform_int_distribution<int>(0, conflicting ? 6 : 4)(rng)) {
        case 0:
        case 1:
            // The name includes the device and the round, so no two customers share a name, and
            // the id is recorded under its creator.
            owned[std::size_t(who)].push_back(x->addCustomer(QStringLiteral("عميل %1-%2").arg(who).arg(round)));
            break;
        case 2:
            if (!owned[std::size_t(who)].empty()) {
                // round modulo the list size picks one of this device's customers; for example,
                // round 7 with three owned customers picks index 1.
                const QString id = owned[std::size_t(who)][std::size_t(round) % owned[std::size_t(who)].size()];
                run(x->dao().updateCustomer(id, QStringLiteral("معدل %1").arg(round), std::nullopt,
                                                        std::nullopt));
            }
            break;
        case 3:
            if (!owned[std::size_t(who)].empty()) {
                const QString key = QStringLiteral("pay-%1").arg(round);
                // The amount is 100 plus the round, paid against the device's first customer, with
                // a key that is unique per round.
                run(x->dao().addPayment(100 + round, owned[std::size_t(who)].front(), key, std::nullopt,
                                                    QDateTime::currentDateTime()));
                payments.insert(key);
            }
            break;
        case 5: {
            // Any customer this device holds, whoever created it.
            const Json rows = x->ledger().at("customers");
            if (!rows.empty()) {
                const Json &row = rows[std::size_t(round) % rows.size()];
                run(x->dao().updateCustomer(QString::fromStdString(row.at("id").get<std::string>()),
                                            QStringLiteral("تعديل %1 من %2").arg(round).arg(who), std::nullopt,
                                            std::nullopt));
            }
            break;
        }
        case 6:
            // Profile names can conflict between devices through the business_profile record.
            x->saveProfileName(QStringLiteral("محل %1").arg(round));
            break;
        default: {
            // Two devices sync at once: one of them may have to retry.
            Device *y = d[std::size_t((who + 1) % 3)];
            auto first = x->sync().syncNow();
            auto second = y->sync().syncNow();
            acceptable(x, run(std::move(first)));
            acceptable(y, run(std::move(second)));
            break;
        }
        }
        // After each round the chosen device also syncs, with probability 0.4.
        if (std::bernoulli_distribution(0.4)(rng))
            acceptable(x, x->syncNow());
    }
    // Settle: every device syncs until a full round passes without change.
    for (int pass = 0; pass < 3; ++pass)
        for (Device *x : d) {
            // Three fixed passes over all devices. A device whose run did not complete gets one
            // more run, which must succeed.
            bool completed = x->syncNow();
            acceptable(x, completed);
            if (!completed) {
                ASSERT_TRUE(x->syncNow()) << x->sync().error().toStdString();
            }
        }
    // A final round in which every run must complete, so each device holds the last commit.
    for (Device *x : d)
        ASSERT_TRUE(x->syncNow()) << x->sync().error().toStdString();

    // Device 0's ledger is the reference; every other device must equal it and have no pending
    // rows or open conflicts.
    const Json reference = d[0]->ledger();
    for (Device *x : d) {
        EXPECT_TRUE(CloudSnapshot::same(x->ledger(), reference));
        EXPECT_EQ(x->pendingOutbox(), 0);
        EXPECT_EQ(x->sync().conflicts()->count(), 0);
        // Profiles are compared separately because ledger() drops business_profile.
        EXPECT_EQ(x->profile().value(QStringLiteral("name")), d[0]->profile().value(QStringLiteral("name")));
    }
    std::set<QString> keys;
    for (const Json &row : reference.at("payments"))
        EXPECT_TRUE(keys.insert(QString::fromStdString(row.at("idempotency_key").get<std::string>())).second);
    EXPECT_EQ(keys, payments);
    std::size_t receipts = 0;
    for (const Json &entry : reference.at("ledger_entries"))
        receipts += entry.at("event_type") == "payment_receipt";
    EXPECT_EQ(receipts, payments.size());
    std::size_t customers = 0;
    for (const auto &list : owned)
        customers += list.size();
    // No customer is ever deleted, so the final count must equal the number created on all
    // devices.
    EXPECT_EQ(reference.at("customers").size(), customers);
    // The counts are written to the test report as properties.
    RecordProperty("retries", retries);
    RecordProperty("settled", settled);
    if (conflicting) {
        // With conflicts enabled the seed must cause at least one settle; otherwise the conflict
        // path went untested.
        EXPECT_GT(settled, 0) << "the seed made no conflict to settle";
    }
}

INSTANTIATE_TEST_SUITE_P(SyncTest, ThreeDevicesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             // Names the two instances after the parameter.
                             return info.param ? "WithConflictsSettledAtRandom" : "WithoutConflicts";
                         });

// Two devices rename one customer differently; the second to sync keeps a conflict it can settle either way.
TEST_F(SyncTest, AConflictingCustomerIsSettledEitherWayAndBothDevicesEndEqual)
{
    // Each choice runs on a new account with new devices.
    for (const auto choice : {sync::ConflictChoice::KeepMine, sync::ConflictChoice::TakeCloud}) {
        devices.clear();
        email.clear();
        Device &a = device();
        Device &b = device();
        const QString id = a.addCustomer(QStringLiteral("الاسم الأول"));
        ASSERT_TRUE(a.syncNow());
        ASSERT_TRUE(b.syncNow());
        run(a.dao().updateCustomer(id, QStringLiteral("تعديل أ"), std::nullopt, std::nullopt));
        run(b.dao().updateCustomer(id, QStringLiteral("تعديل ب"), std::nullopt, std::nullopt));
        ASSERT_TRUE(a.syncNow());
        // A commits first, so B's run fails on the customer both devices renamed.
        EXPECT_FALSE(b.syncNow());

        // Listed for the screen and kept in the ledger, where a later start finds it.
        sync::SyncConflictModel &model = *b.sync().conflicts();
        // The tester checks the model's consistency while it exists; Fatal mode aborts on the
        // first violation.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_EQ(model.rowCount(), 1);
        const QModelIndex row = model.index(0);
        // A conflict id is the table name, a colon and the record key.
        EXPECT_EQ(model.data(row, sync::SyncConflictModel::IdRole).toString(), QStringLiteral("customers:") + id);
        EXPECT_EQ(model.data(row, sync::SyncConflictModel::TableRole).toString(), QStringLiteral("customers"));
        EXPECT_EQ(model.data(row, sync::SyncConflictModel::KeyRole).toString(), id);
        // The label shows this device's version of the name.
        EXPECT_EQ(model.data(row, sync::SyncConflictModel::LabelRole).toString(), QStringLiteral("تعديل ب"));
        EXPECT_FALSE(model.data(row, sync::SyncConflictModel::IsMoneyRecordRole).toBool());
        const QVariantList fields = model.data(row, sync::SyncConflictModel::FieldsRole).toList();
        ASSERT_FALSE(fields.isEmpty());
        const QVariantMap name = fields.constFirst().toMap();
        EXPECT_EQ(name.value(QStringLiteral("field")).toString(), QStringLiteral("name"));
        // mine is B's rename and cloud is A's committed one.
        EXPECT_EQ(name.value(QStringLiteral("mine")).toString(), QStringLiteral("تعديل ب"));
        EXPECT_EQ(name.value(QStringLiteral("cloud")).toString(), QStringLiteral("تعديل أ"));
        ASSERT_EQ(b.storedConflicts().size(), 1u);
        // A second service over B's services stands in for a later start. It has no Timing
        // argument.
        SyncService restarted({b.registry().get<DatabaseService>(), b.registry().get<backend::SupabaseService>(),
                               b.registry().get<network::ConnectivityService>(),
                               b.registry().get<settings::SettingsStore>()});
        // reloadConflicts reads the conflicts stored in the ledger, so the restarted service lists
        // the same one.
        run(restarted.reloadConflicts());
        EXPECT_EQ(restarted.conflicts()->count(), 1);
        // Closed before B's own service resolves the conflict.
        restarted.close();

        ASSERT_TRUE(run(b.sync().resolve(QStringLiteral("customers:") + id, choice))) << b.sync().error().toStdString();
        ASSERT_TRUE(a.syncNow()) << a.sync().error().toStdString();
        // KeepMine makes B's rename win; TakeCloud keeps A's.
        const std::string expected = choice == sync::ConflictChoice::KeepMine ? "تعديل ب" : "تعديل أ";
        EXPECT_EQ(a.customerName(id), expected);
        EXPECT_EQ(b.customerName(id), expected);
        EXPECT_TRUE(CloudSnapshot::same(a.ledger(), b.ledger()));
        EXPECT_EQ(b.sync().conflicts()->count(), 0);
        // Resolving also removes the stored conflict, so a later start would find none.
        EXPECT_TRUE(b.storedConflicts().empty());
        EXPECT_EQ(b.pendingOutbox(), 0);
    }
}

TEST_F(SyncTest, AShopProfileConflictIsSettledEitherWay)
{
    for (const auto choice : {sync::ConflictChoice::KeepMine, sync::ConflictChoice::TakeCloud}) {
        devices.clear();
        email.clear();
        Device &a = device();
        Device &b = device();
        a.saveProfileName(QStringLiteral("محل"));
        ASSERT_TRUE(a.syncNow());
        ASSERT_TRUE(b.syncNow());
        a.saveProfileName(QStringLiteral("محل أ"));
        b.saveProfileName(QStringLiteral("محل ب"));
        ASSERT_TRUE(a.syncNow());
        EXPECT_FALSE(b.syncNow());
        ASSERT_EQ(b.sync().conflicts()->count(), 1);
        const sync::SyncConflict &conflict = b.sync().conflicts()->conflicts().front();
        // A profile conflict uses the plain record name as its id, with no table:key form.
        EXPECT_EQ(conflict.id(), "business_profile");
        EXPECT_EQ(conflict.label, "بيانات النشاط");

        // std::nullopt settles it without naming the id.
        ASSERT_TRUE(run(b.sync().resolve(std::nullopt, choice))) << b.sync().error().toStdString();
        ASSERT_TRUE(a.syncNow());
        const QString expected = choice == sync::ConflictChoice::KeepMine ? QStringLiteral("محل ب")
                                                                          : QStringLiteral("محل أ");
        EXPECT_EQ(a.profile().value(QStringLiteral("name")).toString(), expected);
        EXPECT_EQ(b.profile().value(QStringLiteral("name")).toString(), expected);
    }
}

// A row the baseline knows is missing here (as after a backup of an older state was imported): whichever side is
// chosen, nothing is deleted; the row comes back.
TEST_F(SyncTest, ABaselineRowMissingHereComesBack)
{
    for (const auto choice : {sync::ConflictChoice::KeepMine, sync::ConflictChoice::TakeCloud}) {
        devices.clear();
        email.clear();
        Device &a = device();
        Device &b = device();
        const QString id = a.addCustomer(QStringLiteral("موجود"));
        ASSERT_TRUE(a.syncNow());
        ASSERT_TRUE(b.syncNow());
        // The raw delete removes, on B only, a row the baseline knows.
        b.exec("DELETE FROM customers WHERE id=?", {id.toStdString()});
        // A new customer on B makes its run also have something to commit.
        b.addCustomer(QStringLiteral("جديد"));
        EXPECT_FALSE(b.syncNow());
        ASSERT_EQ(b.sync().conflicts()->count(), 1);
        // mine is null because this device no longer has the row.
        EXPECT_TRUE(b.sync().conflicts()->conflicts().front().mine.is_null());

        ASSERT_TRUE(run(b.sync().resolve(std::nullopt, choice))) << b.sync().error().toStdString();
        // The streamed message is evaluated only when the assertion fails.
        ASSERT_TRUE(a.syncNow()) << a.sync().conflicts()->conflicts().front().toJson().dump();
        const std::set<std::string> both = {"موجود", "جديد"};
        // Whichever choice was made, both the restored row and the new customer exist on both
        // devices.
        EXPECT_EQ(a.customerNames(), both);
        EXPECT_EQ(b.customerNames(), both);
        EXPECT_TRUE(CloudSnapshot::same(a.ledger(), b.ledger()));
    }
}

// The same category name and the same barcode created on two devices: the next runs succeed, nothing is lost.
TEST_F(SyncTest, ANameAndABarcodeCreatedOnTwoDevicesHealOnTheNextRun)
{
    Device &a = device();
    Device &b = device();
    ASSERT_TRUE(a.syncNow());
    ASSERT_TRUE(b.syncNow());
    // Each device creates a category with the same name and, in it, a product with the same
    // barcode, priced at 1500 minor units.
    const auto create = [](Device &x, const QString &productName) {
        ledger::CatalogDao catalog(x.dao().database());
        const QString category = run(catalog.saveCategory(std::nullopt, QStringLiteral("مشروبات")));
        ledger::CatalogProductInput input;
        input.barcode = QStringLiteral("6221031");
        input.categoryId = category;
        input.name = productName;
        input.priceMinor = 1500;
        return std::make_pair(category, run(catalog.saveProduct(input)));
    };
    const auto [categoryA, productA] = create(a, QStringLiteral("عصير"));
    const auto [categoryB, productB] = create(b, QStringLiteral("مياه"));
    // A commits first, so A's category and barcode are the ones already in the cloud.
    ASSERT_TRUE(a.syncNow());

    // Spied on B, whose run meets the clash.
    QSignalSpy renamed(&b.sync(), &SyncService::clashesRenamed);
    ASSERT_TRUE(b.syncNow()) << b.sync().error().toStdString();
    ASSERT_TRUE(a.syncNow()) << a.sync().error().toStdString();
    ASSERT_TRUE(b.syncNow()) << b.sync().error().toStdString();
    // One signal for the clashes, carrying two names: the category and the barcode.
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed[0][0].toStringList().size(), 2);

    EXPECT_TRUE(CloudSnapshot::same(a.ledger(), b.ledger()));
    const Json ledger = a.ledger();
    std::map<std::string, std::string> categories;
    for (const Json &row : ledger.at("product_categories"))
        categories[row.at("id").get<std::string>()] = row.at("name").get<std::string>();
    // B's category gets the suffix " (2)" and B's barcode the suffix "-2"; A's rows keep their
    // originals.
    EXPECT_EQ(categories, (std::map<std::string, std::string>{{categoryA.toStdString(), "مشروبات"},
                                                              {categoryB.toStdString(), "مشروبات (2)"}}));
    std::map<std::string, std::string> barcodes;
    for (const Json &row : ledger.at("catalog_products"))
        barcodes[row.at("id").get<std::string>()] = row.at("barcode").get<std::string>();
    EXPECT_EQ(barcodes, (std::map<std::string, std::string>{{productA.toStdString(), "6221031"},
                                                            {productB.toStdString(), "6221031-2"}}));
    EXPECT_EQ(a.pendingOutbox(), 0);
    EXPECT_EQ(b.pendingOutbox(), 0);
}

// A payment that differs between this device and the cloud is a fault of its own: no resolution rewrites it.
TEST_F(SyncTest, AConflictingPaymentIsRefusedAndChangesNothing)
{
    Device &a = device();
    Device &b = device();
    const QString customer = a.addCustomer(QStringLiteral("عميل"));
    ASSERT_TRUE(a.syncNow());
    ASSERT_TRUE(b.syncNow());
    // A records a payment with the key pay-1 and commits it.
    run(a.dao().addPayment(2500, customer, QStringLiteral("pay-1"), std::nullopt, QDateTime::currentDateTime()));
    ASSERT_TRUE(a.syncNow());
    // This device holds the same payment with another note, before it ever saw the cloud's.
    Json payment = a.ledger().at("payments").at(0);
    Json entry = a.ledger().at("ledger_entries").at(0);
    b.exec("INSERT INTO payments(id,workspace_id,customer_id,amount_minor,notes,payment_date,idempotency_key,version,"
           "created_at,updated_at) VALUES(?,?,?,?,?,?,?,0,?,?)",
           {payment.at("id").get<std::string>(), "default", customer.toStdString(),
            std::to_string(payment.at("amount_minor").get<std::int64_t>()), "ملاحظة هنا",
            std::to_string(payment.at("payment_date").get<std::int64_t>()),
            payment.at("idempotency_key").get<std::string>(),
            std::to_string(payment.at("created_at").get<std::int64_t>()),
            std::to_string(payment.at("updated_at").get<std::int64_t>())});
    b.exec("INSERT INTO ledger_entries(id,workspace_id,customer_id,source_id,event_type,amount_minor,notes,occurred_at,"
           "created_at) VALUES(?,?,?,?,?,?,?,?,?)",
           {entry.at("id").get<std::string>(), "default", customer.toStdString(),
            entry.at("source_id").get<std::string>(), "payment_receipt",
            std::to_string(entry.at("amount_minor").get<std::int64_t>()),
            entry.at("notes").is_null() ? std::string() : entry.at("notes").get<std::string>(),
            std::to_string(entry.at("occurred_at").get<std::int64_t>()),
            std::to_string(entry.at("created_at").get<std::int64_t>())});
    // exec cannot bind NULL, so a null note was first written as an empty string and is set to
    // NULL here. B's entry then matches A's.
    if (entry.at("notes").is_null())
        b.exec("UPDATE ledger_entries SET notes=NULL WHERE id=?", {entry.at("id").get<std::string>()});

    // The run fails with one conflict, on payments, flagged as a money record.
    EXPECT_FALSE(b.syncNow());
    ASSERT_EQ(b.sync().conflicts()->count(), 1);
    const sync::SyncConflict conflict = b.sync().conflicts()->conflicts().front();
    EXPECT_EQ(conflict.table, "payments");
    EXPECT_TRUE(conflict.moneyRecord);

    // Captured so the test can check that the refused resolutions change nothing anywhere.
    const std::string baselineBefore = b.baselineText();
    const Json ledgerBefore = b.ledger();
    const Json cloudBefore = a.cloudRow();
    // Four attempts: by id and with std::nullopt, each with both choices. Every one must throw
    // StateError with the money-record message.
    for (const std::optional<QString> &id :
         {std::optional<QString>(QString::fromStdString(conflict.id())), std::optional<QString>()}) {
        for (const auto choice : {sync::ConflictChoice::KeepMine, sync::ConflictChoice::TakeCloud}) {
            try {
                run(b.sync().resolve(id, choice));
                // Reached only if resolve returned instead of throwing.
                ADD_FAILURE() << "a money record was settled";
            } catch (const StateError &e) {
                EXPECT_EQ(errorText(e), QStringLiteral("تعارض في سجل مالي محفوظ. لم يتم استبداله؛ احتفظ بنسخة وراجع الدعم."));
            }
        }
    }
    EXPECT_EQ(b.baselineText(), baselineBefore);
    EXPECT_TRUE(CloudSnapshot::same(b.ledger(), ledgerBefore));
    EXPECT_EQ(a.cloudRow().dump(), cloudBefore.dump());
    // The conflict stays stored, so it is reported again by later starts.
    EXPECT_EQ(b.storedConflicts().size(), 1u);
}

// The cloud keeps a posted invoice unchangeable: this device's version of one is never offered to it, and taking the
// cloud's settles the conflict.
TEST_F(SyncTest, APostedInvoiceConflictIsSettledOnlyByTheCloudsVersion)
{
    Device &a = device();
    Device &b = device();
    const QString customer = a.addCustomer(QStringLiteral("عميل"));
    // An invoice of 90000 minor units paid in three monthly installments, with the first due next
    // month.
    ledger::NewInvoice sale;
    sale.customerId = customer;
    sale.totalMinor = 90000;
    sale.invoiceDate = QDateTime::currentDateTime();
    sale.firstDueDate = QDateTime(QDate::currentDate().addMonths(1), QTime(0, 0));
    sale.method = QStringLiteral("installments");
    sale.months = 3;
    sale.manualAmount = true;
    const QString invoice = run(a.dao().createInvoiceWithTerms(sale));
    ASSERT_TRUE(a.syncNow()) << a.sync().error().toStdString();
    ASSERT_TRUE(b.syncNow()) << b.sync().error().toStdString();
    // This device's baseline holds an older version of the invoice (as a stale copy would), and its own row differs
    // from both: the cloud's posted row is not the baseline's, so the merge cannot tell which side is right.
    Json baseline = Json::parse(b.baselineText());
    // B's stored baseline gets a different invoice note, and its revision is rewritten as well.
    baseline.at("invoices").at(0)["notes"] = "نسخة قديمة";
    b.exec("UPDATE cloud_baseline SET snapshot_json=?, revision=0", {baseline.dump()});
    // B's own invoice row differs from both the baseline and the cloud, with its version raised.
    b.exec("UPDATE invoices SET notes='ملاحظة ب', version=version+1 WHERE id=?", {invoice.toStdString()});
    EXPECT_FALSE(b.syncNow());
    ASSERT_EQ(b.sync().conflicts()->count(), 1);
    sync::SyncConflictModel &model = *b.sync().conflicts();
    // The conflict can be settled only by the cloud's version; it is not a money record.
    EXPECT_TRUE(model.data(model.index(0), sync::SyncConflictModel::CloudOnlyRole).toBool());
    EXPECT_FALSE(model.data(model.index(0), sync::SyncConflictModel::IsMoneyRecordRole).toBool());

    const std::string baselineBefore = b.baselineText();
    for (const std::optional<QString> &id :
         {std::optional<QString>(QStringLiteral("invoices:") + invoice), std::optional<QString>()}) {
        try {
            // KeepMine throws the posted-invoice message, both by id and with std::nullopt.
            run(b.sync().resolve(id, sync::ConflictChoice::KeepMine));
            ADD_FAILURE() << "this device's version of a posted invoice was chosen";
        } catch (const StateError &e) {
            EXPECT_EQ(errorText(e), sync::CloudDao::kPostedInvoiceMessage);
        }
    }
    // The refused choices left the baseline and the stored conflict as they were.
    EXPECT_EQ(b.baselineText(), baselineBefore);
    EXPECT_EQ(b.storedConflicts().size(), 1u);

    // TakeCloud settles it, and A then sees the same ledger.
    ASSERT_TRUE(run(b.sync().resolve(std::nullopt, sync::ConflictChoice::TakeCloud))) << b.sync().error().toStdString();
    ASSERT_TRUE(a.syncNow()) << a.sync().error().toStdString();
    EXPECT_TRUE(CloudSnapshot::same(a.ledger(), b.ledger()));
    // The cloud's invoice has no note, so B's note is gone.
    EXPECT_TRUE(b.ledger().at("invoices").at(0).at("notes").is_null());
    EXPECT_EQ(b.sync().conflicts()->count(), 0);
}

// Two devices correct the same invoice before either syncs. A void and a payment: whichever commits first, both
// are kept, the backend takes the void with its reversal, and the payment becomes the customer's credit. Two voids:
// the first to reach the cloud stands, with its reason; the invoice ends with one void and one reversal. A void and
// a return: both entries are kept, and together they give back the invoice once: the return dated before the void
// counts and the reversal the rest, a return dated after it counts nothing.
enum class Second
{
    Payment,
    Void,
    Return,
};

struct ConcurrentCorrection
{
    // Used as the test name and printed by PrintTo.
    const char *name;
    Second second;        // what the other device does meanwhile
    qint64 secondAfter;   // its date, in seconds after this device's void (negative: before)
    // True: device A, which voids, syncs first; false: device B goes first.
    bool voidCommitsFirst;
    // The customer's expected balance after both corrections; negative is credit, for example
    // -30000 when the payment outlives the void.
    std::int64_t outstanding;
    // The note of the only reversal that must remain.
    const char *keptReason;
    std::int64_t returnCounts; // what the other device's return gives back on the statement
};

// Lets gtest print a parameter by its name rather than as raw bytes.
void PrintTo(const ConcurrentCorrection &c, std::ostream *os)
{
    *os << c.name;
}

class ConcurrentCorrectionTest : public SyncTest, public ::testing::WithParamInterface<ConcurrentCorrection>
{
};

TEST_P(ConcurrentCorrectionTest, BothDevicesEndAlike)
{
    const ConcurrentCorrection &test = GetParam();
    Device &a = device();
    Device &b = device();
    const QString customer = a.addCustomer(QStringLiteral("عميل"));
    ledger::NewInvoice sale;
    sale.customerId = customer;
    sale.totalMinor = 90000;
    // Fixed dates, so secondAfter places B's correction at a known distance from A's void.
    sale.invoiceDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0));
    sale.firstDueDate = QDateTime(QDate(2026, 2, 5), QTime(0, 0));
    sale.method = QStringLiteral("installments");
    sale.months = 3;
    sale.manualAmount = true;
    const QString invoice = run(a.dao().createInvoiceWithTerms(sale));
    ASSERT_TRUE(a.syncNow()) << a.sync().error().toStdString();
    ASSERT_TRUE(b.syncNow()) << b.sync().error().toStdString();

    // The time of A's void; B's correction is dated secondAfter seconds from it.
    const QDateTime later(QDate(2026, 2, 1), QTime(10, 0));
    const QDateTime secondAt = later.addSecs(test.secondAfter);
    ledger::CorrectionDao corrections(a.dao().database());
    // A voids the invoice while B, not yet synced, makes its own correction to it.
    run(corrections.voidInvoice(invoice, QStringLiteral("بيع بالخطأ"), later));
    ledger::CorrectionDao other(b.dao().database());
    switch (test.second) {
    case Second::Void:
        run(other.voidInvoice(invoice, QStringLiteral("مكرر"), secondAt));
        break;
    case Second::Payment:
        run(b.dao().addPayment(30000, customer, QStringLiteral("pay-1"), std::nullopt, secondAt));
        break;
    case Second::Return:
        run(other.recordReturn(invoice, 20000, QStringLiteral("مرتجع"), secondAt));
        break;
    }
    // The first device to sync commits its correction, the second merges and commits, and the
    // first runs again to download the result.
    Device &first = test.voidCommitsFirst ? a : b;
    Device &second = test.voidCommitsFirst ? b : a;
    ASSERT_TRUE(first.syncNow()) << first.sync().error().toStdString();
    ASSERT_TRUE(second.syncNow()) << second.sync().error().toStdString();
    ASSERT_TRUE(first.syncNow()) << first.sync().error().toStdString();

    EXPECT_TRUE(CloudSnapshot::same(a.ledger(), b.ledger()));
    // The cloud's data, normalised and without the profile, must equal the local ledger too.
    Json cloud = CloudSnapshot::normalize(a.cloudRow().at("data"));
    cloud.erase("business_profile");
    EXPECT_TRUE(CloudSnapshot::same(cloud, a.ledger()));
    for (Device *d : {&a, &b}) {
        const Json ledger = d->ledger();
        // Every case ends with the invoice voided.
        EXPECT_EQ(ledger.at("invoices").at(0).at("status"), "voided");
        EXPECT_EQ(ledger.at("payments").size(), test.second == Second::Payment ? 1u : 0u);
        std::vector<std::string> reversals;
        std::size_t refunds = 0;
        for (const Json &entry : ledger.at("ledger_entries")) {
            // Reversal notes are collected in ledger order; exactly one must remain, with the kept
            // reason.
            if (entry.at("event_type") == "reversal")
                reversals.push_back(entry.at("notes").get<std::string>());
            refunds += entry.at("event_type") == "refund" ? 1 : 0;
        }
        EXPECT_EQ(reversals, std::vector<std::string>{test.keptReason});
        EXPECT_EQ(refunds, test.second == Second::Return ? 1u : 0u); // kept, never deleted
        // The balance is read on the ledger's thread and turned into a summary.
        const auto balance = ledger::CustomerBalanceSummary::fromBalance(
            d->dao().database()->run([customer](SQLite::Database &c) { return ledger::AppDao::readBalance(c, customer); }).result());
        EXPECT_EQ(balance.outstanding, test.outstanding);
        // A voided invoice counts nothing as invoiced.
        EXPECT_EQ(balance.invoiced, 0);
        EXPECT_EQ(d->pendingOutbox(), 0);

        // The statement reads the same: the invoice given back once, in date order.
        std::vector<accounts::StatementMovement> movements;
        for (const auto &row : d->dao().database()->run([customer](SQLite::Database &c) {
                 return ledger::AppDao::readCustomerLedger(c, customer);
             }).result())
            movements.push_back(accounts::StatementMovement::fromLedger(row));
        // The statement runs from the invoice date to 30 days after the void.
        const accounts::AccountStatement statement(sale.invoiceDate, std::move(movements), later.addDays(30));
        EXPECT_EQ(statement.closingMinor(), test.outstanding);
        std::int64_t givenBack = 0;
        for (const auto &line : statement.lines()) {
            // A return dated before the void counts 20000, shown as -20000; one dated after it
            // counts 0.
            if (line.movement.eventType == u"refund") {
                EXPECT_EQ(line.movement.amountMinor, -test.returnCounts);
            }
            if (line.movement.eventType == u"refund" || line.movement.eventType == u"reversal")
                givenBack -= line.movement.amountMinor;
        }
        // Refunds plus reversals give back 90000. A return dated before gives 20000 + 70000; one
        // dated after gives 0 + 90000.
        EXPECT_EQ(givenBack, 90000);
    }
}

// 86400 is one day in seconds, before or after the void. Two voids are 60 seconds apart.
INSTANTIATE_TEST_SUITE_P(
    SyncTest, ConcurrentCorrectionTest,
    ::testing::Values(
        ConcurrentCorrection{"void_then_payment", Second::Payment, 0, true, -30000, "بيع بالخطأ", 0},
        ConcurrentCorrection{"payment_then_void", Second::Payment, 0, false, -30000, "بيع بالخطأ", 0},
        ConcurrentCorrection{"two_voids_this_first", Second::Void, 60, true, 0, "بيع بالخطأ", 0},
        ConcurrentCorrection{"two_voids_other_first", Second::Void, 60, false, 0, "مكرر", 0},
        ConcurrentCorrection{"void_then_return_dated_after_it", Second::Return, 86400, true, 0, "بيع بالخطأ", 0},
        ConcurrentCorrection{"return_dated_after_then_void", Second::Return, 86400, false, 0, "بيع بالخطأ", 0},
        ConcurrentCorrection{"void_then_return_dated_before_it", Second::Return, -86400, true, 0, "بيع بالخطأ", 20000},
        ConcurrentCorrection{"return_dated_before_then_void", Second::Return, -86400, false, 0, "بيع بالخطأ", 20000}),
    [](const ::testing::TestParamInfo<ConcurrentCorrection> &info) { return std::string(info.param.name); });

// The program starts with an edit waiting and the backend reachable: the start-up run, which waits for the first
// reachability answer, commits it; so does the daily backup's start-up check upload a due backup.
TEST_F(SyncTest, TheStartUpRunAndBackupCheckWaitForTheFirstAnswer)
{
    Device &a = device();
    ASSERT_TRUE(a.syncNow());
    // An edit left waiting, as if the program had been closed with it unsynced.
    a.addCustomer(QStringLiteral("قبل الإغلاق"));
    // Connectivity that has not answered yet, and no timer or debounce that could stand in for the start-up run.
    auto &registry = a.registry();
    // A new connectivity service on the real backend's health endpoint; it is not started yet, so
    // it has no answer.
    network::ConnectivityService connectivity(std::make_unique<network::ReachabilityChecker>(
                                                  QUrl(BackendEnv::instance().config().url
                                                       + QStringLiteral("/auth/v1/health")),
                                                  BackendEnv::instance().config().key.toUtf8()),
                                              false);
    SyncService service({registry.get<DatabaseService>(), registry.get<backend::SupabaseService>(), connectivity,
                         registry.get<settings::SettingsStore>()},
                        SyncService::Timing{600000, 600000});
    settings::SettingsStore &settings = registry.get<settings::SettingsStore>();
    // The last backup day is set to an old day, so the backup's start-up check finds a backup due.
    settings.setText(backup::DailyBackupService::kDayKeyPrefix + a.userId(), QStringLiteral("2000-01-01"));
    backup::DailyBackupService backups({registry.get<DatabaseService>(), registry.get<backend::SupabaseService>(),
                                        connectivity, settings});

    QStringList events;
    // Events are recorded in order, so the test can check the answer comes before the start-up
    // run.
    QObject::connect(&connectivity, &network::ConnectivityService::firstAnswer, [&] { events << "answer"; });
    QObject::connect(&service, &SyncService::runStarted, [&](SyncService::Trigger trigger) {
        events << (trigger == SyncService::Trigger::StartUp ? "start-up run" : "other run");
    });
    QSignalSpy runs(&service, &SyncService::runFinished);
    // Both services start before connectivity has answered. The EXPECT below checks that neither
    // started a run yet.
    service.start();
    backups.start();
    EXPECT_TRUE(events.isEmpty()) << "a run before the first answer finds the program offline";
    // The start task is held and not awaited, so the event loop drives it while waitUntil polls.
    // It is awaited after the services close.
    auto starting = connectivity.start();
    ASSERT_TRUE(waitUntil([&] { return runs.count() >= 1; }, 15000));
    // The first argument of runFinished is the run's success.
    EXPECT_EQ(runs[0][0].toBool(), true) << service.error().toStdString();
    // Exactly one run, the start-up one, and only after the first answer.
    EXPECT_EQ(events, (QStringList{"answer", "start-up run"}));
    EXPECT_EQ(a.pendingOutbox(), 0);
    ASSERT_TRUE(waitUntil([&] { return backups.lastOutcome() == backup::DailyBackupService::Outcome::Uploaded; },
                          15000));
    // Sync, backup and connectivity are closed before the pending start task is finished.
    service.close();
    backups.close();
    connectivity.close();
    run(std::move(starting));

    // The whole program, restarted with an edit waiting: the start-up run commits it.
    a.addCustomer(QStringLiteral("بعد الإغلاق"));
    // The whole program restarts with its session kept and an edit waiting.
    a.app->restartKeepingSession(true);
    // The outbox drains without any syncNow call, through the start-up run alone.
    ASSERT_TRUE(waitUntil([&] { return a.pendingOutbox() == 0; }, 15000));
    EXPECT_TRUE(a.sync().recentTriggers().contains(SyncService::Trigger::StartUp));
    bool inCloud = false;
    const Json cloud = a.cloudRow();
    // The customer added before the restart is in the cloud's data.
    for (const Json &row : cloud.at("data").at("customers"))
        inCloud = inCloud || row.at("name") == "بعد الإغلاق";
    EXPECT_TRUE(inCloud);
}

} // namespace
} // namespace marqen::test
