/*
 * Makes stateless decisions for the navigation shell, which QML reads through the singleton. Tab
 * numbers come from the Tab enum. bodyForTab folds unknown numbers into the home tab, and
 * tabTitleKey goes through it, so any out-of-range tab gets the home title. Sidebar entries and
 * "More" tiles are built as QVariantMaps that QML can read; a tile is an entry plus an action.
 */
#include "app/shell/shellrules.h"

#include <QCoreApplication>
#include <QHash>
#include <QVariantMap>

namespace marqen::app {

namespace {

QVariantMap entry(int tab, const char *textKey, const char *icon)
{
    return {{QStringLiteral("tab"), tab},
            {QStringLiteral("textKey"), QString::fromLatin1(textKey)},
            {QStringLiteral("icon"), QString::fromLatin1(icon)}};
}

// The action is stored as its integer value, which QML compares against the TileAction values.
QVariantMap tile(const char *textKey, const char *icon, int tab, ShellRules::TileAction action)
{
    QVariantMap map = entry(tab, textKey, icon);
    map.insert(QStringLiteral("action"), static_cast<int>(action));
    return map;
}

} // namespace

// Both thresholds are inclusive: width 599 gives Narrow, 600 and 1023 give Medium, and 1024 gives
// Wide.
ShellRules::LayoutClass ShellRules::layoutClass(qreal width)
{
    if (width >= kWideWidth)
        return LayoutClass::Wide;
    if (width >= kMediumWidth)
        return LayoutClass::Medium;
    return LayoutClass::Narrow;
}

ShellRules::BottomItem ShellRules::bottomHighlight(int tab)
{
    // Only the invoices and "More" tabs have a bottom-bar item; a tab such as CustomersTab (1)
    // highlights nothing.
    if (tab == InvoicesTab)
        return BottomItem::Invoices;
    if (tab == MoreTab)
        return BottomItem::More;
    return BottomItem::None;
}

int ShellRules::bodyForTab(int tab)
{
    // For example, 7 or -1 gives HomeTab (0), while 6 (MoreTab) stays 6.
    return tab >= HomeTab && tab <= kLastTab ? tab : HomeTab;
}

qreal ShellRules::moreTileWidth(qreal width)
{
    // For example, width 300 gives 84, while width 30 gives 10 - 16 = -6, which is raised to 0, so
    // the result is never negative.
    return std::max<qreal>(0, width / 3 - 16);
}

QString ShellRules::tabTitleKey(int tab)
{
    switch (bodyForTab(tab)) {
    case CustomersTab:
        return QStringLiteral("tab_customers");
    case InvoicesTab:
        return QStringLiteral("tab_invoices");
    case PaymentsTab:
        // The payments body takes the tile's key, not "tab_payments", which the sidebar uses.
        return QStringLiteral("tile_payments");
    case SettingsTab:
        return QStringLiteral("tab_settings");
    case ProductsTab:
        return QStringLiteral("tab_products");
    case MoreTab:
        return QStringLiteral("tab_more");
    default:
        return QStringLiteral("tab_home");
    }
}

QString ShellRules::routeTitleKey(const QString &route)
{
    // Built once, on the first call. Only exact routes match, so a trailing slash or an unlisted
    // route gets the home title.
    static const QHash<QString, QString> keys{
        {QStringLiteral("/customers/detail"), QStringLiteral("route_customer_detail")},
        {QStringLiteral("/customers/create"), QStringLiteral("route_customer_form")},
        {QStringLiteral("/customers/statement"), QStringLiteral("route_customer_statement")},
        {QStringLiteral("/invoices/create"), QStringLiteral("route_invoice_form")},
        {QStringLiteral("/invoices/detail"), QStringLiteral("route_invoice_detail")},
        {QStringLiteral("/payments"), QStringLiteral("route_payments")},
        {QStringLiteral("/payments/create"), QStringLiteral("route_payment_form")},
    };
    return keys.value(route, QStringLiteral("tab_home"));
}

QVariantList ShellRules::sidebarEntries()
{
    // Products comes before Settings here, unlike their numbers in the Tab enum.
    return {entry(HomeTab, "tab_home", "home"),         entry(CustomersTab, "tab_customers", "group"),
            entry(InvoicesTab, "tab_invoices", "receipt_long"), entry(PaymentsTab, "tab_payments", "payments"),
            entry(ProductsTab, "tab_products", "inventory_2"), entry(SettingsTab, "tab_settings", "settings")};
}

QVariantList ShellRules::businessTiles()
{
    using enum TileAction;
    // Both the backup and the printing tiles open SettingsTab and differ only in their text and
    // icon; invoices has no tile here.
    return {tile("tab_home", "home", HomeTab, SelectTab),
            tile("tab_customers", "group", CustomersTab, SelectTab),
            tile("tile_payments", "payments", PaymentsTab, SelectTab),
            tile("tab_products", "inventory_2", ProductsTab, SelectTab),
            tile("tile_backup", "backup", SettingsTab, SelectTab),
            tile("tile_printing", "print", SettingsTab, SelectTab)};
}

QVariantList ShellRules::accountTiles()
{
    using enum TileAction;
    // Help and About carry MoreTab, so selecting their tab keeps the "More" page while the action
    // does the rest.
    return {tile("tab_settings", "settings", SettingsTab, SelectTab), tile("help", "help", MoreTab, Help),
            tile("about", "info", MoreTab, About)};
}

QString ShellRules::versionLine()
{
    // The build number is fixed when the program is compiled.
    return versionLine(QCoreApplication::applicationVersion(), QStringLiteral(MARQEN_BUILD_NUMBER));
}

QString ShellRules::versionLine(const QString &version, const QString &build)
{
    // An empty version gives the fixed line and ignores any build number.
    if (version.isEmpty())
        return QStringLiteral("Marqen 1.0.5");
    QString line = QStringLiteral("Marqen ") + version;
    // For example, version "2.0" with build "7" ends in "2.0 (7)", and with an empty build ends in
    // "2.0".
    if (!build.isEmpty())
        line += QStringLiteral(" (") + build + QLatin1Char(')');
    return line;
}

} // namespace marqen::app
