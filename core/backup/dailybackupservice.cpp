#include "core/backup/dailybackupservice.h"

#include "core/backup/backupverifier.h"
#include "core/ledger/ledgerquarantine.h"

#include "core/network/connectivityservice.h"
#include "core/backend/backendclient.h"
#include "core/settings/businessprofile.h"
#include "core/backup/dailybackuppolicy.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/settingsstore.h"
#include "core/backend/supabaseservice.h"
#include "core/sync/cloudsnapshot.h"
#include "core/base/errors.h"
#include "core/base/ids.h"
#include "core/base/jsonvariant.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBackup, "marqen.backup")

namespace marqen::backup {

namespace {

const QString kUploadFunction = QStringLiteral("marqen_v2_upload_backup");
// Local date-time without a zone, the form the other dates of the program are written in.
const QString kUploadedFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");

QDateTime readUploadedAt(const settings::SettingsStore &store, const QString &userId)
{
    const auto text = store.text(DailyBackupService::kUploadedKeyPrefix + userId);
    if (!text)
        return {};
    const QDateTime at = QDateTime::fromString(*text, Qt::ISODateWithMs);
    return at.isValid() ? at.toLocalTime() : QDateTime();
}

// The stored backup of that user, device and day, read back and checked; never throws.
QCoro::Task<BackupVerifier::Verdict> verifyUploaded(backend::BackendClient *client, QString user, QString device,
                                                   QString day)
{
    BackupVerifier::Verdict verdict;
    try {
        if (!client)
            throw StateError(QStringLiteral("No backend client"));
        auto fetching = BackupVerifier::fetch(*client, user, device, day);
        QByteArray text = co_await std::move(fetching);
        auto checking = BackupVerifier::verifyInBackground(std::move(text), user);
        verdict = co_await std::move(checking);
    } catch (const std::exception &e) {
        qCWarning(lcBackup) << "The uploaded backup could not be read back:" << e.what();
        verdict.ok = false;
        verdict.message = QStringLiteral("تعذرت قراءة النسخة المرفوعة من الكلاود");
    }
    co_return verdict;
}

} // namespace

DailyBackupService::DailyBackupService(Collaborators with, Clock clock, QObject *parent)
    : QObject(parent)
    , m_database(with.database)
    , m_supabase(&with.supabase)
    , m_settings(with.settings)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    m_connectivity = &with.connectivity;
    m_timer.setInterval(kCheckIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DailyBackupService::trigger);
}

DailyBackupService::~DailyBackupService()
{
    close();
}

QCoro::Task<bool> DailyBackupService::check()
{
    return run(false);
}

QCoro::Task<bool> DailyBackupService::backUpNow()
{
    return run(true);
}

QCoro::Task<DailyBackupService::Json> DailyBackupService::snapshotFor(QString userId)
{
    // Both read before the one wait, so that nothing of this object is touched after it.
    const QVariantMap profile = settings::BusinessProfile::values(settings(), userId);
    auto exporting = m_database.dao().exportLocalSnapshot();
    Json exported = co_await std::move(exporting);
    co_return sync::CloudSnapshot::fromLocalExport(std::move(exported), jsonFromVariant(QVariant(profile)));
}

