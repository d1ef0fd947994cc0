/*
 * Keeps the window's page stack and the life of each page's registrations. open() finds the route,
 * applies the guard's redirect, runs the route's binding under a fresh page key, builds the
 * screen's properties and asks the view to show it. A page then moves from m_stack (back() or
 * replaceAll) to m_leaving while it is still on screen, then to m_removed once the view calls
 * release(), and its registrations go on a later turn of the event loop. A session change under a
 * guarded page, and signOut(), both start over at the sign-in route.
 */
#include "app/shell/navigator.h"

#include "core/auth/authservice.h"
#include "core/auth/sessionguard.h"
#include "core/backend/supabaseservice.h"
#include "features/auth/authcontroller.h"
#include "startup/bindings.h"
#include "startup/serviceregistry.h"

#include <QLoggingCategory>
#include <QQmlEngine>
#include <QTimer>

Q_LOGGING_CATEGORY(lcNav, "marqen.nav")

namespace marqen::app {

namespace {

const QString kSignIn = QStringLiteral("/auth/login");

QVariant objectValue(QObject *object)
{
    // The object handed to QML stays owned by C++, so the QML engine never deletes it when the
    // screen goes.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return QVariant::fromValue(object);
}

} // namespace

// One opened page; its key is unique per opening and names its registrations in the registry.
struct Navigator::Page
{
    QString key;
    const RouteEntry *route = nullptr;
    QVariantMap args;
    // Registrations its binding made, once taken out of the registry for a successor.
    startup::ServiceRegistry::Detached detached;
};

Navigator::Navigator(startup::ServiceRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
{
    // This only connects when an AuthService is already registered at construction time; otherwise
    // session changes are not followed.
    followSession();
}

Navigator::~Navigator()
{
    // Every page still held has its registrations ended: the removed, then the leaving, then the
    // stack from the top down.
    for (auto &page : m_removed)
        releasePage(*page);
    for (auto &page : m_leaving)
        releasePage(*page);
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        releasePage(**it);
}

QString Navigator::currentRoute() const
{
    return m_stack.empty() ? QString() : m_stack.back()->route->name;
}

QString Navigator::currentKey() const
{
    return m_stack.empty() ? QString() : m_stack.back()->key;
}

void Navigator::push(const QString &route, const QVariantMap &args)
{
    open(Push, route, args);
}

void Navigator::replaceAll(const QString &route, const QVariantMap &args)
{
    open(ReplaceAll, route, args);
}

void Navigator::openCustomer(const QString &customerId)
{
    push(QStringLiteral("/customers/detail"), {{QStringLiteral("id"), customerId}});
}

void Navigator::customerAction(const QString &route, const QString &customerId)
{
    push(route, {{QStringLiteral("customer_id"), customerId}});
}

void Navigator::replaceAllFrom(const QString &route)
{
    replaceAll(route);
}

void Navigator::back()
{
    // The first page has nothing to go back to.
    if (m_stack.size() < 2)
        return;
    // The page's registrations stay under its key until the view calls release() with it.
    m_leaving.push_back(std::move(m_stack.back()));
    m_stack.pop_back();
    emit popRequested();
    emit stackChanged();
}

std::optional<QString> Navigator::guardRedirect(const RouteEntry &route) const
{
    // Unguarded routes, or a disabled guard, open as asked; if either backend service is missing,
    // a guarded route goes to sign-in.
    if (!route.guarded || !m_guardEnabled)
        return std::nullopt;
    auto *supabase = m_registry.find<backend::SupabaseService>();
    auto *auth = m_registry.find<auth::AuthService>();
    if (!supabase || !auth)
        return kSignIn;
    return auth::SessionGuard(*supabase, *auth).redirect(route.name);
}

void Navigator::open(Operation operation, const QString &name, const QVariantMap &args)
{
    // An unknown route is logged and ignored, and the stack is left as it was.
    const RouteEntry *route = AppPages::find(name);
    if (!route) {
        qCWarning(lcNav) << "No such route" << name;
        return;
    }
    QVariantMap pageArgs = args;
    if (const auto redirect = guardRedirect(*route)) {
        // Nothing of a guarded page may stay reachable by going back.
        operation = ReplaceAll;
        // The arguments belonged to the guarded route, so the redirect target opens without them.
        route = AppPages::find(*redirect);
        pageArgs.clear();
    }

    if (operation == ReplaceAll) {
        // The old pages stay on screen for the transition, but their registrations make way for the new page's.
        for (auto &old : m_stack) {
            // takeRoute moves the old page's registrations out of the way so the new page's
            // binding can register the same services; the detached set is kept on the page and
            // closed in releasePage().
            old->detached = m_registry.takeRoute(old->key);
            m_leaving.push_back(std::move(old));
        }
        m_stack.clear();
    }

    auto page = std::make_unique<Page>();
    // For example, with m_serial at 6, opening "/customers/detail" gives the key
    // "/customers/detail#7", so the same route opened twice gets two keys.
    page->key = route->name + QLatin1Char('#') + QString::number(++m_serial);
    page->route = route;
    page->args = pageArgs;
    // The binding runs first, because propertiesOf() may fetch what it registered (the sign-in
    // controller).
    bind(*page);
    // These values are read before the page is moved into the stack.
    const QVariantMap properties = propertiesOf(*page);
    const QUrl screen(QStringLiteral("qrc:/qt/qml/Marqen/App/") + route->screen);
    const QString key = page->key;
    const bool fadeIn = route->transition == RouteTransition::FadeIn;
    const bool opaque = route->opaque();
    m_stack.push_back(std::move(page));
    // This is emitted after the push, so currentKey() already returns the new key while it is
    // handled.
    emit pageRequested(operation, key, screen, properties, fadeIn, opaque);
    emit stackChanged();
}

void Navigator::bind(Page &page)
{
    const QString &key = page.key;
    // Each binding registers under this page's key, so removeRoute(key) later ends exactly these.
    auto run = [&](const startup::RouteBinding &binding) { binding.dependencies(m_registry, key); };
    if (page.route->shellTab) {
        // The shell switches tabs in place, so every tab's registrations come with it (made at first use).
        run(startup::CustomersBinding());
        run(startup::InvoicesBinding());
        run(startup::PaymentsBinding());
        run(startup::SettingsBinding());
        return;
    }
    switch (page.route->binding) {
    case RouteBindingKind::None:
        break;
    case RouteBindingKind::Customers:
        run(startup::CustomersBinding());
        break;
    case RouteBindingKind::Invoices:
        run(startup::InvoicesBinding());
        break;
    case RouteBindingKind::Payments:
        run(startup::PaymentsBinding());
        break;
    case RouteBindingKind::Settings:
        run(startup::SettingsBinding());
        break;
    case RouteBindingKind::Auth:
        run(startup::AuthBinding());
        break;
    }
}

QVariantMap Navigator::propertiesOf(Page &page)
{
    const RouteEntry &route = *page.route;
    const QVariantMap &args = page.args;
    // Every screen gets its key, which the view passes back in reportShown() and release().
    QVariantMap properties{{QStringLiteral("routeKey"), page.key}};
    if (route.shellTab) {
        properties.insert(QStringLiteral("initialTab"), AppPages::initialTab(route, args));
        properties.insert(QStringLiteral("showInstallments"),
                          AppPages::flagArgument(args, QStringLiteral("installments")));
    } else if (route.name == kSignIn) {
        auto &controller = m_registry.get<auth::AuthController>();
        // UniqueConnection keeps repeated openings of the sign-in page from connecting the
        // controller twice.
        connect(&controller, &auth::AuthController::navigateReplaceAll, this, &Navigator::replaceAllFrom,
                Qt::UniqueConnection);
        properties.insert(QStringLiteral("controller"), objectValue(&controller));
    } else if (route.name == QLatin1String("/invoices/detail")) {
        properties.insert(QStringLiteral("routeName"), route.name);
        properties.insert(QStringLiteral("recordId"), AppPages::invoiceId(args));
    } else if (route.name.startsWith(QLatin1String("/customers/"))) {
        properties.insert(QStringLiteral("routeName"), route.name);
        properties.insert(QStringLiteral("recordId"), AppPages::textArgument(args, QStringLiteral("id")));
    } else if (route.name.endsWith(QLatin1String("/create"))) {
        properties.insert(QStringLiteral("routeName"), route.name);
        properties.insert(QStringLiteral("recordId"), AppPages::textArgument(args, QStringLiteral("customer_id")));
    } else if (route.name == QLatin1String("/payments")) {
        properties.insert(QStringLiteral("routeName"), route.name);
    }
    return properties;
}

void Navigator::release(const QString &key)
{
    // Keys that are not leaving, such as a page still on the stack or one already released, are
    // ignored.
    auto found = std::find_if(m_leaving.begin(), m_leaving.end(), [&](const auto &page) { return page->key == key; });
    if (found == m_leaving.end())
        return;
    m_removed.push_back(std::move(*found));
    m_leaving.erase(found);
    // The view reports a page gone before the page's items are deleted (they go on the next turn of the event
    // loop). Ending what the page's binding registered right now would leave its bindings reading objects that are
    // gone; so that goes on the turn after.
    if (m_removed.size() == 1)
        QTimer::singleShot(0, this, &Navigator::releaseRemoved);
}

void Navigator::releaseRemoved()
{
    // The list is emptied before the loop, so a release() made while pages are being released
    // schedules a new turn instead of joining this batch.
    std::vector<std::unique_ptr<Page>> removed = std::move(m_removed);
    m_removed.clear();
    for (auto &page : removed)
        releasePage(*page);
}

void Navigator::releasePage(Page &page)
{
    // This ends the registrations still under the key; closing the detached set ends those taken
    // out at a replaceAll.
    m_registry.removeRoute(page.key);
    page.detached.close();
}

void Navigator::leaveSplash(const QString &splashKey)
{
    // The empty callback only starts the task and ties it to this object.
    QCoro::connect(leaveSplashTask(splashKey), this, [] {});
}

QCoro::Task<> Navigator::leaveSplashTask(QString splashKey)
{
    // The navigator may be destroyed while the landing route is awaited; this is checked after the
    // await.
    QPointer<Navigator> self(this);
    if (currentKey() != splashKey)
        co_return;
    QString destination = kSignIn;
    auto *supabase = m_registry.find<backend::SupabaseService>();
    auto *auth = m_registry.find<auth::AuthService>();
    // The landing route is only asked for when the client has a current session; otherwise the
    // destination stays the sign-in route.
    if (supabase && auth && supabase->client() && supabase->client()->currentSession()) {
        auto choosing = auth->landingRoute();
        destination = co_await std::move(choosing);
    }
    // During the await the splash may have been replaced, e.g. by a deep link or a session change;
    // then nothing is opened.
    if (!self || currentKey() != splashKey)
        co_return;
    replaceAll(destination);
    // After the next frame, as a phone's deep link would be handed over.
    QTimer::singleShot(0, this, [this] { QCoro::connect(m_deviceLinks.initialize(), this, [] {}); });
}

void Navigator::signOut()
{
    QCoro::connect(signOutTask(), this, [] {});
}

QCoro::Task<> Navigator::signOutTask()
{
    QPointer<Navigator> self(this);
    if (auto *auth = m_registry.find<auth::AuthService>()) {
        // A failed sign-out is only logged; the sign-in screen opens anyway.
        try {
            auto signingOut = auth->signOut();
            co_await std::move(signingOut);
        } catch (const std::exception &e) {
            qCWarning(lcNav) << "Signing out failed:" << e.what();
        }
    }
    // Replacing is skipped when sign-in is already on top, so it is not opened twice.
    if (self && currentRoute() != kSignIn)
        replaceAll(kSignIn);
}

void Navigator::followSession()
{
    auto *auth = m_registry.find<auth::AuthService>();
    if (!auth)
        return;
    // A session that ends underneath a ledger page (signed out elsewhere, refresh refused) leaves nothing open.
    connect(auth, &auth::AuthService::sessionChanged, this, [this] {
        // The redirect target is not used here: any redirect of the guarded top page goes to
        // sign-in.
        if (m_stack.empty() || !m_stack.back()->route->guarded)
            return;
        if (guardRedirect(*m_stack.back()->route))
            replaceAll(kSignIn);
    });
}

} // namespace marqen::app
