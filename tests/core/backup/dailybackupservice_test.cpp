/*
 * Tests the pure day rule of DailyBackupPolicy on a table of cases, then DailyBackupService
 * against a running backend with a clock the test sets, then the backup-now command of marqen-cli.
 * The service fixture signs up a fresh user in an AppInstance over a temporary directory, builds
 * the service from the registry's collaborators with a clock lambda that returns m_now, and waits
 * until connectivity reports online. Tests move m_now between testDay values, call check, and read
 * the stored day key from settings and the uploaded rows from the backend. useConnectivity swaps
 * the connectivity and rebuilds the service, whose memory lives in the settings store.
 * passFirstDay records day 10 and moves the clock to day 11, so the next check is due.
 */
#include "support/authfixture.h"
#include "support/authtestbackend.h"

#include "core/network/connectivityservice.h"
#include "core/network/reachabilitychecker.h"
#include "core/auth/authservice.h"
#include "core/backend/backendclient.h"
#include "core/settings/businessprofile.h"
#include "core/backup/dailybackuppolicy.h"
#include "core/backup/dailybackupservice.h"
#include "core/backup/backupverifier.h"
#include "core/settings/settingsstore.h"
#include "core/backend/supabaseservice.h"
#include "core/sync/cloudsnapshot.h"
#include "core/base/waitfor.h"
#include "features/customers/customerrepository.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace marqen::test {
namespace {

using network::ConnectivityService;
using network::ReachabilityChecker;
using backup::DailyBackupPolicy;
using backup::DailyBackupService;
using Outcome = DailyBackupService::Outcome;
using Json = nlohmann::ordered_json;

QDateTime localAt(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    // No zone is given, so the QDateTime is in local time.
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

// The service's days in these tests, around the real date: the backend takes a backup day only within a day of its
// own UTC day, so day 12 is today in UTC, 11 yesterday and 13 tomorrow. (The local date would put day 13 two days
// ahead of the backend's wherever the local day has already turned and UTC's has not.)
QDate testDay(int day)
{
    // Shifted so that 12 maps to today's UTC date; for example testDay(10) is two days before it
    // and testDay(13) one day after it.
    return QDateTime::currentDateTimeUtc().date().addDays(day - 12);
}

QDateTime testAt(int day, int hour = 12, int minute = 0, int second = 0, int ms = 0)
{
    // Local time on the test day, noon when no time is given.
    return QDateTime(testDay(day), QTime(hour, minute, second, ms));
}

QString dayText(int day)
{
    return testDay(day).toString(Qt::ISODate);
}

// ---------------------------------------------------------------------------------------------------------------
// The day rule.

struct PolicyCase
{
    const char *name;
    QDateTime moment;
    // The last backed-up day key, or nullopt when no day has been stored.
    std::optional<QString> stored;
    // The expected key, in yyyy-MM-dd form.
    QString day;
    bool due;
};

TEST(DailyBackupPolicyTest, DayKeysAndWhenABackupIsDue)
{
    // Each case checks the key and the due answer for one moment; due holds only when a stored day
    // exists and its text sorts before the moment's key.
    const std::vector<PolicyCase> cases{
        {"no stored day: never due (first day)", localAt(2026, 3, 7), std::nullopt, "2026-03-07", false},
        {"month and day padded to two digits", localAt(2026, 3, 7, 0, 0), QStringLiteral("2026-03-06"), "2026-03-07",
         true},
        {"same day: already backed up", localAt(2026, 3, 7, 23, 59, 59, 999), QStringLiteral("2026-03-07"),
         "2026-03-07", false},
        {"first moment after local midnight", localAt(2026, 3, 8, 0, 0), QStringLiteral("2026-03-07"), "2026-03-08",
         true},
        {"several missed days: still one due", localAt(2026, 3, 11), QStringLiteral("2026-03-07"), "2026-03-11",
         true},
        {"year boundary", localAt(2027, 1, 1, 0, 0, 1), QStringLiteral("2026-12-31"), "2027-01-01", true},
        {"two-digit month against one-digit: text order holds", localAt(2026, 10, 1), QStringLiteral("2026-09-30"),
         "2026-10-01", true},
        {"clock set back: a later stored day is not due", localAt(2026, 3, 7), QStringLiteral("2026-03-09"),
         "2026-03-07", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DailyBackupPolicy::day(c.moment), c.day);
        EXPECT_EQ(DailyBackupPolicy::due(c.moment, c.stored), c.due);
    }
    // An invalid QDateTime has no day, and asking for its key throws.
    EXPECT_THROW((void)DailyBackupPolicy::day(QDateTime()), std::exception);
}

// ---------------------------------------------------------------------------------------------------------------
// The service against the backend stand-in, with a clock the test sets.

struct BackupRow
{
    QString day;
    QString device;
    qint64 sizeBytes = 0;
    // The backup document as the backend returns it.
    Json data;
};

class DailyBackupServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets its own data directory from m_dir.
        m_app = std::make_unique<AppInstance>(m_dir.path(), BackendEnv::instance().config());
        m_email = uniqueEmail(QStringLiteral("backup"));
        m_user = m_app->signUpNew(m_email);
        // The clock lambda reads m_now on every call, so a test moves time by assigning it.
        m_service = std::make_unique<DailyBackupService>(collaborators(), [this] { return m_now; });
        // The program's connectivity answers in the background; the checks need its answer.
        ASSERT_TRUE(waitUntil([this] { return registry().get<ConnectivityService>().isOnline(); }, 10000));
    }

