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

constexpr int kConflictExit = 3;
constexpr int kInvalidExit = 4;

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
    json["synced_at"] = summary.lastSyncedAt->toString(Qt::ISODateWithMs).toStdString();
    json["pending"] = summary.pendingCount;
    ctx.print(json, QStringLiteral("Synchronised at %1").arg(summary.lastSyncedAt->toString(Qt::ISODate)));
    return 0;
}

ordered_json readSnapshot(const QString &path)
{
    try {
        const QByteArray bytes = readInputFile(path, 2);
        return parseStrictJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const FormatError &e) {
        throw CliError(QStringLiteral("%1: %2").arg(path, errorText(e)), kInvalidExit);
    }
}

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

} // namespace

void addSyncCommands(Commands &commands)
{
    commands[QStringLiteral("sync")] = {QString(), syncOnce};
    commands[QStringLiteral("merge")] = {QStringLiteral("BASE LOCAL CLOUD"), merge};
}

} // namespace marqen::cli
