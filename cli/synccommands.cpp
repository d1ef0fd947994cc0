// Commands of cloud synchronisation: one sync run now, and the three-way merge of snapshot files.
#include "cli/cliapp.h"

#include "core/auth/authservice.h"
#include "core/sync/cloudsnapshot.h"
#include "core/sync/syncservice.h"
#include "core/backend/supabaseservice.h"
#include "core/ledger/databaseservice.h"
#include "core/network/connectivityservice.h"
#include "core/settings/settingsstore.h"
#include "core/base/errors.h"
#include "core/base/strictjson.h"
#include "core/base/waitfor.h"


#include <iostream>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;
using sync::CloudSnapshot;

// These exit codes let a script tell a merge conflict (3) from unreadable or invalid snapshot
// input (4).
constexpr int kConflictExit = 3;
constexpr int kInvalidExit = 4;

// Requires a signed-in user and a reachable backend before building a fresh SyncService over the
// current ledger and blocking on one run. A run that did not complete becomes an error carrying
// the summary's message, or "No sync run was started" when it has none.
int syncOnce(CommandContext &ctx)
{
    ctx.parse({});
    auto &registry = ctx.registry();
    if (!registry.get<auth::AuthService>().isAuthenticated())
        throw CliError(QStringLiteral("Sign in first (marqen-cli login EMAIL)"));
    if (!awaitConnectivity(registry))
        throw CliError(QStringLiteral("The backend cannot be reached; nothing was synchronised"));

    // A service of its own over the ledger open now (--account may have switched it after start-up).
    sync::SyncService service({ctx.database(), registry.get<backend::SupabaseService>(),
                               registry.get<network::ConnectivityService>(), registry.get<settings::SettingsStore>()});
    const bool completed = marqen::waitFor(service.syncNow());
    const sync::SyncSummary &summary = service.summary();
    if (!completed)
        throw CliError(summary.hasError() ? *summary.error : QStringLiteral("No sync run was started"));

    ordered_json json = ordered_json::object();
    // Dereferences lastSyncedAt on the assumption that a completed run has set it. JSON gets
    // milliseconds; the text form uses plain ISO time.
    json["synced_at"] = summary.lastSyncedAt->toString(Qt::ISODateWithMs).toStdString();
    json["pending"] = summary.pendingCount;
    ctx.print(json, QStringLiteral("Synchronised at %1").arg(summary.lastSyncedAt->toString(Qt::ISODate)));
    return 0;
}

// Reads the file and parses it with the strict JSON parser. Any FormatError raised inside is
// rethrown as a CliError prefixed with the path, with exit code 4. The second argument of
// readInputFile is passed through as given.
ordered_json readSnapshot(const QString &path)
{
    try {
        const QByteArray bytes = readInputFile(path, 2);
        return parseStrictJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const FormatError &e) {
        throw CliError(QStringLiteral("%1: %2").arg(path, errorText(e)), kInvalidExit);
    }
}

// Normalizes all three snapshots before the three-way merge, so differences of form alone do not
// count as changes. The result goes straight to stdout rather than through ctx.print: compact with
// --json (dump(-1)), indented by 2 otherwise.
int merge(CommandContext &ctx)
{
    ctx.parse({}, {QStringLiteral("BASE"), QStringLiteral("LOCAL"), QStringLiteral("CLOUD")});
    const ordered_json base = CloudSnapshot::normalize(readSnapshot(ctx.positional(0)));
    const ordered_json local = CloudSnapshot::normalize(readSnapshot(ctx.positional(1)));
    const ordered_json cloud = CloudSnapshot::normalize(readSnapshot(ctx.positional(2)));
    ordered_json merged;
    try {
        merged = CloudSnapshot::merge(base, local, cloud);
    } catch (const sync::CloudConflict &conflict) {
        throw CliError(QString::fromUtf8(conflict.what()), kConflictExit);
    } catch (const FormatError &invalid) {
        throw CliError(errorText(invalid), kInvalidExit);
    }
    std::cout << merged.dump(ctx.json() ? -1 : 2) << "\n";
    return 0;
}

// One JSON object per conflict, with each differing field's local ("mine") and cloud values left
// as raw JSON.
ordered_json conflictJson(const sync::SyncConflict &conflict)
{
    ordered_json fields = ordered_json::array();
    for (const sync::SyncConflict::Field &field : conflict.fields)
        fields.push_back({{"field", field.name}, {"mine", field.mine}, {"cloud", field.cloud}});
    return {{"id", conflict.id()},       {"table", conflict.table},          {"key", conflict.key},
            {"label", conflict.label},   {"money_record", conflict.moneyRecord}, {"fields", fields}};
}

