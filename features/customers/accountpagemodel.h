#pragma once

#include "features/accounts/accountdatasession.h"
#include "features/accounts/accountsnapshot.h"
#include "features/accounts/pagestates.h"
#include "features/accounts/propertynotifier.h"
#include "features/customers/customerscontext.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace marqen::settings {
class LocaleService;
}

namespace marqen::app::screens {

// What a page's view model shares: it reads one AccountDataSession and recomputes everything it shows on every
// change of the data, of the language or of its own state, then emits changed().
class AccountPageModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(marqen::app::screens::AccountDataSession *session READ session WRITE setSession NOTIFY sessionChanged)
    // The home shell the page is a tab of, if any: the page's own state is kept there across tab switches.
    Q_PROPERTY(marqen::app::PageStates *shell READ shell WRITE setShell NOTIFY shellChanged)

public:
    // Made by QML: with the context the program provides for the customers' pages.
    explicit AccountPageModel(QObject *parent = nullptr);
    AccountPageModel(CustomersContext context, QObject *parent);
    ~AccountPageModel() override;

    [[nodiscard]] AccountDataSession *session() const { return m_session; }
    void setSession(AccountDataSession *session);
    [[nodiscard]] PageStates *shell() const { return m_shell; }
    void setShell(PageStates *shell);
    // A fixed moment instead of the clock (screenshots and tests); an invalid one goes back to the clock.
    void setNow(const QDateTime &now);

signals:
    void sessionChanged();
    void shellChanged();
    // Everything was computed again (or the page's own state changed); each property that changed signals with it.
    void changed();

protected:
    // Recomputes from `data` at `now`; called with no session as well (empty lists).
    virtual void recompute(const AccountSnapshot &data, const QDateTime &now) = 0;
    // Recomputes now (a change of the page's own state shows at once).
    void refresh();
    [[nodiscard]] bool arabic() const;
    [[nodiscard]] QString text(const char *key) const;
    [[nodiscard]] const CustomersContext &context() const { return m_context; }
    // The page's own state as the shell keeps it, and taking it back; pages without such state keep nothing.
    [[nodiscard]] virtual QString stateKey() const { return {}; }
    [[nodiscard]] virtual QVariantMap pageState() const { return {}; }
    virtual void restorePageState(const QVariantMap &state) { Q_UNUSED(state) }

private:
    // The data's deliveries come one query at a time; those that arrive together make one redraw.
    void scheduleRefresh();

    const CustomersContext m_context;
    QPointer<AccountDataSession> m_session;
    QPointer<PageStates> m_shell;
    QTimer m_refreshTimer;
    QMetaObject::Connection m_sessionConnection;
    settings::LocaleService *m_locale = nullptr;
    std::optional<QDateTime> m_now;
    PropertyNotifier m_notifier{*this};
};

} // namespace marqen::app::screens
