/*
 * Reads `invoice_terms` rows into `InvoiceTerms`. Each column is first checked present and
 * non-null, then read as text or integer, and the month count is narrowed to int by clamping.
 * `fromRows` keeps row order and stops at the first bad row by throwing.
 */
#include "features/accounts/invoiceterms.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace marqen::accounts {

namespace {

const ledger::SqlValue &required(const ledger::SqlRow &row, std::string_view column)
{
    const ledger::SqlValue *value = nullptr;
    try {
        // An unknown column surfaces as `std::out_of_range` and is rethrown with the column's
        // name.
        value = &row.value(column);
    } catch (const std::out_of_range &) {
        throw std::runtime_error("Column " + std::string(column) + " is missing");
    }
    // A `std::monostate` value is SQL NULL.
    if (std::holds_alternative<std::monostate>(*value))
        throw std::runtime_error("Column " + std::string(column) + " is null");
    return *value;
}

QString text(const ledger::SqlRow &row, std::string_view column)
{
    required(row, column);
    const std::string value = row.text(column);
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

std::int64_t integer(const ledger::SqlRow &row, std::string_view column)
{
    required(row, column);
    return row.integer(column);
}

// Example: a stored 5000000000 becomes INT_MAX, which is still outside 1..120.
int clampedInt(std::int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

InvoiceTerms InvoiceTerms::fromMap(const ledger::SqlRow &row)
{
    InvoiceTerms terms;
    terms.invoiceId = text(row, "invoice_id");
    terms.customerId = text(row, "customer_id");
    terms.method = text(row, "method");
    terms.upfrontMinor = integer(row, "upfront_minor");
    terms.months = clampedInt(integer(row, "months"));
    terms.firstDueDateMs = integer(row, "first_due_date");
    return terms;
}

std::vector<InvoiceTerms> InvoiceTerms::fromRows(const ledger::SqlRows &rows)
{
    std::vector<InvoiceTerms> out;
    out.reserve(rows.size());
    for (const ledger::SqlRow &row : rows)
        out.push_back(fromMap(row));
    return out;
}

} // namespace marqen::accounts
