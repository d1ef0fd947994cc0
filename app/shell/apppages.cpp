/*
 * Holds the fixed route table and the helpers that read navigation arguments. Each RouteEntry
 * pairs a route name with its QML file, a boolean, a binding kind, a transition and an optional
 * shell tab. Several routes share HomeShellView.qml and differ only by their tab. find scans the
 * table for an exact name, and initialTab picks the shell body from a numeric `tab` argument or
 * falls back to the route's own tab. The text and flag helpers turn argument values into strings
 * or booleans, treating absent or mistyped values as empty or false.
 */
#include "app/shell/apppages.h"

#include "app/shell/shellrules.h"

#include <array>

namespace marqen::app {

namespace {

using enum RouteBindingKind;
using enum RouteTransition;

using enum ShellRules::Tab;

// The table is built once on first use as a function-local static. This keeps the span from
// routes() and the pointers from find() valid for the rest of the program.
const auto &table()
{
    static const auto routes = std::to_array<RouteEntry>({
        {QStringLiteral("/"), QStringLiteral("qml/SplashView.qml"), false, None, Default, std::nullopt},
        {QStringLiteral("/auth/device-login"), QStringLiteral("qml/auth/DeviceLoginPage.qml"), false, None, Default, std::nullopt},
        {QStringLiteral("/admin"), QStringLiteral("qml/AdminPlaceholderView.qml"), true, None, Default, std::nullopt},
        {QStringLiteral("/home"), QStringLiteral("qml/HomeShellView.qml"), true, None, Default, HomeTab},
        {QStringLiteral("/products"), QStringLiteral("qml/HomeShellView.qml"), true, None, Default, ProductsTab},
        {QStringLiteral("/settings"), QStringLiteral("qml/HomeShellView.qml"), true, Settings, Default, SettingsTab},
        {QStringLiteral("/customers"), QStringLiteral("qml/HomeShellView.qml"), true, Customers, Default, CustomersTab},
        {QStringLiteral("/customers/detail"), QStringLiteral("qml/customers/CustomerDetailView.qml"), true, Customers, Default, std::nullopt},
        {QStringLiteral("/customers/create"), QStringLiteral("qml/customers/CustomerFormView.qml"), true, Customers, FadeIn, std::nullopt},
        {QStringLiteral("/customers/statement"), QStringLiteral("qml/customers/CustomerStatementView.qml"), true, None, Default, std::nullopt},
        {QStringLiteral("/invoices"), QStringLiteral("qml/HomeShellView.qml"), true, Invoices, Default, InvoicesTab},
        {QStringLiteral("/invoices/create"), QStringLiteral("qml/invoices/InvoiceFormView.qml"), true, Invoices, FadeIn, std::nullopt},
        {QStringLiteral("/invoices/detail"), QStringLiteral("qml/invoices/InvoiceDetailView.qml"), true, Invoices, Default, std::nullopt},
        {QStringLiteral("/invoices/aging"), QStringLiteral("qml/collections/AgingView.qml"), true, Invoices, Default, std::nullopt},
        {QStringLiteral("/collections"), QStringLiteral("qml/collections/TodayCollectionsView.qml"), true, Payments, Default, std::nullopt},
        {QStringLiteral("/auth/login"), QStringLiteral("qml/auth/SignInView.qml"), false, Auth, Default, std::nullopt},
        {QStringLiteral("/payments"), QStringLiteral("qml/payments/AllPaymentsView.qml"), true, Payments, Default, std::nullopt},
        {QStringLiteral("/payments/create"), QStringLiteral("qml/payments/PaymentFormView.qml"), true, Payments, FadeIn, std::nullopt},
    });
    return routes;
}

} // namespace

std::span<const RouteEntry> AppPages::routes()
{
    return table();
}

const RouteEntry *AppPages::find(const QString &name)
{
    // The scan is linear and the first exact match wins. An unknown name gives null.
    for (const RouteEntry &route : table()) {
        if (route.name == name)
            return &route;
    }
    return nullptr;
}

int AppPages::initialTab(const RouteEntry &route, const QVariantMap &args)
{
    const QVariant tab = args.value(QStringLiteral("tab"));
    // Only a whole number counts: a text "3" or 3.5 is not a tab.
    if (tab.typeId() == QMetaType::Int || tab.typeId() == QMetaType::LongLong || tab.typeId() == QMetaType::UInt)
        return bodyForTab(tab.toInt());
    // A whole-valued double counts, so 2.0 selects tab 2, while 2.5 falls through to the route's
    // tab.
    if (tab.typeId() == QMetaType::Double) {
        const double value = tab.toDouble();
        if (value == static_cast<double>(static_cast<int>(value)))
            return bodyForTab(static_cast<int>(value));
    }
    // Routes with no shell tab, such as /customers/detail, open on the home tab's body.
    return bodyForTab(route.shellTab.value_or(HomeTab));
}

int AppPages::bodyForTab(int tab)
{
    return ShellRules::bodyForTab(tab);
}

QString AppPages::invoiceId(const QVariantMap &args)
{
    // invoice_id takes precedence over id whenever the key is present, even when its value is
    // null, which gives an empty string.
    if (args.contains(QStringLiteral("invoice_id")))
        return textArgument(args, QStringLiteral("invoice_id"));
    return textArgument(args, QStringLiteral("id"));
}

QString AppPages::textArgument(const QVariantMap &args, const QString &key)
{
    const QVariant value = args.value(key);
    // Missing and null values both give an empty string. Any other value is converted with
    // toString.
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

bool AppPages::flagArgument(const QVariantMap &args, const QString &key)
{
    const QVariant value = args.value(key);
    // Only a real bool true counts. The string "true" or the number 1 gives false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace marqen::app