QCoro::Task<bool> DailyBackupService::run(bool ignoreDayRule)
{
    // One attempt at a time.
    if (m_uploading) {
        m_outcome = Outcome::Busy;
        co_return false;
    }
    if (m_closed)
        co_return false;
    // A damaged ledger awaits the owner's choice: its empty stand-in is no backup of anything. Nothing is stored.
    if (m_database.hasDatabase() && ledger::LedgerQuarantine::pending(m_database.db()->path())) {
        m_outcome = Outcome::Abandoned;
        co_return false;
    }

    QString user;
    QString today;
    try {
        // Another user (or nobody): what is shown belonged to the previous one.
        const std::optional<QString> signedIn = signedInUser();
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
        settings::SettingsStore &store = settings();

        setLastBackupAt(readUploadedAt(store, user));

        const QDateTime now = m_clock();
        today = DailyBackupPolicy::day(now);

        // A user's first day on a device is not backed up; the first backup comes after the next midnight.
        const QString dayKey = kDayKeyPrefix + user;
        const std::optional<QString> stored = store.text(dayKey);
        if (!stored && !ignoreDayRule) {
            store.setText(dayKey, today);
            finish(Outcome::FirstDay);
            co_return false;
        }

        if (!ignoreDayRule && !DailyBackupPolicy::due(now, stored)) {
            finish(Outcome::AlreadyBackedUp);
            co_return false;
        }
        if (!m_connectivity || !m_connectivity->isOnline()) {
            finish(Outcome::Offline);
            co_return false;
        }
    } catch (const std::exception &e) {
        // Nothing was attempted: no message for the user.
        qCWarning(lcBackup) << "The daily backup check could not run:" << e.what();
        m_failureDetail = errorText(e);
        m_outcome = Outcome::Failed;
        co_return false;
    }

    setUploading(true);
    QPointer<DailyBackupService> self(this);
    bool uploaded = false;
    QString uploadedDevice;
    std::optional<QString> failure;
    try {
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
            if (static_cast<qint64>(text.size()) > kMaxBackupBytes)
                throw StateError(kTooLarge);

            // The device's name among the user's backups, kept for ever.
            settings::SettingsStore &store = settings();
            QString device = store.text(kDeviceIdKey).value_or(QString());
            if (device.isEmpty())
                device = QString::fromStdString(newId());
            store.setText(kDeviceIdKey, device);

            if (!stillValid(user)) {
                finish(Outcome::Abandoned);
                break;
            }
            backend::BackendClient *client = m_supabase ? m_supabase->client() : nullptr;
            if (!client)
                throw StateError(QStringLiteral("No backend client"));
            const Json params{{"expected_user", user.toStdString()},
                              {"device", device.toStdString()},
                              {"backup_day", today.toStdString()},
                              {"payload", snapshot}};
            auto uploading = client->rpc(kUploadFunction, params, backend::BackendClient::kWriteTimeoutMs);
            co_await std::move(uploading);
            if (!self)
                co_return false;

            if (!stillValid(user)) {
                finish(Outcome::Abandoned);
                break;
            }
            settings::SettingsStore &after = settings();
            after.setText(kDayKeyPrefix + user, today);
            const QDateTime at = m_clock().toLocalTime();
            setLastBackupAt(at);
            after.setText(kUploadedKeyPrefix + user, at.toString(kUploadedFormat));
            setBackupError({});
            finish(Outcome::Uploaded);
            uploaded = true;
            uploadedDevice = device;
        } while (false);
    } catch (const std::exception &e) {
        failure = errorText(e);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!self)
        co_return false;

    // The day key stays, so the next trigger tries again. A failure after the user changed (the backend then
    // refuses the other user's session) is no message for the new user.
    if (failure) {
        if (stillValid(user)) {
            qCWarning(lcBackup) << "The daily backup upload failed:" << *failure;
            m_failureDetail = *failure;
            setBackupError(kRetryMessage);
            m_outcome = Outcome::Failed;
        } else {
            finish(Outcome::Abandoned);
        }
    }

    // The backup just stored is read back and checked as an import would; the verdict is kept beside the upload
    // time, which is announced again once it is there.
    if (uploaded) {
        backend::BackendClient *client = m_supabase ? m_supabase->client() : nullptr;
        auto verifying = verifyUploaded(client, user, uploadedDevice, today);
        const BackupVerifier::Verdict verdict = co_await std::move(verifying);
        if (!self)
            co_return uploaded;
        if (stillValid(user)) {
            if (!verdict.ok)
                qCWarning(lcBackup) << "The uploaded backup of" << today
                                    << "would not pass an import:" << verdict.message;
            BackupVerifier::store(settings(), user, {m_clock().toLocalTime(), today, verdict.ok, verdict.message});
            emit lastBackupAtChanged();
        }
    }
    setUploading(false);
    co_return uploaded;
}

void DailyBackupService::start()
{
    if (m_started || m_closed)
        return;
    m_started = true;
    m_timer.start();
    if (m_connectivity)
        m_reconnectConnection =
            connect(m_connectivity, &network::ConnectivityService::reconnected, this, &DailyBackupService::trigger);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_applicationStateConnection = connect(application, &QGuiApplication::applicationStateChanged, this,
                                               [this](Qt::ApplicationState state) {
                                                   if (state == Qt::ApplicationActive)
                                                       trigger();
                                               });
    }
    // The first reachability answer sends no reconnect, so the start-up check waits for that answer itself.
    if (m_connectivity && !m_connectivity->hasAnswered() && !m_connectivity->isClosed())
        m_firstAnswerConnection = connect(m_connectivity, &network::ConnectivityService::firstAnswer, this, [this] {
            disconnect(m_firstAnswerConnection);
            trigger();
        });
    else
        trigger();
}

void DailyBackupService::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_timer.stop();
    disconnect(m_reconnectConnection);
    disconnect(m_firstAnswerConnection);
    disconnect(m_applicationStateConnection);
}

void DailyBackupService::trigger()
{
    if (m_closed)
        return;
    // Runs on by itself; check() never throws.
    auto checking = check();
    Q_UNUSED(checking);
}

std::optional<QString> DailyBackupService::signedInUser()
{
    if (!m_supabase)
        return std::nullopt;
    const QString userId = m_supabase->currentUserId();
    if (userId.isEmpty())
        return std::nullopt;
    return userId;
}

bool DailyBackupService::stillValid(const QString &userId)
{
    if (m_closed || signedInUser() != userId)
        return false;
    // The ledger switches only after the session has; until then the open file is another account's.
    return m_database.currentAccount() == userId;
}

void DailyBackupService::setUploading(bool uploading)
{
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
    if (outcome != Outcome::Failed)
        m_failureDetail.clear();
}

} // namespace marqen::backup
