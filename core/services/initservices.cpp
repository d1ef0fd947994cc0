#include "core/services/initservices.h"

#include "core/database/appdatabase.h"
#include "core/network/connectivityservice.h"
#include "core/network/reachabilitychecker.h"
#include "core/services/authservice.h"
#include "core/services/backendconfig.h"
#include "core/services/dailybackupservice.h"
#include "core/services/databaseservice.h"
#include "core/services/localeservice.h"
#include "core/services/themeservice.h"
#include "core/services/securestore.h"
#include "core/services/serviceregistry.h"
#include "core/services/settingsstore.h"
#include "core/services/supabaseservice.h"
#include "core/sync/syncservice.h"

#include <QDir>
#include <QUrl>
#include <QStandardPaths>

#include <qcoro/qcorotask.h>

#include <optional>

namespace marqen::services {

QString defaultDataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QCoro::Task<> initServices(ServiceRegistry &registry, StartupOptions options)
{
    const QString dataDirectory = options.dataDirectory.isEmpty() ? defaultDataDirectory() : options.dataDirectory;
    QDir().mkpath(dataDirectory);

    // 1. The settings store.
    registry.put(std::make_unique<SettingsStore>(QDir(dataDirectory).filePath(QStringLiteral("settings.ini"))));

    // 2-3. Theme and language, applied at once from the stored choice.
    registry.put(std::make_unique<ThemeService>(registry.get<SettingsStore>()));
    registry.put(std::make_unique<LocaleService>(registry.get<SettingsStore>()));

    // 4. The backend client, with the session it restores from the secure store.
    std::shared_ptr<SecureStore> secureStore = options.secureStore;
    if (!secureStore) {
        auto opening = openSecureStore(dataDirectory);
        secureStore = co_await std::move(opening);
    }
    const BackendConfig backend = BackendConfig::resolve(options.backendUrl, options.backendKey);
    auto &supabase = registry.put(std::make_unique<SupabaseService>(backend, secureStore));
    auto initializing = supabase.ensureInitialized();
    co_await std::move(initializing);

    // 5. The restored user chooses the ledger; nobody: the shared one.
    std::optional<QString> restoredUser;
    if (const QString userId = supabase.currentUserId(); !userId.isEmpty())
        restoredUser = userId;

    // 6. The ledger of that account.
    auto &database = registry.put(std::make_unique<DatabaseService>(dataDirectory));
    const std::optional<QString> fileName = DatabaseService::fileNameFor(restoredUser);
    auto opening = db::AppDatabase::open(dataDirectory, fileName);
    auto opened = co_await std::move(opening);
    database.attach(std::move(opened), restoredUser);

    // 7. Connectivity: the first answer comes in the background; until then nobody is online.
    const QUrl probe = backend.url.isEmpty() ? QUrl() : QUrl(backend.url + QStringLiteral("/auth/v1/health"));
    auto &connectivity = registry.put(std::make_unique<network::ConnectivityService>(
        std::make_unique<network::ReachabilityChecker>(probe, backend.key.toUtf8())));
    connectivity.start();

    // 8. Authentication, restored from the client's current user.
    auto &auth = registry.put(std::make_unique<AuthService>(registry));
    auth.restore();

    // 9. Sync, bound to the ledger open now; replaced around every account switch so that no run of the old
    // account writes into the new one.
    const bool background = options.startBackgroundWork;
    auto &syncService = registry.put(std::make_unique<sync::SyncService>(registry));
    if (background)
        syncService.start();
    QObject::connect(&auth, &AuthService::accountSwitching, &auth, [&registry] {
        registry.remove<sync::SyncService>();
    });
    QObject::connect(&auth, &AuthService::accountSwitched, &auth, [&registry, background] {
        registry.remove<sync::SyncService>();
        auto &next = registry.put(std::make_unique<sync::SyncService>(registry));
        if (background)
            next.start();
    });

    // The daily cloud backup follows the signed-in user by itself.
    auto &dailyBackup = registry.put(std::make_unique<DailyBackupService>(registry));
    if (background)
        dailyBackup.start();
}

} // namespace marqen::services
