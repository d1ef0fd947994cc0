/*
 * Serves the device-link sign-in as one POST endpoint whose JSON body picks an action. Each action
 * calls one SQL procedure through Database::runAs and turns its JSON text result into the reply.
 * Every request needs a valid JWT. Create and poll then run as the service role, with create also
 * limited per client address, while inspect and approve need a signed-in caller and run as that
 * caller. Failures are mapped to statuses in one place: ApiError keeps its own status, procedure
 * errors are told apart by message prefix or SQLSTATE, and anything else becomes a generic 500.
 */
#include "deviceloginfunction.h"

#include "apierror.h"
#include "authapi.h"
#include "database.h"
#include "gatewayconfig.h"
#include "pgerror.h"
#include "ratelimiter.h"
#include "requestauth.h"
#include "requestbody.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace marqen::backend {

namespace {

using nlohmann::json;

void send(httplib::Response &response, int status, const json &body)
{
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

bool isUuid(const std::string &text)
{
    // Accepts only the 8-4-4-4-12 layout of hex digits, in either case; braces or missing dashes
    // fail.
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::string requiredString(const json &body, const char *name)
{
    const auto it = body.find(name);
    // Missing, non-string and empty values all get the same 400.
    if (it == body.end() || !it->is_string() || it->get<std::string>().empty())
        throw ApiError(400, "invalid_request", std::string("\"") + name + "\" is required");
    return it->get<std::string>();
}

std::string requestId(const json &body)
{
    auto id = requiredString(body, "id");
    // A malformed id is answered like an unknown one and never reaches the uuid cast in SQL.
    if (!isUuid(id))
        throw ApiError(404, "not_found", "No such link request");
    return id;
}

} // namespace

DeviceLoginFunction::DeviceLoginFunction(const GatewayConfig &config, Database &database,
                                         const RequestAuth &requestAuth, AuthApi &auth, RateLimiter &clientLimiter)
    : m_config(config), m_database(database), m_requestAuth(requestAuth), m_auth(auth), m_clientLimiter(clientLimiter)
{
}

void DeviceLoginFunction::registerRoutes(httplib::Server &server)
{
    requestbody::post(server, m_config, "/functions/v1/device-login",
                      [this](const httplib::Request &request, httplib::Response &response) { handle(request, response); });
    // Routes are tried in the order they were registered, so the device-login path above matches
    // first and every other function name gets this 404.
    server.Post(R"(/functions/v1/([^/]+))", [](const httplib::Request &, httplib::Response &response) {
        response.set_header("sb-error-code", "NOT_FOUND");
        send(response, 404, {{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}});
    });
}

void DeviceLoginFunction::handle(const httplib::Request &request, httplib::Response &response)
{
    const auto outcome = m_requestAuth.resolve(request);
    // Checked before the body is read, so any result other than Valid gets 401 whatever the
    // action.
    if (outcome.check != Jwt::Check::Valid) {
        send(response, 401, {{"code", 401}, {"message", "Invalid JWT"}});
        return;
    }
    try {
        // The depth check runs on the raw text, so deeply nested input never reaches the parser.
        if (!requestbody::depthWithin(request.body, m_config.maxJsonDepth))
            throw ApiError(400, "invalid_request", "The body is nested too deeply");
        // Parsing without exceptions yields a discarded value on bad JSON, which fails the object
        // check below. An empty body counts as an empty object.
        const auto body = json::parse(request.body.empty() ? std::string("{}") : request.body, nullptr, false);
        if (!body.is_object())
            throw ApiError(400, "invalid_request", "The body must be a JSON object");
        // A missing action gives an empty string, which ends in the Unknown action error.
        const auto action = body.value("action", "");

        if (action == "create") {
            // The limiter counts per remote address, and only creation uses it here.
            if (!m_clientLimiter.allow(request.remote_addr))
                throw ApiError(429, "rate_limited", "Too many link requests; try again later");
            json created;
            m_database.runAs(Caller::serviceRole(), [&](pqxx::transaction_base &tx) {
                created = json::parse(tx.exec_params1("select public.marqen_device_link_create($1)::text",
                                                      request.get_header_value("User-Agent"))[0]
                                          .as<std::string>());
            });
            const auto id = created["id"].get<std::string>();
            // Adds the challenge with ? or &, depending on whether the base already has a query:
            // base "/link" gives "/link?challenge=ID", and "/link?x=1" gives
            // "/link?x=1&challenge=ID".
            const auto separator = m_config.deviceLinkBase.find('?') == std::string::npos ? "?" : "&";
            send(response, 200,
                 {{"id", id}, {"secret", created["secret"]}, {"code", created["code"]},
                  {"link", m_config.deviceLinkBase + separator + "challenge=" + id},
                  {"expires_at", created["expires_at"]}});
        } else if (action == "poll") {
            const auto id = requestId(body);
            const auto secret = requiredString(body, "secret");
            json polled;
            m_database.runAs(Caller::serviceRole(), [&](pqxx::transaction_base &tx) {
                polled = json::parse(
                    tx.exec_params1("select public.marqen_device_link_poll($1::uuid, $2)::text", id, secret)[0]
                        .as<std::string>());
            });
            // Only an approved link returns a sign-in token, issued by AuthApi for the linked
            // user; any other status is passed through, and pending is used when none is given.
            if (polled.value("status", "") == "approved")
                send(response, 200,
                     {{"status", "approved"}, {"token_hash", m_auth.issueMagicLink(polled["user_id"].get<std::string>())}});
            else
                send(response, 200, {{"status", polled.value("status", "pending")}});
        } else if (action == "inspect" || action == "approve") {
            // userId is set only for the authenticated role with a string sub claim, so a caller
            // whose token is valid but anonymous is refused here.
            if (!outcome.caller.userId())
                throw ApiError(401, "unauthorized", "Sign in to approve a device");
            const auto id = requestId(body);
            if (action == "inspect") {
                json inspected;
                m_database.runAs(outcome.caller, [&](pqxx::transaction_base &tx) {
                    inspected = json::parse(
                        tx.exec_params1("select public.marqen_device_link_inspect($1::uuid)::text", id)[0]
                            .as<std::string>());
                });
                send(response, 200, inspected);
            } else {
                const auto code = requiredString(body, "code");
                m_database.runAs(outcome.caller, [&](pqxx::transaction_base &tx) {
                    tx.exec_params("select public.marqen_device_link_approve($1::uuid, $2)", id, code);
                });
                send(response, 200, {{"approved", true}});
            }
        } else {
            throw ApiError(400, "invalid_request", "Unknown action");
        }
    } catch (const ApiError &error) {
        send(response, error.status(), {{"error", error.code()}, {"message", error.what()}});
    } catch (const pqxx::sql_error &error) {
        const auto pg = PgError::from(error);
        // The procedures report these cases by the start of their error message.
        if (pg.message.rfind("LINK_NOT_FOUND", 0) == 0)
            send(response, 404, {{"error", "not_found"}, {"message", "No such link request, or it has expired"}});
        else if (pg.message.rfind("LINK_CODE_MISMATCH", 0) == 0)
            send(response, 403, {{"error", "code_mismatch"}, {"message", "The code does not match"}});
        else if (pg.sqlstate == "42501")
            send(response, 401, {{"error", "unauthorized"}, {"message", "Sign in to approve a device"}});
        else {
            // Only the SQLSTATE is logged, not the message or the request.
            std::cerr << "device-login: database error " << pg.sqlstate << "\n";
            send(response, 500, {{"error", "internal"}, {"message", "The request could not be completed"}});
        }
    } catch (const std::exception &) {
        // This also catches SessionEnded from runAs, and JSON errors from a procedure result that
        // does not parse.
        std::cerr << "device-login: internal failure\n";
        send(response, 500, {{"error", "internal"}, {"message", "The request could not be completed"}});
    }
}

} // namespace marqen::backend
