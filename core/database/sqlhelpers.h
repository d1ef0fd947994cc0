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

} // namespace marqen::db
