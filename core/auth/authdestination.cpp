/*
 * Picks the route after sign-in from an injected admin test, treating a failing test like a
 * non-admin.
 */
#include "core/auth/authdestination.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuth, "marqen.auth")

namespace marqen::auth {

AuthDestination::AuthDestination(AdminTest isAdmin)
    : m_isAdmin(std::move(isAdmin))
{
}

QCoro::Task<QString> AuthDestination::resolve() const
{
    bool admin = false;
    try {
        auto testing = m_isAdmin();
        admin = co_await std::move(testing);
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "The administrator test failed:" << e.what();
        admin = false;
    }
    co_return admin ? QStringLiteral("/admin") : QStringLiteral("/home");
}

} // namespace marqen::auth
