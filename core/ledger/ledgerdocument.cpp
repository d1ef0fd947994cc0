/*
 * Builds a LedgerDocument from JSON and checks it. parse reads a backup or snapshot object into
 * one array per table of kSnapshotTables; fromTables takes tables already in the current layout.
 * Both end in validate, which refuses the whole document with a FormatError at the first broken
 * rule. validate works in seven passes, and later passes read fields that pass 1 already checked
 * as keys or amounts. balanceMinor and count only read the tables and treat a missing table as
 * empty. A JSON library exception is turned into the same FormatError as an unreadable file.
 */
#include "core/ledger/ledgerdocument.h"

#include "core/base/errors.h"
#include "core/base/jsonfields.h"
#include "core/ledger/lineamount.h"
#include "core/ledger/snapshottables.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace marqen::ledger {

using Json = LedgerDocument::Json;
using base::json::endsWith;
using base::json::integerOf;
using base::json::member;
using base::json::sameText;
using base::json::textOf;

namespace {

// The largest integer below which every integer is exact in an IEEE double; validate refuses any
// amount beyond plus or minus this value.
constexpr std::int64_t kMaxAmountMinor = 9007199254740991; // 2^53 - 1

// These are the user-facing texts carried by FormatError; the ones that name a table get the table
// name appended.
const char *const kInvalidFile = "ملف النسخة غير صالح";
const char *const kUnsupportedVersion = "إصدار النسخة غير مدعوم";
const char *const kMissingTable = "جدول مفقود: ";
const char *const kInvalidRecord = "سجل غير صالح";
const char *const kUnsupportedFieldsIn = "حقول غير مدعومة في ";
const char *const kDuplicateKeys = "معرفات مكررة أو ناقصة: ";
const char *const kUnsupportedFields = "حقول غير مدعومة";
const char *const kBadAmount = "مبلغ غير صحيح";
const char *const kMissingCustomer = "عميل مفقود";
const char *const kBadItem = "بند فاتورة غير صالح";
const char *const kMissingCategory = "قسم منتج مفقود";
const char *const kBadStatus = "حالة فاتورة غير صالحة";
const char *const kItemsMismatch = "إجمالي البنود لا يطابق الفاتورة";
const char *const kChargeMismatch = "رصيد الفاتورة لا يطابق دفتر الحساب";
const char *const kPaymentMismatch = "دفعة لا تطابق دفتر الحساب";
const char *const kChargeWithoutSource = "قيد فاتورة بلا مصدر";
const char *const kReceiptWithoutSource = "قيد دفعة بلا مصدر";

[[noreturn]] void refuse(const std::string &message)
{
    throw FormatError(message);
}

// Every snapshot table starts as an empty array. A table the input leaves out still exists in the
// document, and the ordered_json keeps the list's key order.
Json emptyTables()
{
    Json tables = Json::object();
    for (const SnapshotTable &t : kSnapshotTables)
        tables[std::string(t.name)] = Json::array();
    return tables;
}

} // namespace

LedgerDocument LedgerDocument::parse(const Json &root)
{
    try {
        if (!root.is_object())
            refuse(kInvalidFile);
        const Json *dataMember = member(root, "data");
        // A wrapped file keeps its tables under "data". A "data" member that is not an object is
        // ignored and the root is read instead.
        const Json &data = dataMember && dataMember->is_object() ? *dataMember : root;
        const std::optional<std::int64_t> version = integerOf(member(data, "schema_version"));
        // Only the exact current version passes; files of older layouts are refused here.
        if (!version || *version != kSchemaVersion)
            refuse(kUnsupportedVersion);

        LedgerDocument document;
        document.m_tables = emptyTables();
        for (const SnapshotTable &t : kSnapshotTables) {
            const std::string name(t.name);
            const Json *rows = member(data, name.c_str());
            // Every listed table must be present, even if only as an empty array; extra top-level
            // members are ignored.
            if (!rows || !rows->is_array())
                refuse(kMissingTable + name);
            Json &out = document.m_tables[name];
            for (const Json &row : *rows) {
                if (!row.is_object())
                    refuse(kInvalidRecord);
                // A row with any field outside the table's layout is refused rather than stored
                // without that field.
                for (const auto &field : row.items())
                    if (!t.hasField(field.key()))
                        refuse(kUnsupportedFieldsIn + name);
                Json copy = row;
                // Every row except invoice lines is put in the one workspace "default",
                // overwriting any workspace_id the file carried.
                if (t.name != "invoice_items")
                    copy["workspace_id"] = "default";
                out.push_back(std::move(copy));
            }
        }
        // The profile is looked for inside "data" first, then at the root; anything that is not an
        // object gives an empty profile.
        const Json *profile = member(data, "business_profile");
        if (!profile || !profile->is_object())
            profile = member(root, "business_profile");
        document.m_businessProfile = profile && profile->is_object() ? *profile : Json::object();
        document.validate();
        return document;
    } catch (const nlohmann::json::exception &) {
        // Every expected shape is checked before use; a document that still trips the JSON library is not one
        // this program wrote.
        throw FormatError(kInvalidFile);
    }
}

