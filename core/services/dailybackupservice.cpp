/*
 * Drives the daily cloud backup of the signed-in user's ledger. A timer, the application becoming
 * active and each reconnect of the connectivity service call trigger, which starts check without
 * awaiting it. run first checks the signed-in user, the stored day key and connectivity. It then
 * builds a snapshot from the ledger export and the business profile, uploads it through a backend
 * rpc, and stores the day and upload time in the settings store. After every await it re-checks
 * that the object still lives and that the same user and ledger are current, and it reports each
 * attempt through the outcome and the uploading, lastBackupAt and backupError properties. Nothing
 * runs on its own until start(); close(), also called from the destructor, stops it for good.
 */
#include "core/services/dailybackupservice.h"

#include "core/network/connectivityservice.h"
#include "core/services/backendclient.h"
#include "core/services/businessprofile.h"
#include "core/services/dailybackuppolicy.h"
#include "core/services/databaseservice.h"
#include "core/services/serviceregistry.h"
#include "core/services/settingsstore.h"
#include "core/services/supabaseservice.h"
#include "core/sync/cloudsnapshot.h"
#include "core/utils/errors.h"
#include "core/utils/ids.h"
#include "core/utils/jsonvariant.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBackup, "marqen.backup")

namespace marqen::services {

namespace {

// The backend remote procedure the upload calls with the user, device, day and snapshot.
const QString kUploadFunction = QStringLiteral("marqen_v2_upload_backup");
// Local date-time without a zone, the form the other dates of the program are written in.
const QString kUploadedFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

// Text written by run in kUploadedFormat parses with ISODateWithMs; an absent key or unparsable
// text gives a null QDateTime, which lastBackupAt then shows as no backup.
QDateTime readUploadedAt(const SettingsStore &store, const QString &userId)
{
    const auto text = store.text(DailyBackupService::kUploadedKeyPrefix + userId);
    if (!text)
        return {};
    const QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    return at.isValid() ? at.toLocalTime() : QDateTime();
}

} // namespace

// A caller-supplied clock drives both the day rule and the stored upload time; an empty one falls
// back to the current local time.
DailyBackupService::DailyBackupService(ServiceRegistry &registry, Clock clock, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    // The periodic check starts only with start(), not here.
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DailyBackupService::trigger);
}

DailyBackupService::~DailyBackupService()
{
    // Stops the timer and drops the connections so that no trigger reaches an object being
    // destroyed.
    close();
}

QCoro::Task<bool> DailyBackupService::check()
{
    // Keeps the first-day and once-a-day rules; the signed-in, online and not-busy conditions
    // apply either way.
    return run(false);
}

QCoro::Task<bool> DailyBackupService::backUpNow()
{
    // Skips the day rules only: it still needs a signed-in user, connectivity and no upload in
    // flight.
    return run(true);
}

QCoro::Task<DailyBackupService::Json> DailyBackupService::snapshotFor(QString userId)
{
    // Both read before the one wait, so that nothing of this object is touched after it.
    const QVariantMap profile = BusinessProfile::values(settings(), userId);
    auto *database = m_registry.find<DatabaseService>();
    if (!database)
        throw StateError(QStringLiteral("No ledger is open"));
    // The export is the only await, so the profile and database pointer are used before the object
    // could go away.
    auto exporting = database->dao().exportLocalSnapshot();
    Json exported = co_await std::move(exporting);
    // The profile map is converted to JSON and merged with the export into one cloud snapshot.
    co_return sync::CloudSnapshot::fromLocalExport(std::move(exported), jsonFromVariant(QVariant(profile)));
}

