/*
 * Assembles the HTTP gateway. The constructor builds the two database pools, request
 * authentication, the mailer, the rate limiter and the API handlers, then installs the server-wide
 * front and registers each handler's routes. installFront gives the server a bounded worker pool
 * and a ConnectionWatch. It adds hooks that check the API key before routing, fill in router error
 * bodies and log each request. Callers then bind() to fix the port, which also tells the watch
 * which port to scan, and serve() until stop().
 */
#include "gateway.h"

#include "authapi.h"
#include "boundedthreadpool.h"
#include "connectionwatch.h"
#include "database.h"
#include "deviceloginfunction.h"
#include "mailer.h"
#include "ratelimiter.h"
#include "requestauth.h"
#include "restapi.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <iostream>

namespace marqen::backend {

namespace {

bool startsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

Gateway::Gateway(GatewayConfig config) : m_config(std::move(config))
{
    // For example, a timeout of 5000 ms gives "set statement_timeout = 5000;".
    const auto timeout = "set statement_timeout = " + std::to_string(m_config.statementTimeoutMs) + ";";
    // Read by the procedures; a hosted project without them uses the procedures' own defaults.
    const auto limits = timeout + " set marqen.backup_retention_days = " + std::to_string(m_config.backupRetentionDays)
                        + "; set marqen.backup_max_devices = " + std::to_string(m_config.backupMaxDevices)
                        + "; set marqen.backup_max_bytes = " + std::to_string(m_config.backupMaxBytes)
                        + "; set marqen.device_link_lifetime_seconds = " + std::to_string(m_config.deviceLinkLifetime)
                        + ";";
    // Only the REST pool gets the procedure limits and session checks; the auth pool runs with the
    // statement timeout alone.
    m_restDatabase = std::make_unique<Database>(m_config.databaseUrl, m_config.connections, limits);
    m_restDatabase->checkSessions(m_config.sessionLifetime);
    m_authDatabase = std::make_unique<Database>(m_config.authDatabaseUrl, m_config.connections, timeout);
    // Each service takes references to objects built before it, so this order of construction
    // matters.
    m_requestAuth = std::make_unique<RequestAuth>(m_config, *m_authDatabase);
    m_mailer = std::make_unique<Mailer>(m_config.mailDir);
    m_clientLimiter = std::make_unique<RateLimiter>(m_config.requestsPerClient, std::chrono::seconds(m_config.rateWindow));
    m_auth = std::make_unique<AuthApi>(m_config, *m_authDatabase, *m_requestAuth, *m_mailer, *m_clientLimiter);
    m_rest = std::make_unique<RestApi>(m_config, *m_restDatabase, *m_requestAuth);
    m_deviceLogin = std::make_unique<DeviceLoginFunction>(m_config, *m_restDatabase, *m_requestAuth, *m_auth,
                                                          *m_clientLimiter);
    // The front hooks are installed before any route is registered.
    installFront();
    m_auth->registerRoutes(m_server);
    m_rest->registerRoutes(m_server);
    m_deviceLogin->registerRoutes(m_server);
}

Gateway::~Gateway() = default;

void Gateway::installFront()
{
    // A request head must arrive within the request time-out too (each read alone may take the read
    // time-out, and a head has up to 8 KiB).
    m_watch = std::make_unique<ConnectionWatch>(std::chrono::seconds(m_config.requestTimeout));
    const auto threads = m_config.threads;
    const auto queueLimit = m_config.queueLimit;
    // The server calls this to make its task queue. On each accept the watch scans on the
    // accepting thread before the connection is queued, so the head deadline starts at accept.
    m_server.new_task_queue = [this, threads, queueLimit] {
        return new BoundedThreadPool(threads, queueLimit, [this] { m_watch->accepted(); });
    };
    m_server.set_payload_max_length(m_config.bodyLimit);
    // A connection serves at most 1000 requests and may idle 5 s between them; each write may take
    // 60 s.
    m_server.set_keep_alive_max_count(1000);
    m_server.set_keep_alive_timeout(5);
    m_server.set_tcp_nodelay(true);
    m_server.set_read_timeout(m_config.readTimeout);
    m_server.set_write_timeout(60);

    m_server.set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
        // The head deadline stops for every request, including those refused below for a missing
        // or unknown key.
        m_watch->headReceived(request);
        const auto &path = request.path;
        // Only paths under these three prefixes need a key; anything else goes straight to
        // routing.
        const bool keyed = startsWith(path, "/auth/v1/") || startsWith(path, "/rest/v1/")
                           || startsWith(path, "/functions/v1/");
        // E-mail links are opened by a browser that has no key.
        if (!keyed || request.method == "OPTIONS" || (request.method == "GET" && path == "/auth/v1/verify"))
            return httplib::Server::HandlerResponse::Unhandled;
        const auto key = m_requestAuth->apiKey(request);
        if (!key) {
            response.status = 401;
            response.set_content(nlohmann::json{{"message", "No API key found in request"},
                                                {"hint", "No `apikey` request header or url param was found."}}
                                     .dump(),
                                 "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        // A key that is present but rejected by isPublishableKey gets its own 401 message.
        if (!m_requestAuth->isPublishableKey(*key)) {
            response.status = 401;
            response.set_content(nlohmann::json{{"message", "Invalid API key"},
                                                {"hint", "Double check your Supabase `anon` or `service_role` API key."}}
                                     .dump(),
                                 "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Fills in the answers the router itself gives (unknown path, body too large).
    m_server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request &request, httplib::Response &response) {
        // A body set by a handler is kept; only the router's empty answers are filled in.
        if (!response.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        // A 413 comes from the payload limit set above.
        if (response.status == 413) {
            response.set_content(nlohmann::json{{"code", "PGRST413"}, {"details", nullptr}, {"hint", nullptr},
                                                {"message", "Payload Too Large"}}
                                     .dump(),
                                 "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        // Function paths keep their status and their empty body.
        if (response.status == 404 && !startsWith(request.path, "/functions/v1/")) {
            response.set_content(nlohmann::json{{"message", "no Route matched with those values"}}.dump(),
                                 "application/json");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }));

    // One line per request, path only: query strings and bodies may carry tokens and passwords.
    m_server.set_logger([this](const httplib::Request &request, const httplib::Response &response) {
        // The logger runs after each answer, so it restarts the watch's clock for the connection's
        // next request head.
        m_watch->answered(request);
        std::cerr << request.method << " " << request.path << " " << response.status << "\n";
    });
}

int Gateway::bind()
{
    // Port 0 lets the system pick one, and the chosen port is stored; a failed bind to a fixed
    // port leaves -1.
    if (m_config.port == 0)
        m_config.port = m_server.bind_to_any_port(m_config.host);
    else if (!m_server.bind_to_port(m_config.host, m_config.port))
        m_config.port = -1;
    m_watch->setPort(m_config.port);
    // A public URL is derived only when none was configured and the bind succeeded.
    if (m_config.port > 0 && m_config.publicUrl.empty())
        m_config.publicUrl = "http://" + m_config.host + ":" + std::to_string(m_config.port);
    return m_config.port;
}

bool Gateway::serve()
{
    // Blocks serving requests until stop() is called; bind() must have succeeded first.
    return m_server.listen_after_bind();
}

void Gateway::stop()
{
    m_server.stop();
}

} // namespace marqen::backend
