#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>
#include <span>

namespace marqen::app {

// How a route's page comes in. The entry forms fade in over the page beneath, which stays painted.
enum class RouteTransition { Default, FadeIn };

// The binding a route runs when it opens (its lazy registrations belong to that page).
enum class RouteBindingKind { None, Customers, Invoices, Payments, Settings, Auth };

// One row of the route table.
struct RouteEntry
{
    QString name;
    // The screen's QML file, relative to the module's root.
    QString screen;
    bool guarded = false;
    RouteBindingKind binding = RouteBindingKind::None;
    RouteTransition transition = RouteTransition::Default;
    // The home shell's tab for the shell routes; nullopt for the others.
    std::optional<int> shellTab;

    [[nodiscard]] bool opaque() const { return transition == RouteTransition::Default; }
};

// The route table of the program and the rules that read route arguments.
class AppPages
{
public:
    // Every route, in the table's order.
    [[nodiscard]] static std::span<const RouteEntry> routes();
    [[nodiscard]] static const RouteEntry *find(const QString &name);

    // The home shell's first tab: an integer "tab" argument wins over the route's own tab.
    [[nodiscard]] static int initialTab(const RouteEntry &route, const QVariantMap &args);
    // The body a tab number shows: 0–6, anything else the home overview.
    [[nodiscard]] static int bodyForTab(int tab);
    // "/invoices/detail": "invoice_id", else "id", else empty.
    [[nodiscard]] static QString invoiceId(const QVariantMap &args);
    // "id" as text (customer pages), empty when absent.
    [[nodiscard]] static QString textArgument(const QVariantMap &args, const QString &key);
    // A flag argument ("edit", "installments"): true only for a true boolean.
    [[nodiscard]] static bool flagArgument(const QVariantMap &args, const QString &key);
};

} // namespace marqen::app
