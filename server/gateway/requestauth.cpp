#include "requestauth.h"

#include "crypto.h"
#include "gatewayconfig.h"

#include <chrono>

namespace marqen::backend {

RequestAuth::RequestAuth(const GatewayConfig &config) : m_config(config) {}

std::optional<std::string> RequestAuth::apiKey(const httplib::Request &request) const
{
    if (request.has_header("apikey"))
        return request.get_header_value("apikey");
    if (request.has_param("apikey"))
        return request.get_param_value("apikey");
    return std::nullopt;
}

bool RequestAuth::isPublishableKey(const std::string &key) const
{
    return Crypto::constantTimeEquals(key, m_config.publishableKey);
}

std::optional<std::string> RequestAuth::bearer(const httplib::Request &request) const
{
    if (!request.has_header("Authorization"))
        return std::nullopt;
    const auto value = request.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (value.size() <= prefix.size())
        return std::string();
    std::string scheme = value.substr(0, prefix.size());
    for (auto &c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "bearer ")
        return std::string();
    return value.substr(prefix.size());
}

RequestAuth::Outcome RequestAuth::resolve(const httplib::Request &request) const
{
    Outcome outcome;
    const auto token = bearer(request);
    if (!token || isPublishableKey(*token))
        return outcome;

    outcome.userToken = true;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    auto result = Jwt::verify(*token, m_config.jwtSecret, now);
    outcome.check = result.check;
    if (result.check != Jwt::Check::Valid)
        return outcome;
    const auto role = result.claims.value("role", "");
    if (role != "anon" && role != "authenticated" && role != "service_role") {
        outcome.check = Jwt::Check::Malformed;
        return outcome;
    }
    outcome.caller = Caller{role, std::move(result.claims)};
    return outcome;
}

} // namespace marqen::backend