QCoro::Task<bool> DailyBackupService::run(bool ignoreDayRule)
{
    // One attempt at a time.
    if (m_uploading) {
        // A run that overlaps one in flight only records Busy and leaves the running attempt's
        // state alone.
        m_outcome = Outcome::Busy;
        co_return false;
    }
    if (m_closed)
        co_return false;

    QString user;
    QString today;
    try {
        // Rebinds to the connectivity service registered now before its online state is read
        // below.
        followConnectivity();

        // Another user (or nobody): what is shown belonged to the previous one.
        const std::optional<QString> signedIn = signedInUser();
        // Sign-out compares nullopt with the previous id, so it also clears the shown time and
        // error.
        if (signedIn != m_previousUser) {
            m_previousUser = signedIn;
            setLastBackupAt({});
            setBackupError({});
        }
        if (!signedIn) {
            finish(Outcome::SignedOut);
            co_return false;
        }
        user = *signedIn;
        SettingsStore &store = settings();

        // Reloaded on every run so the property shows this user's last upload even when nothing is
        // uploaded.
        setLastBackupAt(readUploadedAt(store, user));

        const QDateTime now = m_clock();
        // The same day string is sent as backup_day and stored as the day key after success.
        today = DailyBackupPolicy::day(now);

        // A user's first day on a device is not backed up; the first backup comes after the next midnight.
        const QString dayKey = kDayKeyPrefix + user;
        const std::optional<QString> stored = store.text(dayKey);
        // Example: a user new on this device has no key, so today is stored and FirstDay returned;
        // a later check on the same day finds the key and leaves it to due. With backUpNow nothing
        // is written here.
        if (!stored && !ignoreDayRule) {
            store.setText(dayKey, today);
            finish(Outcome::FirstDay);
            co_return false;
        }

        if (!ignoreDayRule && !DailyBackupPolicy::due(now, stored)) {
            finish(Outcome::AlreadyBackedUp);
            co_return false;
        }
        const auto *connectivity = m_registry.find<network::ConnectivityService>();
        // A missing connectivity service counts as offline.
        if (!connectivity || !connectivity->isOnline()) {
            finish(Outcome::Offline);
            co_return false;
        }
    } catch (const std::exception &e) {
        // Nothing was attempted: no message for the user.
        qCWarning(lcBackup) << "The daily backup check could not run:" << e.what();
        // backupError is not set, and uploading was never raised, so nothing needs undoing.
        m_failureDetail = errorText(e);
        m_outcome = Outcome::Failed;
        co_return false;
    }

    // From here until the end m_uploading stays true, so overlapping runs report Busy.
    setUploading(true);
    // The QPointer turns null if the object is destroyed during an await; each resume checks it
    // before touching members.
    QPointer<DailyBackupService> self(this);
    bool uploaded = false;
    std::optional<QString> failure;
    try {
        // The single-pass loop lets each abandoned case break out to the shared cleanup that
        // clears uploading.
        do {
            if (!stillValid(user)) {
                finish(Outcome::Abandoned);
                break;
            }
            auto building = snapshotFor(user);
            const Json snapshot = co_await std::move(building);
            if (!self)
                co_return false;
            const std::string text = snapshot.dump();
            // The size is that of the serialised JSON text; anything over kMaxBackupBytes becomes
            // a failure below with the retry message.
            if (static_cast<qint64>(text.size()) > kMaxBackupBytes)
                throw StateError(kTooLarge);

            // The device's name among the user's backups, kept for ever.
            SettingsStore &store = settings();
            QString device = store.text(kDeviceIdKey).value_or(QString());
            // The device id is created once when absent and then reused for every later upload
            // from this device.
            if (device.isEmpty())
                device = QString::fromStdString(newId());
            store.setText(kDeviceIdKey, device);

            // Checked again because the user or ledger may have changed while the snapshot was
            // built.
            if (!stillValid(user)) {
                finish(Outcome::Abandoned);
                break;
            }
            BackendClient *client = m_registry.get<SupabaseService>().client();
            const Json params{{"expected_user", user.toStdString()},
                              {"device", device.toStdString()},
                              {"backup_day", today.toStdString()},
                              {"payload", snapshot}};
            auto uploading = client->rpc(kUploadFunction, params, BackendClient::kWriteTimeoutMs);
            co_await std::move(uploading);
            if (!self)
                co_return false;

            // A user change during the upload leaves the day key unwritten, so nothing is recorded
            // for the new user.
            if (!stillValid(user)) {
                finish(Outcome::Abandoned);
                break;
            }
            SettingsStore &after = settings();
            // The day key is written only here, after a successful upload; every failure leaves
            // it, so the next trigger retries.
            after.setText(kDayKeyPrefix + user, today);
            // Stored in local time without a zone; readUploadedAt reads it back.
            const QDateTime at = m_clock().toLocalTime();
            setLastBackupAt(at);
            after.setText(kUploadedKeyPrefix + user, at.toString(kUploadedFormat));
            setBackupError({});
            finish(Outcome::Uploaded);
            uploaded = true;
        } while (false);
    } catch (const std::exception &e) {
        // Catches the size error above and any error from the snapshot or the rpc.
        failure = errorText(e);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self)
        co_return false;

    // The day key stays, so the next trigger tries again. A failure after the user changed (the backend then
    // refuses the other user's session) is no message for the new user.
    if (failure) {
        // An error is shown only while the same user and ledger are still current.
        if (stillValid(user)) {
            qCWarning(lcBackup) << "The daily backup upload failed:" << *failure;
            m_failureDetail = *failure;
            setBackupError(kRetryMessage);
            m_outcome = Outcome::Failed;
        } else {
            finish(Outcome::Abandoned);
        }
    }

    // Reached by success, abandonment and failure alike, so uploading is always cleared unless the
    // object is gone.
    setUploading(false);
    co_return uploaded;
}

