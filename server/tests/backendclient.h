/*
 * Declares the test HTTP client for the backend gateway and the value types it returns. Reply
 * holds one response and TestUser one signed-up account with its session tokens. Reply fields stay
 * at their defaults when no response arrived.
 */
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace marqen::backend::test {

struct Reply
{
    int status = -1; // -1: no answer at all
    std::string body;
    httplib::Headers headers;

    // Parses with exceptions off: an empty or malformed body returns a discarded json value
    // instead of throwing, so callers check is_discarded or contains.
    [[nodiscard]] nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
    [[nodiscard]] std::string header(const std::string &name) const;
};

// Filled by createUser from the sign-up session. The password is kept so tests can sign in again.
struct TestUser
{
    std::string id;
    std::string email;
    std::string password;
    std::string accessToken;
    std::string refreshToken;
};

// HTTP calls to a gateway the way the program's backend client makes them.
class BackendClient
{
public:
    BackendClient(); // the backend of .local/backend.env
    BackendClient(std::string url, std::string key);

    // An empty token makes the request carry the key as the bearer. Extra headers are sent along
    // with the fixed ones.
    [[nodiscard]] Reply get(const std::string &path, const std::string &token = {}, httplib::Headers headers = {}) const;
    [[nodiscard]] Reply post(const std::string &path, const std::string &body, const std::string &token = {},
                             httplib::Headers headers = {}) const;
    [[nodiscard]] Reply patch(const std::string &path, const std::string &body, const std::string &token = {}) const;
    [[nodiscard]] Reply remove(const std::string &path, const std::string &token = {}) const;
    [[nodiscard]] Reply rpc(const std::string &function, const nlohmann::json &body, const std::string &token) const;
    [[nodiscard]] Reply deviceLogin(const nlohmann::json &body, const std::string &token = {}) const;
    [[nodiscard]] Reply signUp(const std::string &email, const std::string &password,
                               const std::string &workspace = "Shop") const;
    [[nodiscard]] Reply signIn(const std::string &email, const std::string &password) const;
    [[nodiscard]] Reply refresh(const std::string &refreshToken) const;

    // A new confirmed user with a session (sign-up on a gateway without e-mail confirmation).
    [[nodiscard]] TestUser createUser() const;

    [[nodiscard]] const std::string &url() const { return m_url; }
    [[nodiscard]] const std::string &key() const { return m_key; }

    [[nodiscard]] static std::string uniqueEmail(const std::string &prefix = "user");

private:
    // Builds the apikey, Authorization and API-version headers added to every request.
    [[nodiscard]] httplib::Headers headersFor(const std::string &token, httplib::Headers extra) const;

    std::string m_url;
    std::string m_key;
};

} // namespace marqen::backend::test
