#include "core/services/initservices.h"

#include "core/database/appdatabase.h"
#include "core/services/databaseservice.h"
#include "core/services/serviceregistry.h"
#include "core/services/settingsstore.h"

#include <QDir>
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

    // 2-3. Theme and language services join here.
    // 4-5. The backend client joins here; until then nobody is restored and the shared ledger opens.
    const std::optional<QString> restoredUser;

    // 6. The ledger of that account.
    auto &database = registry.put(std::make_unique<DatabaseService>(dataDirectory));
    const std::optional<QString> fileName = DatabaseService::fileNameFor(restoredUser);
    auto opening = db::AppDatabase::open(dataDirectory, fileName);
    auto opened = co_await std::move(opening);
    database.attach(std::move(opened), restoredUser);

    // 7-9. Connectivity, authentication and sync join here, after the database is open.
}

} // namespace marqen::services
