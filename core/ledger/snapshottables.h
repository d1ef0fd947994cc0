/*
 * Describes the eight synchronised ledger tables as compile-time data. Each SnapshotTable names a
 * table, gives its row key and holds a span over one of the detail arrays that list the fields a
 * row may carry. kSnapshotTables fixes the one processing order. findSnapshotTable and hasField
 * are plain linear scans over these small arrays and allocate nothing. The spans refer to inline
 * constexpr arrays, so every entry stays valid for the whole run.
 */
#pragma once

#include <array>
#include <initializer_list>
#include <span>
#include <string_view>

namespace marqen::ledger {

// One synchronised table: its row key and the exact fields a row may carry, in column order.
struct SnapshotTable
{
    std::string_view name;
    std::string_view key;
    // Points at one of the detail arrays below, so a table's field count is that array's length,
    // for example 9 for customers.
    std::span<const std::string_view> fields;

    // Compares each field in turn with an exact, case-sensitive match, so "ID" does not match
    // "id".
    [[nodiscard]] bool hasField(std::string_view field) const
    {
        for (std::string_view f : fields)
            if (f == field)
                return true;
        return false;
    }
};

namespace detail {
inline constexpr std::string_view kCustomers[] = {"id",      "workspace_id", "name",       "phone",     "notes",
                                                  "version", "created_at",   "updated_at", "deleted_at"};
inline constexpr std::string_view kProductCategories[] = {"id",         "workspace_id", "name",      "created_at",
                                                          "updated_at", "version",      "deleted_at"};
inline constexpr std::string_view kCatalogProducts[] = {"id",          "workspace_id", "category_id", "barcode",
                                                        "name",        "price_minor",  "image_webp",  "description",
                                                        "created_at",  "updated_at",   "version",     "deleted_at"};
inline constexpr std::string_view kInvoices[] = {
    "id",         "workspace_id",     "customer_id",  "invoice_number", "status",
    "total_minor", "discount_minor",  "notes",        "is_manual_amount", "invoice_date",
    "due_date",   "version",          "created_at",   "updated_at",     "deleted_at"};
// Unlike most tables, invoice_items has no workspace_id, version, updated_at or deleted_at; its
// rows carry only the fields listed here.
inline constexpr std::string_view kInvoiceItems[] = {"id",          "invoice_id",       "product_id",
                                                     "description", "quantity",         "unit_price_minor",
                                                     "discount_minor", "created_at"};
inline constexpr std::string_view kPayments[] = {"id",           "workspace_id", "customer_id",     "amount_minor",
                                                 "notes",        "payment_date", "idempotency_key", "version",
                                                 "created_at",   "updated_at",   "deleted_at"};
// This table has no id column; its entry below uses invoice_id as the row key.
inline constexpr std::string_view kInvoiceTerms[] = {"invoice_id",    "workspace_id", "customer_id",   "method",
                                                     "upfront_minor", "months",       "first_due_date"};
// Ledger entries have no version, updated_at or deleted_at field, so a row here carries none of
// them.
inline constexpr std::string_view kLedgerEntries[] = {"id",          "workspace_id", "customer_id",
                                                      "source_id",   "event_type",   "amount_minor",
                                                      "notes",       "occurred_at",  "created_at"};
} // namespace detail

// The eight synchronised tables in the one order every snapshot is built, merged, validated, applied and
// imported in.
inline constexpr std::array<SnapshotTable, 8> kSnapshotTables = {{
    {"customers", "id", detail::kCustomers},
    {"product_categories", "id", detail::kProductCategories},
    {"catalog_products", "id", detail::kCatalogProducts},
    {"invoices", "id", detail::kInvoices},
    {"invoice_items", "id", detail::kInvoiceItems},
    {"payments", "id", detail::kPayments},
    {"invoice_terms", "invoice_id", detail::kInvoiceTerms},
    {"ledger_entries", "id", detail::kLedgerEntries},
}};

// The table of that name, or nullptr.
[[nodiscard]] inline const SnapshotTable *findSnapshotTable(std::string_view name)
{
    // Returns a pointer into kSnapshotTables itself, valid for the program's lifetime; an unknown
    // or differently cased name gives nullptr.
    for (const SnapshotTable &t : kSnapshotTables)
        if (t.name == name)
            return &t;
    return nullptr;
}

} // namespace marqen::ledger
