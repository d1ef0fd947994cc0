#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

namespace marqen::backend {
class BackendClient;
}
namespace marqen::settings {
class SettingsStore;
}

namespace marqen::backup {

// Whether a backup could be restored: its text read back and parsed and validated exactly as an import would
// (the owner check, every table, every amount and ledger rule), without writing anything.
class BackupVerifier final
{
public:
    BackupVerifier() = delete;

    struct Verdict
    {
        bool ok = false;
        // The import's own refusal when not ok.
        QString message;
        std::size_t customers = 0;
        std::size_t invoices = 0;
        std::size_t payments = 0;
        std::int64_t balanceMinor = 0;
    };

    // A user's last verification of a daily backup, kept in the settings store under "daily_backup_verified:" + id.
    struct Record
    {
        QDateTime at;
        // The backup's day key (YYYY-MM-DD).
        QString day;
        bool ok = false;
        QString message;
    };

    static inline const QString kRecordKeyPrefix = QStringLiteral("daily_backup_verified:");
    static inline const QString kBackupsTable = QStringLiteral("marqen_v2_backups");

    [[nodiscard]] static Verdict verify(const QByteArray &text, const std::optional<QString> &account);
    // The same off the event loop: a ledger of many megabytes takes a while to check.
    [[nodiscard]] static QCoro::Task<Verdict> verifyInBackground(QByteArray text, std::optional<QString> account);

    // The stored backup of that user, device and day as JSON text. Throws the backend's error.
    [[nodiscard]] static QCoro::Task<QByteArray> fetch(backend::BackendClient &client, QString user, QString device,
                                                       QString day);
    // The user's most recent stored backup of any device: its day, device and text; none when there is none.
    struct Stored
    {
        QString day;
        QString device;
        QByteArray text;
    };
    [[nodiscard]] static QCoro::Task<std::optional<Stored>> fetchLatest(backend::BackendClient &client, QString user);

    static void store(settings::SettingsStore &settings, const QString &user, const Record &record);
    [[nodiscard]] static std::optional<Record> load(const settings::SettingsStore &settings, const QString &user);
};

} // namespace marqen::backup
