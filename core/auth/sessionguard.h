#pragma once


#include <QString>

#include <optional>

namespace marqen::backend {
class SupabaseService;
}

namespace marqen::auth {

class AuthService;

// The guard on every ledger route: without a backend session only the sign-in screens are reachable.
class SessionGuard
{
public:
    SessionGuard(const backend::SupabaseService &supabase, const AuthService &auth);

    // None when the backend client is initialised with a session and the account service is signed in;
    // "/auth/login" otherwise.
    [[nodiscard]] std::optional<QString> redirect(const QString &route = {}) const;

private:
    const backend::SupabaseService &m_supabase;
    const AuthService &m_auth;
};

} // namespace marqen::auth
