/*
 * Serves an email-and-password authentication API over HTTP. Routes are registered through wrap,
 * which turns a thrown ApiError, a database error or any other std::exception into a JSON error
 * body in the newer or the legacy shape, chosen by the request's API-version header. Sign-up
 * creates or replaces an unconfirmed user and either issues a session at once or stores a hashed
 * one-time token that is mailed as a verify link; verification consumes that token and issues a
 * session or, for PKCE sign-ups, a code that the pkce grant of the token endpoint exchanges.
 * Sessions are rows in auth.sessions with rotating refresh tokens stored only as SHA-256 digests,
 * and every access token is a signed JWT built from the user row through userJson. Database work
 * runs in callbacks given to Database::run, and password hashing and verification share a
 * concurrency limit of 1 to 64.
 */
#include "authapi.h"

#include "apierror.h"
#include "crypto.h"
#include "database.h"
#include "gatewayconfig.h"
#include "jwt.h"
#include "mailer.h"
#include "ratelimiter.h"
#include "requestauth.h"
#include "requestbody.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <vector>

namespace marqen::backend {

namespace {

using nlohmann::json;

constexpr const char *kVersion = "v2.189.0";

std::int64_t nowSeconds()
{
    // Whole seconds since the epoch by the system clock, used for the iat and exp claims.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Time stamps as the hosted service writes them: UTC with microseconds.
std::string ts(const std::string &column)
{
    // Formats the column in SQL, so JSON built by the database carries microsecond UTC text; a
    // null column stays null, which jsonb_strip_nulls in userJson then drops.
    return "to_char(" + column + " at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"')";
}

void sendError(const httplib::Request &request, httplib::Response &response, int status, const std::string &code,
               const std::string &message)
{
    json body;
    // A string comparison: an absent header reads as empty and sorts below the threshold, so
    // clients that send none get the legacy shape with a numeric code and a separate error_code.
    if (request.get_header_value("X-Supabase-Api-Version") >= "2024-01-01") {
        response.set_header("X-Supabase-Api-Version", "2024-01-01");
        body = {{"code", code}, {"message", message}};
    } else {
        body = {{"code", status}, {"error_code", code}, {"msg", message}};
    }
    // Weak-password refusals name length, the only strength rule signUp checks.
    if (code == "weak_password")
        body["weak_password"] = {{"reasons", json::array({"length"})}};
    // The error code also travels in a header, so a client can read it without parsing the body.
    response.set_header("x-sb-error-code", code);
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void sendJson(const httplib::Request &request, httplib::Response &response, const json &body)
{
    if (request.get_header_value("X-Supabase-Api-Version") >= "2024-01-01")
        response.set_header("X-Supabase-Api-Version", "2024-01-01");
    response.status = 200;
    response.set_content(body.dump(), "application/json");
}

// Small enough to travel in every access token; the program sends one name.
constexpr std::size_t kMetadataMembers = 16;
// Limits the serialized metadata after the reserved names are dropped; together with the member
// cap, it bounds what sessionTokens copies into every access token.
constexpr std::size_t kMetadataBytes = 2048;

json parseBody(const httplib::Request &request, int maxDepth)
{
    // An empty body counts as an empty object, so every optional member reads as absent instead of
    // failing.
    if (request.body.empty())
        return json::object();
    // Depth is checked on the raw text before parsing, so a deeply nested body is refused without
    // being built.
    if (!requestbody::depthWithin(request.body, maxDepth))
        throw ApiError(400, "bad_json", "Request body is nested too deeply");
    // Parsing without exceptions yields a discarded value on malformed input, which becomes a 400
    // here.
    auto body = json::parse(request.body, nullptr, false);
    if (body.is_discarded())
        throw ApiError(400, "bad_json", "Could not parse request body as JSON");
    if (!body.is_object())
        throw ApiError(400, "bad_json", "Request body must be a JSON object");
    return body;
}

std::string stringMember(const json &body, const char *name)
{
    const auto it = body.find(name);
    // Absent and null both give an empty string, so callers treat them alike; any other non-string
    // value is a 400 that names the member.
    if (it == body.end() || it->is_null())
        return {};
    if (!it->is_string())
        throw ApiError(400, "validation_failed", std::string("Invalid value for ") + name);
    return it->get<std::string>();
}

std::string normalizeEmail(std::string email)
{
    const auto first = email.find_first_not_of(" \t\r\n");
    const auto last = email.find_last_not_of(" \t\r\n");
    email = first == std::string::npos ? std::string() : email.substr(first, last - first + 1);
    for (auto &c : email)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return email;
}

bool validEmail(const std::string &email)
{
    const auto at = email.find('@');
    if (email.empty() || email.size() > 255 || at == 0 || at == std::string::npos
        || email.find('@', at + 1) != std::string::npos)
        return false;
    const auto domain = email.substr(at + 1);
    if (domain.size() < 3 || domain.find('.') == std::string::npos || domain.front() == '.' || domain.back() == '.')
        return false;
    for (const unsigned char c : email)
        if (c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == '"' || c == ',')
            return false;
    return true;
}

std::size_t codePoints(const std::string &text)
{
    std::size_t count = 0;
    // Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), so "ééé" of six bytes counts
    // as three.
    for (const unsigned char c : text)
        if ((c & 0xc0) != 0x80)
            ++count;
    return count;
}

bool validChallenge(const std::string &text)
{
    // Accepts 43 to 128 characters drawn only from letters, digits and -._~.
    if (text.size() < 43 || text.size() > 128)
        return false;
    for (const unsigned char c : text)
        if (!std::isalnum(c) && c != '-' && c != '.' && c != '_' && c != '~')
            return false;
    return true;
}

std::string lower(std::string text)
{
    for (auto &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The parts of a URL that decide where a browser goes.
struct UrlParts
{
    std::string scheme;
    std::string host;
    std::string port;
    std::vector<std::string> segments;
    bool valid = false;
};

UrlParts splitUrl(const std::string &url)
{
    // Returned with valid false on every early exit, so callers need only check that flag.
    UrlParts parts;
    const auto colon = url.find("://");
    // A position of 0 rejects an empty scheme such as "://x".
    if (colon == std::string::npos || colon == 0)
        return parts;
    parts.scheme = lower(url.substr(0, colon));
    for (const unsigned char c : parts.scheme)
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return parts;
    const auto rest = url.substr(colon + 3);
    const auto authorityEnd = rest.find_first_of("/?#");
    const auto authority = rest.substr(0, authorityEnd);
    // User information ("a@b") and backslashes are read differently by different browsers.
    if (authority.find_first_of("@\\ ") != std::string::npos || url.find('\\') != std::string::npos)
        return parts;
    const auto portColon = authority.rfind(':');
    // A colon with no ] after it starts a port, while a colon inside brackets belongs to an IPv6
    // host: "[::1]:8080" gives host "[::1]" and port "8080", whereas "[::1]" stays whole as the
    // host.
    if (portColon != std::string::npos && authority.find(']', portColon) == std::string::npos) {
        parts.host = lower(authority.substr(0, portColon));
        parts.port = authority.substr(portColon + 1);
        // A non-numeric port makes the URL invalid; an empty port after a colon passes and is
        // defaulted below.
        if (!std::all_of(parts.port.begin(), parts.port.end(), ::isdigit))
            return parts;
    } else {
        parts.host = lower(authority);
    }
    if (parts.port.empty())
        parts.port = parts.scheme == "https" ? "443" : parts.scheme == "http" ? "80" : "";
    // Only a path right after the authority is split; a query or fragment there leaves no
    // segments.
    if (authorityEnd != std::string::npos && rest[authorityEnd] == '/') {
        const auto pathEnd = rest.find_first_of("?#", authorityEnd);
        const auto path = rest.substr(authorityEnd, pathEnd == std::string::npos ? std::string::npos : pathEnd - authorityEnd);
        std::size_t start = 1;
        // Splits the path into non-empty segments, so "/a//b/" gives a and b; dot segments and any
        // percent sign make the URL invalid instead of being resolved.
        while (start <= path.size()) {
            const auto slash = path.find('/', start);
            const auto segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (segment == "." || segment == ".." || segment.find('%') != std::string::npos)
                return parts;
            if (!segment.empty())
                parts.segments.push_back(segment);
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }
    parts.valid = true;
    return parts;
}

// The requested URL lies under the allowed one: same scheme, host and port, and the allowed path's
// segments start the requested path. An allowed app link without a host ("marqen://") admits any
// target of that scheme.
bool redirectAllowed(const std::string &allowedUrl, const std::string &requestedUrl)
{
    const auto allowed = splitUrl(allowedUrl);
    const auto requested = splitUrl(requestedUrl);
    if (!allowed.valid || !requested.valid || allowed.scheme != requested.scheme)
        return false;
    const bool web = allowed.scheme == "http" || allowed.scheme == "https";
    // Only non-web schemes get the any-target rule; http and https always need matching host and
    // port.
    if (allowed.host.empty() && !web)
        return true;
    if (allowed.host != requested.host || allowed.port != requested.port
        || allowed.segments.size() > requested.segments.size())
        return false;
    return std::equal(allowed.segments.begin(), allowed.segments.end(), requested.segments.begin());
}

// Sign-up metadata: a small flat object, without the names the identity itself carries.
json checkedMetadata(const json &body)
{
    const auto data = body.find("data");
    if (data == body.end() || data->is_null())
        return json::object();
    // Anything other than an object of at most 16 members fails the whole request.
    if (!data->is_object() || data->size() > kMetadataMembers)
        throw ApiError(400, "validation_failed", "Invalid value for data");
    json metadata = json::object();
    for (const auto &[name, value] : data->items()) {
        // Object or array values, empty names and names over 64 bytes fail the request; only the
        // four reserved names are silently dropped.
        if (value.is_structured() || name.empty() || name.size() > 64)
            throw ApiError(400, "validation_failed", "Invalid value for data");
        if (name != "sub" && name != "email" && name != "email_verified" && name != "phone_verified")
            metadata[name] = value;
    }
    // The size is checked on the compact serialization after the reserved names are removed.
    if (metadata.dump().size() > kMetadataBytes)
        throw ApiError(400, "validation_failed", "Invalid value for data");
    return metadata;
}

std::string urlEncode(const std::string &text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        // Unreserved bytes pass through and every other byte becomes %XX in upper case, so "a b&c"
        // gives "a%20b%26c".
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0x0f];
        }
    }
    return out;
}

} // namespace

// The address limiter counts attempts per email in its own window; the dummy hash, of random text,
// is computed once so that passwordGrant can spend a full verification on unknown addresses.
AuthApi::AuthApi(const GatewayConfig &config, Database &database, const RequestAuth &requestAuth,
                 const Mailer &mailer, RateLimiter &clientLimiter)
    : m_config(config), m_database(database), m_requestAuth(requestAuth), m_mailer(mailer),
      m_clientLimiter(clientLimiter),
      m_addressLimiter(std::make_unique<RateLimiter>(config.signInsPerAddress, std::chrono::seconds(config.rateWindow))),
      m_hashing(std::clamp<std::ptrdiff_t>(config.passwordHashes, 1, 64)),
      m_dummyHash(Crypto::hashPassword(Crypto::randomHex(16)))
{
}

AuthApi::~AuthApi() = default;

std::string AuthApi::hashPassword(const std::string &password)
{
    // Holds one slot of the hashing limit; the slot is released on both the return and the
    // exception path, so a failing hash does not shrink the limit.
    m_hashing.acquire();
    try {
        auto hash = Crypto::hashPassword(password);
        m_hashing.release();
        return hash;
    } catch (...) {
        m_hashing.release();
        throw;
    }
}

bool AuthApi::verifyPassword(const std::string &hash, const std::string &password)
{
    // Verification takes a slot from the same limit as hashing.
    m_hashing.acquire();
    const bool matches = Crypto::verifyPassword(hash, password);
    m_hashing.release();
    return matches;
}

httplib::Server::Handler AuthApi::wrap(Handler handler)
{
    // ApiError keeps its own status and code; database errors log only the SQL state and path, and
    // other exceptions only the path, and both get a generic 500 body.
    return [this, handler](const httplib::Request &request, httplib::Response &response) {
        try {
            (this->*handler)(request, response);
        } catch (const ApiError &error) {
            sendError(request, response, error.status(), error.code(), error.what());
        } catch (const pqxx::sql_error &error) {
            std::cerr << "auth: database error " << error.sqlstate() << " on " << request.path << "\n";
            sendError(request, response, 500, "unexpected_failure", "Unexpected failure, please check server logs for more information");
        } catch (const std::exception &) {
            std::cerr << "auth: internal failure on " << request.path << "\n";
            sendError(request, response, 500, "unexpected_failure", "Unexpected failure, please check server logs for more information");
        }
    };
}

void AuthApi::registerRoutes(httplib::Server &server)
{
    server.Get("/auth/v1/health", wrap(&AuthApi::health));
    server.Get("/auth/v1/settings", wrap(&AuthApi::settings));
    // POST routes are registered through requestbody::post with the config, while GET routes go to
    // the server directly.
    requestbody::post(server, m_config, "/auth/v1/signup", wrap(&AuthApi::signUp));
    requestbody::post(server, m_config, "/auth/v1/token", wrap(&AuthApi::token));
    requestbody::post(server, m_config, "/auth/v1/logout", wrap(&AuthApi::logout));
    server.Get("/auth/v1/user", wrap(&AuthApi::user));
    requestbody::post(server, m_config, "/auth/v1/verify", wrap(&AuthApi::verifyPost));
    server.Get("/auth/v1/verify", wrap(&AuthApi::verifyLink));
    requestbody::post(server, m_config, "/auth/v1/admin/generate_link", wrap(&AuthApi::adminGenerateLink));
    // Only a 36-character hex-and-dash id matches, and adminUser reads it as request.matches[1].
    server.Get(R"(/auth/v1/admin/users/([0-9a-fA-F-]{36}))", wrap(&AuthApi::adminUser));
}

void AuthApi::requireServiceRole(const httplib::Request &request) const
{
    const auto outcome = m_requestAuth.resolve(request);
    // Needs a valid token whose role is service_role; any other outcome, an expired token
    // included, is a 403.
    if (outcome.check != Jwt::Check::Valid || outcome.caller.role != "service_role")
        throw ApiError(403, "not_admin", "User not allowed");
}

void AuthApi::adminGenerateLink(const httplib::Request &request, httplib::Response &response)
{
    requireServiceRole(request);
    const auto body = parseBody(request, m_config.maxJsonDepth);
    // A missing type reads as empty and is refused too.
    if (stringMember(body, "type") != "magiclink")
        throw ApiError(400, "validation_failed", "Only magic links are generated here");
    const auto email = normalizeEmail(stringMember(body, "email"));
    std::string userId;
    m_database.run([&](pqxx::work &tx) {
        // Deleted users are not found, so they get no link.
        const auto rows = tx.exec_params("select id::text from auth.users where email = $1 and deleted_at is null", email);
        if (rows.empty())
            throw ApiError(404, "user_not_found", "User with this email not found");
        userId = rows[0][0].as<std::string>();
    });
    // issueMagicLink runs its own database call, so the lookup, the token and the reply happen in
    // three separate runs.
    const auto tokenHash = issueMagicLink(userId);
    json answer;
    m_database.run([&](pqxx::work &tx) { answer = userJson(tx, userId); });
    // The link carries the plain token, which verifyLink hashes, since only its digest is stored;
    // the redirect is always the site URL.
    answer["action_link"] = m_config.publicUrl + "/auth/v1/verify?token=" + tokenHash + "&type=magiclink&redirect_to="
                            + urlEncode(m_config.siteUrl);
    answer["email_otp"] = "";
    answer["hashed_token"] = tokenHash;
    answer["redirect_to"] = m_config.siteUrl;
    answer["verification_type"] = "magiclink";
    sendJson(request, response, answer);
}

void AuthApi::adminUser(const httplib::Request &request, httplib::Response &response)
{
    requireServiceRole(request);
    json answer;
    m_database.run([&](pqxx::work &tx) {
        try {
            // userJson raises a 403 for a missing user; here any ApiError it raises becomes a 404.
            answer = userJson(tx, request.matches[1]);
        } catch (const ApiError &) {
            throw ApiError(404, "user_not_found", "User not found");
        }
    });
    sendJson(request, response, answer);
}

void AuthApi::health(const httplib::Request &request, httplib::Response &response)
{
    // A trivial query proves the database answers; a failure becomes a 500 through wrap.
    m_database.run([](pqxx::work &tx) { tx.exec("select 1"); });
    sendJson(request, response,
             {{"version", kVersion}, {"name", "GoTrue"},
              {"description", "GoTrue is a user registration and authentication API"}});
}

void AuthApi::settings(const httplib::Request &request, httplib::Response &response)
{
    // mailer_autoconfirm is true exactly when email confirmation is off, which is when signUp
    // issues a session at once.
    sendJson(request, response,
             {{"external", {{"email", true}, {"phone", false}}},
              {"disable_signup", false},
              {"mailer_autoconfirm", !m_config.confirmEmail},
              {"phone_autoconfirm", false},
              {"sms_provider", ""}});
}

json AuthApi::userJson(pqxx::work &tx, const std::string &userId) const
{
    // Built once per process: identities are aggregated in creation order, with an empty array
    // when there are none, and nullable time stamps are merged through jsonb_strip_nulls so they
    // are left out instead of sent as null.
    static const std::string query =
        "select (jsonb_build_object("
        "'id', u.id, 'aud', u.aud, 'role', u.role, 'email', u.email, 'phone', coalesce(u.phone, ''),"
        "'app_metadata', u.raw_app_meta_data, 'user_metadata', u.raw_user_meta_data,"
        "'identities', coalesce((select jsonb_agg(jsonb_build_object("
        "  'identity_id', i.id, 'id', i.provider_id, 'user_id', i.user_id, 'identity_data', i.identity_data,"
        "  'provider', i.provider, 'email', i.identity_data ->> 'email',"
        "  'last_sign_in_at', " + ts("i.last_sign_in_at") + ", 'created_at', " + ts("i.created_at") + ","
        "  'updated_at', " + ts("i.updated_at") + ") order by i.created_at)"
        "  from auth.identities i where i.user_id = u.id), '[]'::jsonb),"
        "'created_at', " + ts("u.created_at") + ", 'updated_at', " + ts("u.updated_at") + ","
        "'is_anonymous', u.is_anonymous) || jsonb_strip_nulls(jsonb_build_object("
        "'email_confirmed_at', " + ts("u.email_confirmed_at") + ", 'confirmation_sent_at', "
        + ts("u.confirmation_sent_at") + ", 'confirmed_at', " + ts("u.confirmed_at") + ","
        "'last_sign_in_at', " + ts("u.last_sign_in_at") + ")))::text "
        "from auth.users u where u.id = $1";
    const auto rows = tx.exec_params(query, userId);
    if (rows.empty())
        throw ApiError(403, "user_not_found", "User from sub claim in JWT does not exist");
    // The database returns the object as text, which is parsed here.
    return json::parse(rows[0][0].as<std::string>());
}

json AuthApi::issueSession(pqxx::work &tx, const std::string &userId, const std::string &method)
{
    // Every way in (password, one-time token, code exchange) passes here.
    if (tx.exec_params1("select coalesce(banned_until > now(), false) or deleted_at is not null from auth.users "
                        "where id = $1",
                        userId)[0]
            .as<bool>())
        throw ApiError(403, "user_banned", "User is banned");
    // Banned or deleted users are refused before any row is written; the session row keeps the
    // sign-in method, which then becomes the amr entry of every token issued for the session.
    const auto sessionId = tx.exec_params1("insert into auth.sessions (user_id, amr_method) values ($1, $2) "
                                           "returning id::text",
                                           userId, method)[0]
                               .as<std::string>();
    // The sign-in time is stamped on the user and on all its identities in the same transaction.
    tx.exec_params("update auth.users set last_sign_in_at = now(), updated_at = now() where id = $1", userId);
    tx.exec_params("update auth.identities set last_sign_in_at = now() where user_id = $1", userId);
    return sessionTokens(tx, userId, sessionId, nullptr);
}

json AuthApi::sessionTokens(pqxx::work &tx, const std::string &userId, const std::string &sessionId,
                            const std::string *parent)
{
    // The refresh token is returned in plain text only here and stored as a SHA-256 digest; parent
    // links a rotated token to the one it replaced, and an empty parent is stored as null.
    const auto refreshToken = Crypto::randomUrlToken(24);
    tx.exec_params("insert into auth.refresh_tokens (token_hash, user_id, session_id, parent) "
                   "values ($1, $2, $3, nullif($4, '')::bigint)",
                   Crypto::sha256Hex(refreshToken), userId, sessionId, parent ? *parent : std::string());
    const auto session = tx.exec_params1("select amr_method, extract(epoch from created_at)::bigint "
                                         "from auth.sessions where id = $1",
                                         sessionId);
    auto user = userJson(tx, userId);
    const auto now = nowSeconds();
    // At now 1000 and an expiry of 3600, exp and expires_at are 4600 while expires_in stays 3600.
    const auto expiresAt = now + m_config.jwtExpiry;
    // Email, phone and both metadata objects are copied from the user row at issue time, so later
    // changes show only in newer tokens; amr keeps the session's method and creation time, not
    // those of a refresh.
    json claims = {
        {"iss", m_config.publicUrl + "/auth/v1"},
        {"sub", userId},
        {"aud", "authenticated"},
        {"exp", expiresAt},
        {"iat", now},
        {"email", user.value("email", "")},
        {"phone", user.value("phone", "")},
        {"app_metadata", user.value("app_metadata", json::object())},
        {"user_metadata", user.value("user_metadata", json::object())},
        {"role", "authenticated"},
        {"aal", "aal1"},
        {"amr", json::array({{{"method", session[0].as<std::string>()}, {"timestamp", session[1].as<long long>()}}})},
        {"session_id", sessionId},
        {"is_anonymous", user.value("is_anonymous", false)},
    };
    return {{"access_token", Jwt::sign(claims, m_config.jwtSecret)},
            {"token_type", "bearer"},
            {"expires_in", m_config.jwtExpiry},
            {"expires_at", expiresAt},
            {"refresh_token", refreshToken},
            {"user", std::move(user)}};
}

std::string AuthApi::createOneTimeToken(pqxx::work &tx, const std::string &userId, const std::string &type,
                                        const std::string &email, const std::string &flowStateId)
{
    // PKCE sign-ups are marked so that the mail link ends in a code exchange.
    const auto tokenHash = (flowStateId.empty() ? "" : "pkce_") + Crypto::randomHex(28);
    // One token per user and type: issuing a new one removes the earlier one, so older links stop
    // working.
    tx.exec_params("delete from auth.one_time_tokens where user_id = $1 and token_type = $2", userId, type);
    tx.exec_params("insert into auth.one_time_tokens (user_id, token_type, token_digest, relates_to, flow_state_id) "
                   "values ($1, $2, $3, $4, nullif($5, '')::uuid)",
                   userId, type, Crypto::sha256Hex(tokenHash), email, flowStateId);
    return tokenHash;
}

std::string AuthApi::issueMagicLink(const std::string &userId)
{
    std::string tokenHash;
    m_database.run([&](pqxx::work &tx) {
        const auto email = tx.exec_params1("select email from auth.users where id = $1", userId)[0].as<std::string>();
        tokenHash = createOneTimeToken(tx, userId, "magiclink", email, "");
    });
    return tokenHash;
}

std::pair<std::string, std::string> AuthApi::consumeOneTimeToken(pqxx::work &tx, const std::string &tokenHash,
                                                                 const std::string &types)
{
    // Lookup and deletion are one statement, so a token works once even under concurrent requests,
    // and an expired token is deleted as well; types is a SQL array literal such as
    // {confirmation,magiclink}.
    const auto rows = tx.exec_params(
        "delete from auth.one_time_tokens where token_digest = $1 and token_type = any($2::text[]) "
        "returning user_id::text, coalesce(flow_state_id::text, ''), created_at > now() - make_interval(secs => $3)",
        Crypto::sha256Hex(tokenHash), types, m_config.otpExpiry);
    // Unknown, wrong-type and expired tokens share one error, so the reply does not tell them
    // apart.
    if (rows.empty() || !rows[0][2].as<bool>())
        throw ApiError(403, "otp_expired", "Email link is invalid or has expired");
    const auto userId = rows[0][0].as<std::string>();
    // Consuming any token confirms the email, and an earlier confirmation time is kept.
    tx.exec_params("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), "
                   "raw_user_meta_data = raw_user_meta_data || '{\"email_verified\": true}', updated_at = now() "
                   "where id = $1",
                   userId);
    tx.exec_params("update auth.identities set identity_data = identity_data || '{\"email_verified\": true}', "
                   "updated_at = now() where user_id = $1",
                   userId);
    return {userId, rows[0][1].as<std::string>()};
}

std::string AuthApi::redirectTarget(const std::string &requested) const
{
    // Empty bases never match; an empty request, or one under none of the bases, falls back to the
    // site URL.
    auto allowed = [&](const std::string &base) { return !base.empty() && redirectAllowed(base, requested); };
    if (!requested.empty() && (allowed(m_config.siteUrl)
                               || std::any_of(m_config.allowedRedirects.begin(), m_config.allowedRedirects.end(),
                                              allowed)))
        return requested;
    return m_config.siteUrl;
}

void AuthApi::signUp(const httplib::Request &request, httplib::Response &response)
{
    const auto body = parseBody(request, m_config.maxJsonDepth);
    const auto email = normalizeEmail(stringMember(body, "email"));
    const auto password = stringMember(body, "password");
    const auto challenge = stringMember(body, "code_challenge");
    const auto method = lower(stringMember(body, "code_challenge_method"));
    // Metadata is checked while reading the body, so bad metadata fails before the email and
    // password are checked.
    const auto metadata = checkedMetadata(body);

    if (!validEmail(email))
        throw ApiError(400, "validation_failed", "Unable to validate email address: invalid format");
    if (password.empty())
        throw ApiError(400, "validation_failed", "Signup requires a valid password");
    // The minimum counts code points and the maximum counts bytes: six two-byte letters pass, and
    // 1025 bytes fail.
    if (codePoints(password) < 6)
        throw ApiError(422, "weak_password", "Password should be at least 6 characters.");
    if (password.size() > 1024)
        throw ApiError(422, "weak_password", "Password is too long.");
    // Challenge and method come as a pair; one without the other is refused.
    if (challenge.empty() != method.empty())
        throw ApiError(400, "validation_failed", "PKCE flow requires code_challenge_method and code_challenge");
    if (!challenge.empty() && ((method != "s256" && method != "plain") || !validChallenge(challenge)))
        throw ApiError(400, "validation_failed", "Invalid code challenge or code challenge method");

    // The rate check and the costly hash run only after all validation has passed, and the hash is
    // computed before the transaction starts.
    if (!m_clientLimiter.allow(request.remote_addr))
        throw ApiError(429, "over_request_rate_limit", "Request rate limit reached");
    const auto passwordHash = hashPassword(password);
    // redirect_to comes from the query string, not the body.
    const auto redirect = redirectTarget(request.get_param_value("redirect_to"));

    json answer;
    std::string mailToken;
    m_database.run([&](pqxx::work &tx) {
        // Locks an existing row for the address, so concurrent sign-ups for it run one after
        // another; the third column is true while a confirmation mail is younger than the email
        // interval.
        const auto existing = tx.exec_params(
            "select id::text, email_confirmed_at is not null, "
            "coalesce(confirmation_sent_at > now() - make_interval(secs => $2), false) "
            "from auth.users where email = $1 for update",
            email, m_config.emailInterval);
        std::string userId;
        if (!existing.empty()) {
            userId = existing[0][0].as<std::string>();
            const bool confirmed = existing[0][1].as<bool>();
            // With confirmation off, a confirmed address is simply reported as taken.
            if (confirmed && !m_config.confirmEmail)
                throw ApiError(422, "user_already_exists", "User already registered");
            if (confirmed) {
                // Who has an account is not told to strangers: a look-alike user, nothing sent.
                auto fake = userJson(tx, userId);
                // The look-alike carries a random id, no identities and the submitted metadata; no
                // token is made, so mailToken stays empty and nothing is sent.
                fake["id"] = Crypto::randomUuid();
                fake["identities"] = json::array();
                fake["user_metadata"] = metadata;
                answer = fake;
                return;
            }
            // A repeat inside the email interval is refused before anything is replaced.
            if (existing[0][2].as<bool>())
                throw ApiError(429, "over_email_send_rate_limit",
                               "For security purposes, you can only request this after "
                                   + std::to_string(m_config.emailInterval) + " seconds.");
            // Whoever signs up last owns the address until it is confirmed: the new password and
            // metadata replace the earlier ones, and what the earlier sign-up was handed ends.
            tx.exec_params("update auth.users set encrypted_password = $2, raw_user_meta_data = $3::jsonb, "
                           "updated_at = now() where id = $1",
                           userId, passwordHash, metadata.dump());
            json identity = metadata;
            identity.update(json{{"sub", userId}, {"email", email}, {"email_verified", false}, {"phone_verified", false}});
            tx.exec_params("update auth.identities set identity_data = $2::jsonb, updated_at = now() "
                           "where user_id = $1 and provider = 'email'",
                           userId, identity.dump());
            // Sessions, tokens and flow state of the earlier sign-up are removed before a fresh
            // token is issued below.
            tx.exec_params("delete from auth.sessions where user_id = $1", userId);
            tx.exec_params("delete from auth.one_time_tokens where user_id = $1", userId);
            tx.exec_params("delete from auth.flow_state where user_id = $1", userId);
        } else {
            // With confirmation off, the user is confirmed at insert and gets a session at once;
            // otherwise email_confirmed_at stays null.
            userId = tx.exec_params1(
                           "insert into auth.users (id, email, encrypted_password, raw_user_meta_data, "
                           "email_confirmed_at) values (gen_random_uuid(), $1, $2, $3::jsonb, "
                           "case when $4 then now() end) returning id::text",
                           email, passwordHash, metadata.dump(), !m_config.confirmEmail)[0]
                         .as<std::string>();
            // Identity fields come last, so that metadata cannot overwrite them.
            json identity = metadata;
            identity.update(json{{"sub", userId}, {"email", email}, {"email_verified", !m_config.confirmEmail},
                                 {"phone_verified", false}});
            // The email identity uses the user id as both its provider id and its user id.
            tx.exec_params("insert into auth.identities (provider_id, user_id, identity_data, provider) "
                           "values ($1::text, ($1::text)::uuid, $2::jsonb, 'email')",
                           userId, identity.dump());
            if (!m_config.confirmEmail) {
                tx.exec_params("update auth.users set raw_user_meta_data = raw_user_meta_data || "
                               "'{\"email_verified\": true}' where id = $1",
                               userId);
                // Returns from the callback with a session and an empty mailToken, so no mail goes
                // out.
                answer = issueSession(tx, userId, "password");
                return;
            }
        }

        std::string flowStateId;
        // Any earlier flow state of the user is replaced by one that holds the challenge; its id
        // marks the mail token, so verifyLink answers with a code instead of tokens.
        if (!challenge.empty()) {
            tx.exec_params("delete from auth.flow_state where user_id = $1", userId);
            flowStateId = tx.exec_params1("insert into auth.flow_state (user_id, code_challenge, "
                                          "code_challenge_method, authentication_method) "
                                          "values ($1, $2, $3, 'email/signup') returning id::text",
                                          userId, challenge, method)[0]
                              .as<std::string>();
        }
        // New and replaced unconfirmed users both reach here and get a fresh confirmation token.
        mailToken = createOneTimeToken(tx, userId, "confirmation", email, flowStateId);
        tx.exec_params("update auth.users set confirmation_sent_at = now(), updated_at = now() where id = $1", userId);
        answer = userJson(tx, userId);
    });
    // Mail goes out only after the database run has returned; the link carries the plain token and
    // the chosen redirect.
    if (!mailToken.empty())
        m_mailer.send(email, "signup", mailToken,
                      m_config.publicUrl + "/auth/v1/verify?token=" + mailToken + "&type=signup&redirect_to="
                          + urlEncode(redirect));
    sendJson(request, response, answer);
}

void AuthApi::token(const httplib::Request &request, httplib::Response &response)
{
    const auto body = parseBody(request, m_config.maxJsonDepth);
    // grant_type comes from the query string; an unknown or missing grant is a 400.
    const auto grant = request.get_param_value("grant_type");
    if (grant == "password")
        sendJson(request, response, passwordGrant(request, body));
    else if (grant == "refresh_token")
        sendJson(request, response, refreshGrant(body));
    else if (grant == "pkce")
        sendJson(request, response, pkceGrant(body));
    else
        throw ApiError(400, "invalid_credentials", "unsupported_grant_type");
}

json AuthApi::passwordGrant(const httplib::Request &request, const json &body)
{
    const auto email = normalizeEmail(stringMember(body, "email"));
    const auto password = stringMember(body, "password");
    // Counted before the password is checked, so guessing costs the same as signing in.
    if (!m_clientLimiter.allow(request.remote_addr) || !m_addressLimiter->allow(email))
        throw ApiError(429, "over_request_rate_limit", "Request rate limit reached");
    std::string userId;
    // Starts as the dummy hash, so an unknown address still runs one full verification.
    std::string hash = m_dummyHash;
    bool confirmed = false;
    bool banned = false;
    m_database.run([&](pqxx::work &tx) {
        const auto rows = tx.exec_params("select id::text, encrypted_password, email_confirmed_at is not null, "
                                         "coalesce(banned_until > now(), false) "
                                         "from auth.users where email = $1 and deleted_at is null",
                                         email);
        if (!rows.empty()) {
            userId = rows[0][0].as<std::string>();
            hash = rows[0][1].as<std::string>();
            confirmed = rows[0][2].as<bool>();
            banned = rows[0][3].as<bool>();
        }
    });
    // Unknown addresses cost the same time as wrong passwords.
    const bool matches = verifyPassword(hash, password) && !userId.empty() && !password.empty();
    // Verification runs in every case first; an unknown user or an empty password then fails with
    // the same message as a wrong password.
    if (!matches)
        throw ApiError(400, "invalid_credentials", "Invalid login credentials");
    // Confirmation and ban are reported only after the password has matched, so only someone who
    // knows the password learns them.
    if (!confirmed)
        throw ApiError(400, "email_not_confirmed", "Email not confirmed");
    if (banned)
        throw ApiError(400, "user_banned", "User is banned");
    json session;
    // Issued in a new run; issueSession checks ban and deletion again there.
    m_database.run([&](pqxx::work &tx) { session = issueSession(tx, userId, "password"); });
    return session;
}

json AuthApi::refreshGrant(const json &body)
{
    const auto token = stringMember(body, "refresh_token");
    if (token.empty())
        throw ApiError(400, "validation_failed", "Refresh token is not valid");
    json session;
    bool reused = false;
    // Refusals are recorded here and thrown only after run has returned, so the session deletions
    // made before them complete normally.
    std::optional<ApiError> refused;
    m_database.run([&](pqxx::work &tx) {
        // Locks the token row; the fifth column is true once the session is older than its
        // lifetime, counted from session creation rather than from the last refresh.
        const auto rows = tx.exec_params("select t.id::text, t.user_id::text, t.session_id::text, t.revoked, "
                                         "s.created_at <= now() - make_interval(secs => $2), "
                                         "coalesce(u.banned_until > now(), false), u.deleted_at is not null "
                                         "from auth.refresh_tokens t join auth.sessions s on s.id = t.session_id "
                                         "join auth.users u on u.id = t.user_id where t.token_hash = $1 for update of t",
                                         Crypto::sha256Hex(token), m_config.sessionLifetime);
        if (rows.empty())
            throw ApiError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
        const auto id = rows[0][0].as<std::string>();
        const auto userId = rows[0][1].as<std::string>();
        const auto sessionId = rows[0][2].as<std::string>();
        if (rows[0][3].as<bool>()) {
            // A spent token came back: whoever holds the session may have leaked it, so it ends.
            tx.exec_params("delete from auth.sessions where id = $1", sessionId);
            // The deletion above completes first; the refusal is thrown after run returns.
            reused = true;
            return;
        }
        if (rows[0][4].as<bool>()) {
            tx.exec_params("delete from auth.sessions where id = $1", sessionId);
            refused.emplace(400, "session_expired", "Invalid Refresh Token: Session Expired");
            return;
        }
        if (rows[0][5].as<bool>()) {
            refused.emplace(400, "user_banned", "User is banned");
            return;
        }
        if (rows[0][6].as<bool>()) {
            refused.emplace(400, "user_not_found", "User from sub claim in JWT does not exist");
            return;
        }
        // Rotation: the presented token is revoked and its id becomes the parent of the new one,
        // and the session's update time moves.
        tx.exec_params("update auth.refresh_tokens set revoked = true, updated_at = now() where id = $1", id);
        tx.exec_params("update auth.sessions set updated_at = now() where id = $1", sessionId);
        session = sessionTokens(tx, userId, sessionId, &id);
    });
    if (reused)
        throw ApiError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
    if (refused)
        throw *refused;
    return session;
}

json AuthApi::pkceGrant(const json &body)
{
    const auto code = stringMember(body, "auth_code");
    const auto verifier = stringMember(body, "code_verifier");
    if (code.empty() || verifier.empty())
        throw ApiError(400, "validation_failed", "invalid request: both auth code and code verifier should be non-empty");
    json session;
    m_database.run([&](pqxx::work &tx) {
        // Deletion by code hash makes each code single-use, and an expired code is removed too.
        const auto rows = tx.exec_params(
            "delete from auth.flow_state where auth_code_hash = $1 returning user_id::text, code_challenge, "
            "code_challenge_method, auth_code_issued_at > now() - make_interval(secs => $2), authentication_method",
            Crypto::sha256Hex(code), m_config.flowStateExpiry);
        if (rows.empty())
            throw ApiError(404, "flow_state_not_found", "invalid flow state, no valid flow state found");
        // as<bool>(false) treats a null issue time as expired.
        if (!rows[0][3].as<bool>(false))
            throw ApiError(422, "flow_state_expired", "invalid flow state, flow state has expired");
        const auto challenge = rows[0][1].as<std::string>();
        // For s256 the verifier is hashed and base64url-encoded before comparing, and for plain it
        // is compared as is; signUp stored the method in lower case.
        const auto expected = rows[0][2].as<std::string>() == "s256" ? Crypto::sha256Base64Url(verifier) : verifier;
        if (!Crypto::constantTimeEquals(expected, challenge))
            throw ApiError(400, "bad_code_verifier", "code challenge does not match previously saved code verifier");
        // The session records the flow's authentication method, for example email/signup.
        session = issueSession(tx, rows[0][0].as<std::string>(), rows[0][4].as<std::string>());
    });
    return session;
}

json AuthApi::requireUserClaims(const httplib::Request &request) const
{
    const auto token = m_requestAuth.bearer(request);
    // No bearer, an empty one or the publishable key is a 401; every token that fails the checks
    // below is a 403.
    if (!token || token->empty() || m_requestAuth.isPublishableKey(*token))
        throw ApiError(401, "no_authorization", "This endpoint requires a valid Bearer token");
    const auto outcome = m_requestAuth.resolve(request);
    if (outcome.check == Jwt::Check::SessionEnded)
        throw ApiError(403, "session_not_found", "Session from session_id claim in JWT does not exist");
    if (outcome.check == Jwt::Check::Expired)
        throw ApiError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired");
    // Only valid tokens that name a user and carry session_id pass.
    if (outcome.check != Jwt::Check::Valid || !outcome.caller.userId() || !outcome.caller.claims.contains("session_id"))
        throw ApiError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, token is malformed");
    return outcome.caller.claims;
}

void AuthApi::logout(const httplib::Request &request, httplib::Response &response)
{
    const auto claims = requireUserClaims(request);
    // Without a scope parameter, all of the user's sessions end.
    const auto scope = request.has_param("scope") ? request.get_param_value("scope") : std::string("global");
    if (scope != "global" && scope != "local" && scope != "others")
        throw ApiError(400, "validation_failed", "Unsupported logout scope");
    const auto userId = claims["sub"].get<std::string>();
    const auto sessionId = claims["session_id"].is_string() ? claims["session_id"].get<std::string>() : std::string();
    m_database.run([&](pqxx::work &tx) {
        // The token's session must still exist and belong to the caller before anything is
        // deleted; others keeps the caller's own session.
        const auto rows = tx.exec_params("select 1 from auth.sessions where id::text = $1 and user_id::text = $2",
                                         sessionId, userId);
        if (rows.empty())
            throw ApiError(403, "session_not_found", "Session from session_id claim in JWT does not exist");
        if (scope == "local")
            tx.exec_params("delete from auth.sessions where id::text = $1", sessionId);
        else if (scope == "others")
            tx.exec_params("delete from auth.sessions where user_id::text = $1 and id::text <> $2", userId, sessionId);
        else
            tx.exec_params("delete from auth.sessions where user_id::text = $1", userId);
    });
    if (request.get_header_value("X-Supabase-Api-Version") >= "2024-01-01")
        response.set_header("X-Supabase-Api-Version", "2024-01-01");
    // 204 with no body.
    response.status = 204;
}

void AuthApi::user(const httplib::Request &request, httplib::Response &response)
{
    const auto claims = requireUserClaims(request);
    json answer;
    m_database.run([&](pqxx::work &tx) {
        // A valid token alone is not enough: its session must still exist, so after logout older
        // access tokens are refused here.
        const auto rows = tx.exec_params("select 1 from auth.sessions where id::text = $1 and user_id::text = $2",
                                         claims["session_id"].is_string() ? claims["session_id"].get<std::string>() : "",
                                         claims["sub"].get<std::string>());
        if (rows.empty())
            throw ApiError(403, "session_not_found", "Session from session_id claim in JWT does not exist");
        answer = userJson(tx, claims["sub"].get<std::string>());
    });
    sendJson(request, response, answer);
}

void AuthApi::verifyPost(const httplib::Request &request, httplib::Response &response)
{
    const auto body = parseBody(request, m_config.maxJsonDepth);
    const auto type = stringMember(body, "type");
    const auto tokenHash = stringMember(body, "token_hash");
    // Maps each verify type to the SQL array of token types it may consume; email accepts either a
    // confirmation or a magic-link token.
    static const std::map<std::string, std::string> types = {
        {"signup", "{confirmation}"}, {"invite", "{confirmation}"}, {"magiclink", "{magiclink}"},
        {"email", "{confirmation,magiclink}"}, {"recovery", "{recovery}"}, {"email_change", "{email_change}"}};
    const auto found = types.find(type);
    if (found == types.end())
        throw ApiError(400, "validation_failed", "Invalid email verification type");
    if (tokenHash.empty())
        throw ApiError(400, "validation_failed", "Verify requires either a token or a token hash");
    // Any extra identifying member is refused.
    if (body.contains("email") || body.contains("phone") || body.contains("redirect_to"))
        throw ApiError(400, "validation_failed", "Only the token_hash and type should be provided");
    json session;
    m_database.run([&](pqxx::work &tx) {
        const auto [userId, flowStateId] = consumeOneTimeToken(tx, tokenHash, found->second);
        // The POST answers with a session directly, so a linked PKCE flow is removed instead of
        // getting a code.
        if (!flowStateId.empty())
            tx.exec_params("delete from auth.flow_state where id::text = $1", flowStateId);
        // signup and invite record email/signup as the method, and every other type records otp.
        session = issueSession(tx, userId, type == "signup" || type == "invite" ? "email/signup" : "otp");
    });
    sendJson(request, response, session);
}

void AuthApi::verifyLink(const httplib::Request &request, httplib::Response &response)
{
    const auto type = request.get_param_value("type");
    const auto tokenHash = request.get_param_value("token");
    const auto target = redirectTarget(request.get_param_value("redirect_to"));
    // Only magiclink consumes magic-link tokens; signup, invite and email consume confirmation
    // tokens.
    const std::string types = type == "magiclink" ? "{magiclink}" : "{confirmation}";
    std::string location;
    try {
        // The type is checked inside the try, so a bad type also redirects with an error instead
        // of answering JSON.
        if (type != "signup" && type != "invite" && type != "magiclink" && type != "email")
            throw ApiError(400, "validation_failed", "Invalid email verification type");
        m_database.run([&](pqxx::work &tx) {
            const auto [userId, flowStateId] = consumeOneTimeToken(tx, tokenHash, types);
            if (!flowStateId.empty()) {
                // For PKCE the consumed token yields a fresh code, whose hash is stored with an
                // issue time; the plain code is added as a query parameter after ? or &, depending
                // on whether the target already has a query.
                const auto code = Crypto::randomUuid();
                tx.exec_params("update auth.flow_state set auth_code_hash = $1, auth_code_issued_at = now() "
                               "where id::text = $2",
                               Crypto::sha256Hex(code), flowStateId);
                location = target + (target.find('?') == std::string::npos ? "?" : "&") + "code=" + code;
                return;
            }
            const auto session = issueSession(tx, userId, type == "magiclink" ? "otp" : "email/signup");
            // Without PKCE the tokens go in the fragment, which browsers do not send to the
            // target's server.
            location = target + "#access_token=" + session["access_token"].get<std::string>()
                       + "&expires_at=" + std::to_string(session["expires_at"].get<long long>())
                       + "&expires_in=" + std::to_string(m_config.jwtExpiry)
                       + "&refresh_token=" + session["refresh_token"].get<std::string>()
                       + "&token_type=bearer&type=" + type;
        });
    } catch (const ApiError &error) {
        // Refusals redirect too, with the error in the fragment; only the description is
        // percent-encoded, and exceptions other than ApiError reach wrap instead.
        location = target + "#error=access_denied&error_code=" + error.code()
                   + "&error_description=" + urlEncode(error.what());
    }
    // 303 makes the browser follow the Location with a GET.
    response.status = 303;
    response.set_header("Location", location);
}

} // namespace marqen::backend
