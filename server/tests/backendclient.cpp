/*
 * Sends test HTTP requests to the backend gateway and wraps each response in a Reply. Each verb
 * method opens a fresh httplib client for the stored URL, adds the key and token headers through
 * headersFor, and converts the result with toReply. The auth, rpc and device-login helpers build
 * JSON bodies and go through post. createUser chains uniqueEmail, signUp and the returned session
 * into a TestUser.
 */
#include "backendclient.h"

#include "backendenv.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace marqen::backend::test {

namespace {

// A failed request, such as no connection or a timeout, gives a falsy result. The Reply then keeps
// status -1 and an empty body and headers instead of dereferencing it.
Reply toReply(const httplib::Result &result)
{
    Reply reply;
    if (result) {
        reply.status = result->status;
        reply.body = result->body;
        reply.headers = result->headers;
    }
    return reply;
}

// Timeouts are in seconds: 5 to connect and 60 for each read or write, so a stuck gateway fails a
// test instead of hanging it.
httplib::Client makeClient(const std::string &url)
{
    httplib::Client client(url);
    client.set_connection_timeout(5);
    client.set_read_timeout(60);
    client.set_write_timeout(60);
    return client;
}

} // namespace

// Returns an empty string when the header is absent. If the name repeats, only one of its values
// comes back.
std::string Reply::header(const std::string &name) const
{
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

// Reads both settings from BackendEnv, so constructing a client throws when the settings file or
// either value is missing.
BackendClient::BackendClient() : BackendClient(BackendEnv::instance().url(), BackendEnv::instance().key()) {}

BackendClient::BackendClient(std::string url, std::string key) : m_url(std::move(url)), m_key(std::move(key)) {}

httplib::Headers BackendClient::headersFor(const std::string &token, httplib::Headers extra) const
{
    // emplace on the multimap adds these even when the caller passed the same names, so duplicate
    // headers are possible.
    extra.emplace("apikey", m_key);
    // An empty token sends the key as the bearer, so anonymous requests still carry an
    // Authorization header.
    extra.emplace("Authorization", "Bearer " + (token.empty() ? m_key : token));
    extra.emplace("X-Supabase-Api-Version", "2024-01-01");
    return extra;
}

Reply BackendClient::get(const std::string &path, const std::string &token, httplib::Headers headers) const
{
    // A new client per call means no connection is kept between requests.
    auto client = makeClient(m_url);
    return toReply(client.Get(path, headersFor(token, std::move(headers))));
}

Reply BackendClient::post(const std::string &path, const std::string &body, const std::string &token,
                          httplib::Headers headers) const
{
    auto client = makeClient(m_url);
    return toReply(client.Post(path, headersFor(token, std::move(headers)), body, "application/json"));
}

Reply BackendClient::patch(const std::string &path, const std::string &body, const std::string &token) const
{
    auto client = makeClient(m_url);
    return toReply(client.Patch(path, headersFor(token, {}), body, "application/json"));
}

Reply BackendClient::remove(const std::string &path, const std::string &token) const
{
    auto client = makeClient(m_url);
    return toReply(client.Delete(path, headersFor(token, {})));
}

Reply BackendClient::rpc(const std::string &function, const nlohmann::json &body, const std::string &token) const
{
    // For example, function "x" posts body.dump() to /rest/v1/rpc/x.
    return post("/rest/v1/rpc/" + function, body.dump(), token);
}

Reply BackendClient::deviceLogin(const nlohmann::json &body, const std::string &token) const
{
    return post("/functions/v1/device-login", body.dump(), token);
}

Reply BackendClient::signUp(const std::string &email, const std::string &password, const std::string &workspace) const
{
    // The workspace name travels as user metadata under data.workspace_name.
    return post("/auth/v1/signup",
                nlohmann::json{{"email", email}, {"password", password}, {"data", {{"workspace_name", workspace}}}}
                    .dump());
}

Reply BackendClient::signIn(const std::string &email, const std::string &password) const
{
    return post("/auth/v1/token?grant_type=password",
                nlohmann::json{{"email", email}, {"password", password}}.dump());
}

Reply BackendClient::refresh(const std::string &refreshToken) const
{
    return post("/auth/v1/token?grant_type=refresh_token", nlohmann::json{{"refresh_token", refreshToken}}.dump());
}

TestUser BackendClient::createUser() const
{
    TestUser user;
    user.email = uniqueEmail();
    // The steady clock tick count makes the password differ between calls.
    user.password = "pass-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto reply = signUp(user.email, user.password);
    const auto session = reply.json();
    // json() yields a discarded value on bad JSON, and that value contains no keys. A non-JSON
    // body therefore also ends in this throw, which reports the status and raw body.
    if (reply.status != 200 || !session.contains("access_token"))
        throw std::runtime_error("sign-up failed with status " + std::to_string(reply.status) + ": " + reply.body);
    user.id = session["user"]["id"].get<std::string>();
    user.accessToken = session["access_token"].get<std::string>();
    user.refreshToken = session["refresh_token"].get<std::string>();
    return user;
}

std::string BackendClient::uniqueEmail(const std::string &prefix)
{
    // The atomic counter keeps addresses distinct when two calls read the same clock tick, for
    // example user-<stamp>-0 then user-<stamp>-1.
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    return prefix + "-" + std::to_string(stamp) + "-" + std::to_string(counter++) + "@example.com";
}

} // namespace marqen::backend::test
