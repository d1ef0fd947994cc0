#include "startup/initservices.h"

#include "core/ledger/appdatabase.h"
#include "core/ledger/ledgeropener.h"
#include "core/network/connectivityservice.h"
#include "core/network/reachabilitychecker.h"
#include "core/auth/authservice.h"
#include "core/backend/backendconfig.h"
#include "core/backup/dailybackupservice.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/themeservice.h"
#include "core/backend/securestore.h"
#include "startup/serviceregistry.h"
#include "core/settings/settingsstore.h"
#include "core/backend/supabaseservice.h"
#include "core/sync/syncservice.h"

#include <QDir>
#include <QUrl>
#include <QStandardPaths>

#include <qcoro/qcorotask.h>

#include <optional>

namespace marqen::startup {

using backend::BackendConfig;
using backend::SecureStore;
using backend::SupabaseService;
using ledger::DatabaseService;
using settings::LocaleService;
using settings::SettingsStore;
using settings::ThemeService;

QString defaultDataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString dataDirectoryOf(const StartupOptions &options)
{
    return options.dataDirectory.isEmpty() ? defaultDataDirectory() : options.dataDirectory;
}

std::unique_ptr<network::ConnectivityService> makeConnectivity(const StartupOptions &options)
{
    const backend::BackendConfig backend = backend::BackendConfig::resolve(options.backendUrl, options.backendKey);
    const QUrl probe = backend.url.isEmpty() ? QUrl() : QUrl(backend.url + QStringLiteral("/auth/v1/health"));
    auto connectivity = std::make_unique<network::ConnectivityService>(
        std::make_unique<network::ReachabilityChecker>(probe, backend.key.toUtf8()));
    // The first answer comes in the background; until then nobody is online.
    connectivity->start();
    return connectivity;
}

void registerSync(ServiceRegistry &registry, bool startBackgroundWork)
{
    const sync::SyncService::Collaborators with{registry.get<ledger::DatabaseService>(), registry.get<backend::SupabaseService>(),
                                                registry.get<network::ConnectivityService>(),
                                                registry.get<settings::SettingsStore>()};
    // Renamed clashes are told through the notices, once a screen has registered them.
    const auto announce = [&registry](sync::SyncService &service) {
        QObject::connect(&service, &sync::SyncService::clashesRenamed, &service, [&registry](const QStringList &texts) {
            if (auto *notices = registry.find<settings::NoticeService>())
                for (const QString &text : texts)
                    notices->showInfo(text);
        });
    };
    auto &syncService = registry.put(std::make_unique<sync::SyncService>(with));
    announce(syncService);
    if (startBackgroundWork)
        syncService.start();
    // Replaced around every account switch, so that no run of the old account writes into the new one.
    auto &auth = registry.get<auth::AuthService>();
    QObject::connect(&auth, &auth::AuthService::accountSwitching, &auth, [&registry] {
        registry.remove<sync::SyncService>();
    });
    QObject::connect(&auth, &auth::AuthService::accountSwitched, &auth, [&registry, with, startBackgroundWork, announce] {
        registry.remove<sync::SyncService>();
        auto &next = registry.put(std::make_unique<sync::SyncService>(with));
        announce(next);
        if (startBackgroundWork)
            next.start();
    });
}

QCoro::Task<> initServices(ServiceRegistry &registry, StartupOptions options)
{
    const QString dataDirectory = dataDirectoryOf(options);
    QDir().mkpath(dataDirectory);

    // The settings store first: language, theme and the business profile live there.
    auto &settings = registry.put(
        std::make_unique<settings::SettingsStore>(QDir(dataDirectory).filePath(QStringLiteral("settings.ini"))));

    // Theme and language, applied at once from the stored choice.
    registry.put(std::make_unique<settings::ThemeService>(settings));
    registry.put(std::make_unique<settings::LocaleService>(settings));

    // The backend client, with the session it restores from the secure store.
    std::shared_ptr<backend::SecureStore> secureStore = options.secureStore;
    if (!secureStore) {
        auto opening = backend::openSecureStore(dataDirectory);
        secureStore = co_await std::move(opening);
    }
    const backend::BackendConfig backend = backend::BackendConfig::resolve(options.backendUrl, options.backendKey);
    auto &supabase = registry.put(std::make_unique<backend::SupabaseService>(backend, secureStore));
    auto initializing = supabase.ensureInitialized();
    co_await std::move(initializing);

    // The restored user chooses the ledger; nobody: the shared one.
    std::optional<QString> restoredUser;
    if (const QString userId = supabase.currentUserId(); !userId.isEmpty())
        restoredUser = userId;
    auto &database = registry.put(std::make_unique<ledger::DatabaseService>(dataDirectory));
    // A damaged ledger is kept aside or refused, as this process treats damage (ledger::LedgerOpener).
    auto opening = ledger::LedgerOpener::open(dataDirectory, ledger::DatabaseService::fileNameFor(restoredUser));
    auto opened = co_await std::move(opening);
    database.attach(std::move(opened), restoredUser);

    registry.put(makeConnectivity(options));

    // Authentication, restored from the client's current user.
    auto &auth = registry.put(std::make_unique<auth::AuthService>(supabase, database));
    auth.restore();

    // Sync, bound to the ledger open now.
    registerSync(registry, options.startBackgroundWork);
}

} // namespace marqen::startup
