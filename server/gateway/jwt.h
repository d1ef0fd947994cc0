#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace marqen::backend {

// HS256 JSON Web Tokens, as the hosted service's legacy projects sign their access tokens.
class Jwt
{
public:
    // SessionEnded is not given by verify(): the caller found the token's session gone.
    enum class Check { Valid, Malformed, BadSignature, Expired, SessionEnded };

    struct Result
    {
        Check check = Check::Malformed;
        nlohmann::json claims;
    };

    [[nodiscard]] static std::string sign(const nlohmann::json &claims, std::string_view secret);
    // Accepts only HS256 with a matching signature and an "exp" claim later than now.
    [[nodiscard]] static Result verify(std::string_view token, std::string_view secret, std::int64_t now);
};

} // namespace marqen::backend
