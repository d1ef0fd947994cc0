/*
 * Sends device-login request bodies through the registered backend client's server-function call
 * and returns the parsed answer, turning a missing client, a non-200 status or a non-object answer
 * into StateError.
 */
#include "core/services/deviceloginapi.h"

#include "core/services/supabaseservice.h"
#include "core/utils/errors.h"

namespace marqen::services {

DeviceLoginApi::DeviceLoginApi(ServiceRegistry &registry)
    : m_registry(registry)
{
}

QCoro::Task<nlohmann::ordered_json> DeviceLoginApi::invoke(nlohmann::ordered_json body) const
{
    auto *supabase = m_registry.find<SupabaseService>();
    BackendClient *client = supabase ? supabase->client() : nullptr;
    if (!client)
        throw StateError(QStringLiteral("يجب إعداد اتصال الحساب قبل ربط الأجهزة"));
    auto calling = client->invokeFunction(QStringLiteral("device-login"), std::move(body));
    const BackendClient::FunctionAnswer answer = co_await std::move(calling);
    // Parsing with exceptions off yields a discarded value for a malformed body, which fails
    // is_object and so ends in the same StateError as a wrong status.
    auto json = nlohmann::ordered_json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(),
                                              nullptr, false);
    if (answer.status != 200 || !json.is_object())
        throw StateError(QStringLiteral("تعذر ربط الجهاز"));
    co_return json;
}

} // namespace marqen::services
