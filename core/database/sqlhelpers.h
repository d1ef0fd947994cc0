#pragma once

#include <QString>

#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Small conversions every writer of the ledger needs between optional texts, SQLite and JSON payloads.
namespace marqen::db {

[[nodiscard]] inline std::optional<std::string> utf8(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    return value->toStdString();
}

inline void bindTextOrNull(SQLite::Statement &s, int index, const std::optional<std::string> &value)
{
    if (value)
        s.bind(index, *value);
    else
        s.bind(index);
}

[[nodiscard]] inline nlohmann::ordered_json textOrNull(const std::optional<std::string> &value)
{
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// A snapshot or backup value bound as the column value it stands for; nested values are stored as their JSON text.
inline void bindJson(SQLite::Statement &s, int index, const nlohmann::ordered_json &value)
{
    using T = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case T::number_integer:
    case T::number_unsigned:
        s.bind(index, value.get<std::int64_t>());
        break;
    case T::number_float:
        s.bind(index, value.get<double>());
        break;
    case T::boolean:
        s.bind(index, value.get<bool>() ? 1 : 0);
        break;
    case T::string:
        s.bind(index, value.get_ref<const std::string &>());
        break;
    case T::object:
    case T::array:
        s.bind(index, value.dump());
        break;
    default:
        s.bind(index);
    }
}

} // namespace marqen::db
