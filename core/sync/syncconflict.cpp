/*
 * Builds SyncConflict records from the three versions of a table row or of the shop profile, and
 * converts them to and from JSON for storage. forRow and forProfile compare this device's version
 * with the cloud's, field by field, using CloudSnapshot::same, so objects that differ only in key
 * order count as equal. Each record also gets a label a person can recognise. toJson and fromJson
 * are a round trip; fromJson defaults every optional member it does not find.
 */
#include "core/sync/syncconflict.h"

#include "core/ledger/snapshottables.h"
#include "core/sync/cloudsnapshot.h"

#include <algorithm>

namespace marqen::sync {

using Json = SyncConflict::Json;

namespace {

// Looks up a member without throwing. A non-object row (null when the row is absent on a side) and
// a missing member both return the one static null, so absent and null values compare alike.
const Json &valueOf(const Json &row, const std::string &name)
{
    static const Json null;
    if (!row.is_object())
        return null;
    const auto it = row.find(name);
    return it == row.end() ? null : *it;
}

// Names in `order` come first, then every other key found on either side, in the order met, with
// no name listed twice. Example: order {a,b}, mine {b,c}, cloud {d} gives a,b,c,d. Only names
// whose two values differ are kept.
std::vector<SyncConflict::Field> differingFields(const Json &mine, const Json &cloud,
                                                 const std::vector<std::string> &order)
{
    std::vector<std::string> names = order;
    for (const Json *side : {&mine, &cloud})
        if (side->is_object())
            for (auto it = side->begin(); it != side->end(); ++it)
                if (std::find(names.begin(), names.end(), it.key()) == names.end())
                    names.push_back(it.key());
    std::vector<SyncConflict::Field> fields;
    for (const std::string &name : names) {
        const Json &l = valueOf(mine, name);
        const Json &c = valueOf(cloud, name);
        if (!CloudSnapshot::same(l, c))
            fields.push_back({name, l, c});
    }
    return fields;
}

// An empty string and a non-string both use the fallback, so a row holding "name": "" still gets a
// label.
std::string textOr(const Json &row, const char *name, const std::string &fallback)
{
    const Json &value = valueOf(row, name);
    return value.is_string() && !value.get_ref<const std::string &>().empty() ? value.get<std::string>() : fallback;
}

// A key shorter than 8 characters is returned whole, because substr clamps the count.
std::string shortId(const std::string &key)
{
    // The displayed invoice number: the first 8 characters of the identifier (ASCII in every id we write).
    return key.substr(0, 8);
}

} // namespace

std::string SyncConflict::id() const
{
    // The profile is a single record, so its id is the bare kProfile text; a row gives, for
    // example, "customers:abc".
    return table == kProfile ? std::string(kProfile) : table + ":" + key;
}

bool SyncConflict::isMoneyTable(std::string_view table)
{
    return table == "ledger_entries" || table == "payments" || table == "invoice_items" || table == "invoice_terms";
}

SyncConflict SyncConflict::forRow(std::string_view table, std::string key, Json base, Json mine, Json cloud)
{
    SyncConflict conflict;
    conflict.table = std::string(table);
    conflict.key = std::move(key);
    std::vector<std::string> order;
    // An unknown table leaves `order` empty, so its fields are listed in the order the two rows
    // hold them.
    if (const ledger::SnapshotTable *known = ledger::findSnapshotTable(table))
        for (std::string_view field : known->fields)
            order.emplace_back(field);
    conflict.fields = differingFields(mine, cloud, order);
    // The label is taken from this device's row, else the cloud's, else the baseline's, so a row
    // deleted on one side is still named.
    const Json &named = !mine.is_null() ? mine : !cloud.is_null() ? cloud : base;
    // Only these three tables take their label from a name; a missing or empty name falls back to
    // the short id, as every other table does.
    if (table == "customers" || table == "catalog_products" || table == "product_categories")
        conflict.label = textOr(named, "name", shortId(conflict.key));
    else
        conflict.label = shortId(conflict.key);
    conflict.base = std::move(base);
    conflict.mine = std::move(mine);
    conflict.cloud = std::move(cloud);
    conflict.moneyRecord = isMoneyTable(table);
    return conflict;
}

SyncConflict SyncConflict::forProfile(Json base, Json mine, Json cloud)
{
    SyncConflict conflict;
    conflict.table = std::string(kProfile);
    conflict.key = std::string(kProfile);
    conflict.label = "بيانات النشاط";
    // The profile's fields are always listed in this order before any extra keys.
    conflict.fields = differingFields(mine, cloud, {"name", "phone", "address", "logo"});
    conflict.base = std::move(base);
    conflict.mine = std::move(mine);
    conflict.cloud = std::move(cloud);
    return conflict;
}

bool SyncConflict::cloudOnly() const
{
    // Only the cloud's copy decides this; this device's status is never looked at.
    return table == "invoices" && cloud.is_object() && cloud.value("status", Json()) == "posted";
}

Json SyncConflict::toJson() const
{
    Json fieldList = Json::array();
    for (const Field &field : fields)
        fieldList.push_back(Json{{"field", field.name}, {"mine", field.mine}, {"cloud", field.cloud}});
    return Json{{"table", table},   {"key", key},   {"label", label},
                {"fields", fieldList}, {"base", base}, {"mine", mine},
                {"cloud", cloud},   {"money_record", moneyRecord}};
}

SyncConflict SyncConflict::fromJson(const Json &json)
{
    SyncConflict conflict;
    conflict.table = json.at("table").get<std::string>();
    conflict.key = json.at("key").get<std::string>();
    // Only table and key are required, and at() throws when either is missing. The other members
    // default to empty, null or false. Each listed field must carry its own "field" name.
    conflict.label = json.value("label", std::string());
    for (const Json &field : json.value("fields", Json::array()))
        conflict.fields.push_back({field.at("field").get<std::string>(), field.value("mine", Json()),
                                   field.value("cloud", Json())});
    conflict.base = json.value("base", Json());
    conflict.mine = json.value("mine", Json());
    conflict.cloud = json.value("cloud", Json());
    conflict.moneyRecord = json.value("money_record", false);
    return conflict;
}

} // namespace marqen::sync
