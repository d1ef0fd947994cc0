#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace marqen::services {

class ServiceRegistry;

struct StartupOptions
{
    // Everything of a profile lives here: ledger files and the settings store.
    QString dataDirectory;
};

// The program's own data folder, used when no --data-dir is given.
[[nodiscard]] QString defaultDataDirectory();

// Registers the long-lived services in their fixed order; completes when all are registered and the ledger of
// the current account is open. Failures (settings store, database) reach the caller.
QCoro::Task<> initServices(ServiceRegistry &registry, StartupOptions options);

} // namespace marqen::services