    void TearDown() override
    {
        m_service.reset();
        m_app.reset();
    }

    startup::ServiceRegistry &registry() { return m_app->registry(); }
    DailyBackupService::Collaborators collaborators()
    {
        return {registry().get<ledger::DatabaseService>(), registry().get<backend::SupabaseService>(),
                registry().get<ConnectivityService>(), registry().get<settings::SettingsStore>()};
    }
    settings::SettingsStore &settings() { return registry().get<settings::SettingsStore>(); }
    backend::BackendClient &client() { return *registry().get<backend::SupabaseService>().client(); }

    // Runs the check to completion; true means an upload was made.
    bool check() { return run(m_service->check()); }

    std::optional<QString> storedDay(const QString &user) const
    {
        // The day key is stored per user under kDayKeyPrefix followed by the user id.
        return m_app->registry().get<settings::SettingsStore>().text(DailyBackupService::kDayKeyPrefix + user);
    }

    // The signed-in user's backups as the backend keeps them, oldest day first.
    std::vector<BackupRow> backups()
    {
        // Rows are filtered by user, so other accounts' backups on the same backend are not
        // counted.
        const Json rows = run(client().select(QStringLiteral("marqen_v2_backups"),
                                                          QStringLiteral("backup_day,device,size_bytes,data"),
                                                          {{QStringLiteral("user_id"), m_user}}));
        std::vector<BackupRow> out;
        for (const auto &row : rows)
            out.push_back({QString::fromStdString(row.at("backup_day").get<std::string>()),
                           QString::fromStdString(row.at("device").get<std::string>()),
                           row.at("size_bytes").get<qint64>(), row.at("data")});
        // ISO dates sort correctly as text, so the string order is the day order.
        std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.day < b.day; });
        return out;
    }

    // Replaces the program's connectivity by one that probes `url` (empty: never online).
    // The service under test is made again over the new connectivity, as a program started with it would be; what
    // it remembers lives in the settings store.
    ConnectivityService &useConnectivity(const QString &url)
    {
        // The old service refers to the connectivity that is about to be removed, so it goes
        // first.
        m_service.reset();
        registry().remove<ConnectivityService>();
        // An empty url gives an empty probe address, which never reports online.
        const QUrl probe = url.isEmpty() ? QUrl() : QUrl(url + QStringLiteral("/auth/v1/health"));
        auto &service = registry().put(std::make_unique<ConnectivityService>(
            std::make_unique<ReachabilityChecker>(probe, BackendEnv::instance().config().key.toUtf8(), 100, 2000),
            false));
        run(service.start());
        m_service = std::make_unique<DailyBackupService>(collaborators(), [this] { return m_now; });
        return service;
    }

    // Day 1 seen (the day key stored), the clock on the next morning: the next check is due.
    void passFirstDay()
    {
        // The first check on day 10 only stores the day key and returns false.
        m_now = testAt(10, 9, 0);
        ASSERT_FALSE(check());
        m_now = testAt(11, 8, 30);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<AppInstance> m_app;
    QString m_email;
    QString m_user;
    QDateTime m_now;
    std::unique_ptr<DailyBackupService> m_service;
};

