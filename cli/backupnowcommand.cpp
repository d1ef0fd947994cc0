// backup-now: one daily-backup check of the signed-in account's ledger, or with --force a backup dated today
// whatever the day rule says.
#include "cli/cliapp.h"

#include "core/network/connectivityservice.h"
#include "core/auth/authservice.h"
#include "core/backup/dailybackuppolicy.h"
#include "core/backup/dailybackupservice.h"
#include "core/ledger/databaseservice.h"
#include "core/base/waitfor.h"

#include <QEventLoop>

#include <cstdio>
#include <memory>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;
using backup::DailyBackupService;
using Outcome = DailyBackupService::Outcome;

// An upload started elsewhere in this process (a registered, started service) ends before ours begins.
void awaitIdle(DailyBackupService &service)
{
    // Returns at once when no upload is running; otherwise a local event loop runs until
    // uploadingChanged reports that it finished.
    if (!service.uploading())
        return;
    QEventLoop loop;
    // The loop is the connection's context object, so the connection ends with the loop; a signal
    // that still shows an upload keeps it waiting.
    QObject::connect(&service, &DailyBackupService::uploadingChanged, &loop, [&] {
        if (!service.uploading())
            loop.quit();
    });
    loop.exec();
}

QString shownTime(const QDateTime &at)
{
    return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("none");
}

int backupNow(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("force"), QStringLiteral("Back up today even when the day rule says nothing is due")}});
    auto &registry = ctx.registry();
    const auto &auth = registry.get<auth::AuthService>();
    if (!auth.isAuthenticated())
        throw CliError(QStringLiteral("Sign in first (marqen-cli login EMAIL)"));
    const QString userId = auth.userId();
    // The ledger may be opened for another account through --account; a mismatch with the
    // signed-in user is refused with code 2 before any upload.
    if (registry.get<ledger::DatabaseService>().currentAccount() != userId)
        throw CliError(QStringLiteral("backup-now backs up the signed-in account's ledger; leave out --account or "
                                      "give the signed-in account's id"),
                       2);

    (void)awaitConnectivity(registry);
    DailyBackupService *service = &registry.get<DailyBackupService>();
    awaitIdle(*service);

    const bool force = ctx.isSet(QStringLiteral("force"));
    // --force calls backUpNow regardless of the day rule; otherwise check applies the rule itself.
    auto checking = force ? service->backUpNow() : service->check();
    const bool uploaded = marqen::waitFor(std::move(checking));
    // The bool alone cannot say why nothing was uploaded; lastOutcome picks the message and exit
    // path below.
    const Outcome outcome = service->lastOutcome();

    // Today's day key comes from the policy's day rule and is used in both the JSON and the
    // messages.
    const QString today = backup::DailyBackupPolicy::day(QDateTime::currentDateTime());
    // last_backup_at carries milliseconds, or null when no backup time is known.
    ordered_json json{{"uploaded", uploaded},
                      {"backup_day", today.toStdString()},
                      {"last_backup_at", service->lastBackupAt().isValid()
                                             ? ordered_json(service->lastBackupAt()
                                                                .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                                                                .toStdString())
                                             : ordered_json(nullptr)}};
    // Uploaded, FirstDay and AlreadyBackedUp exit 0; Offline, Abandoned, Failed and SignedOut
    // throw; Busy and NotChecked fall through to the "another backup" error.
    switch (outcome) {
    case Outcome::Uploaded:
        json["result"] = "uploaded";
        ctx.print(json, QStringLiteral("Backup of %1 uploaded").arg(today));
        return 0;
    case Outcome::FirstDay:
        json["result"] = "first_day";
        ctx.print(json, QStringLiteral("Nothing due: first day of this account on this device (%1 recorded); the "
                                       "first backup follows after midnight. --force backs up now.")
                            .arg(today));
        return 0;
    case Outcome::AlreadyBackedUp:
        json["result"] = "already_backed_up";
        ctx.print(json, QStringLiteral("Nothing due: today is already backed up (last upload: %1). --force backs up "
                                       "again.")
                            .arg(shownTime(service->lastBackupAt())));
        return 0;
    case Outcome::Offline:
        throw CliError(QStringLiteral("Offline: the backend cannot be reached; nothing was uploaded"));
    case Outcome::Abandoned:
        throw CliError(QStringLiteral("The signed-in account changed during the upload; nothing was stored"));
    case Outcome::Failed: {
        QString message = service->backupError();
        const QString detail = service->lastFailureDetail();
        // For example, message "Upload failed" with detail "timeout" gives "Upload failed
        // (timeout)"; an empty message gives the detail alone.
        if (message.isEmpty())
            message = detail;
        else if (!detail.isEmpty())
            message += QStringLiteral(" (") + detail + QLatin1Char(')');
        throw CliError(message);
    }
    case Outcome::SignedOut:
        throw CliError(QStringLiteral("Sign in first (marqen-cli login EMAIL)"));
    case Outcome::Busy:
    case Outcome::NotChecked:
        break;
    }
    throw CliError(QStringLiteral("Another backup is under way; try again"));
}

} // namespace

void addBackupNowCommands(Commands &commands)
{
    commands[QStringLiteral("backup-now")] = {
        QStringLiteral("[--force]   (the signed-in account's daily cloud backup)"), backupNow};
}

} // namespace marqen::cli
