#pragma once

// The C++ side the screens bind to, registered with the QML module Marqen.App. Long-lived services are singletons
// handed out by the registry start-up filled; controllers and models are created by the route bindings and reach
// QML as typed, uncreatable objects.

#include "core/auth/authservice.h"
#include "core/backup/dailybackupservice.h"
#include "core/base/moneyutils.h"
#include "core/documents/windowprintprompt.h"
#include "core/documents/windowsaveprompt.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/apptheme.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "core/sync/syncconflictmodel.h"
#include "core/sync/syncservice.h"
#include "features/auth/authcontroller.h"
#include "features/auth/deviceapprovalcontroller.h"
#include "features/auth/devicelogincontroller.h"
#include "features/collections/collectiondocuments.h"
#include "features/collections/remindercenter.h"
#include "features/customers/balancecorrectioncontroller.h"
#include "features/customers/customerlistcontroller.h"
#include "features/accounts/accountdata.h"
#include "features/invoices/installmentplanmodel.h"
#include "features/invoices/invoicecorrectioncontroller.h"
#include "features/invoices/invoiceformcontroller.h"
#include "features/invoices/lineitemlistmodel.h"
#include "features/payments/addpaymentcontroller.h"
#include "features/payments/receiptactions.h"
#include "features/products/catalogcontroller.h"
#include "features/products/catalogproductlistmodel.h"
#include "features/products/productcategorylistmodel.h"
#include "features/settings/backupcontroller.h"
#include "features/settings/settingscontroller.h"

#include "app/shell/closewarning.h"
#include "app/shell/frametexts.h"
#include "app/shell/ledgerrecoverymodel.h"
#include "app/shell/navigator.h"
#include "app/shell/sessionsummary.h"
#include "app/shell/syncstatus.h"
#include "core/network/connectivityservice.h"
#include "startup/serviceregistry.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

namespace marqen::app {

// The registry the singletons come from; set once before the first QML engine loads anything.
void setQmlServiceRegistry(startup::ServiceRegistry *registry);
startup::ServiceRegistry &qmlServiceRegistry();

// A registered service handed to QML; C++ keeps owning it.
template <typename T>
T *registeredForQml()
{
    T *service = &qmlServiceRegistry().template get<T>();
    QQmlEngine::setObjectOwnership(service, QQmlEngine::CppOwnership);
    return service;
}

struct LocaleServiceForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::settings::LocaleService)
    QML_NAMED_ELEMENT(LocaleService)
    QML_SINGLETON

public:
    static settings::LocaleService *create(QQmlEngine *, QJSEngine *)
    {
        return registeredForQml<settings::LocaleService>();
    }
};

struct ThemeServiceForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::settings::ThemeService)
    QML_NAMED_ELEMENT(ThemeService)
    QML_SINGLETON

public:
    static settings::ThemeService *create(QQmlEngine *, QJSEngine *)
    {
        return registeredForQml<settings::ThemeService>();
    }
};

struct NoticeServiceForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::settings::NoticeService)
    QML_NAMED_ELEMENT(NoticeService)
    QML_SINGLETON

public:
    static settings::NoticeService *create(QQmlEngine *, QJSEngine *)
    {
        return registeredForQml<settings::NoticeService>();
    }
};

// Where a shared document is saved: the window answers its questions with the platform's save dialog.
struct SavePromptForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::documents::WindowSavePrompt)
    QML_NAMED_ELEMENT(SavePrompt)
    QML_SINGLETON

public:
    static documents::WindowSavePrompt *create(QQmlEngine *, QJSEngine *)
    {
        return registeredForQml<documents::WindowSavePrompt>();
    }
};

// The print questions of documents: the window answers them with its print dialog.
struct PrintPromptForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::documents::WindowPrintPrompt)
    QML_NAMED_ELEMENT(PrintPrompt)
    QML_SINGLETON

public:
    static documents::WindowPrintPrompt *create(QQmlEngine *, QJSEngine *)
    {
        return registeredForQml<documents::WindowPrintPrompt>();
    }
};

// A payment's receipt printed or shared from any screen.
struct ReceiptActionsForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::payments::ReceiptActions)
    QML_NAMED_ELEMENT(PaymentReceipts)
    QML_SINGLETON

public:
    static payments::ReceiptActions *create(QQmlEngine *, QJSEngine *)
    {
        return registeredForQml<payments::ReceiptActions>();
    }
};

struct AuthServiceForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::auth::AuthService)
    QML_NAMED_ELEMENT(AuthService)
    QML_SINGLETON

public:
    static auth::AuthService *create(QQmlEngine *, QJSEngine *) { return registeredForQml<auth::AuthService>(); }
};