TEST_F(DailyBackupServiceTest, FirstDayStoresTheDayOnlyThenOneUploadAfterMidnight)
{
    customers::CustomerRepository customers(registry().get<ledger::DatabaseService>());
    run(customers.create(QStringLiteral("عميل النسخة"), QStringLiteral("0100"), std::nullopt));
    // The printer setting is expected to stay out of the uploaded profile; only the name travels.
    settings::BusinessProfile::save(settings(), m_user,
                                    {{QStringLiteral("name"), QStringLiteral("متجر")},
                                     {QStringLiteral("printer"), QStringLiteral("local-only")}});

    m_now = testAt(10, 9, 0);
    EXPECT_FALSE(check());
    EXPECT_EQ(m_service->lastOutcome(), Outcome::FirstDay);
    EXPECT_EQ(storedDay(m_user), dayText(10));
    // Still day 10 at its last millisecond: nothing is due, and the device id is not created
    // before the first upload.
    m_now = testAt(10, 23, 59, 59, 999);
    EXPECT_FALSE(check());
    EXPECT_TRUE(backups().empty());
    EXPECT_FALSE(m_service->lastBackupAt().isValid());
    EXPECT_FALSE(settings().contains(DailyBackupService::kDeviceIdKey));

    // One millisecond into day 11 the stored day 10 is older, so the check uploads.
    m_now = testAt(11, 0, 0, 1);
    QSignalSpy uploading(m_service.get(), &DailyBackupService::uploadingChanged);
    EXPECT_TRUE(check());
    EXPECT_EQ(uploading.count(), 2); // set, then cleared
    EXPECT_FALSE(m_service->uploading());
    EXPECT_EQ(storedDay(m_user), dayText(11));
    EXPECT_EQ(m_service->lastBackupAt(), m_now);
    EXPECT_TRUE(m_service->backupError().isEmpty());

    const auto device = settings().text(DailyBackupService::kDeviceIdKey);
    ASSERT_TRUE(device.has_value());
    // The device id is made as a random (version 4) UUID.
    EXPECT_EQ(QUuid::fromString(*device).version(), QUuid::Random);
    auto rows = backups();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].day, dayText(11));
    EXPECT_EQ(rows[0].device, *device);
    // The backup is the normalised snapshot with the profile's travelling members only.
    const Json expected = run(m_service->snapshotFor(m_user));
    EXPECT_TRUE(sync::CloudSnapshot::same(rows[0].data, expected));
    EXPECT_EQ(rows[0].data.at("customers").size(), 1u);
    EXPECT_EQ(rows[0].data.at("business_profile"), Json({{"name", "متجر"}}));

    // Later the same day: nothing more.
    m_now = testAt(11, 18, 0);
    EXPECT_FALSE(check());
    EXPECT_EQ(m_service->lastOutcome(), Outcome::AlreadyBackedUp);
    EXPECT_EQ(backups().size(), 1u);

    // A new service (a program restart) shows the stored time of the last upload.
    DailyBackupService restarted(collaborators(), [this] { return m_now; });
    EXPECT_FALSE(run(restarted.check()));
    EXPECT_EQ(restarted.lastBackupAt(), testAt(11, 0, 0, 1));
    // The device keeps its name across uploads.
    m_now = testAt(12, 7, 0);
    EXPECT_TRUE(check());
    rows = backups();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].day, dayText(12));
    EXPECT_EQ(rows[1].device, *device);
}

