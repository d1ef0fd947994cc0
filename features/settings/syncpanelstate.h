#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace marqen::app {

// What the backup and sync panel shows, from the sync summary, reachability and the daily backup.
class SyncPanelState
{
public:
    struct Inputs
    {
        bool hasSyncService = false;
        bool online = false;
        qint64 pendingCount = 0;
        std::optional<QDateTime> lastSyncedAt;
        bool syncing = false;
        QString syncError;
        int conflictCount = 0;
        std::optional<QDateTime> lastBackupAt;
        QString backupStatus;
        // The last uploaded backup read back and checked; its failure, empty when it passed.
        std::optional<QDateTime> lastVerifiedAt;
        QString verifyError;
    };

    struct Lines
    {
        QString connectionTag;
        bool online = false;
        QString pendingText;
        QString lastSyncText;
        QString errorText;
        QString syncButtonText;
        bool syncEnabled = false;
        QString lastBackupText; // empty: no line
        QString backupStatus;   // empty: no line
        QString verifiedText;   // empty: no line
        bool verifyFailed = false;
        bool showConflicts = false;
    };

    // What a finished run from the panel's button says.
    struct Outcome
    {
        bool success = false;
        QString message;
    };

    [[nodiscard]] static Lines describe(const Inputs &inputs, bool arabic);
    // `completed` as the run gives it; `lastSyncedAt` and `error` from the summary after it.
    [[nodiscard]] static Outcome afterSync(bool completed, const std::optional<QDateTime> &lastSyncedAt,
                                           const QString &error, bool arabic);
    // The daily backup's time in its plain form: year-month-day hour:minute:second with milliseconds.
    [[nodiscard]] static QString plainTime(const QDateTime &time);
};

} // namespace marqen::app
