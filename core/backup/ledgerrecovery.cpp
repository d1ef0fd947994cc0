/*
 * Carries out the three recovery choices for a ledger that was replaced by an empty one: a sync
 * run that pulls the account's cloud copy, an import of a backup file or of an already prepared
 * plan, or going on with the empty ledger. Every successful path ends with LedgerOpener::settle on
 * the database. A failure returns Failed with a message and never reaches settle, so the recovery
 * is left pending. importBackupFile turns the text into a plan and hands it to importPlan, which
 * does the write and merges the business profile.
 */
#include "core/backup/ledgerrecovery.h"

#include "core/backup/backupservice.h"
#include "core/base/errors.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgerfault.h"
#include "core/ledger/ledgeropener.h"
#include "core/settings/businessprofile.h"
#include "core/settings/settingsstore.h"
#include "core/sync/syncservice.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

namespace marqen::backup {

namespace {

// Exports the whole local snapshot and answers true as soon as one of the five listed tables is
// present and non-empty; a missing table counts as empty, and no other table is looked at.
QCoro::Task<bool> ledgerHasCustomersOrInvoices(ledger::DatabaseService &database)
{
    auto exporting = database.dao().exportLocalSnapshot();
    const nlohmann::ordered_json snapshot = co_await std::move(exporting);
    for (const char *table : {"customers", "invoices", "payments", "catalog_products", "product_categories"})
        if (snapshot.contains(table) && !snapshot.at(table).empty())
            co_return true;
    co_return false;
}

} // namespace

QCoro::Task<LedgerRecovery::Result> LedgerRecovery::restoreFromCloud(ledger::DatabaseService &database,
                                                                     sync::SyncService &sync,
                                                                     std::optional<QString> signedInUser)
{
    // With nobody signed in there is no account whose copy could be pulled, so no run starts and
    // nothing is settled.
    if (!signedInUser)
        co_return Result{Outcome::NeedsSignIn, {}};
    // Watches the service across the awaits: if it is destroyed while waiting, the failure message
    // is empty instead of being read from it.
    QPointer<sync::SyncService> service(&sync);
    bool completed = false;
    // Signing in starts a run of its own on the account's ledger: its outcome is the restore's.
    if (sync.syncing()) {
        // Waits for the run already under way instead of starting a second one; the value
        // runFinished carries decides whether the run completed.
        auto finishing = qCoro(&sync, &sync::SyncService::runFinished);
        completed = co_await std::move(finishing);
    } else {
        auto running = sync.syncNow(sync::SyncService::Trigger::User);
        completed = co_await std::move(running);
    }
    if (!completed) {
        // Offline, signed out meanwhile, a refusal: the run says why in its summary.
        QString message = service ? service->error() : QString();
        co_return Result{Outcome::Failed, message};
    }
    // Only a completed run gets here; settle is called for both Restored and CloudEmpty, so an
    // account with nothing in the cloud still ends with the empty ledger in use.
    auto reading = ledgerHasCustomersOrInvoices(database);
    const bool hasData = co_await std::move(reading);
    ledger::LedgerOpener::settle(database);
    co_return Result{hasData ? Outcome::Restored : Outcome::CloudEmpty, {}};
}

QCoro::Task<LedgerRecovery::Result> LedgerRecovery::importBackupFile(ledger::DatabaseService &database,
                                                                     settings::SettingsStore &settings,
                                                                     QByteArray text)
{
    // The plan is prepared against the ledger's current account, none when the ledger has none.
    const std::optional<QString> account = database.currentAccount();
    std::optional<BackupImportPlan> plan;
    QString failure;
    // A FormatError keeps its own text, and any other exception becomes the fixed failure text;
    // either way no plan exists and the ledger is not touched here.
    try {
        auto preparing = BackupService::preparePlanAsync(std::move(text), account, {});
        plan.emplace(co_await std::move(preparing));
    } catch (const FormatError &e) {
        failure = errorText(e);
    } catch (const std::exception &) {
        failure = QStringLiteral("تعذر الاستيراد. لم يتم تغيير الدفتر.");
    }
    if (!plan)
        co_return Result{Outcome::Failed, failure};
    auto importing = importPlan(database, settings, std::move(*plan));
    co_return co_await std::move(importing);
}

QCoro::Task<LedgerRecovery::Result> LedgerRecovery::importPlan(ledger::DatabaseService &database,
                                                               settings::SettingsStore &settings,
                                                               BackupImportPlan plan)
{
    // Read before the import so that the merged profile is saved for the account the ledger
    // belongs to.
    const std::optional<QString> account = database.currentAccount();
    QString failure;
    bool imported = false;
    // Each known error kind keeps its own message. A non-empty failure returns before settle,
    // leaving the recovery pending.
    try {
        auto importing = database.dao().importBackup(plan.document(), plan.identity(), plan.sourceText());
        imported = co_await std::move(importing);
    } catch (const FormatError &e) {
        failure = errorText(e);
    } catch (const StateError &e) {
        failure = errorText(e);
    } catch (const ledger::LedgerFault &e) {
        failure = errorText(e);
    } catch (const std::exception &) {
        failure = QStringLiteral("تعذر الاستيراد. لم يتم تغيير الدفتر.");
    }
    if (!failure.isEmpty())
        co_return Result{Outcome::Failed, failure};
    // The profile is merged only when the import wrote the file; a file imported before (imported
    // false) leaves the stored profile as it is and gives AlreadyImported.
    if (imported && !plan.businessProfile().empty()) {
        settings::BusinessProfile::save(settings, account,
                                        BackupService::mergedProfile(settings::BusinessProfile::values(settings, account),
                                                                     plan.businessProfile()));
    }
    ledger::LedgerOpener::settle(database);
    co_return Result{imported ? Outcome::Imported : Outcome::AlreadyImported, {}};
}

// There is nothing to write: settling on its own accepts the empty ledger.
LedgerRecovery::Result LedgerRecovery::startEmpty(ledger::DatabaseService &database)
{
    ledger::LedgerOpener::settle(database);
    return Result{Outcome::StartedEmpty, {}};
}

} // namespace marqen::backup