TEST_F(DailyBackupServiceTest, TheUploadedBackupIsReadBackAndCheckedAsAnImportWould)
{
    customers::CustomerRepository customers(registry().get<ledger::DatabaseService>());
    run(customers.create(QStringLiteral("عميل التحقق"), QStringLiteral("0100"), std::nullopt));
    passFirstDay();
    // Connected after passFirstDay, so only this upload's announcements are counted.
    QSignalSpy announced(m_service.get(), &DailyBackupService::lastBackupAtChanged);
    ASSERT_TRUE(check());
    // The upload time, then once more with the verification beside it.
    EXPECT_EQ(announced.count(), 2);
    // The verification record is kept in settings for each user.
    const auto record = backup::BackupVerifier::load(settings(), m_user);
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->ok) << record->message.toStdString();
    EXPECT_EQ(record->day, dayText(11));
    EXPECT_EQ(record->at, m_now);

    // What was checked is what the backend keeps: the same text passes the import's parse with its counts.
    const QByteArray stored =
        run(backup::BackupVerifier::fetch(client(), m_user, *settings().text(DailyBackupService::kDeviceIdKey),
                                          dayText(11)));
    const auto verdict = backup::BackupVerifier::verify(stored, m_user);
    EXPECT_TRUE(verdict.ok) << verdict.message.toStdString();
    EXPECT_EQ(verdict.customers, 1u);

    // The command line reads the latest one back too, and records it.
    QTemporaryDir cliDir;
    const backend::BackendConfig backend = BackendEnv::instance().config();
    // The command line signs in from these variables; they are removed as soon as it exits.
    qputenv("MARQEN_EMAIL", m_email.toUtf8());
    qputenv("MARQEN_PASSWORD", "secret-pass");
    const CliResult cli = runCli(cliDir.path(), {QStringLiteral("--backend"), backend.url, QStringLiteral("--backend-key"),
                                                 backend.key, QStringLiteral("--json"), QStringLiteral("backup-verify")});
    qunsetenv("MARQEN_EMAIL");
    qunsetenv("MARQEN_PASSWORD");
    ASSERT_EQ(cli.exitCode, 0) << cli.out.toStdString() << cli.err.toStdString();
    const Json answer = Json::parse(cli.out.toStdString());
    EXPECT_EQ(answer["ok"], true);
    EXPECT_EQ(answer["customers"], 1);
}

TEST_F(DailyBackupServiceTest, OfflineForThreeDaysThenOneUploadDatedTheDayItComesBack)
{
    passFirstDay();
    // With an empty probe every check reports Offline with no error, and the day key stays at day
    // 10.
    useConnectivity(QString());
    for (int day = 11; day <= 13; ++day) {
        m_now = testAt(day, 10, 0);
        EXPECT_FALSE(check());
        EXPECT_EQ(m_service->lastOutcome(), Outcome::Offline);
        EXPECT_TRUE(m_service->backupError().isEmpty());
        EXPECT_FALSE(m_service->uploading());
    }
    EXPECT_EQ(storedDay(m_user), dayText(10));
    EXPECT_TRUE(backups().empty());

    // Back online with the clock still on day 13: one upload dated 13, then the same day is no
    // longer due.
    useConnectivity(BackendEnv::instance().config().url);
    EXPECT_TRUE(check());
    EXPECT_FALSE(check());
    const auto rows = backups();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].day, dayText(13));
}

