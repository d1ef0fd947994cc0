/*
 * Asks the backend whether the signed-in user is an administrator. It answers false without a call
 * when there is no client or session.
 */
#include "core/auth/adminrepository.h"

#include "core/backend/supabaseservice.h"

namespace marqen::auth {

AdminRepository::AdminRepository(backend::SupabaseService &supabase)
    : m_supabase(&supabase)
{
}

QCoro::Task<bool> AdminRepository::isAdmin() const
{
    backend::BackendClient *client = m_supabase ? m_supabase->client() : nullptr;
    if (!client || !client->currentSession())
        co_return false;
    auto calling = client->rpc(QStringLiteral("marqen_is_admin"), nlohmann::ordered_json::object());
    const nlohmann::ordered_json answer = co_await std::move(calling);
    // Null, numbers or objects all count as false.
    co_return answer.is_boolean() && answer.get<bool>();
}

} // namespace marqen::auth
