#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace marqen {

// Files from outside (backups, snapshots) are read through this parser: it refuses, with FormatError, anything a
// lenient reader would silently accept or choke on. Member order is kept.
inline constexpr std::size_t kStrictJsonMaxBytes = 64u * 1024u * 1024u;
inline constexpr int kStrictJsonMaxDepth = 64;

// Refuses malformed JSON, trailing text, a member name repeated in one object, nesting deeper than
// kStrictJsonMaxDepth, text longer than kStrictJsonMaxBytes and invalid UTF-8 (including lone surrogate escapes),
// all with the message "ملف النسخة غير صالح".
[[nodiscard]] nlohmann::ordered_json parseStrictJson(std::string_view text);

} // namespace marqen
