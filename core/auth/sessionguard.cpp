/*
 * Sends every guarded route to the sign-in screen unless the backend client exists, the client
 * holds a session and the account service is signed in.
 */
#include "core/auth/sessionguard.h"

#include "core/auth/authservice.h"
#include "core/backend/supabaseservice.h"

namespace marqen::auth {

SessionGuard::SessionGuard(const backend::SupabaseService &supabase, const AuthService &auth)
    : m_supabase(supabase)
    , m_auth(auth)
{
}

std::optional<QString> SessionGuard::redirect(const QString &route) const
{
    // The route is ignored, so every route gets the same answer.
    Q_UNUSED(route);
    const backend::BackendClient *client = m_supabase.client();
    if (client && client->currentSession() && m_auth.isAuthenticated())
        return std::nullopt;
    return QStringLiteral("/auth/login");
}

} // namespace marqen::auth