// Null shows as a dash. Strings show without quotes; other values show as compact JSON.
QString valueText(const ordered_json &value)
{
    if (value.is_null())
        return QStringLiteral("—");
    const QString text = QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
    // Photos and other long values are shown by their start only.
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// A service of its own over the ledger open now (--account may have switched it after start-up).
std::unique_ptr<sync::SyncService> syncServiceOf(CommandContext &ctx)
{
    auto &registry = ctx.registry();
    return std::make_unique<sync::SyncService>(sync::SyncService::Collaborators{
        ctx.database(), registry.get<backend::SupabaseService>(), registry.get<network::ConnectivityService>(),
        registry.get<settings::SettingsStore>()});
}

// Needs no sign-in or network. It reloads the conflicts stored with the ledger and lists them.
// Money-record conflicts are flagged because they cannot be resolved from here.
int conflicts(CommandContext &ctx)
{
    ctx.parse({});
    const std::unique_ptr<sync::SyncService> service = syncServiceOf(ctx);
    marqen::waitFor(service->reloadConflicts());
    ordered_json list = ordered_json::array();
    QStringList lines;
    for (const sync::SyncConflict &conflict : service->conflicts()->conflicts()) {
        list.push_back(conflictJson(conflict));
        lines << QStringLiteral("%1  %2 (%3)%4")
                     .arg(QString::fromStdString(conflict.id()), QString::fromStdString(conflict.label),
                          QString::fromStdString(conflict.table),
                          conflict.moneyRecord ? QStringLiteral("  [money record: cannot be resolved]") : QString());
        for (const sync::SyncConflict::Field &field : conflict.fields)
            lines << QStringLiteral("    %1: mine %2 | cloud %3")
                         .arg(QString::fromStdString(field.name), valueText(field.mine), valueText(field.cloud));
    }
    ctx.print(list, lines.isEmpty() ? QStringLiteral("No conflicts") : lines.join(QLatin1Char('\n')));
    return 0;
}

// Takes either an ID or --all. The check everything == hasId rejects both given and neither given.
// An absent --keep gives an empty value and fails the mine/cloud check, also with exit 2.
int resolve(CommandContext &ctx)
{
    const QCommandLineOption all(QStringLiteral("all"));
    const QCommandLineOption keep(QStringLiteral("keep"), QString(), QStringLiteral("mine|cloud"));
    ctx.parse({all, keep}, {}, {QStringLiteral("ID")});
    const bool everything = ctx.isSet(QStringLiteral("all"));
    if (everything == (ctx.positionalCount() == 1))
        throw CliError(QStringLiteral("Give either a conflict ID or --all"), 2);
    const QString side = ctx.value(QStringLiteral("keep"));
    if (side != u"mine" && side != u"cloud")
        throw CliError(QStringLiteral("--keep takes mine or cloud"), 2);
    const sync::ConflictChoice choice =
        side == u"mine" ? sync::ConflictChoice::KeepMine : sync::ConflictChoice::TakeCloud;
    auto &registry = ctx.registry();
    // Sign-in is checked before a service is built; connectivity is awaited only after building
    // it.
    if (!registry.get<auth::AuthService>().isAuthenticated())
        throw CliError(QStringLiteral("Sign in first (marqen-cli login EMAIL)"));

    const std::unique_ptr<sync::SyncService> service = syncServiceOf(ctx);
    if (!awaitConnectivity(registry))
        throw CliError(QStringLiteral("The backend cannot be reached; nothing was resolved"));
    bool completed = false;
    try {
        // Resolving runs a sync afterwards, and completed reports whether that run finished. A
        // StateError from resolve becomes a plain CliError.
        completed = marqen::waitFor(
            service->resolve(everything ? std::nullopt : std::optional<QString>(ctx.positional(0)), choice));
    } catch (const StateError &e) {
        throw CliError(errorText(e));
    }
    const sync::SyncSummary &summary = service->summary();
    // The conflicts are reloaded so the count reflects what resolve and the sync left behind. The
    // summary reference was taken beforehand and is read only for the error text.
    marqen::waitFor(service->reloadConflicts());
    const int left = service->conflicts()->count();
    ordered_json json = {{"synced", completed}, {"conflicts_left", left}};
    if (!completed)
        throw CliError(QStringLiteral("Resolved; the sync run that followed failed: %1")
                           .arg(summary.hasError() ? *summary.error : QStringLiteral("no run was started")));
    ctx.print(json, QStringLiteral("Resolved and synchronised; %1 conflicts left").arg(left));
    return 0;
}

} // namespace

// "sync" and "conflicts" take no arguments, so their usage text is empty.
void addSyncCommands(Commands &commands)
{
    commands[QStringLiteral("sync")] = {QString(), syncOnce};
    commands[QStringLiteral("conflicts")] = {QString(), conflicts};
    commands[QStringLiteral("resolve")] = {QStringLiteral("(ID | --all) --keep mine|cloud"), resolve};
    commands[QStringLiteral("merge")] = {QStringLiteral("BASE LOCAL CLOUD"), merge};
}

} // namespace marqen::cli
