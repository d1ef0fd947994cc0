/*
 * Wires the desktop app's services into the ServiceRegistry. AppBinding registers, at start-up,
 * the services that all routes share, and it registers each one only when it is absent, so
 * anything put in earlier is kept. The route bindings register repositories and controllers lazily
 * under their route. Their factories fetch collaborators from the registry when they are first
 * built, so they rely on AppBinding's services being present. Objects that may be destroyed before
 * their users, such as the backend service, the window prompts and the auth service, are reached
 * through QPointer. A call after their destruction then gives an empty answer instead of touching
 * freed memory.
 */
#include "startup/bindings.h"

#include "core/auth/authservice.h"
#include "core/backend/backendconfig.h"
#include "core/backend/memorysecurestore.h"
#include "core/backend/supabaseservice.h"
#include "core/backup/backupservice.h"
#include "core/backup/dailybackupservice.h"
#include "core/documents/desktopdocumentsharer.h"
#include "core/documents/excelexportservice.h"
#include "core/documents/pdfservice.h"
#include "core/documents/systemdocumentprinter.h"
#include "core/documents/windowprintprompt.h"
#include "core/documents/windowsaveprompt.h"
#include "core/ledger/databaseservice.h"
#include "core/network/connectivityservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "core/sync/syncservice.h"
#include "features/auth/authcontroller.h"
#include "features/collections/collectiondocuments.h"
#include "features/collections/remindercenter.h"
#include "features/collections/urlopener.h"
#include "features/customers/customerlistcontroller.h"
#include "features/customers/customerrepository.h"
#include "features/invoices/invoicerepository.h"
#include "features/payments/paymentrepository.h"
#include "features/payments/receiptactions.h"
#include "features/settings/backupcontroller.h"
#include "features/settings/settingscontroller.h"
#include "startup/serviceregistry.h"

#include <QDir>
#include <QPointer>

namespace marqen::startup {

using backend::SupabaseService;
using ledger::DatabaseService;
using settings::NoticeService;
using settings::SettingsStore;

namespace {

// The id of the signed-in backend user, or none; asked at every call, so it follows account switches.
std::function<std::optional<QString>()> signedInUser(SupabaseService &supabase)
{
    // The QPointer turns into null once the backend service is destroyed; then, as for an empty
    // id, the answer is nullopt.
    return [supabase = QPointer<SupabaseService>(&supabase)]() -> std::optional<QString> {
        if (!supabase || supabase->currentUserId().isEmpty())
            return std::nullopt;
        return supabase->currentUserId();
    };
}

// Hands the sharer's questions to the window's prompt for as long as it exists; once it is gone (the program is
// closing) nothing more is saved.
class WindowPromptRelay final : public documents::DesktopDocumentSharer::Prompt
{
public:
    // Holds only a guarded pointer, so the relay never keeps the prompt alive.
    explicit WindowPromptRelay(documents::WindowSavePrompt &prompt) : m_prompt(&prompt) {}

    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedFileName, QString mimeType) override
    {
        // With the prompt gone, no path is chosen, so the sharer saves nothing.
        if (!m_prompt)
            co_return std::nullopt;
        co_return co_await m_prompt->chooseSavePath(std::move(suggestedFileName), std::move(mimeType));
    }
    QCoro::Task<bool> offerToOpen(QString path) override
    {
        if (!m_prompt)
            co_return false;
        co_return co_await m_prompt->offerToOpen(std::move(path));
    }

private:
    QPointer<documents::WindowSavePrompt> m_prompt;
};

// Hands print questions to the window's prompt while it exists; once it is gone nothing more is printed.
class PrintPromptRelay final : public documents::PrintPrompt
{
public:
    explicit PrintPromptRelay(documents::WindowPrintPrompt &prompt) : m_prompt(&prompt) {}

    QCoro::Task<documents::PrintAnswer> ask(documents::PrintQuestion question) override
    {
        // With the prompt gone, the answer is a default-constructed PrintAnswer.
        if (!m_prompt)
            co_return documents::PrintAnswer{};
        co_return co_await m_prompt->ask(std::move(question));
    }

private:
    QPointer<documents::WindowPrintPrompt> m_prompt;
};

} // namespace

