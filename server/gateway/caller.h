#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace marqen::backend {

// Who a request runs as: the database role and the JWT claims handed to SQL.
struct Caller
{
    std::string role = "anon";
    nlohmann::json claims = nlohmann::json{{"role", "anon"}};

    [[nodiscard]] std::optional<std::string> userId() const
    {
        if (role != "authenticated" || !claims.contains("sub") || !claims["sub"].is_string())
            return std::nullopt;
        return claims["sub"].get<std::string>();
    }

    [[nodiscard]] static Caller serviceRole()
    {
        return Caller{"service_role", nlohmann::json{{"role", "service_role"}}};
    }
};

} // namespace marqen::backend
