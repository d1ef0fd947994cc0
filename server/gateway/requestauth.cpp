/*
 * Works out who a request comes from. apiKey and bearer read the raw credentials, and resolve
 * verifies the bearer JWT with the configured secret and checks its role. For authenticated tokens
 * it also checks the audience and session id and, when asked, calls sessionAlive, which queries
 * the auth database. resolve reports the result in an Outcome, with the caller's role and claims
 * only when every check passes.
 */
#include "requestauth.h"

#include "crypto.h"
#include "database.h"
#include "gatewayconfig.h"

#include <chrono>

namespace marqen::backend {

namespace {

// Accepts only the 8-4-4-4-12 hex form, in either letter case.
bool isUuid(const std::string &text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

} // namespace

RequestAuth::RequestAuth(const GatewayConfig &config, Database &authDatabase)
    : m_config(config), m_authDatabase(authDatabase)
{
}

bool RequestAuth::sessionAlive(const nlohmann::json &claims) const
{
    const auto session = claims.find("session_id");
    const auto sub = claims.find("sub");
    // Both ids must be UUID-shaped before the query runs, so bad claims give false without a
    // database round trip and without a failing ::uuid cast.
    if (session == claims.end() || sub == claims.end() || !session->is_string() || !sub->is_string()
        || !isUuid(session->get<std::string>()) || !isUuid(sub->get<std::string>()))
        return false;
    bool alive = false;
    m_authDatabase.run([&](pqxx::work &tx) {
        // A session is alive when it belongs to that user and was created less than
        // sessionLifetime seconds ago, and when the user is neither deleted nor banned at this
        // moment. Because the age is counted from created_at, refreshing never extends a session
        // past that lifetime.
        alive = !tx.exec_params("select 1 from auth.sessions s join auth.users u on u.id = s.user_id "
                                "where s.id = $1::uuid and s.user_id = $2::uuid "
                                "and s.created_at > now() - make_interval(secs => $3) and u.deleted_at is null "
                                "and (u.banned_until is null or u.banned_until <= now())",
                                session->get<std::string>(), sub->get<std::string>(), m_config.sessionLifetime)
                      .empty();
    });
    return alive;
}

std::optional<std::string> RequestAuth::apiKey(const httplib::Request &request) const
{
    // The header wins over a query parameter with the same name.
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
    // A header shorter than the scheme, or with another scheme, gives an empty string rather than
    // nullopt. resolve therefore treats it as a user token that fails verification as Malformed.
    // The scheme is matched case-insensitively, so "bearer abc" is accepted.
    if (value.size() <= prefix.size())
        return std::string();
    std::string scheme = value.substr(0, prefix.size());
    for (auto &c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "bearer ")
        return std::string();
    return value.substr(prefix.size());
}

RequestAuth::Outcome RequestAuth::resolve(const httplib::Request &request, bool checkSession) const
{
    Outcome outcome;
    const auto token = bearer(request);
    // With no bearer, or a bearer equal to the publishable key, the outcome is returned as
    // constructed, and the request counts as having no user token.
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
    // Only these three roles are accepted; any other role makes a correctly signed token
    // Malformed.
    if (role != "anon" && role != "authenticated" && role != "service_role") {
        outcome.check = Jwt::Check::Malformed;
        return outcome;
    }
    if (role == "authenticated") {
        // A missing aud gives JSON null, which never equals "authenticated".
        if (result.claims.value("aud", nlohmann::json()) != "authenticated") {
            outcome.check = Jwt::Check::Malformed;
            return outcome;
        }
        const auto session = result.claims.find("session_id");
        if (session == result.claims.end() || !session->is_string() || !isUuid(session->get<std::string>())
            || (checkSession && !sessionAlive(result.claims))) {
            outcome.check = Jwt::Check::SessionEnded;
            return outcome;
        }
    }
    // anon and service_role tokens reach here without needing a session_id.
    outcome.caller = Caller{role, std::move(result.claims)};
    return outcome;
}

} // namespace marqen::backend