void AppBinding::dependencies(ServiceRegistry &registry, const StartupOptions &options)
{
    const QString dataDirectory = dataDirectoryOf(options);
    // putIfAbsent gives back a reference to whichever instance ends up registered, so later
    // factories use the registered settings, old or new.
    auto &settings = registry.putIfAbsent<SettingsStore>([&] {
        // The directory is created before the settings file path inside it is handed to the store.
        QDir().mkpath(dataDirectory);
        return std::make_unique<SettingsStore>(QDir(dataDirectory).filePath(QStringLiteral("settings.ini")));
    });
    registry.putIfAbsent<settings::ThemeService>([&] { return std::make_unique<settings::ThemeService>(settings); });
    registry.putIfAbsent<settings::LocaleService>([&] { return std::make_unique<settings::LocaleService>(settings); });
    auto &database =
        registry.putIfAbsent<DatabaseService>([&] { return std::make_unique<DatabaseService>(dataDirectory); });
    registry.putIfAbsent<network::ConnectivityService>([&] { return makeConnectivity(options); });
    auto &supabase = registry.putIfAbsent<SupabaseService>([&] {
        // Without start-up's secure store the session lives for this run only.
        std::shared_ptr<backend::SecureStore> store = options.secureStore;
        if (!store)
            store = std::make_shared<backend::MemorySecureStore>();
        return std::make_unique<SupabaseService>(
            backend::BackendConfig::resolve(options.backendUrl, options.backendKey), std::move(store));
    });
    // AuthService is built from the backend service and the database registered just above, so
    // those two must come first.
    registry.putIfAbsent<auth::AuthService>([&] { return std::make_unique<auth::AuthService>(supabase, database); });
    // Sync is registered only when absent; the start-background-work option is passed along.
    if (!registry.isRegistered<sync::SyncService>())
        registerSync(registry, options.startBackgroundWork);
    // The daily backup is put in only after checking that none is registered. It is started only
    // when the options ask for background work.
    if (!registry.isRegistered<backup::DailyBackupService>()) {
        // Follows the signed-in user by itself.
        auto &dailyBackup = registry.put(std::make_unique<backup::DailyBackupService>(
            backup::DailyBackupService::Collaborators{database, supabase,
                                                      registry.get<network::ConnectivityService>(), settings}));
        if (options.startBackgroundWork)
            dailyBackup.start();
    }

    // What the screens of every route share.
    registry.putIfAbsent<NoticeService>([] { return std::make_unique<NoticeService>(); });
    // Both prompts are registered before the platform, because its relays hold pointers to them.
    auto &savePrompt = registry.putIfAbsent<documents::WindowSavePrompt>(
        [] { return std::make_unique<documents::WindowSavePrompt>(); });
    auto &printPrompt = registry.putIfAbsent<documents::WindowPrintPrompt>(
        [] { return std::make_unique<documents::WindowPrintPrompt>(); });
    auto &platform = registry.putIfAbsent<documents::DocumentPlatform>([&] {
        // The platform's printer and sharer are shared pointers that PdfService, ReminderCenter,
        // ExcelExportService and BackupService all reuse.
        return std::make_unique<documents::DocumentPlatform>(documents::DocumentPlatform{
            std::make_shared<documents::SystemDocumentPrinter>(std::make_shared<PrintPromptRelay>(printPrompt)),
            std::make_shared<documents::DesktopDocumentSharer>(std::make_shared<WindowPromptRelay>(savePrompt))});
    });
    auto &pdf = registry.putIfAbsent<documents::PdfService>([&] {
        // PdfService gets the signed-in-user function, not a fixed id, so each call sees the
        // current account.
        return std::make_unique<documents::PdfService>(settings, signedInUser(supabase), platform.printer,
                                                       platform.sharer);
    });
    registry.putIfAbsent<payments::ReceiptActions>([&] {
        return std::make_unique<payments::ReceiptActions>(database, pdf, registry.get<NoticeService>(),
                                                          registry.get<settings::LocaleService>());
    });
    registry.putIfAbsent<collections::ReminderCenter>([&] {
        return std::make_unique<collections::ReminderCenter>(collections::ReminderCenter::Collaborators{
            settings, registry.get<settings::LocaleService>(), registry.get<NoticeService>(),
            std::make_shared<collections::DesktopUrlOpener>(), platform.sharer, signedInUser(supabase)});
    });
    registry.putIfAbsent<collections::CollectionDocuments>([&] {
        return std::make_unique<collections::CollectionDocuments>(
            pdf, registry.get<NoticeService>(), registry.get<settings::LocaleService>());
    });
}

