#pragma once

#include "caller.h"
#include "jwt.h"

#include <httplib.h>

#include <optional>
#include <string>

namespace marqen::backend {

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

    explicit RequestAuth(const GatewayConfig &config);

    // The "apikey" header or query parameter.
    [[nodiscard]] std::optional<std::string> apiKey(const httplib::Request &request) const;
    [[nodiscard]] bool isPublishableKey(const std::string &key) const;
    [[nodiscard]] std::optional<std::string> bearer(const httplib::Request &request) const;
    // Anonymous when no token or the publishable key is presented; otherwise the verified claims.
    [[nodiscard]] Outcome resolve(const httplib::Request &request) const;

private:
    const GatewayConfig &m_config;
};

} // namespace marqen::backend
