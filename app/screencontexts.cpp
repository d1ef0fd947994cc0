/*
 * Registers, for each screen area, a factory that builds its context from the QML service
 * registry. ScreenContext holds the database, locale and notice services, and each area's context
 * embeds that and adds its own services. Services fetched with find<T>() are captured as pointers
 * when the context is built. Repositories, controllers, the workbook export and the sync service
 * are stored as lookup<T>() closures that query the registry only when they are called. Sharing
 * and navigation are also closures, which look up DocumentPlatform or Navigator at call time and
 * yield null or do nothing when it is absent.
 */
#include "app/screencontexts.h"

#include "app/qmltypes.h"
#include "core/backend/supabaseservice.h"
#include "core/documents/documentplatform.h"
#include "core/documents/excelexportservice.h"
#include "core/documents/pdfservice.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/settingsstore.h"
#include "features/accounts/screencontext.h"
#include "features/collections/collectiondocuments.h"
#include "features/collections/collectionscontext.h"
#include "features/collections/remindercenter.h"
#include "features/customers/customerrepository.h"
#include "features/customers/customerscontext.h"
#include "features/invoices/invoicescontext.h"
#include "features/payments/paymentscontext.h"
#include "features/payments/receiptactions.h"
#include "features/settings/settingscontext.h"

namespace marqen::app {

namespace {

// The registry's services are looked up when a view model is made; route-scoped ones (created at their first
// lookup, removed with their route) when the view model needs them.
template <typename T>
std::function<T *()> lookup()
{
    // The lambda captures nothing, so each call repeats the registry query and returns whatever
    // find<T>() gives at that moment, including null when T is not registered then.
    return [] { return qmlServiceRegistry().find<T>(); };
}

// Every area's factory below calls this, so each context carries the three services found when it
// was built.
ScreenContext screenContext()
{
    auto &registry = qmlServiceRegistry();
    return {.database = registry.find<ledger::DatabaseService>(),
            .locale = registry.find<settings::LocaleService>(),
            .notices = registry.find<settings::NoticeService>()};
}

} // namespace

void provideScreenContexts()
{
    ContextSource<ScreenContext>::provide(screenContext);
    ContextSource<CollectionsContext>::provide([] {
        auto &registry = qmlServiceRegistry();
        return CollectionsContext{.screen = screenContext(),
                                  .reminders = registry.find<collections::ReminderCenter>(),
                                  .documents = registry.find<collections::CollectionDocuments>()};
    });
    ContextSource<CustomersContext>::provide([] {
        auto &registry = qmlServiceRegistry();
        return CustomersContext{.screen = screenContext(),
                                .auth = registry.find<auth::AuthService>(),
                                .pdf = registry.find<documents::PdfService>(),
                                .repository = lookup<customers::CustomerRepository>()};
    });
    ContextSource<InvoicesContext>::provide([] {
        return InvoicesContext{.screen = screenContext(),
                               .pdf = qmlServiceRegistry().find<documents::PdfService>(),
                               .repository = lookup<invoices::InvoiceRepository>(),
                               .workbookExport = lookup<documents::ExcelExportService>(),
                               .sharer = []() -> std::shared_ptr<documents::DocumentSharer> {
                                   // The platform is resolved when the sharer is asked for, not
                                   // when the context is built. With no DocumentPlatform
                                   // registered, the sharer is null.
                                   auto *platform = qmlServiceRegistry().find<documents::DocumentPlatform>();
                                   return platform ? platform->sharer : nullptr;
                               }};
    });
    ContextSource<PaymentsContext>::provide([] {
        return PaymentsContext{.screen = screenContext(),
                               .repository = lookup<payments::PaymentRepository>(),
                               .receipts = qmlServiceRegistry().find<payments::ReceiptActions>()};
    });
    ContextSource<SettingsContext>::provide([] {
        auto &registry = qmlServiceRegistry();
        // Unlike the invoices sharer, the platform is looked up once here, so the printer is fixed
        // when the context is built. A missing platform leaves the printer null.
        auto *platform = registry.find<documents::DocumentPlatform>();
        return SettingsContext{
            .screen = screenContext(),
            .controller = lookup<settings::SettingsController>(),
            .backup = lookup<settings::BackupController>(),
            .auth = registry.find<auth::AuthService>(),
            .supabase = registry.find<backend::SupabaseService>(),
            .store = registry.find<settings::SettingsStore>(),
            .theme = registry.find<settings::ThemeService>(),
            .connectivity = registry.find<network::ConnectivityService>(),
            .dailyBackup = registry.find<backup::DailyBackupService>(),
            .pdf = registry.find<documents::PdfService>(),
            .printer = platform ? platform->printer : nullptr,
            .syncService = lookup<sync::SyncService>(),
            .pushRoute =
                [](const QString &route) {
                    // When no Navigator is registered this does nothing. The route is pushed with
                    // an empty argument map.
                    if (auto *navigator = qmlServiceRegistry().find<Navigator>())
                        navigator->push(route, {});
                },
            .replaceRoutes =
                [](const QString &route) {
                    // The same null guard applies, but the route goes through replaceAll instead
                    // of push.
                    if (auto *navigator = qmlServiceRegistry().find<Navigator>())
                        navigator->replaceAll(route);
                },
        };
    });
}

} // namespace marqen::app
