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

QVariantMap tile(const char *textKey, const char *icon, int tab, ShellRules::TileAction action)
{
    QVariantMap map = entry(tab, textKey, icon);
    map.insert(QStringLiteral("action"), static_cast<int>(action));
    return map;
}

} // namespace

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
    if (tab == 2)
        return BottomItem::Invoices;
    if (tab == 6)
        return BottomItem::More;
    return BottomItem::None;
}

int ShellRules::bodyForTab(int tab)
{
    return tab >= 0 && tab <= 6 ? tab : 0;
}

qreal ShellRules::moreTileWidth(qreal width)
{
    return std::max<qreal>(0, width / 3 - 16);
}

QString ShellRules::tabTitleKey(int tab)
{
    switch (bodyForTab(tab)) {
    case 1:
        return QStringLiteral("tab_customers");
    case 2:
        return QStringLiteral("tab_invoices");
    case 3:
        return QStringLiteral("tile_payments");
    case 4:
        return QStringLiteral("tab_settings");
    case 5:
        return QStringLiteral("tab_products");
    case 6:
        return QStringLiteral("tab_more");
    default:
        return QStringLiteral("tab_home");
    }
}

QString ShellRules::routeTitleKey(const QString &route)
{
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
    return {entry(0, "tab_home", "home"),         entry(1, "tab_customers", "group"),
            entry(2, "tab_invoices", "receipt_long"), entry(3, "tab_payments", "payments"),
            entry(5, "tab_products", "inventory_2"), entry(4, "tab_settings", "settings")};
}

QVariantList ShellRules::businessTiles()
{
    using enum TileAction;
    return {tile("tab_home", "home", 0, SelectTab),         tile("tab_customers", "group", 1, SelectTab),
            tile("tile_payments", "payments", 3, SelectTab), tile("tab_products", "inventory_2", 5, SelectTab),
            tile("tile_backup", "backup", 4, SelectTab),     tile("tile_printing", "print", 4, SelectTab)};
}

QVariantList ShellRules::accountTiles()
{
    using enum TileAction;
    return {tile("tab_settings", "settings", 4, SelectTab), tile("help", "help", 6, Help),
            tile("about", "info", 6, About)};
}

QString ShellRules::versionLine()
{
    return versionLine(QCoreApplication::applicationVersion(), QStringLiteral(MARQEN_BUILD_NUMBER));
}

QString ShellRules::versionLine(const QString &version, const QString &build)
{
    if (version.isEmpty())
        return QStringLiteral("Marqen 1.0.5");
    QString line = QStringLiteral("Marqen ") + version;
    if (!build.isEmpty())
        line += QStringLiteral(" (") + build + QLatin1Char(')');
    return line;
}

} // namespace marqen::app
