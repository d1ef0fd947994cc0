#pragma once

#include <string>
#include <string_view>

namespace marqen::backend {

// Thin wrappers over libsodium for what the gateway needs.
class Crypto
{
public:
    static void initialize();

    [[nodiscard]] static std::string randomHex(std::size_t bytes);
    [[nodiscard]] static std::string randomUrlToken(std::size_t bytes);
    [[nodiscard]] static std::string randomUuid();
    [[nodiscard]] static std::string sha256Hex(std::string_view data);
    [[nodiscard]] static std::string sha256Base64Url(std::string_view data);
    [[nodiscard]] static std::string hmacSha256(std::string_view key, std::string_view data);
    [[nodiscard]] static std::string base64UrlEncode(std::string_view data);
    // Empty optional-like result: returns false when the text is not base64url.
    [[nodiscard]] static bool base64UrlDecode(std::string_view text, std::string &out);
    [[nodiscard]] static bool constantTimeEquals(std::string_view a, std::string_view b);

    // Argon2id, in libsodium's self-describing string form.
    [[nodiscard]] static std::string hashPassword(std::string_view password);
    [[nodiscard]] static bool verifyPassword(std::string_view hash, std::string_view password);
};

} // namespace marqen::backend
