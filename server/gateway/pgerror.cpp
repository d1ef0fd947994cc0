/*
 * Turns a libpqxx SQL error into the fields that REST answers carry and maps its SQLSTATE to an
 * HTTP status. from reads the multi-line error text, and httpStatus decides by exact code first
 * and by code class after.
 */
#include "pgerror.h"

#include <sstream>

namespace marqen::backend {

PgError PgError::from(const pqxx::sql_error &error)
{
    PgError result;
    result.sqlstate = error.sqlstate();
    std::istringstream lines(error.what());
    std::string line;
    bool first = true;
    // LOCATION and CONTEXT lines are skipped; the first remaining line is the message, and later
    // lines fill details or hint only when they start with DETAIL: or HINT:.
    while (std::getline(lines, line)) {
        if (line.rfind("LOCATION:", 0) == 0 || line.rfind("CONTEXT:", 0) == 0)
            continue;
        // Gives the text after the prefix with leading spaces removed, or nullopt when the line
        // does not start with it.
        auto take = [&](const std::string &prefix) -> std::optional<std::string> {
            if (line.rfind(prefix, 0) != 0)
                return std::nullopt;
            auto rest = line.substr(prefix.size());
            const auto start = rest.find_first_not_of(' ');
            return start == std::string::npos ? std::string() : rest.substr(start);
        };
        if (first) {
            first = false;
            if (auto message = take("ERROR:"))
                result.message = *message;
            else if (auto fatal = take("FATAL:"))
                result.message = *fatal;
            else
                result.message = line;
            // "42501: permission denied ..." in verbose mode.
            if (result.message.size() > 7 && result.message[5] == ':' && result.message[6] == ' ') {
                // A SQLSTATE from libpqxx wins; otherwise the one inside the message is used.
                // Either way, "42501: permission denied for table t" becomes the message
                // "permission denied for table t".
                if (result.sqlstate.empty())
                    result.sqlstate = result.message.substr(0, 5);
                result.message = result.message.substr(7);
            }
        } else if (auto detail = take("DETAIL:")) {
            // A later DETAIL or HINT line replaces an earlier one.
            result.details = *detail;
        } else if (auto hint = take("HINT:")) {
            result.hint = *hint;
        }
    }
    return result;
}

// The order of the tests matters: P0001 gives 400 before other P0 codes give 500. A PT code
// carries its own status, so "PT404" gives 404 and "PT999" gives 500.
int PgError::httpStatus(bool anonymous) const
{
    const auto &s = sqlstate;
    if (s.size() != 5)
        return 500;
    if (s == "P0001")
        return 400;
    if (s.rfind("P0", 0) == 0)
        return 500;
    if (s.rfind("PT", 0) == 0) {
        const auto status = std::atoi(s.c_str() + 2);
        return status >= 100 && status <= 599 ? status : 500;
    }
    if (s == "23505" || s == "23503")
        return 409;
    // Permission denied tells an anonymous caller to authenticate (401) and an authenticated one
    // that the role lacks the right (403).
    if (s == "42501")
        return anonymous ? 401 : 403;
    if (s == "42883" || s == "42P01")
        return 404;
    if (s == "25006")
        return 405;
    if (s == "57014")
        return 500;
    // 57014 was already answered 500 above, and 54000 gives 500 too; every other code in these
    // classes gives 503.
    if (s.rfind("08", 0) == 0 || s.rfind("53", 0) == 0 || s.rfind("54", 0) == 0 || s.rfind("57", 0) == 0
        || s.rfind("58", 0) == 0 || s.rfind("XX", 0) == 0 || s.rfind("F0", 0) == 0)
        return s == "54000" ? 500 : 503;
    if (s == "40001")
        return 409;
    // Every code not matched above, such as other constraint or syntax errors, gives 400.
    return 400;
}

} // namespace marqen::backend
