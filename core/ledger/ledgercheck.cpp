/*
 * Runs LedgerCheck's checks on an open SQLite connection and turns every offending row into a
 * Fault. SQLite's integrity_check comes first, and any problem it reports ends the run. Otherwise
 * the foreign-key check and five rule queries follow, each handed to collect, which appends one
 * Fault per row in the query's own order. Faults therefore come grouped by rule in a fixed order:
 * integrity, invoice_charge, payment_receipt, entry_source, invoice_part, outbox.
 */
#include "core/ledger/ledgercheck.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <string>

namespace marqen::ledger {

namespace {

using Faults = std::vector<LedgerCheck::Fault>;

// Each row of `sql` (record id first, the text second) is one fault of `rule`.
void collect(SQLite::Database &c, Faults &faults, const char *rule, const char *sql)
{
    // SQLiteCpp throws if a statement fails to prepare, for example over a missing table or
    // column; that takes the faults gathered so far out of run with it.
    SQLite::Statement s(c, sql);
    while (s.executeStep())
        faults.push_back({QString::fromLatin1(rule), QString::fromStdString(s.getColumn(0).getString()),
                          QString::fromStdString(s.getColumn(1).getString())});
}

} // namespace

std::vector<LedgerCheck::Fault> LedgerCheck::run(SQLite::Database &c)
{
    Faults faults;
    {
        // integrity_check(N) stops after N problems, so it adds at most kIntegrityLimit faults; a
        // sound file yields the single row "ok".
        SQLite::Statement s(c, "PRAGMA integrity_check(" + std::to_string(kIntegrityLimit) + ")");
        while (s.executeStep()) {
            const std::string verdict = s.getColumn(0).getString();
            // Every other row is one problem of the file, so its record stays empty.
            if (verdict != "ok")
                faults.push_back({QStringLiteral("integrity"), QString(), QString::fromStdString(verdict)});
        }
    }
    // The rules read the tables; a file SQLite already finds broken would only repeat itself below.
    if (!faults.empty())
        return faults;
    collect(c, faults, "integrity", "SELECT \"table\", 'references a missing ' || parent FROM pragma_foreign_key_check");

    // For each posted invoice, total counts its invoice_charge entries in the same workspace,
    // amount is the smallest of them, and matching counts those with the invoice's customer and
    // with total_minor - discount_minor. Only total = 1 with matching = 1 passes. Example: total
    // 1000 and discount 100 with one entry of 900 passes; one entry of 1000 gives "charge entry of
    // 1000 for an invoice of 900".
    collect(c, faults, "invoice_charge",
            "SELECT id, CASE WHEN total = 0 THEN 'posted invoice without its charge entry' "
            " WHEN total > 1 THEN 'posted invoice with ' || total || ' charge entries' "
            " ELSE 'charge entry of ' || amount || ' for an invoice of ' || due || ', or of another customer' END "
            "FROM (SELECT i.id, i.total_minor - i.discount_minor AS due, "
            "  (SELECT COUNT(*) FROM ledger_entries e WHERE e.workspace_id = i.workspace_id AND e.source_id = i.id "
            "     AND e.event_type = 'invoice_charge') AS total, "
            "  (SELECT MIN(e.amount_minor) FROM ledger_entries e WHERE e.workspace_id = i.workspace_id "
            "     AND e.source_id = i.id AND e.event_type = 'invoice_charge') AS amount, "
            "  (SELECT COUNT(*) FROM ledger_entries e WHERE e.workspace_id = i.workspace_id AND e.source_id = i.id "
            "     AND e.event_type = 'invoice_charge' AND e.customer_id = i.customer_id "
            "     AND e.amount_minor = i.total_minor - i.discount_minor) AS matching "
            " FROM invoices i WHERE i.status = 'posted') "
            "WHERE NOT (total = 1 AND matching = 1) ORDER BY id");

    // A payment passes only with a positive amount and one payment_receipt entry carrying its
    // customer and the negated amount, so a payment of 500 needs -500. A non-positive amount is
    // reported first, even if the entry is also wrong.
    collect(c, faults, "payment_receipt",
            "SELECT id, CASE WHEN amount <= 0 THEN 'payment amount is not above 0' "
            " WHEN total = 0 THEN 'payment without its receipt entry' "
            " WHEN total > 1 THEN 'payment with ' || total || ' receipt entries' "
            " ELSE 'receipt entry differs from the payment of ' || amount || ' (amount or customer)' END "
            "FROM (SELECT p.id, p.amount_minor AS amount, "
            "  (SELECT COUNT(*) FROM ledger_entries e WHERE e.workspace_id = p.workspace_id AND e.source_id = p.id "
            "     AND e.event_type = 'payment_receipt') AS total, "
            "  (SELECT COUNT(*) FROM ledger_entries e WHERE e.workspace_id = p.workspace_id AND e.source_id = p.id "
            "     AND e.event_type = 'payment_receipt' AND e.customer_id = p.customer_id "
            "     AND e.amount_minor = -p.amount_minor) AS matching "
            " FROM payments p) "
            "WHERE NOT (amount > 0 AND total = 1 AND matching = 1) ORDER BY id");

    // Sources are matched by id only, not by workspace; ORDER BY 1 sorts both kinds together by
    // entry id.
    collect(c, faults, "entry_source",
            "SELECT e.id, 'charge entry of a missing invoice ' || e.source_id FROM ledger_entries e "
            "WHERE e.event_type = 'invoice_charge' AND NOT EXISTS (SELECT 1 FROM invoices i WHERE i.id = e.source_id) "
            "UNION ALL "
            "SELECT e.id, 'receipt entry of a missing payment ' || e.source_id FROM ledger_entries e "
            "WHERE e.event_type = 'payment_receipt' AND NOT EXISTS (SELECT 1 FROM payments p WHERE p.id = e.source_id) "
            "ORDER BY 1");

    // A terms row is reported by its invoice_id, while a line is reported by its own id.
    collect(c, faults, "invoice_part",
            "SELECT l.id, 'line of a missing invoice ' || l.invoice_id FROM invoice_items l "
            "WHERE NOT EXISTS (SELECT 1 FROM invoices i WHERE i.id = l.invoice_id) "
            "UNION ALL "
            "SELECT t.invoice_id, 'payment terms of a missing invoice' FROM invoice_terms t "
            "WHERE NOT EXISTS (SELECT 1 FROM invoices i WHERE i.id = t.invoice_id) "
            "ORDER BY 1");

    // WHERE repeats every CASE test so only faulty rows return, and CASE names the first failure
    // in order: status, operation, kind, payload, then a missing record. Rows come by created_at,
    // then operation_id.
    collect(c, faults, "outbox",
            "SELECT o.operation_id, CASE "
            " WHEN o.status NOT IN ('pending', 'sending', 'acknowledged') THEN 'unknown status ' || o.status "
            " WHEN o.operation_type NOT IN ('create', 'update', 'delete') "
            "   THEN 'unknown operation ' || o.operation_type "
            " WHEN o.entity_type NOT IN ('customer', 'invoice', 'payment', 'product_category', 'catalog_product') "
            "   THEN 'unknown record kind ' || o.entity_type "
            " WHEN NOT json_valid(o.payload_json) OR json_type(o.payload_json) <> 'object' "
            "   THEN 'payload is not a JSON object' "
            " ELSE 'names a missing ' || o.entity_type || ' ' || o.entity_id END "
            "FROM sync_outbox o "
            "WHERE o.status NOT IN ('pending', 'sending', 'acknowledged') "
            "   OR o.operation_type NOT IN ('create', 'update', 'delete') "
            "   OR o.entity_type NOT IN ('customer', 'invoice', 'payment', 'product_category', 'catalog_product') "
            "   OR NOT json_valid(o.payload_json) OR json_type(o.payload_json) <> 'object' "
            "   OR (o.entity_type = 'customer' AND NOT EXISTS (SELECT 1 FROM customers x WHERE x.id = o.entity_id)) "
            "   OR (o.entity_type = 'invoice' AND NOT EXISTS (SELECT 1 FROM invoices x WHERE x.id = o.entity_id)) "
            "   OR (o.entity_type = 'payment' AND NOT EXISTS (SELECT 1 FROM payments x WHERE x.id = o.entity_id)) "
            "   OR (o.entity_type = 'product_category' "
            "       AND NOT EXISTS (SELECT 1 FROM product_categories x WHERE x.id = o.entity_id)) "
            "   OR (o.entity_type = 'catalog_product' "
            "       AND NOT EXISTS (SELECT 1 FROM catalog_products x WHERE x.id = o.entity_id)) "
            "ORDER BY o.created_at, o.operation_id");
    return faults;
}

} // namespace marqen::ledger
