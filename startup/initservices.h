#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace marqen::backend {
class SecureStore;
}

namespace marqen::network {
class ConnectivityService;
}

namespace marqen::startup {

class ServiceRegistry;

struct StartupOptions
{
    // Everything of a profile lives here: ledger files, the settings store and the names of its keyring entries.
    QString dataDirectory;
    // --backend / --backend-key; unset: the environment, then the build settings.
    std::optional<QString> backendUrl;
    std::optional<QString> backendKey;
    // The secure store to use; unset: the keyring of the profile when one answers, else memory.
    std::shared_ptr<backend::SecureStore> secureStore;
    // Start the background work (sync runs, daily backups, their timers). Tools that act once leave it off and
    // call the services themselves.
    bool startBackgroundWork = true;
};

// The program's own data folder, used when no --data-dir is given.
[[nodiscard]] QString defaultDataDirectory();

// Pieces start-up and the root binding share.
[[nodiscard]] QString dataDirectoryOf(const StartupOptions &options);
// Connectivity of the configured backend, already started.
[[nodiscard]] std::unique_ptr<network::ConnectivityService> makeConnectivity(const StartupOptions &options);
// Registers the sync service of the open ledger and replaces it around every account switch. Needs the database
// holder, the backend client holder, connectivity, the settings store and authentication registered.
void registerSync(ServiceRegistry &registry, bool startBackgroundWork);

// Registers the long-lived services in their fixed order; completes when all are registered and the ledger of
// the current account is open. Failures (settings store, database) reach the caller.
QCoro::Task<> initServices(ServiceRegistry &registry, StartupOptions options);

} // namespace marqen::startup
