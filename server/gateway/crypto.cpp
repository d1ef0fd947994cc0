/*
 * Wraps libsodium for random tokens, SHA-256, HMAC, base64url and Argon2id password hashing. Every
 * function is static and keeps no state, and initialize() must succeed before the others are used.
 */
#include "crypto.h"

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace marqen::backend {

void Crypto::initialize()
{
    // A negative result means failure; repeated calls do no harm, since an already initialised
    // library returns 1.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

std::string Crypto::randomHex(std::size_t bytes)
{
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex writes a terminating NUL, so the buffer has one extra byte that pop_back
    // removes: 16 random bytes give 32 hex characters.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    return hex;
}

std::string Crypto::randomUrlToken(std::size_t bytes)
{
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // No padding is used, so 32 random bytes give 43 characters.
    return base64UrlEncode(raw);
}

std::string Crypto::randomUuid()
{
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    // Sets the version nibble to 4 and the top two variant bits to 10, the random-UUID form.
    // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += digits[b[i] >> 4];
        out += digits[b[i] & 0x0f];
    }
    return out;
}

std::string Crypto::sha256Hex(std::string_view data)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char *>(data.data()), data.size());
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

std::string Crypto::sha256Base64Url(std::string_view data)
{
    std::string digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char *>(digest.data()),
                       reinterpret_cast<const unsigned char *>(data.data()), data.size());
    // The 32-byte digest becomes 43 unpadded base64url characters.
    return base64UrlEncode(digest);
}

std::string Crypto::hmacSha256(std::string_view key, std::string_view data)
{
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char *>(key.data()), key.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char *>(data.data()), data.size());
    // The MAC is returned as 32 raw bytes, not hex.
    std::string mac(crypto_auth_hmacsha256_BYTES, '\0');
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char *>(mac.data()));
    // Wipes the key-derived state from the stack before returning.
    sodium_memzero(&state, sizeof state);
    return mac;
}

std::string Crypto::base64UrlEncode(std::string_view data)
{
    const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length counts a trailing NUL; resizing to the C-string length drops it.
    std::string out(sodium_base64_ENCODED_LEN(data.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char *>(data.data()), data.size(),
                      variant);
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

bool Crypto::base64UrlDecode(std::string_view text, std::string &out)
{
    // Decoded data is never longer than its text, so a buffer of the text's size is enough.
    out.assign(text.size(), '\0');
    std::size_t length = 0;
    const char *end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char *>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING)
            != 0
        || end != text.data() + text.size()) {
        // The end-pointer check also rejects text with characters left after the part that
        // decoded. On any failure out is left empty.
        out.clear();
        return false;
    }
    out.resize(length);
    return true;
}

bool Crypto::constantTimeEquals(std::string_view a, std::string_view b)
{
    // The early return on a length mismatch lets timing reveal only the length, not the contents.
    if (a.size() != b.size())
        return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Crypto::hashPassword(std::string_view password)
{
    std::array<char, crypto_pwhash_STRBYTES> out{};
    if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("password hashing ran out of memory");
    // The array holds a NUL-terminated string, and the constructor stops at that NUL.
    return std::string(out.data());
}

bool Crypto::verifyPassword(std::string_view hash, std::string_view password)
{
    // A string_view need not end in a NUL, but the verify call reads a C string, so it is copied
    // first.
    const std::string stored(hash);
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

} // namespace marqen::backend
