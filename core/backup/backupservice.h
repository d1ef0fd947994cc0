#pragma once

#include "core/backup/backupimportplan.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace marqen::documents {
class DocumentSharer;
}
namespace marqen::ledger {
class DatabaseService;
}
namespace marqen::settings {
class SettingsStore;
}

namespace marqen::backup {

// The local backup file: building and sharing it, and the steps of an import that follow parsing (the review
// text, the write, the business profile merge).
class BackupService
{
public:
    // The signed-in user's id, or none.
    using CurrentUser = std::function<std::optional<QString>()>;

    enum class ImportOutcome { Imported, AlreadyImported, UserChanged };

    BackupService(ledger::DatabaseService &database, settings::SettingsStore &settings, documents::DocumentSharer &sharer, CurrentUser currentUser);

    // The local export with the owner and the stored business profile, shared as one JSON file. Raises on failure.
    QCoro::Task<> exportAndShareBackup();

    // On confirmation of a reviewed plan: imports it, unless the signed-in user is no longer `userId`; after an
    // import, merges the plan's business profile into that user's stored one.
    QCoro::Task<ImportOutcome> importConfirmed(BackupImportPlan plan, std::optional<QString> userId);

    // The business profile stored for that user.
    [[nodiscard]] QVariantMap storedProfile(const std::optional<QString> &userId) const;

    // The bytes of a backup file: the local export followed by "owner_id" and "business_profile".
    [[nodiscard]] static QByteArray backupFileBytes(nlohmann::ordered_json localExport,
                                                    const std::optional<QString> &ownerId,
                                                    const QVariantMap &businessProfile);
    // "marqen_backup_" + the local date of `now` (YYYY-MM-DD) + ".json".
    [[nodiscard]] static QString backupFileName(const QDateTime &now);
    // Parses with `account` as the owner check and converts older-layout photos: the plan a review is shown for.
    [[nodiscard]] static BackupImportPlan preparePlan(const QByteArray &text, const std::optional<QString> &account);
    // The same with the photos converted off the event loop; `progress` hears (converted, total).
    [[nodiscard]] static QCoro::Task<BackupImportPlan> preparePlanAsync(QByteArray text, std::optional<QString> account,
                                                                        std::function<void(int, int)> progress);
    // The confirmation text shown before an import.
    [[nodiscard]] static QString reviewText(const BackupImportPlan &plan);
    // The stored profile with every member of the imported one written over it, nulls included.
    [[nodiscard]] static QVariantMap mergedProfile(QVariantMap stored, const nlohmann::ordered_json &imported);
    // The information notice after an import.
    [[nodiscard]] static QString outcomeMessage(ImportOutcome outcome);

    static inline const QString kMimeType = QStringLiteral("application/json");
    static inline const QString kSubject = QStringLiteral("Marqen Local Backup");

private:
    ledger::DatabaseService &m_database;
    settings::SettingsStore &m_settings;
    documents::DocumentSharer &m_sharer;
    CurrentUser m_currentUser;
};

} // namespace marqen::backup