TEST_F(DailyBackupServiceTest, StartChecksAtOnceAndAgainWhenTheConnectionReturns)
{
    passFirstDay();
    ExtraGateway probeTarget;
    // The probe target starts stopped, so connectivity begins offline.
    probeTarget.stop();
    auto &connectivity = useConnectivity(probeTarget.url());
    ASSERT_FALSE(connectivity.isOnline());

    // start runs a check at once, which finds the service offline.
    m_service->start();
    EXPECT_EQ(m_service->lastOutcome(), Outcome::Offline);
    EXPECT_TRUE(backups().empty());

    probeTarget.start();
    // Starting the gateway brings connectivity online, and the service's reconnection check
    // uploads day 11; the wait is up to ten seconds.
    ASSERT_TRUE(waitUntil([this] { return m_service->lastOutcome() == Outcome::Uploaded; }, 10000));
    const auto rows = backups();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].day, dayText(11));

    // Closed: reconnections start nothing.
    m_service->close();
    // Day 12 would be due, so any check started by the reconnection would show up as a new row.
    m_now = testAt(12, 8, 0);
    probeTarget.stop();
    ASSERT_TRUE(waitUntil([&] { return !connectivity.isOnline(); }, 10000));
    probeTarget.start();
    ASSERT_TRUE(waitUntil([&] { return connectivity.isOnline(); }, 10000));
    // A reconnection starts its check within the announcement; a closed service started none.
    EXPECT_FALSE(m_service->uploading());
    EXPECT_EQ(m_service->lastOutcome(), Outcome::Uploaded);
    EXPECT_EQ(backups().size(), 1u);
}

TEST_F(DailyBackupServiceTest, SnapshotOfExactlyTheLimitIsUploadedAndOneByteMoreIsNot)
{
    passFirstDay();
    // A profile name of n ASCII letters adds exactly n bytes to the document's text.
    settings::BusinessProfile::save(settings(), m_user, {{QStringLiteral("name"), QString()}});
    const Json base = run(m_service->snapshotFor(m_user));
    const qint64 baseBytes = static_cast<qint64>(base.dump().size());

    struct SizeCase
    {
        const char *name;
        qint64 bytes;
        bool uploaded;
    };
    // The over-limit case runs first: it leaves the day key unchanged, so the exact-limit case is
    // still due. In the other order, the second check would find the day already backed up.
    const std::vector<SizeCase> cases{
        {"one byte over the limit", DailyBackupService::kMaxBackupBytes + 1, false},
        {"exactly the limit", DailyBackupService::kMaxBackupBytes, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings::BusinessProfile::save(settings(), m_user,
                                        {{QStringLiteral("name"), QString(c.bytes - baseBytes, QLatin1Char('x'))}});
        const auto dayBefore = storedDay(m_user);
        EXPECT_EQ(check(), c.uploaded);
        if (c.uploaded) {
            EXPECT_TRUE(m_service->backupError().isEmpty());
            EXPECT_EQ(storedDay(m_user), DailyBackupPolicy::day(m_now));
        } else {
            EXPECT_EQ(m_service->backupError(), QStringLiteral("تعذر رفع النسخة؛ ستُعاد المحاولة عند الاتصال أو فتح التطبيق"));
            EXPECT_EQ(m_service->lastFailureDetail(), QStringLiteral("BACKUP_TOO_LARGE"));
            // A refused upload leaves the stored day as it was, so the next trigger tries again.
            EXPECT_EQ(storedDay(m_user), dayBefore);
        }
    }
    // The backend measured the same text.
    const auto rows = backups();
    ASSERT_EQ(rows.size(), 1u);
    // The backend's recorded size equals the limit, so the service and the backend count the same
    // bytes.
    EXPECT_EQ(rows[0].sizeBytes, DailyBackupService::kMaxBackupBytes);
}

TEST_F(DailyBackupServiceTest, BackendRefusalKeepsTheDayAndSetsTheRetryMessageUntilAnUploadSucceeds)
{
    passFirstDay();
    // The backend refuses device names longer than 100 characters.
    settings().setText(DailyBackupService::kDeviceIdKey, QString(101, QLatin1Char('d')));
    // Connected before the failing check, so the count covers only that one change of the error
    // text.
    QSignalSpy errors(m_service.get(), &DailyBackupService::backupErrorChanged);
    EXPECT_FALSE(check());
    EXPECT_EQ(m_service->lastOutcome(), Outcome::Failed);
    EXPECT_EQ(m_service->backupError(), QStringLiteral("تعذر رفع النسخة؛ ستُعاد المحاولة عند الاتصال أو فتح التطبيق"));
    EXPECT_TRUE(m_service->lastFailureDetail().contains(QStringLiteral("INVALID_DEVICE")));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(m_service->uploading());
    EXPECT_EQ(storedDay(m_user), dayText(10));
    // No upload time is stored for the user after a failure.
    EXPECT_FALSE(settings().contains(DailyBackupService::kUploadedKeyPrefix + m_user));
    EXPECT_TRUE(backups().empty());

    // The next trigger the same day tries again.
    settings().setText(DailyBackupService::kDeviceIdKey, QStringLiteral("shop-laptop"));
    EXPECT_TRUE(check());
    EXPECT_TRUE(m_service->backupError().isEmpty());
    const auto rows = backups();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].device, QStringLiteral("shop-laptop"));
}

