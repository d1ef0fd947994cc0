/*
 * Decides whether a ledger route may open: there is no redirect only when a backend client has a
 * current session and the account service reports signed in.
 */
#include "core/services/sessionguard.h"

#include "core/services/authservice.h"
#include "core/services/supabaseservice.h"

namespace marqen::services {

SessionGuard::SessionGuard(ServiceRegistry &registry)
    : m_registry(registry)
{
}

std::optional<QString> SessionGuard::redirect(const QString &route) const
{
    // The route is ignored, so every route gets the same answer.
    Q_UNUSED(route);
    const auto *supabase = m_registry.find<SupabaseService>();
    const BackendClient *client = supabase ? supabase->client() : nullptr;
    const auto *auth = m_registry.find<AuthService>();
    if (client && client->currentSession() && auth && auth->isAuthenticated())
        return std::nullopt;
    return QStringLiteral("/auth/login");
}

} // namespace marqen::services
