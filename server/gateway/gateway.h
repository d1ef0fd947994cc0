#pragma once

#include "gatewayconfig.h"

#include <httplib.h>

#include <memory>

namespace marqen::backend {

class AuthApi;
class ConnectionWatch;
class Database;
class DeviceLoginFunction;
class Mailer;
class RateLimiter;
class RequestAuth;
class RestApi;

// The HTTP front of the stand-in: key check, body limit, request log and the three services.
class Gateway
{
public:
    explicit Gateway(GatewayConfig config);
    ~Gateway();

    // Binds the listening socket; gives the port (useful with port 0).
    [[nodiscard]] int bind();
    // Serves until stop() is called.
    bool serve();
    void stop();

private:
    void installFront();

    GatewayConfig m_config;
    std::unique_ptr<Database> m_restDatabase;
    std::unique_ptr<Database> m_authDatabase;
    std::unique_ptr<RequestAuth> m_requestAuth;
    std::unique_ptr<Mailer> m_mailer;
    std::unique_ptr<RateLimiter> m_clientLimiter;
    std::unique_ptr<AuthApi> m_auth;
    std::unique_ptr<RestApi> m_rest;
    std::unique_ptr<DeviceLoginFunction> m_deviceLogin;
    std::unique_ptr<ConnectionWatch> m_watch;
    httplib::Server m_server;
};

} // namespace marqen::backend
