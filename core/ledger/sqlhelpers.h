#pragma once

#include "core/base/errors.h"

#include <QString>

#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string>

// Small conversions every writer of the ledger needs between optional texts, SQLite and JSON payloads.
namespace marqen::ledger {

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

// A snapshot or backup value bound as the column value it stands for. A value no column can hold (an object, an
// array, an integer beyond 64 bits) is not a row of ours: FormatError "سجل غير صالح".
inline void bindJson(SQLite::Statement &s, int index, const nlohmann::ordered_json &value)
{
    using T = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case T::null:
        s.bind(index);
        break;
    case T::string:
        s.bind(index, value.get_ref<const std::string &>());
        break;
    case T::boolean:
        s.bind(index, value.get<bool>() ? 1 : 0);
        break;
    case T::number_integer:
        s.bind(index, value.get<std::int64_t>());
        break;
    case T::number_unsigned:
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw FormatError("سجل غير صالح");
        s.bind(index, static_cast<std::int64_t>(value.get<std::uint64_t>()));
        break;
    case T::number_float:
        s.bind(index, value.get<double>());
        break;
    default:
        throw FormatError("سجل غير صالح");
    }
}

} // namespace marqen::ledger
