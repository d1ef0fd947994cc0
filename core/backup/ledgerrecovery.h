#pragma once

#include "core/backup/backupimportplan.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace marqen::ledger {
class DatabaseService;
}
namespace marqen::settings {
class SettingsStore;
}
namespace marqen::sync {
class SyncService;
}

namespace marqen::backup {

// The three ways on from a damaged ledger that was kept aside and replaced by an empty one. Each ends with a
// working ledger and the recovery settled, or, when it fails, changes nothing and leaves the recovery pending so
// that the owner can choose again.
class LedgerRecovery final
{
public:
    enum class Outcome {
        Restored,        // the account's cloud copy is in the ledger
        CloudEmpty,      // the run completed, but the account had nothing in the cloud
        Imported,        // the backup file is in the ledger
        AlreadyImported, // the file had been imported into this ledger before
        StartedEmpty,
        NeedsSignIn,     // the cloud copy belongs to an account: nobody is signed in
        Failed,          // `message` says why
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        // The system's own text of a failure (a sync or import message), empty otherwise.
        QString message;
        [[nodiscard]] bool settled() const
        {
            return outcome == Outcome::Restored || outcome == Outcome::CloudEmpty || outcome == Outcome::Imported
                   || outcome == Outcome::AlreadyImported || outcome == Outcome::StartedEmpty;
        }
    };

    LedgerRecovery() = delete;

    // One sync run of the signed-in account into the open ledger: with no baseline and nothing local, the merge
    // is the cloud copy. `signedInUser` is the account, none when nobody is signed in.
    static QCoro::Task<Result> restoreFromCloud(ledger::DatabaseService &database, sync::SyncService &sync,
                                                std::optional<QString> signedInUser);
    // Imports a backup file (either layout) into the open, empty ledger, checked against the ledger's account;
    // its business profile is merged into that account's stored one as the settings import does.
    static QCoro::Task<Result> importBackupFile(ledger::DatabaseService &database, settings::SettingsStore &settings,
                                                QByteArray text);
    // The write of a plan already parsed (and reviewed) against the ledger's account.
    static QCoro::Task<Result> importPlan(ledger::DatabaseService &database, settings::SettingsStore &settings,
                                          BackupImportPlan plan);
    // Goes on with the empty ledger.
    static Result startEmpty(ledger::DatabaseService &database);
};

} // namespace marqen::backup