TEST_F(DailyBackupServiceTest, AnotherUserClearsTheShownValuesBeforeHisOwnAreRead)
{
    passFirstDay();
    // An upload on day 11, then a refused one on day 12, leave both an upload time and an error on
    // show for m_user.
    ASSERT_TRUE(check());
    m_now = testAt(12, 9, 0);
    settings().setText(DailyBackupService::kDeviceIdKey, QString(101, QLatin1Char('d')));
    ASSERT_FALSE(check());
    ASSERT_TRUE(m_service->lastBackupAt().isValid());
    ASSERT_FALSE(m_service->backupError().isEmpty());
    settings().setText(DailyBackupService::kDeviceIdKey, QStringLiteral("shop-laptop"));

    struct UserCase
    {
        const char *name;
        std::optional<QString> storedUpload;
        QDateTime shown;
    };
    const std::vector<UserCase> cases{
        {"a user without uploads shows none", std::nullopt, QDateTime()},
        {"a user with an upload shows his own", QStringLiteral("2031-05-01T07:08:09.010"),
         localAt(2031, 5, 1, 7, 8, 9, 10)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Signs the app in as the new account, which the following check sees.
        const QString other = m_app->signUpNew(uniqueEmail(QStringLiteral("other")));
        if (c.storedUpload)
            settings().setText(DailyBackupService::kUploadedKeyPrefix + other, *c.storedUpload);
        // Only the day key is stored on his first day; the values shown are his own, or none, and
        // the previous user's error is cleared.
        EXPECT_FALSE(check()); // his first day here
        EXPECT_EQ(m_service->lastOutcome(), Outcome::FirstDay);
        EXPECT_EQ(m_service->lastBackupAt(), c.shown);
        EXPECT_TRUE(m_service->backupError().isEmpty());
    }

    // Signed out: nothing shown, nothing attempted.
    run(registry().get<auth::AuthService>().signOut());
    EXPECT_FALSE(check());
    EXPECT_EQ(m_service->lastOutcome(), Outcome::SignedOut);
    EXPECT_FALSE(m_service->lastBackupAt().isValid());
}

TEST_F(DailyBackupServiceTest, UserChangeDuringTheAttemptStoresNothingAndAConcurrentCheckIsRefused)
{
    passFirstDay();
    // Not awaited: the check runs until its first suspension and then waits.
    auto attempt = m_service->check();
    // The attempt is waiting for the ledger export or the backend.
    ASSERT_TRUE(m_service->uploading());
    // A second check while one is running returns false at once with Busy.
    EXPECT_FALSE(run(m_service->check()));
    EXPECT_EQ(m_service->lastOutcome(), Outcome::Busy);

    auto signingOut = client().signOut(); // the session ends here at once
    // The attempt finds the session gone and ends as Abandoned, with no day, upload time or error
    // stored.
    EXPECT_FALSE(run(std::move(attempt)));
    run(std::move(signingOut));
    EXPECT_EQ(m_service->lastOutcome(), Outcome::Abandoned);
    EXPECT_FALSE(m_service->uploading());
    EXPECT_TRUE(m_service->backupError().isEmpty());
    EXPECT_EQ(storedDay(m_user), dayText(10));
    EXPECT_FALSE(settings().contains(DailyBackupService::kUploadedKeyPrefix + m_user));
    EXPECT_FALSE(m_service->lastBackupAt().isValid());
}

// ---------------------------------------------------------------------------------------------------------------
// marqen-cli backup-now, signed in from the environment as a one-shot tool is.

// Sets (or, without a value, removes) an environment variable of this process and its children for one scope.
class ScopedEnv
{
public:
    // Remembers the variable's previous value, or that it was unset, before changing it.
    ScopedEnv(const char *name, std::optional<QString> value)
        : m_name(name), m_previous(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    // Puts back the previous value, or removes the variable if it was unset before.
    ~ScopedEnv()
    {
        if (m_previous)
            qputenv(m_name, *m_previous);
        else
            qunsetenv(m_name);
    }

private:
    // Kept as a pointer, so the name must outlive the object; every call passes a string literal.
    const char *m_name;
    std::optional<QByteArray> m_previous;
};

TEST(BackupNowCommandTest, RecordsTheFirstDayThenForceUploadsAndTheDayRuleHolds)
{
    QTemporaryDir dir;
    const auto backend = BackendEnv::instance().config();
    const QString email = uniqueEmail(QStringLiteral("cli-backup"));
    {
        AppInstance app(dir.path(), backend);
        app.signUpNew(email, QStringLiteral("secret-pass"));
    }
    ScopedEnv user("MARQEN_EMAIL", email);
    ScopedEnv password("MARQEN_PASSWORD", QStringLiteral("secret-pass"));
    // No keyring for the tool (another test may have started one for this process): it signs in from the above.
    ScopedEnv noKeyring("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    const QStringList global{QStringLiteral("--backend"), backend.url, QStringLiteral("--backend-key"), backend.key,
                             QStringLiteral("--json")};
    // Parsed with exceptions off, so output that is not JSON gives a discarded value that the
    // is_object check rejects.
    auto backupNow = [&](const QStringList &arguments) {
        const CliResult result = runCli(dir.path(), global + QStringList{QStringLiteral("backup-now")} + arguments);
        Json answer = Json::parse(result.out.toStdString(), nullptr, false);
        return std::make_pair(result, answer);
    };

    struct CliCase
    {
        const char *name;
        QStringList arguments;
        const char *result;
        bool uploaded;
    };
    // The cases share one directory and one account and run in order, each relying on the state
    // the one before left behind.
    const std::vector<CliCase> cases{
        {"first day: recorded, nothing uploaded", {}, "first_day", false},
        {"same day again: nothing due", {}, "already_backed_up", false},
        {"forced: uploaded all the same", {QStringLiteral("--force")}, "uploaded", true},
        {"after the forced upload: nothing due", {}, "already_backed_up", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [result, answer] = backupNow(c.arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
        ASSERT_TRUE(answer.is_object()) << result.out.toStdString();
        EXPECT_EQ(answer.value("result", ""), c.result);
        // The default is the opposite of the expected value, so a missing "uploaded" key fails.
        EXPECT_EQ(answer.value("uploaded", !c.uploaded), c.uploaded);
    }
    // After the forced upload, the answer carries the upload time as text.
    const auto [result, answer] = backupNow({});
    ASSERT_TRUE(answer.is_object());
    EXPECT_TRUE(answer.at("last_backup_at").is_string());
}

TEST(BackupNowCommandTest, RefusesWithoutASignedInAccount)
{
    QTemporaryDir dir;
    const auto backend = BackendEnv::instance().config();
    // A fresh directory with no account in it; the command must fail and name the sign-in.
    const CliResult result = runCli(dir.path(), {QStringLiteral("--backend"), backend.url,
                                                 QStringLiteral("--backend-key"), backend.key,
                                                 QStringLiteral("backup-now")});
    EXPECT_NE(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Sign in first"))) << result.err.toStdString();
}

} // namespace
} // namespace marqen::test
