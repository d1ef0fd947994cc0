#pragma once

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace marqen::network {
class ConnectivityService;
}
namespace marqen::backend {
class SupabaseService;
}
namespace marqen::ledger {
class DatabaseService;
}
namespace marqen::settings {
class SettingsStore;
}

namespace marqen::backup {


// Uploads one dated backup of the signed-in account's ledger per local day and device. It is not recreated on
// account switches: every check asks the database holder and the backend client who is signed in now.
class DailyBackupService final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    // Invalid when the current user has no successful upload on record.
    Q_PROPERTY(QDateTime lastBackupAt READ lastBackupAt NOTIFY lastBackupAtChanged)
    // Empty when the last attempt did not fail.
    Q_PROPERTY(QString backupError READ backupError NOTIFY backupErrorChanged)

public:
    using Clock = std::function<QDateTime()>;
    using Json = nlohmann::ordered_json;

    // UTF-8 bytes of the snapshot's JSON text.
    static constexpr qint64 kMaxBackupBytes = 10485760;
    static constexpr int kCheckIntervalMs = 60000;

    static inline const QString kDayKeyPrefix = QStringLiteral("daily_backup_day:");
    static inline const QString kUploadedKeyPrefix = QStringLiteral("daily_backup_uploaded:");
    static inline const QString kDeviceIdKey = QStringLiteral("backup_device_id");
    static inline const QString kRetryMessage =
        QStringLiteral("تعذر رفع النسخة؛ ستُعاد المحاولة عند الاتصال أو فتح التطبيق");
    static inline const QString kTooLarge = QStringLiteral("BACKUP_TOO_LARGE");

    // How the last check ended.
    enum class Outcome {
        NotChecked,
        Busy,            // an upload was already under way
        SignedOut,       // nobody signed in, or no backend client
        FirstDay,        // the user's first day on this device: the day was recorded, nothing uploaded
        AlreadyBackedUp, // today is already backed up
        Offline,
        Uploaded,
        Abandoned, // the signed-in user (or the open ledger) changed during the attempt; nothing stored
        Failed,    // the attempt failed; backupError is set
    };
    Q_ENUM(Outcome)

    // What a check reads and talks to; each must outlive the service.
    struct Collaborators
    {
        ledger::DatabaseService &database;
        backend::SupabaseService &supabase;
        network::ConnectivityService &connectivity;
        settings::SettingsStore &settings;
    };

    // `clock` gives the current local time; empty: the system clock.
    explicit DailyBackupService(Collaborators with, Clock clock = {}, QObject *parent = nullptr);
    ~DailyBackupService() override;

    [[nodiscard]] bool uploading() const { return m_uploading; }
    [[nodiscard]] QDateTime lastBackupAt() const { return m_lastBackupAt; }
    [[nodiscard]] QString backupError() const { return m_backupError; }
    [[nodiscard]] Outcome lastOutcome() const { return m_outcome; }
    // What made the last failed attempt fail (a backend refusal, "BACKUP_TOO_LARGE", …); empty otherwise.
    [[nodiscard]] QString lastFailureDetail() const { return m_failureDetail; }

    // Uploads today's backup when one is due and the device is online. True when a backup was uploaded in this
    // call. Never throws.
    QCoro::Task<bool> check();
    // The same check without the day rule: a backup dated today even on the user's first day or when today is
    // already backed up. For a backup the user asks for; offline and a busy service still give false.
    QCoro::Task<bool> backUpNow();

    // The document a backup of the user holds: the open ledger's export with the user's business profile,
    // normalised as the cloud copy is.
    QCoro::Task<Json> snapshotFor(QString userId);

    // One check as soon as connectivity has its first answer, then every minute, on every reconnection and whenever
    // the application becomes active.
    void start();
    // Stops the timer and the listeners; a check under way stores nothing more.
    void close();

signals:
    void uploadingChanged();
    void lastBackupAtChanged();
    void backupErrorChanged();

private:
    QCoro::Task<bool> run(bool ignoreDayRule);
    void trigger();
    [[nodiscard]] std::optional<QString> signedInUser();
    [[nodiscard]] bool stillValid(const QString &userId);
    [[nodiscard]] settings::SettingsStore &settings() { return m_settings; }

    void setUploading(bool uploading);
    void setLastBackupAt(const QDateTime &at);
    void setBackupError(const QString &message);
    void finish(Outcome outcome);

    ledger::DatabaseService &m_database;
    QPointer<backend::SupabaseService> m_supabase;
    settings::SettingsStore &m_settings;
    Clock m_clock;
    bool m_uploading = false;
    QDateTime m_lastBackupAt;
    QString m_backupError;
    // The user of the previous check; none before the first and while nobody is signed in.
    std::optional<QString> m_previousUser;
    Outcome m_outcome = Outcome::NotChecked;
    QString m_failureDetail;

    bool m_started = false;
    bool m_closed = false;
    QTimer m_timer;
    QPointer<network::ConnectivityService> m_connectivity;
    QMetaObject::Connection m_reconnectConnection;
    QMetaObject::Connection m_firstAnswerConnection;
    QMetaObject::Connection m_applicationStateConnection;
};

} // namespace marqen::backup
