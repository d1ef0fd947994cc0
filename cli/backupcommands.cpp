// Backup files from the command line: export-backup writes the file the settings screen shares; import-backup
// shows the review of a file and, with --yes, imports it into the empty ledger.
#include "cli/cliapp.h"

#include "core/ledger/appdao.h"
#include "core/backup/backupimportplan.h"
#include "core/backup/backupservice.h"
#include "core/settings/businessprofile.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/settingsstore.h"
#include "core/backend/supabaseservice.h"
#include "core/base/errors.h"
#include "core/base/waitfor.h"

#include <QCommandLineOption>

#include <iostream>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;
using backup::BackupService;

std::optional<QString> signedInUser(const CommandContext &ctx)
{
    const auto *supabase = ctx.registry().find<backend::SupabaseService>();
    // No backend service and an empty user id both give nullopt, so an empty id never goes into
    // the backup file as its owner.
    const QString id = supabase ? supabase->currentUserId() : QString();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

int exportBackup(CommandContext &ctx)
{
    const std::optional<QString> file = optionalOutputFile(ctx);
    auto &database = ctx.registry().get<ledger::DatabaseService>();
    const auto &settings = ctx.registry().get<settings::SettingsStore>();
    // The business profile of the ledger's current account goes into the file alongside the local
    // snapshot.
    const QVariantMap profile = settings::BusinessProfile::values(settings, database.currentAccount());
    ordered_json localExport = marqen::waitFor(database.dao().exportLocalSnapshot());
    // The snapshot is moved in, since it is not used again here.
    const QByteArray bytes = BackupService::backupFileBytes(std::move(localExport), signedInUser(ctx), profile);
    return writeOutput(ctx, file, bytes, "\n");
}

int importBackup(CommandContext &ctx)
{
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption owner(QStringLiteral("owner"), QString(), QStringLiteral("USER_ID"));
    ctx.parse({yes, owner}, {QStringLiteral("FILE")});
    // --owner, when given, replaces the signed-in user as the account the plan is prepared for;
    // otherwise the signed-in user, or nullopt when nobody is signed in.
    const std::optional<QString> account = ctx.isSet(QStringLiteral("owner")) ? ctx.optValue(QStringLiteral("owner"))
                                                                               : signedInUser(ctx);
    const QByteArray text = readInputFile(ctx.positional(0));
    // The plan and its review are built before any write, so without --yes the database is never
    // touched.
    const backup::BackupImportPlan plan = BackupService::preparePlan(text, account);
    const QString review = BackupService::reviewText(plan);
    if (!ctx.isSet(QStringLiteral("yes"))) {
        ctx.print({{"review", review.toStdString()}, {"imported", false}}, review);
        // The hint goes to standard error, so standard output carries only the review or its JSON.
        std::cerr << "Nothing imported: add --yes to import into the empty ledger.\n";
        return 0;
    }
    auto &database = ctx.registry().get<ledger::DatabaseService>();
    auto &settings = ctx.registry().get<settings::SettingsStore>();
    // False is reported below as the AlreadyImported outcome, not as an error.
    const bool imported = marqen::waitFor(database.dao().importBackup(plan.document(), plan.identity(), plan.sourceText()));
    // The profile is merged only after a successful import and only when the file carries one, on
    // top of the current account's stored values.
    if (imported && !plan.businessProfile().empty()) {
        const std::optional<QString> profileUser = database.currentAccount();
        settings::BusinessProfile::save(
            settings, profileUser,
            BackupService::mergedProfile(settings::BusinessProfile::values(settings, profileUser),
                                         plan.businessProfile()));
        // Flushes the merged profile to storage before the command ends.
        settings.sync();
    }
    const QString message = BackupService::outcomeMessage(imported ? BackupService::ImportOutcome::Imported
                                                                   : BackupService::ImportOutcome::AlreadyImported);
    ctx.print({{"review", review.toStdString()}, {"imported", imported}, {"message", message.toStdString()}},
              review + QStringLiteral("\n\n") + message);
    return 0;
}

} // namespace

void addBackupCommands(Commands &commands)
{
    commands[QStringLiteral("export-backup")] = {QStringLiteral("[FILE]   (\"-\" or none: standard output)"),
                                                 exportBackup};
    commands[QStringLiteral("import-backup")] = {QStringLiteral("FILE [--yes] [--owner USER_ID]"), importBackup};
}

} // namespace marqen::cli
