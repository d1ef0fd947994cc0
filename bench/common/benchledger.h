/*
 * Fills an open ledger database with benchmark rows in one transaction. Customers come first; then
 * each invoice with its terms, its charge entry, an outbox create and a posted-status update, plus
 * an upfront payment where it has one; then random payments until the total reaches kPayments.
 * Every payment, upfront or not, goes through one helper that writes the payment, a negative
 * receipt entry and an outbox row, so upfront payments count toward the 100,000. Amounts, methods
 * and picks come from a fixed-seed generator, while ids come from marqen::newId and times are
 * counted back from marqen::nowMs. The result lists every customer id and, for each installment
 * invoice, its customer.
 */
#pragma once

// The benchmark ledger: 5,000 customers, 50,000 invoices (a third of them in 12 installments) and 100,000
// payments, written as AppDao writes them. Always the same.

#include "core/base/ids.h"
#include "core/ledger/appdatabase.h"

#include <QDateTime>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace marqen::bench {

constexpr int kCustomers = 5000;
constexpr int kInvoices = 50000;
constexpr int kPayments = 100000;
// Milliseconds in 24 hours: 86,400,000.
constexpr std::int64_t kDay = 24LL * 3600 * 1000;

// Midnight, local time, of the date that contains ms. A time of 15:30 maps to 00:00 on the same
// date.
inline std::int64_t midnight(std::int64_t ms)
{
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms);
    return QDateTime(t.date(), QTime(0, 0)).toMSecsSinceEpoch();
}

struct Ledger
{
    // All customer ids, in insertion order: 5,000 entries.
    std::vector<std::string> customers;
    // One entry per installment invoice, so a customer may repeat. That is 16,667 entries, one for
    // each i divisible by 3 from 0 to 49,998.
    std::vector<std::string> planCustomers; // customers with an installment invoice
};

