/*
 * Sends request bodies to the device-login server function through the service's backend client,
 * and turns the raw answer into a JSON object or a StateError.
 */
#include "core/backend/deviceloginapi.h"

#include "core/backend/supabaseservice.h"
#include "core/base/errors.h"

namespace marqen::backend {

DeviceLoginApi::DeviceLoginApi(SupabaseService &supabase)
    : m_supabase(&supabase)
{
}

QCoro::Task<nlohmann::ordered_json> DeviceLoginApi::invoke(nlohmann::ordered_json body) const
{
    // A destroyed service reads as null through the QPointer, and an uninitialised one gives no
    // client; both end in the first error.
    BackendClient *client = m_supabase ? m_supabase->client() : nullptr;
    if (!client)
        throw StateError(QStringLiteral("يجب إعداد اتصال الحساب قبل ربط الأجهزة"));
    auto calling = client->invokeFunction(QStringLiteral("device-login"), std::move(body));
    const BackendClient::FunctionAnswer answer = co_await std::move(calling);
    // Parsed without exceptions: an unparsable body becomes a discarded value, which is not an
    // object and so fails like a non-200 status.
    auto json = nlohmann::ordered_json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(),
                                              nullptr, false);
    if (answer.status != 200 || !json.is_object())
        throw StateError(QStringLiteral("تعذر ربط الجهاز"));
    co_return json;
}

} // namespace marqen::backend