LedgerDocument LedgerDocument::fromTables(Json tables, Json businessProfile)
{
    LedgerDocument document;
    document.m_tables = emptyTables();
    // A non-object input leaves every table empty. Tables it omits stay empty arrays, and its rows
    // are kept without a workspace stamp.
    if (tables.is_object())
        for (auto &[name, rows] : tables.items())
            document.m_tables[name] = std::move(rows);
    document.m_businessProfile = businessProfile.is_object() ? std::move(businessProfile) : Json::object();
    document.validate();
    return document;
}

void LedgerDocument::validate() const
{
    try {
        // A missing or non-array table reads as empty, so the passes below skip it instead of
        // failing.
        auto rowsOf = [this](std::string_view table) -> const Json & {
            static const Json empty = Json::array();
            const Json *rows = member(m_tables, std::string(table).c_str());
            return rows && rows->is_array() ? *rows : empty;
        };

        // 1. Keys, fields and amounts.
        for (const SnapshotTable &t : kSnapshotTables) {
            const std::string key(t.key);
            std::unordered_set<std::string> seen;
            for (const Json &row : rowsOf(t.name)) {
                if (!row.is_object())
                    refuse(kInvalidRecord);
                const std::string *id = textOf(member(row, key.c_str()));
                // A key that is absent, not text, empty, or already seen in the same table refuses
                // the document; the same key may appear in different tables.
                if (!id || id->empty() || !seen.insert(*id).second)
                    refuse(kDuplicateKeys + std::string(t.name));
                for (const auto &field : row.items()) {
                    if (!t.hasField(field.key()))
                        refuse(kUnsupportedFields);
                    // Any field ending in _minor is an amount: it must be an integer within plus
                    // or minus (2^53 - 1), so 9007199254740992 is refused.
                    if (endsWith(field.key(), "_minor")) {
                        const std::optional<std::int64_t> amount = integerOf(&field.value());
                        if (!amount || *amount > kMaxAmountMinor || *amount < -kMaxAmountMinor)
                            refuse(kBadAmount);
                    }
                }
            }
        }

        auto idsOf = [&](std::string_view table) {
            std::unordered_set<std::string> ids;
            for (const Json &row : rowsOf(table))
                ids.insert(*textOf(member(row, "id")));
            return ids;
        };
        auto refersTo = [](const Json &row, const char *field, const std::unordered_set<std::string> &ids) {
            const std::string *ref = textOf(member(row, field));
            return ref && ids.count(*ref) > 0;
        };

        // 2. Customers named by the money tables.
        const auto customers = idsOf("customers");
        // Every row of these four tables must name an existing customer; a missing or non-text
        // customer_id fails too, because refersTo needs text.
        for (const char *table : {"invoices", "payments", "ledger_entries", "invoice_terms"})
            for (const Json &row : rowsOf(table))
                if (!refersTo(row, "customer_id", customers))
                    refuse(kMissingCustomer);

        // 3. Items.
        const auto invoices = idsOf("invoices");
        std::unordered_map<std::string, std::vector<const Json *>> itemsByInvoice;
        for (const Json &item : rowsOf("invoice_items")) {
            const std::optional<std::int64_t> quantity = integerOf(member(item, "quantity"));
            // A line must belong to an existing invoice and have an integer quantity of at least
            // 1. Lines are grouped by invoice for pass 5; the pointers stay valid because m_tables
            // does not change during validate.
            if (!refersTo(item, "invoice_id", invoices) || !quantity || *quantity < 1)
                refuse(kBadItem);
            itemsByInvoice[*textOf(member(item, "invoice_id"))].push_back(&item);
        }

        // 4. Products.
        const auto categories = idsOf("product_categories");
        for (const Json &product : rowsOf("catalog_products"))
            if (!refersTo(product, "category_id", categories))
                refuse(kMissingCategory);

        // Entries are indexed by source_id whatever their type; an entry without a text source_id
        // is left out of the index.
        std::unordered_map<std::string, std::vector<const Json *>> entriesBySource;
        for (const Json &entry : rowsOf("ledger_entries"))
            if (const std::string *source = textOf(member(entry, "source_id")))
                entriesBySource[*source].push_back(&entry);
        // Exactly one entry of that type for the source, matching amount and customer.
        auto oneMatchingEntry = [&](const std::string &sourceId, const char *eventType, std::int64_t amount,
                                    const Json *customer) {
            // A second entry of the type fails at once, before amount and customer are compared,
            // so two charges of 900 for one invoice fail even though each matches.
            const Json *match = nullptr;
            auto found = entriesBySource.find(sourceId);
            if (found != entriesBySource.end()) {
                for (const Json *entry : found->second) {
                    if (!sameText(member(*entry, "event_type"), eventType))
                        continue;
                    if (match)
                        return false;
                    match = entry;
                }
            }
            if (!match)
                return false;
            const std::optional<std::int64_t> entryAmount = integerOf(member(*match, "amount_minor"));
            const std::string *entryCustomer = textOf(member(*match, "customer_id"));
            const std::string *ownCustomer = textOf(customer);
            // Both customers must be present as text and be equal.
            return entryAmount && *entryAmount == amount && entryCustomer && ownCustomer &&
                   *entryCustomer == *ownCustomer;
        };

        // 5. Invoices.
        for (const Json &invoice : rowsOf("invoices")) {
            const Json *status = member(invoice, "status");
            if (!sameText(status, "posted") && !sameText(status, "draft") && !sameText(status, "voided"))
                refuse(kBadStatus);
            const std::string &id = *textOf(member(invoice, "id"));
            const std::optional<std::int64_t> total = integerOf(member(invoice, "total_minor"));
            const std::int64_t discount = integerOf(member(invoice, "discount_minor")).value_or(0);
            const auto items = itemsByInvoice.find(id);
            const bool noItems = items == itemsByInvoice.end();
            const Json *manual = member(invoice, "is_manual_amount");
            // Only the JSON integer 1 marks a manual amount; true and 1.0 do not.
            const bool manualAmount = manual && manual->is_number_integer() && integerOf(manual) == 1;
            // Only an invoice with no lines that is marked manual skips the line sum; a manual
            // invoice that has lines is still held to them.
            if (!(noItems && manualAmount)) {
                // Each line by the ledger's one rule; a line or a sum beyond the range of amounts cannot match.
                std::vector<LineAmountInput> lines;
                if (!noItems) {
                    for (const Json *item : items->second)
                        lines.push_back({*integerOf(member(*item, "quantity")),
                                         integerOf(member(*item, "unit_price_minor")).value_or(0),
                                         integerOf(member(*item, "discount_minor")).value_or(0)});
                }
                const std::optional<std::int64_t> sum = linesAmountMinor(lines);
                if (!total || !sum || *sum != *total)
                    refuse(kItemsMismatch);
            }
            if (sameText(status, "posted")) {
                // A posted invoice needs one invoice_charge entry of total minus discount for its
                // own customer: total 1000 and discount 100 need an entry of 900. Drafts and
                // voided invoices are not checked against the ledger.
                if (!total || !oneMatchingEntry(id, "invoice_charge", *total - discount, member(invoice, "customer_id")))
                    refuse(kChargeMismatch);
            }
        }

        // 6. Payments.
        for (const Json &payment : rowsOf("payments")) {
            const std::optional<std::int64_t> amount = integerOf(member(payment, "amount_minor"));
            // A payment must be positive and have one payment_receipt entry of the negated amount:
            // a payment of 500 needs an entry of -500.
            if (!amount || *amount <= 0 ||
                !oneMatchingEntry(*textOf(member(payment, "id")), "payment_receipt", -*amount,
                                  member(payment, "customer_id")))
                refuse(kPaymentMismatch);
        }

        // 7. Ledger sources; the net balance must stay a representable amount.
        const auto payments = idsOf("payments");
        // The sum is kept in 128 bits so adding many entries, each up to plus or minus (2^53 - 1),
        // cannot overflow midway; only the final total must fit in int64.
        __int128 balance = 0;
        for (const Json &entry : rowsOf("ledger_entries")) {
            const Json *type = member(entry, "event_type");
            if (sameText(type, "invoice_charge") && !refersTo(entry, "source_id", invoices))
                refuse(kChargeWithoutSource);
            if (sameText(type, "payment_receipt") && !refersTo(entry, "source_id", payments))
                refuse(kReceiptWithoutSource);
            balance += integerOf(member(entry, "amount_minor")).value_or(0);
        }
        if (balance > std::numeric_limits<std::int64_t>::max() || balance < std::numeric_limits<std::int64_t>::min())
            refuse(kBadAmount);
    } catch (const nlohmann::json::exception &) {
        throw FormatError(kInvalidFile);
    }
}

