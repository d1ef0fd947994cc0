// Whether the ledger is whole (check) and the way back from a damaged one (recover), as the window's recovery page
// offers it: the damaged file kept aside, then the account's cloud copy, a backup file or an empty ledger.
#include "cli/cliapp.h"

#include "core/auth/authservice.h"
#include "core/backend/supabaseservice.h"
#include "core/backend/backendclient.h"
#include "core/backup/backupverifier.h"
#include "core/backup/ledgerrecovery.h"
#include "core/base/moneyutils.h"
#include "core/base/errors.h"
#include "core/base/waitfor.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgercheck.h"
#include "core/ledger/ledgerfault.h"
#include "core/ledger/ledgeropener.h"
#include "core/network/connectivityservice.h"
#include "core/settings/settingsstore.h"
#include "core/sync/syncservice.h"

#include <QCommandLineOption>
#include <QDateTime>

#include <SQLiteCpp/Database.h>

#include <qcoro/qcorofuture.h>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;
using backup::LedgerRecovery;

// Builds the same fault list twice, as a JSON document and as text. Each fault becomes one JSON
// object and one text line. The exit code is 0 when the list is empty and 1 otherwise.
int printCheck(CommandContext &ctx, const QString &ledgerPath, const std::vector<ledger::LedgerCheck::Fault> &faults)
{
    ordered_json json = {{"ledger", ledgerPath.toStdString()}, {"ok", faults.empty()}};
    ordered_json list = ordered_json::array();
    QString text = QStringLiteral("ledger: %1\n").arg(ledgerPath);
    for (const auto &fault : faults) {
        list.push_back({{"rule", fault.rule.toStdString()},
                        {"record", fault.record.toStdString()},
                        {"text", fault.text.toStdString()}});
        // The record gets a leading space only when it is non-empty. A rule "balance" with record
        // "c7" prints "fault: balance c7: TEXT". With an empty record it prints "fault: balance:
        // TEXT".
        text += QStringLiteral("fault: %1%2: %3\n")
                    .arg(fault.rule, fault.record.isEmpty() ? QString() : QStringLiteral(" ") + fault.record, fault.text);
    }
    json["faults"] = std::move(list);
    // The closing line is "ok" for no faults, or a count such as "2 fault(s)".
    text += faults.empty() ? QStringLiteral("ok") : QStringLiteral("%1 fault(s)").arg(faults.size());
    ctx.print(json, text);
    return faults.empty() ? 0 : 1;
}

// Takes no options. It runs LedgerCheck::run on the ledger's own connection through
// AppDatabase::run and blocks on the result with waitFor. The database pointer is a parameter of
// the captureless coroutine lambda, so it is copied into the coroutine frame and stays alive until
// the check finishes.
int check(CommandContext &ctx)
{
    ctx.parse({});
    auto &database = ctx.database();
    const auto faults = marqen::waitFor(
        [](std::shared_ptr<ledger::AppDatabase> db) -> QCoro::Task<std::vector<ledger::LedgerCheck::Fault>> {
            auto checking = db->run([](SQLite::Database &c) { return ledger::LedgerCheck::run(c); });
            co_return co_await std::move(checking);
        }(database.db()));
    return printCheck(ctx, database.db()->path(), faults);
}

// Gives the user-facing sentence for each outcome. Failed, and any value the switch does not name,
// falls through to the result's own message, or to a generic sentence when that message is empty.
QString outcomeText(const LedgerRecovery::Result &result)
{
    switch (result.outcome) {
    case LedgerRecovery::Outcome::Restored:
        return QStringLiteral("The account's cloud copy is back in the ledger.");
    case LedgerRecovery::Outcome::CloudEmpty:
        return QStringLiteral("The account has nothing in the cloud; the ledger starts empty.");
    case LedgerRecovery::Outcome::Imported:
        return QStringLiteral("The backup file is in the ledger.");
    case LedgerRecovery::Outcome::AlreadyImported:
        return QStringLiteral("The backup file had been imported into this ledger before.");
    case LedgerRecovery::Outcome::StartedEmpty:
        return QStringLiteral("The ledger starts empty.");
    case LedgerRecovery::Outcome::NeedsSignIn:
        return QStringLiteral("The cloud copy belongs to an account: sign in first (marqen-cli login EMAIL, or "
                              "MARQEN_EMAIL and MARQEN_PASSWORD).");
    case LedgerRecovery::Outcome::Failed:
        break;
    }
    return result.message.isEmpty() ? QStringLiteral("The recovery did not complete; nothing was changed.")
                                     : result.message;
}

