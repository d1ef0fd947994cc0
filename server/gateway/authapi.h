#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include <memory>
#include <semaphore>
#include <string>

namespace marqen::backend {

class Database;
class RateLimiter;
class Mailer;
class RequestAuth;
struct GatewayConfig;

// "/auth/v1": accounts, sessions and one-time tokens, answering as the hosted auth service does.
class AuthApi
{
public:
    AuthApi(const GatewayConfig &config, Database &database, const RequestAuth &requestAuth, const Mailer &mailer,
            RateLimiter &clientLimiter);
    ~AuthApi();

    void registerRoutes(httplib::Server &server);

    // Makes a magic-link token hash for a user; gives the only copy, the database keeps a digest.
    [[nodiscard]] std::string issueMagicLink(const std::string &userId);

private:
    using Handler = void (AuthApi::*)(const httplib::Request &, httplib::Response &);
    [[nodiscard]] httplib::Server::Handler wrap(Handler handler);

    void health(const httplib::Request &request, httplib::Response &response);
    void settings(const httplib::Request &request, httplib::Response &response);
    void signUp(const httplib::Request &request, httplib::Response &response);
    void token(const httplib::Request &request, httplib::Response &response);
    void logout(const httplib::Request &request, httplib::Response &response);
    void user(const httplib::Request &request, httplib::Response &response);
    void verifyPost(const httplib::Request &request, httplib::Response &response);
    void verifyLink(const httplib::Request &request, httplib::Response &response);
    // The two admin calls the hosted device-login function makes with the service role.
    void adminGenerateLink(const httplib::Request &request, httplib::Response &response);
    void adminUser(const httplib::Request &request, httplib::Response &response);
    void requireServiceRole(const httplib::Request &request) const;

    [[nodiscard]] nlohmann::json passwordGrant(const httplib::Request &request, const nlohmann::json &body);
    [[nodiscard]] nlohmann::json refreshGrant(const nlohmann::json &body);
    [[nodiscard]] nlohmann::json pkceGrant(const nlohmann::json &body);

    [[nodiscard]] nlohmann::json userJson(pqxx::work &tx, const std::string &userId) const;
    [[nodiscard]] nlohmann::json issueSession(pqxx::work &tx, const std::string &userId, const std::string &method);
    [[nodiscard]] nlohmann::json sessionTokens(pqxx::work &tx, const std::string &userId,
                                               const std::string &sessionId, const std::string *parent);
    // Consumes a one-time token (any of the given types); gives its user and flow state, or throws otp_expired.
    [[nodiscard]] std::pair<std::string, std::string> consumeOneTimeToken(pqxx::work &tx, const std::string &tokenHash,
                                                                          const std::string &types);
    [[nodiscard]] std::string createOneTimeToken(pqxx::work &tx, const std::string &userId, const std::string &type,
                                                 const std::string &email, const std::string &flowStateId);
    // The verified claims of a user's access token, or throws the auth service's refusal.
    [[nodiscard]] nlohmann::json requireUserClaims(const httplib::Request &request) const;
    [[nodiscard]] std::string redirectTarget(const std::string &requested) const;
    // Argon2id takes 64 MiB per run: only a few run at once, the others wait their turn.
    [[nodiscard]] std::string hashPassword(const std::string &password);
    [[nodiscard]] bool verifyPassword(const std::string &hash, const std::string &password);

    const GatewayConfig &m_config;
    Database &m_database;
    const RequestAuth &m_requestAuth;
    const Mailer &m_mailer;
    RateLimiter &m_clientLimiter;
    std::unique_ptr<RateLimiter> m_addressLimiter;
    std::counting_semaphore<64> m_hashing;
    std::string m_dummyHash;
};

} // namespace marqen::backend
