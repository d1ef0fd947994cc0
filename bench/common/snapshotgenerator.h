/*
 * Builds one fixed benchmark snapshot as ordered JSON. id turns a table prefix and an index into a
 * UUID-shaped string, and generateSnapshot fills the tables of CloudSnapshot::empty() with rows
 * whose foreign keys are rebuilt by calling id again with the same index, so references line up
 * without any lookup. All randomness comes from one mt19937 with a fixed seed, and ordered_json
 * keeps keys in insertion order, so every call yields the same document, which is passed through
 * CloudSnapshot::normalize.
 */
#pragma once

#include "core/sync/cloudsnapshot.h"

#include <QByteArray>

#include <cstdio>
#include <random>
#include <string>

namespace marqen::bench {

using Json = nlohmann::ordered_json;
using marqen::sync::CloudSnapshot;

// The layout is 8-4-4-4-12 hex digits, with a fixed 4 and 8 opening the third and fourth groups.
// The unsigned products wrap modulo 2^32, and for non-negative n both % 4096 fields fit three
// digits. For example, id("c", 0) gives "c-00000000-0000-4000-8000-000000000000". The kind prefix
// keeps ids of different tables apart for the same n.
inline std::string id(const char *kind, int n)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%08x-%04x-4%03x-8%03x-%012x", n * 2654435761u, n & 0xffff, n % 4096,
                  (n * 7) % 4096, n * 40503u);
    return std::string(kind) + "-" + buffer;
}

