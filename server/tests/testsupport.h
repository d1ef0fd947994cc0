/*
 * Helpers shared by the backend tests. adminQuery runs one statement in its own committed
 * transaction on a fresh superuser connection, and adminValue narrows that result to its first
 * cell as text. The token helpers sign and verify JWTs with the environment's secret, checked
 * against the current wall-clock second.
 */
#pragma once

#include "backendenv.h"
#include "jwt.h"

#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include <chrono>
#include <string>

namespace marqen::backend::test {

// Runs SQL as the cluster's superuser, for set-up and for looking behind the API.
inline pqxx::result adminQuery(const std::string &sql)
{
    pqxx::connection connection(BackendEnv::instance().adminDbUrl());
    pqxx::work tx(connection);
    auto result = tx.exec(sql);
    tx.commit();
    return result;
}

inline std::string adminValue(const std::string &sql)
{
    const auto result = adminQuery(sql);
    // Both an empty result and a null first cell give an empty string, so callers cannot tell them
    // apart.
    return result.empty() || result[0][0].is_null() ? std::string() : result[0][0].as<std::string>();
}

inline std::int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

inline nlohmann::json claimsOf(const std::string &token)
{
    return Jwt::verify(token, BackendEnv::instance().jwtSecret(), nowSeconds()).claims;
}

inline std::string userClaimsToken(const std::string &userId, std::int64_t expiresAt,
                                   const std::string &secret = BackendEnv::instance().jwtSecret())
{
    // The role and audience are fixed; only the subject, the expiry and the secret vary.
    return Jwt::sign({{"sub", userId}, {"role", "authenticated"}, {"aud", "authenticated"}, {"exp", expiresAt},
                      {"iat", nowSeconds()}},
                     secret);
}

} // namespace marqen::backend::test
