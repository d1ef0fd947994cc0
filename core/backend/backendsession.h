#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace marqen::backend {

// A signed-in session as the auth service hands it out. The tokens are credentials: kept in memory and in the
// secure store only, never logged.
struct BackendSession
{
    QString accessToken;
    QString refreshToken;
    std::int64_t expiresAt = 0; // Unix seconds
    nlohmann::ordered_json user; // the user object (id, email, user_metadata, …)

    [[nodiscard]] QString userId() const;
    [[nodiscard]] nlohmann::ordered_json toJson() const;
    // From a token answer or a stored session; none when a member is missing.
    [[nodiscard]] static std::optional<BackendSession> fromJson(const nlohmann::ordered_json &json,
                                                                std::int64_t nowSeconds);
};

} // namespace marqen::backend