// Gives the snake_case name written to the JSON "outcome" field. Failed, and any unnamed value,
// becomes "failed".
const char *outcomeName(LedgerRecovery::Outcome outcome)
{
    switch (outcome) {
    case LedgerRecovery::Outcome::Restored:
        return "restored";
    case LedgerRecovery::Outcome::CloudEmpty:
        return "cloud_empty";
    case LedgerRecovery::Outcome::Imported:
        return "imported";
    case LedgerRecovery::Outcome::AlreadyImported:
        return "already_imported";
    case LedgerRecovery::Outcome::StartedEmpty:
        return "started_empty";
    case LedgerRecovery::Outcome::NeedsSignIn:
        return "needs_sign_in";
    case LedgerRecovery::Outcome::Failed:
        break;
    }
    return "failed";
}

// Needs exactly one way on. The three flags are summed as ints, so "--from-cloud --empty" gives 2
// and no flag gives 0; both are rejected with exit code 2. --force only matters when the ledger is
// not already waiting for recovery.
int recover(CommandContext &ctx)
{
    const QCommandLineOption fromCloud(QStringLiteral("from-cloud"));
    const QCommandLineOption fromBackup(QStringLiteral("from-backup"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption empty(QStringLiteral("empty"));
    const QCommandLineOption force(QStringLiteral("force"));
    ctx.parse({fromCloud, fromBackup, empty, force});
    const int ways = int(ctx.isSet(QStringLiteral("from-cloud"))) + int(ctx.isSet(QStringLiteral("from-backup")))
                     + int(ctx.isSet(QStringLiteral("empty")));
    if (ways != 1)
        throw CliError(QStringLiteral("Choose one way on: --from-cloud, --from-backup FILE or --empty"), 2);

    auto &registry = ctx.registry();
    auto &database = ctx.database();
    // A backup file is read before anything moves, so a wrong path changes nothing.
    QByteArray backupText;
    if (ctx.isSet(QStringLiteral("from-backup")))
        backupText = readInputFile(ctx.value(QStringLiteral("from-backup")));
    // An empty pendingFor means no damaged ledger is waiting. Without --force the command stops
    // here. With --force the healthy ledger is moved aside and an empty one is opened, so both
    // paths reach the next step with a pending record.
    if (!ledger::LedgerOpener::pendingFor(database)) {
        if (!ctx.isSet(QStringLiteral("force")))
            throw CliError(QStringLiteral("The ledger %1 is not damaged; nothing to recover (--force keeps it aside "
                                          "all the same)")
                               .arg(database.db()->path()));
        marqen::waitFor(ledger::LedgerOpener::keepAsideAndStartEmpty(database, QStringLiteral("kept aside on request")));
    }
    // The dereference relies on pendingFor now holding a quarantine record, either from an earlier
    // damaged open or from the keep-aside just done. It is copied before the recovery runs, so the
    // report still names the kept files afterwards.
    const ledger::LedgerQuarantine::Kept kept = *ledger::LedgerOpener::pendingFor(database);

    LedgerRecovery::Result result;
    if (ctx.isSet(QStringLiteral("empty"))) {
        result = LedgerRecovery::startEmpty(database);
    } else if (ctx.isSet(QStringLiteral("from-backup"))) {
        // Uses the text read before the ledger was touched. Deduplication against earlier imports
        // is left to importBackupFile, which can answer AlreadyImported.
        result = marqen::waitFor(
            LedgerRecovery::importBackupFile(database, registry.get<settings::SettingsStore>(), backupText));
    } else {
        // The account is taken from the backend session. Connectivity is awaited only when someone
        // is signed in. With nobody signed in, restoreFromCloud gets nullopt and decides the
        // outcome itself, for instance NeedsSignIn.
        auto &supabase = registry.get<backend::SupabaseService>();
        const QString user = supabase.currentUserId();
        if (!user.isEmpty() && !awaitConnectivity(registry))
            throw CliError(QStringLiteral("The backend cannot be reached; the damaged ledger stays kept aside and the "
                                          "recovery can be run again"));
        // A service of its own over the empty ledger open now.
        sync::SyncService service({database, supabase, registry.get<network::ConnectivityService>(),
                                   registry.get<settings::SettingsStore>()});
        // An empty user id is passed as nullopt rather than as an empty string.
        result = marqen::waitFor(LedgerRecovery::restoreFromCloud(
            database, service, user.isEmpty() ? std::nullopt : std::optional<QString>(user)));
    }

    // The report uses the quarantine record's paths, not the database's current path, which now
    // points at the new ledger.
    ordered_json files = ordered_json::array();
    for (const QString &file : kept.keptFiles)
        files.push_back(file.toStdString());
    ordered_json json = {{"ledger", kept.ledgerPath.toStdString()},
                         {"kept", std::move(files)},
                         {"outcome", outcomeName(result.outcome)},
                         {"settled", result.settled()},
                         {"message", outcomeText(result).toStdString()}};
    QString text = QStringLiteral("The damaged ledger is kept as %1\n").arg(kept.keptPath) + outcomeText(result);
    ctx.print(json, text);
    // Exit code 0 only when the result counts as settled; every other outcome, including
    // NeedsSignIn, exits 1.
    return result.settled() ? 0 : 1;
}

// Verifies either the FILE given or the account's latest daily cloud backup. The account is passed
// to the verifier as nullopt when nobody is signed in. Only a cloud backup's verdict is stored in
// settings; a local file leaves settings untouched.
int backupVerify(CommandContext &ctx)
{
    ctx.parse({}, {}, {QStringLiteral("FILE")});
    auto &registry = ctx.registry();
    auto &supabase = registry.get<backend::SupabaseService>();
    const QString user = supabase.currentUserId();
    const std::optional<QString> account = user.isEmpty() ? std::nullopt : std::optional<QString>(user);

    QByteArray text;
    QString source;
    QString day;
    // One positional argument selects the local file. Otherwise the cloud path needs a signed-in
    // account, a reachable backend and a configured client, checked in that order, before
    // fetching.
    if (ctx.positionalCount() == 1) {
        source = ctx.positional(0);
        text = readInputFile(source);
    } else {
        if (!account)
            throw CliError(QStringLiteral("Sign in first (marqen-cli login EMAIL), or name a backup FILE"));
        if (!awaitConnectivity(registry))
            throw CliError(QStringLiteral("The backend cannot be reached; nothing was verified"));
        backend::BackendClient *client = supabase.client();
        if (!client)
            throw CliError(QStringLiteral("No backend is configured"));
        const auto latest = marqen::waitFor(backup::BackupVerifier::fetchLatest(*client, user));
        if (!latest)
            throw CliError(QStringLiteral("The account has no daily backup in the cloud yet"));
        text = latest->text;
        day = latest->day;
        source = QStringLiteral("the daily backup of %1").arg(day);
    }
    const auto verdict = marqen::waitFor(backup::BackupVerifier::verifyInBackground(text, account));
    // The day is set only on the cloud path, so this records when that day's backup was last
    // verified and with what result. settings.sync() writes it out before the process ends.
    if (!day.isEmpty()) {
        auto &settings = registry.get<settings::SettingsStore>();
        backup::BackupVerifier::store(settings, user, {QDateTime::currentDateTime(), day, verdict.ok, verdict.message});
        settings.sync();
    }
    ordered_json json = {{"source", source.toStdString()}, {"ok", verdict.ok}};
    QString textOut;
    // Counts and the net balance are reported only when the backup passes. The balance is kept in
    // minor units in JSON and formatted by MoneyUtils for text.
    if (verdict.ok) {
        json["customers"] = verdict.customers;
        json["invoices"] = verdict.invoices;
        json["payments"] = verdict.payments;
        json["balance_minor"] = verdict.balanceMinor;
        textOut = QStringLiteral("%1 passes an import's checks: %2 customers, %3 invoices, %4 payments, net %5")
                      .arg(source)
                      .arg(verdict.customers)
                      .arg(verdict.invoices)
                      .arg(verdict.payments)
                      .arg(base::MoneyUtils::formatMinor(verdict.balanceMinor));
    } else {
        json["message"] = verdict.message.toStdString();
        textOut = QStringLiteral("%1 would not import: %2").arg(source, verdict.message);
    }
    ctx.print(json, textOut);
    return verdict.ok ? 0 : 1;
}

} // namespace

// Reports a ledger that failed to open. For "check" it mimics printCheck's shapes with one
// "integrity" fault and an empty record, so scripts parse the same output whether or not the
// ledger opened. It writes straight to stdout, since no command context exists here. Every other
// command prints the Arabic text, the English text, the code and the detail to stderr, and adds
// the recover hint only for damage. The return value is always 1.
int reportLedgerFault(const QString &command, bool json, const ledger::LedgerFault &fault)
{
    using ledger::LedgerFault;
    const QString code = LedgerFault::code(fault.kind());
    if (command == u"check") {
        const ledger::LedgerCheck::Fault unreadable{QStringLiteral("integrity"), QString(),
                                                    code + QStringLiteral(": ") + fault.detail()};
        if (json) {
            ordered_json doc = {{"ledger", fault.path().toStdString()},
                                {"ok", false},
                                {"faults", ordered_json::array({{{"rule", unreadable.rule.toStdString()},
                                                                 {"record", ""},
                                                                 {"text", unreadable.text.toStdString()}}})}};
            std::fputs((doc.dump(2) + "\n").c_str(), stdout);
        } else {
            // The text form shows the English description with the detail in parentheses. The JSON
            // form's text carries the fault code and the detail instead.
            std::fprintf(stdout, "ledger: %s\nfault: integrity: %s (%s)\n1 fault(s)\n", qPrintable(fault.path()),
                         qPrintable(LedgerFault::englishText(fault.kind())), qPrintable(fault.detail()));
        }
        std::fflush(stdout);
        return 1;
    }
    std::fprintf(stderr, "%s\n%s\n%s: %s\n", qPrintable(LedgerFault::arabicText(fault.kind())),
                 qPrintable(LedgerFault::englishText(fault.kind())), qPrintable(code), qPrintable(fault.detail()));
    if (fault.damaged())
        std::fprintf(stderr, "marqen-cli recover --from-cloud | --from-backup FILE | --empty keeps it aside and goes "
                             "on.\n");
    return 1;
}

// Registers the three commands under their names, each with the usage string shown in help and its
// handler.
void addRecoverCommands(Commands &commands)
{
    commands[QStringLiteral("check")] = {
        QStringLiteral("   (SQLite's integrity check and the ledger's own rules; exit 1 on a fault)"), check};
    commands[QStringLiteral("recover")] = {
        QStringLiteral("--from-cloud | --from-backup FILE | --empty [--force]   (keeps a damaged ledger aside and "
                       "goes on that way)"),
        recover};
    commands[QStringLiteral("backup-verify")] = {
        QStringLiteral("[FILE]   (a backup file, or the account's latest daily cloud backup, checked as an import "
                       "would; nothing is written)"),
        backupVerify};
}

} // namespace marqen::cli
