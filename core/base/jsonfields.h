#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// Reading members of decoded documents whose shape is not yet known: every accessor answers "absent" instead of
// throwing for a missing member or a value of another type.
namespace marqen::base::json {

using Json = nlohmann::ordered_json;

[[nodiscard]] inline const Json *member(const Json &object, const char *name)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// A whole number that fits in 64 signed bits.
[[nodiscard]] inline std::optional<std::int64_t> integerOf(const Json *value)
{
    if (!value || !value->is_number_integer())
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    return value->get<std::int64_t>();
}

[[nodiscard]] inline const std::string *textOf(const Json *value)
{
    return value && value->is_string() ? value->get_ptr<const std::string *>() : nullptr;
}

[[nodiscard]] inline bool sameText(const Json *value, const std::string &text)
{
    const std::string *t = textOf(value);
    return t && *t == text;
}

[[nodiscard]] inline bool endsWith(std::string_view name, std::string_view suffix)
{
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

} // namespace marqen::base::json
