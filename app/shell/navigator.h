#pragma once

#include "app/shell/apppages.h"
#include "core/auth/devicelinkbridge.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace marqen::startup {
class ServiceRegistry;
}

namespace marqen::app {

// The navigation stack of the window. It decides what a route opens (guard, binding, the page's properties);
// the window's StackView only shows it. Registrations a route's binding made belong to its page and are removed
// when the view reports the page gone.
class Navigator final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY stackChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)

public:
    enum Operation { Push, ReplaceAll };
    Q_ENUM(Operation)

    explicit Navigator(startup::ServiceRegistry &registry, QObject *parent = nullptr);
    ~Navigator() override;

    [[nodiscard]] QString currentRoute() const;
    [[nodiscard]] int depth() const { return static_cast<int>(m_stack.size()); }
    // The key of the page on top (empty when none).
    [[nodiscard]] QString currentKey() const;

    // Off when rendering a screenshot: the route is shown as asked, on whatever ledger is open.
    void setGuardEnabled(bool enabled) { m_guardEnabled = enabled; }

    Q_INVOKABLE void push(const QString &route, const QVariantMap &args = {});
    Q_INVOKABLE void replaceAll(const QString &route, const QVariantMap &args = {});
    Q_INVOKABLE void back();
    // A customer's page ("/customers/detail" with "id").
    Q_INVOKABLE void openCustomer(const QString &customerId);
    // An entry form for a customer ("/invoices/create", "/payments/create") with "customer_id".
    Q_INVOKABLE void customerAction(const QString &route, const QString &customerId);
    // The view has removed the page: its registrations go, once the page's items are gone too.
    Q_INVOKABLE void release(const QString &key);
    // The view has created the page's screen.
    Q_INVOKABLE void reportShown(const QString &key) { emit pageShown(key); }

    // The splash page's delay is over: if it is still on top, go where a signed-in user lands (or sign in).
    Q_INVOKABLE void leaveSplash(const QString &splashKey);
    QCoro::Task<> leaveSplashTask(QString splashKey);
    // Signs out (when the account service is there) and starts over at the sign-in screen.
    Q_INVOKABLE void signOut();
    QCoro::Task<> signOutTask();

    // Where a redirect of the guard sends a route, or nullopt when it may open.
    [[nodiscard]] std::optional<QString> guardRedirect(const RouteEntry &route) const;

signals:
    // Show a page: `screen` with `properties`, pushed or replacing the whole stack.
    void pageRequested(int operation, const QString &key, const QUrl &screen, const QVariantMap &properties,
                       bool fadeIn, bool opaque);
    void popRequested();
    void stackChanged();
    void pageShown(const QString &key);

private:
    struct Page;

    // A controller's request to start over at a route.
    void replaceAllFrom(const QString &route);

    void open(Operation operation, const QString &route, const QVariantMap &args);
    void bind(Page &page);
    QVariantMap propertiesOf(Page &page);
    void releasePage(Page &page);
    void releaseRemoved();
    void followSession();

    startup::ServiceRegistry &m_registry;
    std::vector<std::unique_ptr<Page>> m_stack;
    // Taken off the stack but still on screen until the view lets go of them.
    std::vector<std::unique_ptr<Page>> m_leaving;
    // Removed by the view, whose items it deletes later: their registrations go after them.
    std::vector<std::unique_ptr<Page>> m_removed;
    quint64 m_serial = 0;
    bool m_guardEnabled = true;
    // Where a platform hands over an opened device link; started once the splash has navigated.
    auth::DeviceLinkBridge m_deviceLinks;
};

} // namespace marqen::app