void DailyBackupService::start()
{
    // Idempotent, and refused after close.
    if (m_started || m_closed)
        return;
    m_started = true;
    m_timer.start();
    // Called after m_started is set because followConnectivity does nothing before that.
    followConnectivity();
    // Only a QGuiApplication reports application states; the handler triggers when the application
    // becomes active.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_applicationStateConnection = connect(application, &QGuiApplication::applicationStateChanged, this,
                                               [this](Qt::ApplicationState state) {
                                                   if (state == Qt::ApplicationActive)
                                                       trigger();
                                               });
    }
    // The first check runs at once rather than after the first timer interval.
    trigger();
}

void DailyBackupService::close()
{
    if (m_closed)
        return;
    // m_closed also stops trigger, run and stillValid from proceeding.
    m_closed = true;
    m_timer.stop();
    disconnect(m_reconnectConnection);
    disconnect(m_applicationStateConnection);
    m_connectivity.clear();
}

void DailyBackupService::trigger()
{
    if (m_closed)
        return;
    // Runs on by itself; check() never throws.
    auto checking = check();
    Q_UNUSED(checking);
}

void DailyBackupService::followConnectivity()
{
    // The connectivity service may be replaced; listen to the one registered now.
    if (!m_started || m_closed)
        return;
    auto *current = m_registry.find<network::ConnectivityService>();
    // The same service keeps its connection; a destroyed one reads as null through the QPointer
    // and is replaced.
    if (current == m_connectivity.data())
        return;
    disconnect(m_reconnectConnection);
    m_connectivity = current;
    if (current)
        m_reconnectConnection =
            connect(current, &network::ConnectivityService::reconnected, this, &DailyBackupService::trigger);
}

std::optional<QString> DailyBackupService::signedInUser()
{
    const auto *supabase = m_registry.find<SupabaseService>();
    if (!supabase)
        return std::nullopt;
    const QString userId = supabase->currentUserId();
    // An empty id counts as signed out.
    if (userId.isEmpty())
        return std::nullopt;
    return userId;
}

bool DailyBackupService::stillValid(const QString &userId)
{
    if (m_closed || signedInUser() != userId)
        return false;
    // The ledger switches only after the session has; until then the open file is another account's.
    const auto *database = m_registry.find<DatabaseService>();
    // Example: right after a switch to user B the session already says B, but the ledger still
    // belongs to A, so this returns false.
    return database && database->currentAccount() == userId;
}

SettingsStore &DailyBackupService::settings()
{
    return m_registry.get<SettingsStore>();
}

void DailyBackupService::setUploading(bool uploading)
{
    // Signals fire only on a real change, so the repeated resets in run emit nothing when the
    // value is already empty.
    if (m_uploading == uploading)
        return;
    m_uploading = uploading;
    emit uploadingChanged();
}

void DailyBackupService::setLastBackupAt(const QDateTime &at)
{
    if (m_lastBackupAt == at)
        return;
    m_lastBackupAt = at;
    emit lastBackupAtChanged();
}

void DailyBackupService::setBackupError(const QString &message)
{
    if (m_backupError == message)
        return;
    m_backupError = message;
    emit backupErrorChanged();
}

void DailyBackupService::finish(Outcome outcome)
{
    m_outcome = outcome;
    // The failure detail survives only a Failed outcome.
    if (outcome != Outcome::Failed)
        m_failureDetail.clear();
}

} // namespace marqen::services
