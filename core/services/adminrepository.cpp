/*
 * Asks the backend, through the client of the SupabaseService found in the registry, whether the
 * signed-in user is an administrator.
 */
#include "core/services/adminrepository.h"

#include "core/services/supabaseservice.h"

namespace marqen::services {

AdminRepository::AdminRepository(ServiceRegistry &registry)
    : m_registry(registry)
{
}

QCoro::Task<bool> AdminRepository::isAdmin() const
{
    auto *supabase = m_registry.find<SupabaseService>();
    BackendClient *client = supabase ? supabase->client() : nullptr;
    if (!client || !client->currentSession())
        co_return false;
    auto calling = client->rpc(QStringLiteral("marqen_is_admin"), nlohmann::ordered_json::object());
    const nlohmann::ordered_json answer = co_await std::move(calling);
    // Any answer that is not a boolean, such as null or a string, counts as not an administrator.
    co_return answer.is_boolean() && answer.get<bool>();
}

} // namespace marqen::services
