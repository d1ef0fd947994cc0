/*
 * Turns one snapshot of sync, reachability and backup facts into the panel's finished lines in one
 * language. It also turns the end of a run started from the panel's button into a success flag and
 * a message. Nothing is kept between calls, and every fixed text comes from SettingsTexts by key.
 */
#include "syncpanelstate.h"

#include "core/base/localday.h"
#include "settingstexts.h"

namespace marqen::app {

SyncPanelState::Lines SyncPanelState::describe(const Inputs &in, bool arabic)
{
    auto t = [arabic](const char *key) { return SettingsTexts::text(QString::fromLatin1(key), arabic); };
    Lines lines;
    lines.online = in.online;
    lines.connectionTag = in.online ? t("online") : t("offline");
    lines.pendingText = t("pending") + QString::number(in.pendingCount);
    // With no last sync time, the label is followed by the "never_synced" text rather than by an
    // empty time.
    lines.lastSyncText = t("last_sync")
                         + (in.lastSyncedAt ? base::LocalDay::shownMs(in.lastSyncedAt->toMSecsSinceEpoch())
                                            : t("never_synced"));
    lines.errorText = in.syncError;
    lines.syncButtonText = in.syncing ? t("syncing") : t("sync_now");
    // The button stays disabled while a run is in progress and whenever there is no sync service
    // at all.
    lines.syncEnabled = in.hasSyncService && !in.syncing;
    // No backup time leaves lastBackupText empty, which the Lines struct defines as no line.
    if (in.lastBackupAt)
        lines.lastBackupText = t("last_backup") + plainTime(*in.lastBackupAt);
    lines.backupStatus = in.backupStatus;
    // A verify error that arrives without a verified time produces no line, because both texts
    // hang on lastVerifiedAt.
    if (in.lastVerifiedAt) {
        lines.verifyFailed = !in.verifyError.isEmpty();
        lines.verifiedText = lines.verifyFailed
                                 ? t("verify_failed") + in.verifyError
                                 : t("last_verified") + base::LocalDay::shownMs(in.lastVerifiedAt->toMSecsSinceEpoch());
    }
    lines.showConflicts = in.conflictCount > 0;
    return lines;
}

SyncPanelState::Outcome SyncPanelState::afterSync(bool completed, const std::optional<QDateTime> &lastSyncedAt,
                                                  const QString &error, bool arabic)
{
    // A run reported as completed but with no last sync time afterwards does not count as a
    // success. It falls through to the summary's error, which is shown as it is, or else to the
    // "sync_not_done" text.
    if (completed && lastSyncedAt)
        return {true, SettingsTexts::text(QStringLiteral("synced"), arabic)};
    if (!error.isEmpty())
        return {false, error};
    return {false, SettingsTexts::text(QStringLiteral("sync_not_done"), arabic)};
}

QString SyncPanelState::plainTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace marqen::app
