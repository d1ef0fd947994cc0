#pragma once

#include "caller.h"
#include "jwt.h"

#include <httplib.h>

#include <optional>
#include <string>

namespace marqen::backend {

class Database;
struct GatewayConfig;

// Reads the publishable key and the bearer token of a request.
class RequestAuth
{
public:
    struct Outcome
    {
        Caller caller;
        Jwt::Check check = Jwt::Check::Valid;
        bool userToken = false; // a JWT was presented rather than the publishable key or nothing
    };

    RequestAuth(const GatewayConfig &config, Database &authDatabase);

    // The "apikey" header or query parameter.
    [[nodiscard]] std::optional<std::string> apiKey(const httplib::Request &request) const;
    [[nodiscard]] bool isPublishableKey(const std::string &key) const;
    [[nodiscard]] std::optional<std::string> bearer(const httplib::Request &request) const;
    // Anonymous when no token or the publishable key is presented; otherwise the verified claims.
    // A user's token counts only while its session lives (not signed out, not past its lifetime,
    // user neither banned nor deleted): one indexed lookup per request.
    // checkSession false leaves the lookup to the caller (REST makes it inside its transaction).
    [[nodiscard]] Outcome resolve(const httplib::Request &request, bool checkSession = true) const;

private:
    [[nodiscard]] bool sessionAlive(const nlohmann::json &claims) const;

    const GatewayConfig &m_config;
    Database &m_authDatabase;
};

} // namespace marqen::backend
