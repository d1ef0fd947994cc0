#pragma once

#include <pqxx/pqxx>

#include <optional>
#include <string>

namespace marqen::backend {

// The parts of a PostgreSQL error that the REST answers carry.
struct PgError
{
    std::string sqlstate;
    std::string message;
    std::optional<std::string> details;
    std::optional<std::string> hint;

    [[nodiscard]] static PgError from(const pqxx::sql_error &error);
    // The HTTP status the hosted REST service answers for this error.
    [[nodiscard]] int httpStatus(bool anonymous) const;
};

} // namespace marqen::backend
