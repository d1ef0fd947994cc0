/*
 * Builds and shares the local backup file, and carries out the import steps that follow parsing.
 * exportAndShareBackup reads the owner and the stored business profile, awaits the DAO's snapshot
 * export, adds both through backupFileBytes and hands the bytes to the sharer under a dated file
 * name. preparePlan and preparePlanAsync parse the text and convert older-layout photos.
 * reviewText renders the plan for confirmation, and importConfirmed then writes it and merges its
 * business profile into the stored one. The database, settings store and sharer are held by
 * reference, so they must outlive the service.
 */
#include "core/backup/backupservice.h"

#include "core/ledger/appdao.h"
#include "core/settings/businessprofile.h"
#include "core/ledger/databaseservice.h"
#include "core/documents/documentsharer.h"
#include "core/settings/settingsstore.h"
#include "core/base/errors.h"
#include "core/base/jsonvariant.h"

#include <QStringList>

#include <cstdlib>

namespace marqen::backup {

BackupService::BackupService(ledger::DatabaseService &database, settings::SettingsStore &settings, documents::DocumentSharer &sharer,
                             CurrentUser currentUser)
    : m_database(database), m_settings(settings), m_sharer(sharer), m_currentUser(std::move(currentUser))
{
}

QByteArray BackupService::backupFileBytes(nlohmann::ordered_json localExport, const std::optional<QString> &ownerId,
                                          const QVariantMap &businessProfile)
{
    // An absent owner is written as JSON null rather than left out, so the member is always
    // present; assigning replaces any "owner_id" the export already had.
    localExport["owner_id"] = ownerId ? nlohmann::ordered_json(ownerId->toStdString()) : nlohmann::ordered_json();
    localExport["business_profile"] = jsonFromVariant(businessProfile);
    return QByteArray::fromStdString(localExport.dump());
}

QString BackupService::backupFileName(const QDateTime &now)
{
    // Qt::ISODate gives the date, a "T" and the time; the first ten characters are the date part
    // for four-digit years.
    return QStringLiteral("marqen_backup_") + now.toLocalTime().toString(Qt::ISODate).left(10) +
           QStringLiteral(".json");
}

QCoro::Task<> BackupService::exportAndShareBackup()
{
    ledger::AppDao &dao = m_database.dao();
    // The owner and profile are read before the export is awaited, so the file carries the profile
    // of the user who asked for it.
    const std::optional<QString> owner = m_currentUser();
    const QVariantMap profile = settings::BusinessProfile::values(m_settings, owner);
    auto exporting = dao.exportLocalSnapshot();
    nlohmann::ordered_json localExport = co_await std::move(exporting);
    const QByteArray bytes = backupFileBytes(std::move(localExport), owner, profile);
    auto sharing = m_sharer.share(bytes, backupFileName(QDateTime::currentDateTime()), kMimeType, kSubject);
    co_await std::move(sharing);
}

BackupImportPlan BackupService::preparePlan(const QByteArray &text, const std::optional<QString> &account)
{
    BackupImportPlan plan = BackupImportPlan::parse(std::string_view(text.constData(), text.size()), account);
    plan.prepareLegacyImages();
    return plan;
}

QCoro::Task<BackupImportPlan> BackupService::preparePlanAsync(QByteArray text, std::optional<QString> account,
                                                             std::function<void(int, int)> progress)
{
    BackupImportPlan plan = BackupImportPlan::parse(std::string_view(text.constData(), std::size_t(text.size())),
                                                    account);
    // The plan lives in this coroutine's frame until the conversion finishes, which keeps the rule
    // that the plan outlives prepareLegacyImagesAsync.
    auto converting = plan.prepareLegacyImagesAsync(std::move(progress));
    co_await std::move(converting);
    co_return plan;
}

QString BackupService::reviewText(const BackupImportPlan &plan)
{
    const std::int64_t balance = plan.balanceMinor();
    // The magnitude is negated in unsigned arithmetic, so even the lowest int64 has no overflow.
    // For example, -12345 becomes "-123.45" and 5 becomes "0.05", because the minor part is padded
    // to two digits.
    const std::uint64_t magnitude = balance < 0 ? 0 - static_cast<std::uint64_t>(balance) : static_cast<std::uint64_t>(balance);
    const QString net = QStringLiteral("%1%2.%3")
                            .arg(balance < 0 ? QStringLiteral("-") : QString())
                            .arg(magnitude / 100)
                            .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    QStringList notes;
    // The notes are copied only so that they can be joined with newlines below.
    for (const QString &note : plan.notes())
        notes << note;
    return QStringLiteral("عملاء: ") + QString::number(plan.count("customers")) + QStringLiteral("\nفواتير: ") +
           QString::number(plan.count("invoices")) + QStringLiteral("\nدفعات: ") +
           QString::number(plan.count("payments")) + QStringLiteral("\nمنتجات: ") +
           QString::number(plan.count("catalog_products")) + QStringLiteral("\nصافي الأرصدة: ") + net +
           QStringLiteral(" ج.م\n\n") + notes.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nأؤكد أن هذا الملف يخص الحساب المفتوح.");
}

QVariantMap BackupService::mergedProfile(QVariantMap stored, const nlohmann::ordered_json &imported)
{
    // A null, array or other non-object import leaves the stored profile as it is.
    if (!imported.is_object())
        return stored;
    for (auto it = imported.begin(); it != imported.end(); ++it)
        stored.insert(QString::fromStdString(it.key()), variantFromJson(it.value()));
    return stored;
}

QString BackupService::outcomeMessage(ImportOutcome outcome)
{
    return outcome == ImportOutcome::AlreadyImported ? QStringLiteral("هذه النسخة مستوردة بالفعل؛ لم تتكرر البيانات")
                                                     : QStringLiteral("تم الاستيراد وحفظ الملف الأصلي محليًا");
}

QVariantMap BackupService::storedProfile(const std::optional<QString> &userId) const
{
    return settings::BusinessProfile::values(m_settings, userId);
}

QCoro::Task<BackupService::ImportOutcome> BackupService::importConfirmed(BackupImportPlan plan,
                                                                         std::optional<QString> userId)
{
    // Both values are optionals, so a session that has signed out also counts as a change unless
    // `userId` was none as well.
    if (m_currentUser() != userId)
        co_return ImportOutcome::UserChanged;
    auto importing = m_database.dao().importBackup(plan.document(), plan.identity(), plan.sourceText());
    const bool imported = co_await std::move(importing);
    // A false result from importBackup is reported as already imported, and the profile is then
    // not merged.
    if (!imported)
        co_return ImportOutcome::AlreadyImported;
    // The stored profile is read again after the write is awaited, so the merge starts from the
    // profile as it stands at that moment.
    if (!plan.businessProfile().empty())
        settings::BusinessProfile::save(m_settings, userId,
                              mergedProfile(settings::BusinessProfile::values(m_settings, userId), plan.businessProfile()));
    co_return ImportOutcome::Imported;
}

} // namespace marqen::backup