// A realistic ledger of about 9.5 MB as a normalised cloud snapshot: customers, a catalog with some photos,
// invoices with one line and terms, a payment per invoice, and their ledger entries. Always the same.
inline Json generateSnapshot()
{
    // The seed and the draw order fix every customer and price. Each invoice draws its customer
    // first and its price second, so adding or moving a draw changes every later invoice.
    std::mt19937 rng(11);
    const std::int64_t t0 = 1767225600000;
    Json s = CloudSnapshot::empty();
    s["business_profile"] = {{"name", "محل النور للأجهزة"}, {"phone", "01001234567"}, {"address", "شارع الجمهورية"}};
    const int customers = 3000;
    for (int c = 0; c < customers; ++c)
        s["customers"].push_back({{"id", id("c", c)},
                                  {"workspace_id", "default"},
                                  {"name", "عميل رقم " + std::to_string(c)},
                                  {"phone", "010" + std::to_string(10000000 + c)},
                                  {"notes", c % 5 == 0 ? Json("يدفع أول الشهر") : Json(nullptr)},
                                  {"version", 0},
                                  {"created_at", t0 + c},
                                  {"updated_at", t0 + c},
                                  {"deleted_at", nullptr}});
    // Products point at these through id("k", p % 40), which gives each of the 40 categories 10 of
    // the 400 products.
    for (int k = 0; k < 40; ++k)
        s["product_categories"].push_back({{"id", id("k", k)}, {"workspace_id", "default"},
                                           {"name", "قسم " + std::to_string(k)}, {"created_at", t0},
                                           {"updated_at", t0}, {"version", 0}, {"deleted_at", nullptr}});
    // Photos dominate the size: 24 products carry a ~40 KB WebP as Base64.
    const std::string photo = QByteArray(30000, 'x').toBase64().toStdString();
    // Base64 of 30000 bytes is 40000 characters. The test p % 16 == 0 sets it on products 0, 16,
    // …, 384, which is 25 rows; the rest hold null.
    for (int p = 0; p < 400; ++p)
        s["catalog_products"].push_back({{"id", id("p", p)},
                                         {"workspace_id", "default"},
                                         {"category_id", id("k", p % 40)},
                                         {"barcode", std::to_string(6220000000000LL + p)},
                                         {"name", "منتج " + std::to_string(p)},
                                         {"price_minor", 500 + p * 25},
                                         {"image_webp", p % 16 == 0 ? Json(photo) : Json(nullptr)},
                                         {"description", nullptr},
                                         {"created_at", t0},
                                         {"updated_at", t0},
                                         {"version", 0},
                                         {"deleted_at", nullptr}});
    // Counts ledger rows across the two pushes per invoice, so invoice i owns entries 2i (charge)
    // and 2i+1 (receipt), 8400 in all.
    int entry = 0;
    for (int i = 0; i < 4200; ++i) {
        const int c = int(rng() % customers);
        // The price ranges from 1000 to 500999. It is the unit price of the single quantity-2
        // line, which is why total_minor is price * 2.
        const std::int64_t price = 1000 + std::int64_t(rng() % 500000);
        s["invoices"].push_back({{"id", id("i", i)},
                                 {"workspace_id", "default"},
                                 {"customer_id", id("c", c)},
                                 {"invoice_number", "INV-" + std::to_string(100000 + i)},
                                 {"status", "posted"},
                                 {"total_minor", price * 2},
                                 {"discount_minor", 0},
                                 {"notes", nullptr},
                                 {"is_manual_amount", 0},
                                 {"invoice_date", t0 + i * 60000},
                                 {"due_date", nullptr},
                                 {"version", 0},
                                 {"created_at", t0 + i * 60000},
                                 {"updated_at", t0 + i * 60000},
                                 {"deleted_at", nullptr}});
        s["invoice_items"].push_back({{"id", id("it", i)},
                                      {"invoice_id", id("i", i)},
                                      {"product_id", id("p", i % 400)},
                                      {"description", "منتج " + std::to_string(i % 400)},
                                      {"quantity", 2},
                                      {"unit_price_minor", price},
                                      {"discount_minor", 0},
                                      {"created_at", t0 + i * 60000}});
        // Every third invoice (i % 3 == 0, 1400 of 4200) is on 12-month installments; the rest are
        // cash over 1 month.
        s["invoice_terms"].push_back({{"invoice_id", id("i", i)},
                                      {"workspace_id", "default"},
                                      {"customer_id", id("c", c)},
                                      {"method", i % 3 == 0 ? "installments" : "cash"},
                                      {"upfront_minor", 0},
                                      {"months", i % 3 == 0 ? 12 : 1},
                                      {"first_due_date", t0 + i * 60000}});
        // The charge is +2 × price and the receipt is −price, so each invoice leaves half owed.
        // For example, a price of 1000 gives +2000 and −1000, a balance of 1000.
        s["ledger_entries"].push_back({{"id", id("l", entry++)},
                                       {"workspace_id", "default"},
                                       {"customer_id", id("c", c)},
                                       {"source_id", id("i", i)},
                                       {"event_type", "invoice_charge"},
                                       {"amount_minor", price * 2},
                                       {"notes", nullptr},
                                       {"occurred_at", t0 + i * 60000},
                                       {"created_at", t0 + i * 60000}});
        const std::string pay = id("pay", i);
        // Payment times sit one past their invoice's, so ordering by time puts each receipt right
        // after its charge and before the next invoice, which is 60000 later. The payment id
        // doubles as its idempotency key.
        s["payments"].push_back({{"id", pay},
                                 {"workspace_id", "default"},
                                 {"customer_id", id("c", c)},
                                 {"amount_minor", price},
                                 {"notes", nullptr},
                                 {"payment_date", t0 + i * 60000 + 1},
                                 {"idempotency_key", pay},
                                 {"version", 0},
                                 {"created_at", t0 + i * 60000 + 1},
                                 {"updated_at", t0 + i * 60000 + 1},
                                 {"deleted_at", nullptr}});
        s["ledger_entries"].push_back({{"id", id("l", entry++)},
                                       {"workspace_id", "default"},
                                       {"customer_id", id("c", c)},
                                       {"source_id", pay},
                                       {"event_type", "payment_receipt"},
                                       {"amount_minor", -price},
                                       {"notes", nullptr},
                                       {"occurred_at", t0 + i * 60000 + 1},
                                       {"created_at", t0 + i * 60000 + 1}});
    }
    return CloudSnapshot::normalize(s);
}

} // namespace marqen::bench
