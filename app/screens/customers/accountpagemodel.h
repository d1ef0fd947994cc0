#pragma once

#include "app/screens/customers/accountdatasession.h"
#include "app/screens/customers/accountsnapshot.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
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

public:
    explicit AccountPageModel(QObject *parent = nullptr);
    ~AccountPageModel() override;

    [[nodiscard]] AccountDataSession *session() const { return m_session; }
    void setSession(AccountDataSession *session);
    // A fixed moment instead of the clock (screenshots and tests); an invalid one goes back to the clock.
    void setNow(const QDateTime &now);

signals:
    void sessionChanged();
    void changed();

protected:
    // Recomputes from `data` at `now`; called with no session as well (empty lists).
    virtual void recompute(const AccountSnapshot &data, const QDateTime &now) = 0;
    void refresh();
    [[nodiscard]] bool arabic() const;
    [[nodiscard]] QString text(const char *key) const;

private:
    QPointer<AccountDataSession> m_session;
    QMetaObject::Connection m_sessionConnection;
    settings::LocaleService *m_locale = nullptr;
    std::optional<QDateTime> m_now;
};

} // namespace marqen::app::screens
