#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace SQLite {
class Statement;
}

namespace marqen::ledger {

// A value bound to or read from SQLite. Money stays an exact 64-bit integer all the way.
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>>;
using SqlBinds = std::vector<SqlValue>;

// One result row with its column names shared by every row of the same result.
class SqlRow
{
public:
    SqlRow(std::shared_ptr<const std::vector<std::string>> columns, std::vector<SqlValue> values);

    [[nodiscard]] std::size_t size() const { return m_values.size(); }
    [[nodiscard]] const std::vector<std::string> &columns() const { return *m_columns; }
    [[nodiscard]] const SqlValue &at(std::size_t index) const { return m_values.at(index); }
    // Throws std::out_of_range when the row has no such column.
    [[nodiscard]] const SqlValue &value(std::string_view column) const;

    [[nodiscard]] bool isNull(std::string_view column) const;
    [[nodiscard]] std::int64_t integer(std::string_view column) const;
    [[nodiscard]] std::optional<std::int64_t> optInteger(std::string_view column) const;
    [[nodiscard]] std::string text(std::string_view column) const;
    [[nodiscard]] std::optional<std::string> optText(std::string_view column) const;

private:
    std::shared_ptr<const std::vector<std::string>> m_columns;
    std::vector<SqlValue> m_values;
};

using SqlRows = std::vector<SqlRow>;

// Binds values to the statement's parameters 1..n, in order.
void bindAll(SQLite::Statement &statement, const SqlBinds &binds);
// Steps the statement to the end and collects every row.
[[nodiscard]] SqlRows collectRows(SQLite::Statement &statement);

} // namespace marqen::ledger
