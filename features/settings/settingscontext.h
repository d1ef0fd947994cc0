#pragma once

#include "features/accounts/screencontext.h"

#include <QString>

#include <functional>
#include <memory>

namespace marqen::auth {
class AuthService;
}
namespace marqen::backend {
class SupabaseService;
}
namespace marqen::backup {
class DailyBackupService;
}
namespace marqen::documents {
class DocumentPrinter;
class PdfService;
}
namespace marqen::network {
class ConnectivityService;
}
namespace marqen::settings {
class BackupController;
class SettingsController;
class SettingsStore;
class ThemeService;
}
namespace marqen::sync {
class SyncService;
}

namespace marqen::app {

// What the settings page and the sync conflicts page are handed when they are made. A pointer is null when the
// program has no such service (a test's, a route without it).
struct SettingsContext
{
    ScreenContext screen;
    // Made by the settings route's binding at their first use; null on a route without it.
    std::function<settings::SettingsController *()> controller;
    std::function<settings::BackupController *()> backup;
    auth::AuthService *auth = nullptr;
    backend::SupabaseService *supabase = nullptr;
    settings::SettingsStore *store = nullptr;
    settings::ThemeService *theme = nullptr;
    network::ConnectivityService *connectivity = nullptr;
    backup::DailyBackupService *dailyBackup = nullptr;
    documents::PdfService *pdf = nullptr;
    std::shared_ptr<documents::DocumentPrinter> printer;
    // The signed-in account's sync service: replaced on every account switch, so asked for again then.
    std::function<sync::SyncService *()> syncService;
    // Opens a route over the page, or in place of every page.
    std::function<void(const QString &route)> pushRoute;
    std::function<void(const QString &route)> replaceRoutes;
};

} // namespace marqen::app
