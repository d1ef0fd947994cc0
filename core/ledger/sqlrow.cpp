/*
 * Turns SQLite results into SqlRow values and binds SqlBinds to statements. collectRows steps a
 * statement to its end and reads each column by its stored type into a SqlValue. It builds one
 * list of column names and shares it among every row. SqlRow then finds values by name and
 * converts them on request. bindAll is the write side: it binds the same variant alternatives to
 * parameters 1..n.
 */
#include "core/ledger/sqlrow.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <stdexcept>

namespace marqen::ledger {

SqlRow::SqlRow(std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values)
    : m_columns(std::move(columns))
    , m_values(std::move(values))
{
}

// Searches the names in order; when a result has duplicate column names, such as two joined tables
// that both yield "id", the first one wins.
const SqlValue &SqlRow::value(std::string_view column) const
{
    const auto &names = *m_columns;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == column)
            return m_values[i];
    }
    throw std::out_of_range("No column " + std::string(column));
}

bool SqlRow::isNull(std::string_view column) const
{
    return std::holds_alternative<std::monostate>(value(column));
}

// Converts leniently: a double is truncated toward zero (2.9 gives 2), text goes through
// std::stoll (so "12abc" gives 12 and text with no leading digits throws), and NULL reads as 0;
// only a blob reaches the runtime_error.
std::int64_t SqlRow::integer(std::string_view column) const
{
    const SqlValue &v = value(column);
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto *d = std::get_if<double>(&v))
        return static_cast<std::int64_t>(*d);
    if (const auto *s = std::get_if<std::string>(&v))
        return std::stoll(*s);
    if (std::holds_alternative<std::monostate>(v))
        return 0;
    throw std::runtime_error("Column " + std::string(column) + " is not a number");
}

// Keeps NULL apart from a stored 0, which integer alone cannot do.
std::optional<std::int64_t> SqlRow::optInteger(std::string_view column) const
{
    if (isNull(column))
        return std::nullopt;
    return integer(column);
}

// Numbers become decimal text; a double uses std::to_string with six decimals, so 1.5 reads
// "1.500000". Blob bytes are copied as they are, and NULL gives the empty string.
std::string SqlRow::text(std::string_view column) const
{
    const SqlValue &v = value(column);
    if (const auto *s = std::get_if<std::string>(&v))
        return *s;
    if (const auto *i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (const auto *d = std::get_if<double>(&v))
        return std::to_string(*d);
    if (const auto *b = std::get_if<std::vector<std::uint8_t>>(&v))
        return std::string(b->begin(), b->end());
    return {};
}

std::optional<std::string> SqlRow::optText(std::string_view column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

void bindAll(SQLite::Statement &statement, const SqlBinds &binds)
{
    // SQLite parameter indexes start at 1, and each value in binds takes the next one.
    int index = 1;
    for (const SqlValue &v : binds) {
        std::visit(
            [&](const auto &x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    statement.bind(index);
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    statement.bind(index, static_cast<std::int64_t>(x));
                else if constexpr (std::is_same_v<T, double>)
                    statement.bind(index, x);
                else if constexpr (std::is_same_v<T, std::string>)
                    statement.bind(index, x);
                else
                    statement.bind(index, x.data(), static_cast<int>(x.size()));
            },
            v);
        ++index;
    }
}

SqlRows collectRows(SQLite::Statement &statement)
{
    SqlRows rows;
    // The names are read once, on the first row, and every later row shares them by pointer; a
    // result with no rows returns an empty vector and reads no names.
    std::shared_ptr<const std::vector<std::string>> names;
    while (statement.executeStep()) {
        const int n = statement.getColumnCount();
        if (!names) {
            auto list = std::make_shared<std::vector<std::string>>();
            list->reserve(n);
            for (int i = 0; i < n; ++i)
                list->emplace_back(statement.getColumnName(i));
            names = std::move(list);
        }
        std::vector<SqlValue> values;
        values.reserve(n);
        for (int i = 0; i < n; ++i) {
            const SQLite::Column column = statement.getColumn(i);
            switch (column.getType()) {
            case SQLITE_INTEGER:
                values.emplace_back(static_cast<std::int64_t>(column.getInt64()));
                break;
            case SQLITE_FLOAT:
                values.emplace_back(column.getDouble());
                break;
            case SQLITE_TEXT:
                // The length comes from getBytes, so text with embedded zero bytes is kept whole.
                values.emplace_back(std::string(column.getText(), static_cast<std::size_t>(column.getBytes())));
                break;
            case SQLITE_BLOB: {
                const auto *p = static_cast<const std::uint8_t *>(column.getBlob());
                values.emplace_back(std::vector<std::uint8_t>(p, p + column.getBytes()));
                break;
            }
            // SQLITE_NULL, the one remaining storage class, becomes monostate.
            default:
                values.emplace_back(std::monostate{});
            }
        }
        rows.emplace_back(names, std::move(values));
    }
    return rows;
}

} // namespace marqen::ledger