std::int64_t LedgerDocument::balanceMinor() const
{
    // By the balance rule: charges − discounts − receipts − refunds, adjustments and reversals (these three are
    // stored with the sign that lowers what is owed). Types the rule does not know count for nothing. What an
    // invoice's returns and reversal give back beyond its charge counts nothing (corrections.h).
    std::int64_t sum = 0;
    using Key = std::pair<std::string, std::string>; // customer, invoice
    // Both maps are keyed by customer and invoice, so credits are weighed only against the charge
    // of the same invoice of the same customer.
    std::map<Key, std::int64_t> charged;
    std::map<Key, std::int64_t> credited;
    const auto keyOf = [](const Json &entry, bool credit) {
        const std::string *customer = textOf(member(entry, "customer_id"));
        const std::string *source = textOf(member(entry, "source_id"));
        std::string invoice = source ? *source : std::string();
        // A credit whose source contains "/return/" is booked to the part before it, so
        // "inv7/return/2" keys as "inv7"; charges keep their source whole.
        if (const std::size_t mark = invoice.find("/return/"); credit && mark != std::string::npos)
            invoice.resize(mark);
        return Key(customer ? *customer : std::string(), std::move(invoice));
    };
    if (const Json *entries = member(m_tables, "ledger_entries"); entries && entries->is_array()) {
        for (const Json &entry : *entries) {
            const std::int64_t amount = integerOf(member(entry, "amount_minor")).value_or(0);
            const Json *type = member(entry, "event_type");
            if (sameText(type, "invoice_charge")) {
                sum += amount;
                charged[keyOf(entry, false)] += amount;
            } else if (sameText(type, "discount") || sameText(type, "payment_receipt")) {
                // Discounts and receipts lower the sum by their size whatever their stored sign:
                // -500 and 500 both subtract 500.
                sum -= amount < 0 ? -amount : amount;
            } else if (sameText(type, "refund") || sameText(type, "adjustment") || sameText(type, "reversal")) {
                sum -= amount;
                // Positive refunds and reversals are also tallied per invoice; adjustments never
                // are.
                if (!sameText(type, "adjustment") && amount > 0)
                    credited[keyOf(entry, true)] += amount;
            }
        }
    }
    for (const auto &[key, credits] : credited)
        if (const auto charge = charged.find(key); charge != charged.end())
            sum += std::max<std::int64_t>(0, credits - std::max<std::int64_t>(charge->second, 0));
    return sum;
}

std::size_t LedgerDocument::count(std::string_view table) const
{
    const Json *rows = member(m_tables, std::string(table).c_str());
    // A missing or non-array table counts 0 rows.
    return rows && rows->is_array() ? rows->size() : 0;
}

} // namespace marqen::ledger
