/*
 * Signs and checks compact HS256 tokens. sign joins the base64url header and claims with a dot and
 * appends the base64url HMAC-SHA256 of that text. verify undoes this and reports Malformed,
 * BadSignature, Expired or Valid, and it carries the claims only when the result is Valid.
 */
#include "jwt.h"

#include "crypto.h"

namespace marqen::backend {

std::string Jwt::sign(const nlohmann::json &claims, std::string_view secret)
{
    // The header never changes, so it is encoded once, on the first call.
    static const std::string header = Crypto::base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    std::string input = header + "." + Crypto::base64UrlEncode(claims.dump());
    return input + "." + Crypto::base64UrlEncode(Crypto::hmacSha256(secret, input));
}

Jwt::Result Jwt::verify(std::string_view token, std::string_view secret, std::int64_t now)
{
    Result result;
    const auto first = token.find('.');
    // Exactly two dots are required; if there is no first dot, npos carries through to second and
    // the token is rejected.
    const auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return result;

    std::string headerText;
    std::string claimsText;
    std::string signature;
    if (!Crypto::base64UrlDecode(token.substr(0, first), headerText)
        || !Crypto::base64UrlDecode(token.substr(first + 1, second - first - 1), claimsText)
        || !Crypto::base64UrlDecode(token.substr(second + 1), signature))
        return result;

    const auto header = nlohmann::json::parse(headerText, nullptr, false);
    auto claims = nlohmann::json::parse(claimsText, nullptr, false);
    // parse is called with exceptions off and gives a discarded value, not an object, on bad JSON,
    // so unparsable parts end as Malformed.
    if (!header.is_object() || !claims.is_object() || header.value("alg", "") != "HS256")
        return result;

    // The MAC covers the received text up to the second dot, not re-serialized JSON, so key order
    // or spacing in the claims cannot change the result.
    const auto expected = Crypto::hmacSha256(secret, token.substr(0, second));
    if (!Crypto::constantTimeEquals(expected, signature)) {
        result.check = Check::BadSignature;
        return result;
    }
    const auto exp = claims.find("exp");
    if (exp == claims.end() || !exp->is_number())
        return result;
    // An exp equal to now already counts as expired; a token with a valid signature but no numeric
    // exp is Malformed.
    if (exp->get<double>() <= static_cast<double>(now)) {
        result.check = Check::Expired;
        return result;
    }
    result.check = Check::Valid;
    result.claims = std::move(claims);
    return result;
}

} // namespace marqen::backend