struct DailyBackupServiceForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::backup::DailyBackupService)
    QML_NAMED_ELEMENT(DailyBackupService)
    QML_SINGLETON

public:
    static backup::DailyBackupService *create(QQmlEngine *, QJSEngine *)
    {
        return registeredForQml<backup::DailyBackupService>();
    }
};

// The look of the current theme mode; one per engine.
struct AppThemeForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::settings::AppTheme)
    QML_NAMED_ELEMENT(AppTheme)
    QML_SINGLETON

public:
    static settings::AppTheme *create(QQmlEngine *, QJSEngine *)
    {
        return new settings::AppTheme(&qmlServiceRegistry().get<settings::ThemeService>());
    }
};

// The values of a look, read by the screens through AppTheme.current.
struct ThemeLookForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::settings::ThemeLook)
    QML_ANONYMOUS
};

struct TextStylesForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::settings::TextStyles)
    QML_ANONYMOUS
};

struct TextStyleForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::settings::TextStyle)
    QML_ANONYMOUS
};

// Amounts typed and shown on screens; one per engine.
struct MoneyFormatterForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::base::MoneyFormatter)
    QML_NAMED_ELEMENT(Money)
    QML_SINGLETON

public:
    static base::MoneyFormatter *create(QQmlEngine *, QJSEngine *) { return new base::MoneyFormatter; }
};

// The window's navigation stack, one for the program.
struct NavigatorForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::app::Navigator)
    QML_NAMED_ELEMENT(Navigator)
    QML_SINGLETON

public:
    static Navigator *create(QQmlEngine *, QJSEngine *) { return registeredForQml<Navigator>(); }
};

// The sync badge's state; one per engine, following the sync service across account switches.
struct SyncStatusForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::app::SyncStatus)
    QML_NAMED_ELEMENT(SyncStatus)
    QML_SINGLETON

public:
    static SyncStatus *create(QQmlEngine *, QJSEngine *)
    {
        auto &registry = qmlServiceRegistry();
        return new SyncStatus(registry, registry.get<network::ConnectivityService>(),
                              registry.get<settings::LocaleService>(), registry.get<settings::NoticeService>());
    }
};

// The frame's words in the current language; one per engine.
struct FrameTextsForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::app::FrameTexts)
    QML_NAMED_ELEMENT(FrameTexts)
    QML_SINGLETON

public:
    static FrameTexts *create(QQmlEngine *, QJSEngine *)
    {
        return new FrameTexts(qmlServiceRegistry().get<settings::LocaleService>());
    }
};

// Reminders: the text, the link opener and share sheet, the log; the registry's one.
struct ReminderCenterForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::collections::ReminderCenter)
    QML_NAMED_ELEMENT(Reminders)
    QML_SINGLETON

public:
    static collections::ReminderCenter *create(QQmlEngine *, QJSEngine *)
    {
        return registeredForQml<collections::ReminderCenter>();
    }
};

// The aging report's document; the registry's one.
struct CollectionDocumentsForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::collections::CollectionDocuments)
    QML_NAMED_ELEMENT(CollectionDocuments)
    QML_SINGLETON

public:
    static collections::CollectionDocuments *create(QQmlEngine *, QJSEngine *)
    {
        return registeredForQml<collections::CollectionDocuments>();
    }
};

// The signed-in account and the last cloud backup, as the menus show them; one per engine.
struct SessionSummaryForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::app::SessionSummary)
    QML_NAMED_ELEMENT(SessionSummary)
    QML_SINGLETON

public:
    static SessionSummary *create(QQmlEngine *, QJSEngine *)
    {
        auto &registry = qmlServiceRegistry();
        return new SessionSummary(registry.find<auth::AuthService>(), registry.find<backup::DailyBackupService>(),
                                  registry.get<settings::LocaleService>());
    }
};

// The warning before the window closes or the account signs out with changes not yet synced; one per engine.
struct CloseWarningForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::app::CloseWarning)
    QML_NAMED_ELEMENT(CloseWarning)
    QML_SINGLETON

public:
    static CloseWarning *create(QQmlEngine *, QJSEngine *)
    {
        auto &registry = qmlServiceRegistry();
        return new CloseWarning({.locale = registry.get<settings::LocaleService>(),
                                 .database = registry.find<ledger::DatabaseService>(),
                                 .navigator = registry.find<Navigator>(),
                                 .auth = registry.find<auth::AuthService>(),
                                 .connectivity = registry.find<network::ConnectivityService>(),
                                 .currentSync = [&registry] { return registry.find<sync::SyncService>(); }});
    }
};

