#pragma once

#include <httplib.h>

namespace marqen::backend {

class AuthApi;
class Database;
class RateLimiter;
class RequestAuth;
struct GatewayConfig;

// "/functions/v1/device-login": the server function of the device-link sign-in, over the SQL
// procedures marqen_device_link_*. Creating and polling run with the service role; inspecting and
// approving run as the signed-in caller.
class DeviceLoginFunction
{
public:
    DeviceLoginFunction(const GatewayConfig &config, Database &database, const RequestAuth &requestAuth,
                        AuthApi &auth, RateLimiter &clientLimiter);

    void registerRoutes(httplib::Server &server);

private:
    void handle(const httplib::Request &request, httplib::Response &response);

    const GatewayConfig &m_config;
    Database &m_database;
    const RequestAuth &m_requestAuth;
    AuthApi &m_auth;
    RateLimiter &m_clientLimiter;
};

} // namespace marqen::backend