void CustomersBinding::dependencies(ServiceRegistry &registry, const QString &route) const
{
    // Registered lazily for the route; the factory captures only the registry and fetches
    // DatabaseService when it first runs.
    registry.lazyPutIfAbsent<customers::CustomerRepository>(
        [&registry] { return std::make_unique<customers::CustomerRepository>(registry.get<DatabaseService>()); },
        route);
    // Registered after the repository, because this factory gets the repository from the registry.
    registry.lazyPutIfAbsent<customers::CustomerListController>(
        [&registry] {
            return std::make_unique<customers::CustomerListController>(registry.get<customers::CustomerRepository>());
        },
        route);
}

void InvoicesBinding::dependencies(ServiceRegistry &registry, const QString &route) const
{
    registry.lazyPutIfAbsent<invoices::InvoiceRepository>(
        [&registry] { return std::make_unique<invoices::InvoiceRepository>(registry.get<DatabaseService>()); }, route);
    // Relies on AppBinding having registered DocumentPlatform, whose sharer this export shares.
    registry.lazyPutIfAbsent<documents::ExcelExportService>(
        [&registry] { return std::make_unique<documents::ExcelExportService>(registry.get<documents::DocumentPlatform>().sharer); },
        route);
}

void PaymentsBinding::dependencies(ServiceRegistry &registry, const QString &route) const
{
    registry.lazyPutIfAbsent<payments::PaymentRepository>(
        [&registry] { return std::make_unique<payments::PaymentRepository>(registry.get<DatabaseService>()); }, route);
}

void SettingsBinding::dependencies(ServiceRegistry &registry, const QString &route) const
{
    registry.lazyPutIfAbsent<backup::BackupService>(
        [&registry] {
            // The sharer is passed by reference, dereferenced from the platform's shared pointer,
            // so the platform keeps ownership.
            return std::make_unique<backup::BackupService>(registry.get<DatabaseService>(), registry.get<SettingsStore>(),
                                                           *registry.get<documents::DocumentPlatform>().sharer,
                                                           signedInUser(registry.get<SupabaseService>()));
        },
        route);
    registry.lazyPutIfAbsent<settings::BackupController>(
        [&registry] {
            return std::make_unique<settings::BackupController>(registry.get<backup::BackupService>(),
                                                                registry.get<NoticeService>(),
                                                                signedInUser(registry.get<SupabaseService>()));
        },
        route);
    registry.lazyPutIfAbsent<settings::SettingsController>(
        [&registry] {
            // find rather than get, so a missing auth service gives null instead of being
            // required.
            auto *authService = registry.find<auth::AuthService>();
            return std::make_unique<settings::SettingsController>(settings::SettingsController::Collaborators{
                .store = registry.get<SettingsStore>(),
                .notices = registry.get<NoticeService>(),
                .locale = registry.get<settings::LocaleService>(),
                .theme = registry.find<settings::ThemeService>(),
                .printer = registry.get<documents::DocumentPlatform>().printer,
                .pdf = registry.find<documents::PdfService>(),
                .currentUser = signedInUser(registry.get<SupabaseService>()),
                .workspaceName = [authService = QPointer<auth::AuthService>(authService)] {
                    // An empty name when the auth service was never registered or has been
                    // destroyed.
                    return authService ? authService->workspaceName() : QString();
                },
            });
        },
        route);
}

void AuthBinding::dependencies(ServiceRegistry &registry, const QString &route) const
{
    // Registers AuthService only when absent, exactly as AppBinding does, so either binding may
    // run first; the controller alone is lazy.
    registry.putIfAbsent<auth::AuthService>([&registry] {
        return std::make_unique<auth::AuthService>(registry.get<SupabaseService>(), registry.get<DatabaseService>());
    });
    registry.lazyPutIfAbsent<auth::AuthController>(
        [&registry] {
            return std::make_unique<auth::AuthController>(registry.get<auth::AuthService>(),
                                                          registry.get<NoticeService>());
        },
        route);
}

} // namespace marqen::startup