// The page shown over everything when the ledger opened was damaged; one per engine.
struct LedgerRecoveryForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::app::LedgerRecoveryModel)
    QML_NAMED_ELEMENT(LedgerRecovery)
    QML_SINGLETON

public:
    static LedgerRecoveryModel *create(QQmlEngine *, QJSEngine *)
    {
        auto &registry = qmlServiceRegistry();
        return new LedgerRecoveryModel({.database = registry.get<ledger::DatabaseService>(),
                                        .settings = registry.get<settings::SettingsStore>(),
                                        .locale = registry.get<settings::LocaleService>(),
                                        .auth = registry.find<auth::AuthService>(),
                                        .connectivity = registry.find<network::ConnectivityService>(),
                                        .notices = registry.find<settings::NoticeService>(),
                                        .currentSync = [&registry] { return registry.find<sync::SyncService>(); }});
    }
};

// Replaced on every account switch, so no singleton: the screen that shows sync state gets the current one handed
// in, with its conflicts and the two ways to settle them.
struct SyncServiceForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::sync::SyncService)
    QML_NAMED_ELEMENT(SyncService)
    QML_UNCREATABLE("Owned by the service registry")
};

struct SyncConflictModelForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::sync::SyncConflictModel)
    QML_NAMED_ELEMENT(SyncConflictModel)
    QML_UNCREATABLE("Owned by the sync service")
};

// Created by the route bindings.
struct AuthControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::auth::AuthController)
    QML_NAMED_ELEMENT(AuthController)
    QML_UNCREATABLE("Created by the route's binding")
};

struct DeviceLoginControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::auth::DeviceLoginController)
    QML_NAMED_ELEMENT(DeviceLoginController)
    QML_UNCREATABLE("Created by the route's binding")
};

struct DeviceApprovalControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::auth::DeviceApprovalController)
    QML_NAMED_ELEMENT(DeviceApprovalController)
    QML_UNCREATABLE("Created by the route's binding")
};

struct CustomerListControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::customers::CustomerListController)
    QML_NAMED_ELEMENT(CustomerListController)
    QML_UNCREATABLE("Created by the route's binding")
};

struct AccountDataForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::accounts::AccountData)
    QML_NAMED_ELEMENT(AccountData)
    QML_UNCREATABLE("Created by the route's binding")
};

struct InvoiceFormControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::invoices::InvoiceFormController)
    QML_NAMED_ELEMENT(InvoiceFormController)
    QML_UNCREATABLE("Created by the route's binding")
};

// What the correction dialogs share (the reason, the words, the busy state), read through each area's controller.
struct CorrectionControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::accounts::CorrectionController)
    QML_ANONYMOUS
};

struct InvoiceCorrectionControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::invoices::InvoiceCorrectionController)
    QML_NAMED_ELEMENT(InvoiceCorrectionController)
    QML_UNCREATABLE("Created by the page's model")
};

struct BalanceCorrectionControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::customers::BalanceCorrectionController)
    QML_NAMED_ELEMENT(BalanceCorrectionController)
    QML_UNCREATABLE("Created by the page's model")
};

struct InstallmentPlanModelForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::invoices::InstallmentPlanModel)
    QML_NAMED_ELEMENT(InstallmentPlanModel)
    QML_UNCREATABLE("Created by the route's binding")
};

struct LineItemListModelForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::invoices::LineItemListModel)
    QML_NAMED_ELEMENT(LineItemListModel)
    QML_UNCREATABLE("Created by the route's binding")
};

struct AddPaymentControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::payments::AddPaymentController)
    QML_NAMED_ELEMENT(AddPaymentController)
    QML_UNCREATABLE("Created by the route's binding")
};

struct CatalogControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::products::CatalogController)
    QML_NAMED_ELEMENT(CatalogController)
    QML_UNCREATABLE("Created by the route's binding")
};

struct CatalogProductListModelForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::products::CatalogProductListModel)
    QML_NAMED_ELEMENT(CatalogProductListModel)
    QML_UNCREATABLE("Created by the route's binding")
};

struct ProductCategoryListModelForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::products::ProductCategoryListModel)
    QML_NAMED_ELEMENT(ProductCategoryListModel)
    QML_UNCREATABLE("Created by the route's binding")
};

struct BackupControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::settings::BackupController)
    QML_NAMED_ELEMENT(BackupController)
    QML_UNCREATABLE("Created by the route's binding")
};

struct SettingsControllerForeign
{
    Q_GADGET
    QML_FOREIGN(marqen::settings::SettingsController)
    QML_NAMED_ELEMENT(SettingsController)
    QML_UNCREATABLE("Created by the route's binding")
};

} // namespace marqen::app