// The rows AppDao writes for customers, posted invoices with terms, upfront and later payments, ledger entries
// and (already synchronised) outbox rows, written in one transaction on the ledger's own connection.
inline Ledger generate(marqen::ledger::AppDatabase &database)
{
    // The lambda's Ledger is handed back through result() of the transaction.
    return database
        .transaction([](SQLite::Database &c) {
            // The fixed seed, together with a fixed order of draws, repeats the same sequence of
            // random choices.
            std::mt19937_64 random(20260101);
            // Read once, so every created_at and updated_at except the customers' own equals this
            // value.
            const std::int64_t now = marqen::nowMs();
            Ledger ledger;
            // Each statement is prepared once and reused for every row through exec.
            SQLite::Statement customer(c, "INSERT INTO customers (id, workspace_id, name, phone, notes, version, "
                                          "created_at, updated_at) VALUES (?, 'default', ?, ?, NULL, 0, ?, ?)");
            SQLite::Statement invoice(c, "INSERT INTO invoices (id, workspace_id, customer_id, status, total_minor, "
                                         "discount_minor, notes, is_manual_amount, invoice_date, due_date, version, "
                                         "created_at, updated_at) VALUES (?, 'default', ?, 'posted', ?, ?, NULL, 1, "
                                         "?, ?, 1, ?, ?)");
            SQLite::Statement terms(c, "INSERT INTO invoice_terms (invoice_id, workspace_id, customer_id, method, "
                                       "upfront_minor, months, first_due_date) VALUES (?, 'default', ?, ?, ?, ?, ?)");
            SQLite::Statement payment(c, "INSERT INTO payments (id, workspace_id, customer_id, amount_minor, notes, "
                                         "payment_date, idempotency_key, version, created_at, updated_at) "
                                         "VALUES (?, 'default', ?, ?, ?, ?, ?, 0, ?, ?)");
            SQLite::Statement entry(c, "INSERT INTO ledger_entries (id, workspace_id, customer_id, source_id, "
                                       "event_type, amount_minor, notes, occurred_at, created_at) "
                                       "VALUES (?, 'default', ?, ?, ?, ?, ?, ?, ?)");
            // Outbox rows are written with base_version 0 and status 'acknowledged'.
            SQLite::Statement outbox(c, "INSERT INTO sync_outbox (operation_id, workspace_id, entity_type, entity_id, "
                                        "operation_type, payload_json, base_version, created_at, status) "
                                        "VALUES (?, 'default', ?, ?, ?, ?, 0, ?, 'acknowledged')");
            // Resetting and clearing after each run leaves the statement ready for the next row,
            // with every parameter unbound until it is bound again.
            const auto exec = [](SQLite::Statement &s) {
                s.exec();
                s.reset();
                s.clearBindings();
            };
            // Each call gets a new operation id, and its payload is stored as dumped JSON text.
            const auto queue = [&](const std::string &id, const char *type, const char *operation,
                                   const nlohmann::ordered_json &payload) {
                outbox.bind(1, marqen::newId());
                outbox.bind(2, type);
                outbox.bind(3, id);
                outbox.bind(4, operation);
                outbox.bind(5, payload.dump());
                outbox.bind(6, static_cast<std::int64_t>(now));
                exec(outbox);
            };
            const auto ledgerEntry = [&](const std::string &customerId, const std::string &source, const char *type,
                                         std::int64_t amount, const std::optional<std::string> &notes,
                                         std::int64_t at) {
                entry.bind(1, marqen::newId());
                entry.bind(2, customerId);
                entry.bind(3, source);
                entry.bind(4, type);
                entry.bind(5, static_cast<std::int64_t>(amount));
                // bind with no value stores NULL when the entry has no notes.
                if (notes)
                    entry.bind(6, *notes);
                else
                    entry.bind(6);
                entry.bind(7, static_cast<std::int64_t>(at));
                entry.bind(8, static_cast<std::int64_t>(now));
                exec(entry);
            };
            // Counts every payment written, including upfront ones; the final loop reads it to
            // stop.
            int payments = 0;
            // The payment keeps the amount positive, while its ledger entry is negated: 5000
            // becomes -5000.
            const auto pay = [&](const std::string &customerId, std::int64_t amount, std::optional<std::string> notes,
                                 const std::string &key, std::int64_t at) {
                const std::string id = marqen::newId();
                payment.bind(1, id);
                payment.bind(2, customerId);
                payment.bind(3, static_cast<std::int64_t>(amount));
                if (notes)
                    payment.bind(4, *notes);
                else
                    payment.bind(4);
                payment.bind(5, static_cast<std::int64_t>(at));
                payment.bind(6, key);
                payment.bind(7, static_cast<std::int64_t>(now));
                payment.bind(8, static_cast<std::int64_t>(now));
                exec(payment);
                ledgerEntry(customerId, id, "payment_receipt", -amount, notes, at);
                queue(id, "payment", "create",
                      {{"id", id}, {"workspace_id", "default"}, {"customer_id", customerId}, {"amount_minor", amount},
                       {"idempotency_key", key}, {"notes", notes ? nlohmann::ordered_json(*notes) : nlohmann::ordered_json(nullptr)}});
                ++payments;
            };

            // random() % 16 and random() % 8 match the sizes of these two arrays.
            const char *const given[] = {"أحمد", "محمد", "محمود", "مصطفى", "علي", "حسن", "إبراهيم", "يوسف",
                                         "سارة", "فاطمة", "مريم", "نور", "هالة", "منى", "عمرو", "خالد"};
            const char *const family[] = {"السيد", "عبد الله", "حسين", "النجار", "الشريف", "فهمي", "سالم", "رضا"};
            for (int i = 0; i < kCustomers; ++i) {
                const std::string id = marqen::newId();
                // The index suffix makes every name unique even when the drawn parts repeat.
                const std::string name = std::string(given[random() % 16]) + " " + family[random() % 8] + " "
                    + std::to_string(i);
                // Always "010" followed by eight digits, from 10000000 to 99999998.
                const std::string phone = "010" + std::to_string(10000000 + random() % 89999999);
                // Created a whole number of days back, from 0 to 799.
                const std::int64_t created = now - static_cast<std::int64_t>(random() % 800) * kDay;
                customer.bind(1, id);
                customer.bind(2, name);
                customer.bind(3, phone);
                customer.bind(4, static_cast<std::int64_t>(created));
                customer.bind(5, static_cast<std::int64_t>(created));
                exec(customer);
                queue(id, "customer", "create",
                      {{"id", id}, {"workspace_id", "default"}, {"name", name}, {"phone", phone}, {"notes", nullptr}});
                ledger.customers.push_back(id);
            }

            // Totals run from 10,000 to 2,009,999. Every fifth invoice gets a 5% discount; for
            // example, a total of 200,000 has a discount of 10,000 and a net of 190,000.
            for (int i = 0; i < kInvoices; ++i) {
                const std::string id = marqen::newId();
                const std::string &customerId = ledger.customers[random() % kCustomers];
                const std::int64_t total = 10000 + static_cast<std::int64_t>(random() % 2000000);
                const std::int64_t discount = i % 5 == 0 ? total / 20 : 0;
                const std::int64_t net = total - discount;
                // Dated a whole number of hours back, up to 730 × 24 − 1.
                const std::int64_t invoiceDate = now - static_cast<std::int64_t>(random() % (730 * 24)) * 3600 * 1000;
                const QDate day = QDateTime::fromMSecsSinceEpoch(invoiceDate).date();
                // i % 3 cycles through installments (12 months), credit (1 month) and cash (1
                // month).
                const char *method = i % 3 == 0 ? "installments" : i % 3 == 1 ? "credit" : "cash";
                const int months = i % 3 == 0 ? 12 : 1;
                // Installment invoices with even i (i % 6 == 0) pay net/10 up front, other
                // installment invoices and credit pay nothing, and cash pays the whole net. With a
                // net of 190,000, i = 6 pays 19,000 while i = 3 pays 0.
                const std::int64_t upfront = i % 3 == 0 ? (i % 2 == 0 ? net / 10 : 0) : i % 3 == 1 ? 0 : net;
                // The first due date is the local midnight one calendar month after the invoice
                // date for installments, 30 days after it for credit, and on the invoice date
                // itself for cash. The same value is written as the invoice's due_date.
                const std::int64_t firstDue = i % 3 == 0 ? QDateTime(day.addMonths(1), QTime(0, 0)).toMSecsSinceEpoch()
                    : i % 3 == 1                         ? QDateTime(day.addDays(30), QTime(0, 0)).toMSecsSinceEpoch()
                                                         : midnight(invoiceDate);
                invoice.bind(1, id);
                invoice.bind(2, customerId);
                invoice.bind(3, static_cast<std::int64_t>(total));
                invoice.bind(4, static_cast<std::int64_t>(discount));
                invoice.bind(5, static_cast<std::int64_t>(invoiceDate));
                invoice.bind(6, static_cast<std::int64_t>(firstDue));
                invoice.bind(7, static_cast<std::int64_t>(now));
                invoice.bind(8, static_cast<std::int64_t>(now));
                exec(invoice);
                terms.bind(1, id);
                terms.bind(2, customerId);
                terms.bind(3, method);
                terms.bind(4, static_cast<std::int64_t>(upfront));
                terms.bind(5, months);
                terms.bind(6, static_cast<std::int64_t>(firstDue));
                exec(terms);
                queue(id, "invoice", "create",
                      {{"id", id}, {"workspace_id", "default"}, {"customer_id", customerId}, {"total_minor", total},
                       {"discount_minor", discount}, {"invoice_date", marqen::isoLocal(invoiceDate)},
                       {"notes", nullptr}, {"items", nlohmann::ordered_json::array()},
                       {"payment_terms",
                        {{"method", method}, {"upfront_minor", upfront}, {"months", months},
                         {"first_due_date", marqen::isoLocal(firstDue)}}}});
                // The charge entry is the net after discount, recorded at the invoice date.
                ledgerEntry(customerId, id, "invoice_charge", net, std::nullopt, invoiceDate);
                queue(id, "invoice", "update", {{"id", id}, {"status", "posted"}});
                // Every cash invoice (16,666) and every installment invoice with i % 6 == 0
                // (8,334) pays up front: 25,000 payments. The final loop adds the remaining
                // 75,000.
                if (upfront > 0)
                    pay(customerId, upfront, "دفعة مقدمة للفاتورة " + id, "invoice-upfront:" + id, invoiceDate);
                if (i % 3 == 0)
                    ledger.planCustomers.push_back(customerId);
            }

            // It stops at exactly kPayments, since each pay call adds exactly one.
            while (payments < kPayments) {
                const std::string &customerId = ledger.customers[random() % kCustomers];
                const std::int64_t amount = 1000 + static_cast<std::int64_t>(random() % 100000);
                // Dated a whole number of hours back, up to 700 × 24 − 1.
                const std::int64_t at = now - static_cast<std::int64_t>(random() % (700 * 24)) * 3600 * 1000;
                // A fresh id serves as the idempotency key, so these payments carry no notes and
                // never share a key.
                pay(customerId, amount, std::nullopt, marqen::newId(), at);
            }
            return ledger;
        })
        .result();
}

} // namespace marqen::bench
