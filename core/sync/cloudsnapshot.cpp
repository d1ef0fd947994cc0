/*
 * Builds, compares and three-way merges normalised ledger snapshots. A normalised snapshot is a
 * JSON object with a schema_version, a business profile cut down to four members, and one array
 * per snapshot table, sorted by row key in UTF-16 order. canonical writes a text with sorted keys
 * and fixed escaping, and same decides whether two values would give equal texts without writing
 * them. merge indexes each table of the baseline, local and cloud snapshots by key, picks each row
 * with pickOne, collects every conflict into a CloudConflict, and otherwise returns a normalised
 * result that has passed LedgerDocument::parse. healUniqueClashes renames duplicate category names
 * and barcodes in a merged snapshot so that it can be written under the local unique indexes.
 */
#include "core/sync/cloudsnapshot.h"

#include "core/ledger/ledgerdocument.h"
#include "core/ledger/snapshottables.h"
#include "core/base/errors.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace marqen::sync {

using Json = CloudSnapshot::Json;
using ledger::kSnapshotTables;
using ledger::SnapshotTable;

namespace {

// profileOf keeps only these members and drops any others.
constexpr std::string_view kProfileMembers[] = {"name", "phone", "address", "logo"};
constexpr const char *kProfile = "business_profile";

// UTF-8 byte order equals code point order, and UTF-16 code unit order equals it too except that supplementary
// characters (surrogate pairs) sort before U+E000..U+FFFF. With an equal prefix the first differing bytes are lead
// bytes of the same position, so only that one pair of classes needs swapping.
bool utf16Less(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x == y)
            continue;
        // Example: U+10000 is F0 90 80 80 and U+E000 is EE 80 80. Byte order puts U+E000 first,
        // but in UTF-16 the pair D800 DC00 sorts before E000, so the four-byte lead byte counts as
        // less.
        if (x >= 0xF0 && (y == 0xEE || y == 0xEF))
            return true;
        if (y >= 0xF0 && (x == 0xEE || x == 0xEF))
            return false;
        return x < y;
    }
    // With one text a prefix of the other, the shorter one sorts first.
    return a.size() < b.size();
}

void writeString(std::string_view s, std::string &out)
{
    // Only bytes below 0x20, the quote and the backslash are escaped. Bytes of 0x80 and above pass
    // through unchanged as UTF-8.
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        // run marks where the current stretch of unescaped bytes starts, so each stretch is
        // appended in one call before its escape.
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    // The stretch after the last escape, or the whole text if none was needed.
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

template <typename Int>
void writeInteger(Int value, std::string &out)
{
    // Twenty-four characters hold any 64-bit integer, which needs at most 20 digits and a sign.
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void writeCanonical(const Json &value, std::string &out)
{
    switch (value.type()) {
    case Json::value_t::object: {
        std::vector<Json::const_iterator> members;
        members.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it)
            members.push_back(it);
        // Iterators are sorted instead of the object itself, so the value's own member order is
        // left untouched.
        std::sort(members.begin(), members.end(),
                  [](const auto &a, const auto &b) { return utf16Less(a.key(), b.key()); });
        out.push_back('{');
        bool first = true;
        for (const auto &it : members) {
            if (!first)
                out.push_back(',');
            first = false;
            writeString(it.key(), out);
            out.push_back(':');
            writeCanonical(it.value(), out);
        }
        out.push_back('}');
        return;
    }
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const Json &item : value) {
            if (!first)
                out.push_back(',');
            first = false;
            writeCanonical(item, out);
        }
        out.push_back(']');
        return;
    }
    case Json::value_t::string:
        writeString(value.get_ref<const std::string &>(), out);
        return;
    case Json::value_t::number_integer:
        writeInteger(value.get<std::int64_t>(), out);
        return;
    case Json::value_t::number_unsigned:
        writeInteger(value.get<std::uint64_t>(), out);
        return;
    case Json::value_t::number_float:
        // Floats use the library's own dump form. sameValue compares floats by that same form, so
        // the two agree.
        out += value.dump();
        return;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    // Null and discarded values are both written as null.
    default:
        out += "null";
    }
}

// Equality of canonical texts, decided without building them: key order never matters, list order does, and
// numbers are equal when their written forms are.
bool sameValue(const Json &a, const Json &b)
{
    using T = Json::value_t;
    const T ta = a.type();
    const T tb = b.type();
    // A discarded value counts as null, matching how writeCanonical writes it.
    const bool aNull = ta == T::null || ta == T::discarded;
    const bool bNull = tb == T::null || tb == T::discarded;
    if (aNull || bNull)
        return aNull && bNull;
    // Signed and unsigned integers are equal only when the signed one is not negative. For
    // example, int 5 equals unsigned 5, while int -1 never equals unsigned 18446744073709551615,
    // although both have the same bits.
    if (ta == T::number_integer || ta == T::number_unsigned) {
        if (tb == T::number_integer)
            return ta == T::number_integer ? a.get<std::int64_t>() == b.get<std::int64_t>()
                                           : b.get<std::int64_t>() >= 0
                                                 && a.get<std::uint64_t>() == b.get<std::uint64_t>();
        if (tb == T::number_unsigned)
            return ta == T::number_unsigned ? a.get<std::uint64_t>() == b.get<std::uint64_t>()
                                            : a.get<std::int64_t>() >= 0
                                                  && a.get<std::uint64_t>() == b.get<std::uint64_t>();
        // An integer never equals a float, even 1 and 1.0, because their written forms differ.
        return false;
    }
    if (ta != tb)
        return false;
    switch (ta) {
    case T::object: {
        // Equal sizes plus every key of a found in b give equal key sets, since keys are unique
        // within an object.
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !sameValue(it.value(), *other))
                return false;
        }
        return true;
    }
    case T::array: {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!sameValue(a[i], b[i]))
                return false;
        return true;
    }
    case T::string:
        return a.get_ref<const std::string &>() == b.get_ref<const std::string &>();
    case T::boolean:
        return a.get<bool>() == b.get<bool>();
    case T::number_float:
        return a.dump() == b.dump();
    default:
        return false;
    }
}

// An absent row or value compares as null.
bool sameOrAbsent(const Json *a, const Json *b)
{
    // One static null stands in for an absent side, so no Json is built per call.
    static const Json null;
    return sameValue(a ? *a : null, b ? *b : null);
}

// The row key as text: the key member when it is a text, otherwise the canonical text of whatever stands there,
// so that malformed rows still sort and index deterministically until validation refuses them.
std::string rowKey(const Json &row, std::string_view keyField)
{
    if (row.is_object()) {
        const auto it = row.find(std::string(keyField));
        if (it != row.end()) {
            if (it->is_string())
                return it->get<std::string>();
            return CloudSnapshot::canonical(*it);
        }
    }
    // A non-object row or a row without the key gets the text null, so such rows sort together.
    return "null";
}

Json profileOf(const Json &snapshot)
{
    // A missing or non-object profile gives an empty object, and members missing from the source
    // stay absent.
    Json profile = Json::object();
    if (!snapshot.is_object())
        return profile;
    const auto source = snapshot.find(kProfile);
    if (source == snapshot.end() || !source->is_object())
        return profile;
    for (std::string_view name : kProfileMembers) {
        const auto it = source->find(std::string(name));
        if (it != source->end())
            profile[std::string(name)] = *it;
    }
    return profile;
}

const Json &tableOf(const Json &snapshot, std::string_view table)
{
    // The empty array is static because a reference to it is returned.
    static const Json none = Json::array();
    if (!snapshot.is_object())
        return none;
    const auto it = snapshot.find(std::string(table));
    return it != snapshot.end() && it->is_array() ? *it : none;
}

template <typename SnapshotRef>
Json normalized(SnapshotRef &&input)
{
    Json out = Json::object();
    // schema_version is always set to the constant, whatever the input holds.
    out["schema_version"] = CloudSnapshot::kSchemaVersion;
    out[kProfile] = profileOf(input);
    for (const SnapshotTable &table : kSnapshotTables) {
        Json rows = Json::array();
        if (input.is_object()) {
            const auto it = input.find(std::string(table.name));
            if (it != input.end() && it->is_array()) {
                // For an rvalue input, the table arrays are moved out instead of copied.
                if constexpr (std::is_rvalue_reference_v<SnapshotRef &&>)
                    rows = std::move(*it);
                else
                    rows = *it;
            }
        }
        // Keys are viewed in place; only the odd key that is not a text gets a text of its own.
        std::vector<std::pair<std::string_view, std::size_t>> order;
        // A deque keeps earlier strings in place as more are added, so the string_views stored in
        // order stay valid.
        std::deque<std::string> ownedKeys;
        order.reserve(rows.size());
        const std::string keyField(table.key);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Json &row = rows[i];
            const auto key = row.is_object() ? row.find(keyField) : row.end();
            if (key != row.end() && key->is_string())
                order.emplace_back(key->get_ref<const std::string &>(), i);
            else
                order.emplace_back(ownedKeys.emplace_back(rowKey(row, table.key)), i);
        }
        // A stable sort keeps rows with equal keys, such as several null keys, in their input
        // order.
        std::stable_sort(order.begin(), order.end(),
                         [](const auto &a, const auto &b) { return utf16Less(a.first, b.first); });
        Json sorted = Json::array();
        sorted.get_ref<Json::array_t &>().reserve(rows.size());
        // Rows are moved out by their original index; the emptied source array is then dropped.
        for (const auto &entry : order)
            sorted.push_back(std::move(rows[entry.second]));
        out[std::string(table.name)] = std::move(sorted);
    }
    return out;
}

// The rows of one table of one snapshot by key, refusing what no merge could make sense of.
struct TableIndex
{
    std::vector<std::pair<std::string, const Json *>> rows;
    // The views point into the key strings of rows. byKey is filled only after rows is complete,
    // so no growth of rows can move those strings.
    std::unordered_map<std::string_view, const Json *> byKey;

    TableIndex(const Json &snapshot, const SnapshotTable &table)
    {
        const Json &array = tableOf(snapshot, table.name);
        rows.reserve(array.size());
        byKey.reserve(array.size());
        for (const Json &row : array) {
            const auto key = row.is_object() ? row.find(std::string(table.key)) : row.end();
            // A row that is not an object, or whose key is missing, not a text or empty, makes the
            // whole snapshot fail with FormatError.
            if (!row.is_object() || key == row.end() || !key->is_string() || key->get_ref<const std::string &>().empty())
                throw FormatError(QStringLiteral("معرفات مكررة أو ناقصة: ") + QString::fromUtf8(table.name.data(),
                                                                                              qsizetype(table.name.size())));
            rows.emplace_back(key->get<std::string>(), &row);
        }
        // A second row with the same key fails the same way.
        for (const auto &[key, row] : rows)
            if (!byKey.emplace(key, row).second)
                throw FormatError(QStringLiteral("معرفات مكررة أو ناقصة: ")
                                  + QString::fromUtf8(table.name.data(), qsizetype(table.name.size())));
    }

    [[nodiscard]] const Json *find(std::string_view key) const
    {
        const auto it = byKey.find(key);
        return it == byKey.end() ? nullptr : it->second;
    }
};

// The three-way rule for one record: the side that changed wins; both changing it differently is a conflict.
enum class Pick { Local, Cloud, Conflict };

// Example: baseline name "A", local "B", cloud "A". Local and cloud differ, local and baseline
// differ, cloud and baseline agree, so only local changed and Local wins. When both sides are
// absent, Local is chosen with nothing to copy.
Pick pickOne(const Json *b, const Json *l, const Json *c)
{
    if (sameOrAbsent(l, c))
        return Pick::Local;
    if (sameOrAbsent(l, b))
        return Pick::Cloud;
    if (sameOrAbsent(c, b))
        return Pick::Local;
    return Pick::Conflict;
}

// The text of `field` in `row`, empty when absent or not a text.
std::string textOf(const Json *row, const char *field)
{
    if (!row || !row->is_object())
        return {};
    const auto it = row->find(field);
    return it != row->end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Two devices voided the same invoice: each wrote the invoice's status change and a reversal under the id the
// invoice gives it. The cloud's void came first, so its status row and its reversal stand; this device's reason
// and date give way, and the invoice ends with one void and one reversal.
bool bothVoided(std::string_view table, const Json *b, const Json *l, const Json *c)
{
    // Both sides must hold the row for this case to apply.
    if (!l || !c)
        return false;
    if (table == "invoices")
        return textOf(b, "status") == "posted" && textOf(l, "status") == "voided" && textOf(c, "status") == "voided";
    if (table == "ledger_entries")
        return !b && textOf(l, "event_type") == "reversal" && textOf(c, "event_type") == "reversal"
               && textOf(l, "source_id") == textOf(c, "source_id") && textOf(l, "customer_id") == textOf(c, "customer_id");
    return false;
}

Json copyOrNull(const Json *row)
{
    // An absent side becomes JSON null in the stored conflict.
    return row ? *row : Json();
}

// ASCII case folding: what COLLATE NOCASE of the local unique indexes compares.
std::string folded(std::string_view text)
{
    std::string out(text);
    // Only A to Z are folded; other bytes, including non-ASCII letters, are compared as they are.
    for (char &ch : out)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    return out;
}

bool isLive(const Json &row)
{
    const auto it = row.find("deleted_at");
    // A row is live while deleted_at is absent or null.
    return it == row.end() || it->is_null();
}

std::vector<RenamedClash> healTable(Json &rows, const Json &cloudRows, const std::string &table,
                                    const std::string &field, bool nameStyle, std::int64_t nowMs)
{
    // Cloud rows by id, used to find which duplicate the cloud already holds under the clashing
    // value.
    std::unordered_map<std::string, const Json *> cloudById;
    for (const Json &row : cloudRows)
        if (row.is_object() && row.contains("id") && row["id"].is_string())
            cloudById.emplace(row["id"].get<std::string>(), &row);

    // Rows by folded value, in key order (the snapshot is normalised).
    std::unordered_map<std::string, std::vector<Json *>> byValue;
    // Every folded value in use among live rows. New names are added as they are assigned, so two
    // renames never pick the same value.
    std::unordered_map<std::string, bool> taken;
    for (Json &row : rows) {
        if (!row.is_object() || !isLive(row) || !row.contains(field) || !row[field].is_string())
            continue;
        const std::string value = folded(row[field].get_ref<const std::string &>());
        byValue[value].push_back(&row);
        taken[value] = true;
    }
    std::vector<RenamedClash> renamed;
    for (Json &row : rows) {
        if (!row.is_object() || !isLive(row) || !row.contains(field) || !row[field].is_string())
            continue;
        const std::string value = folded(row[field].get_ref<const std::string &>());
        std::vector<Json *> &group = byValue[value];
        // Each group of duplicates is handled once, at its first row. Groups of one are skipped.
        if (group.size() < 2 || group.front() != &row)
            continue;
        const auto fromCloud = [&](const Json *candidate) {
            const auto it = cloudById.find(candidate->at("id").get<std::string>());
            return it != cloudById.end() && isLive(*it->second) && it->second->contains(field)
                   && (*it->second)[field].is_string() && folded((*it->second)[field].get<std::string>()) == value;
        };
        // The keeper: the first row (key order) whose value the cloud already holds, else the first row.
        Json *keeper = group.front();
        for (Json *candidate : group)
            if (fromCloud(candidate)) {
                keeper = candidate;
                break;
            }
        for (Json *other : group) {
            if (other == keeper)
                continue;
            const std::string original = (*other)[field].get<std::string>();
            std::string next;
            // Example: live "Tea" and "tea", with "Tea" kept. The other becomes "tea (2)", or "tea
            // (3)" if "Tea (2)" is already taken after folding. Barcodes get a dash instead, such
            // as "123-2".
            for (int n = 2;; ++n) {
                next = nameStyle ? original + " (" + std::to_string(n) + ")" : original + "-" + std::to_string(n);
                if (!taken.contains(folded(next)))
                    break;
            }
            taken[folded(next)] = true;
            (*other)[field] = next;
            // The renamed row counts as changed: its integer version goes up by one, and
            // updated_at becomes the later of now and one past its old value.
            if (other->contains("version") && (*other)["version"].is_number_integer())
                (*other)["version"] = (*other)["version"].get<std::int64_t>() + 1;
            std::int64_t updated = nowMs;
            if (other->contains("updated_at") && (*other)["updated_at"].is_number_integer())
                updated = std::max(updated, (*other)["updated_at"].get<std::int64_t>() + 1);
            (*other)["updated_at"] = updated;
            renamed.push_back({table, other->at("id").get<std::string>(), field, original, next});
        }
        // Clearing the group keeps its later rows from being treated again.
        group.clear();
    }
    return renamed;
}

} // namespace

// The message names the group, which is the table of the first conflict found.
CloudConflict::CloudConflict(std::string group, std::vector<SyncConflict> records)
    : std::runtime_error("يوجد تعارض بين جهازين في سجل " + group
                         + ". التغييرات المحلية محفوظة؛ راجع السجل قبل المزامنة.")
    , m_group(std::move(group))
    , m_records(std::move(records))
{
}

Json CloudSnapshot::empty()
{
    Json out = Json::object();
    out["schema_version"] = kSchemaVersion;
    out[kProfile] = Json::object();
    for (const SnapshotTable &table : kSnapshotTables)
        out[std::string(table.name)] = Json::array();
    return out;
}

Json CloudSnapshot::normalize(const Json &snapshotLike)
{
    return normalized(snapshotLike);
}

Json CloudSnapshot::normalize(Json &&snapshotLike)
{
    return normalized(std::move(snapshotLike));
}

// The given profile replaces any profile member of the export before normalising.
Json CloudSnapshot::fromLocalExport(Json exported, Json businessProfile)
{
    exported[kProfile] = std::move(businessProfile);
    return normalize(std::move(exported));
}

std::string CloudSnapshot::canonical(const Json &value)
{
    std::string out;
    writeCanonical(value, out);
    return out;
}

bool CloudSnapshot::same(const Json &a, const Json &b)
{
    return sameValue(a, b);
}

Json CloudSnapshot::merge(const Json &baseline, const Json &local, const Json &cloud)
{
    // Starting from empty() means every table and the profile exist in the result even when all
    // inputs lack them.
    Json result = empty();
    // Every conflicting record is collected; the first group found names the error.
    std::vector<SyncConflict> conflicts;
    for (const SnapshotTable &table : kSnapshotTables) {
        const TableIndex base(baseline, table);
        const TableIndex mine(local, table);
        const TableIndex theirs(cloud, table);
        Json &out = result[std::string(table.name)];

        const auto visit = [&](const std::string &key) {
            const Json *b = base.find(key);
            const Json *l = mine.find(key);
            const Json *c = theirs.find(key);
            // A row known to the baseline never disappears from one side by itself.
            Pick pick = b && (!l || !c) ? Pick::Conflict : pickOne(b, l, c);
            // A double void is the only conflict that resolves on its own, in favour of the cloud.
            if (pick == Pick::Conflict && bothVoided(table.name, b, l, c))
                pick = Pick::Cloud;
            if (pick == Pick::Conflict) {
                conflicts.push_back(SyncConflict::forRow(table.name, key, copyOrNull(b), copyOrNull(l), copyOrNull(c)));
                return;
            }
            // Local chosen with no local row, meaning both sides lack it, writes nothing.
            if (const Json *merged = pick == Pick::Local ? l : c)
                out.push_back(*merged);
        };
        // Rows are visited as baseline keys, then keys new on this device, then keys new only in
        // the cloud, so each key is visited once. normalize sorts them afterwards.
        for (const auto &entry : base.rows)
            visit(entry.first);
        for (const auto &entry : mine.rows)
            if (!base.find(entry.first))
                visit(entry.first);
        for (const auto &entry : theirs.rows)
            if (!base.find(entry.first) && !mine.find(entry.first))
                visit(entry.first);
    }

    const Json b = profileOf(baseline);
    const Json l = profileOf(local);
    const Json c = profileOf(cloud);
    Json &profile = result[kProfile];
    std::vector<std::string> names;
    // The profile is merged member by member over the union of names on all three sides.
    for (const Json *side : {&b, &l, &c})
        for (auto it = side->begin(); it != side->end(); ++it)
            if (std::find(names.begin(), names.end(), it.key()) == names.end())
                names.push_back(it.key());
    const auto member = [](const Json &side, const std::string &name) -> const Json * {
        const auto it = side.find(name);
        return it == side.end() ? nullptr : &*it;
    };
    bool profileConflict = false;
    for (const std::string &name : names) {
        const Json *mb = member(b, name);
        const Json *ml = member(l, name);
        const Json *mc = member(c, name);
        const Pick pick = pickOne(mb, ml, mc);
        profileConflict = profileConflict || pick == Pick::Conflict;
        // On a profile conflict the local value is written, but the conflict is thrown below
        // anyway.
        const Json *merged = pick == Pick::Cloud ? mc : ml;
        // A member absent on the chosen side is written as null.
        profile[name] = merged ? *merged : Json(nullptr);
    }
    if (profileConflict)
        conflicts.push_back(SyncConflict::forProfile(b, l, c));
    // Every table and the profile are checked before throwing, so the error carries all
    // conflicting records.
    if (!conflicts.empty()) {
        std::string group = conflicts.front().table;
        throw CloudConflict(std::move(group), std::move(conflicts));
    }

    Json normalizedResult = normalize(std::move(result));
    // The merged copy must pass the same gate as a backup file before anybody applies or commits it.
    (void)ledger::LedgerDocument::parse(normalizedResult);
    return normalizedResult;
}

std::vector<RenamedClash> CloudSnapshot::healUniqueClashes(Json &merged, const Json &cloud, std::int64_t nowMs)
{
    std::vector<RenamedClash> renamed;
    // Only these two table and field pairs are healed. Category names get a bracketed number, and
    // barcodes a dash and a number.
    for (auto [table, field, nameStyle] : {std::tuple{"product_categories", "name", true},
                                           std::tuple{"catalog_products", "barcode", false}}) {
        // A merged snapshot without the table, or with a non-array, is left alone.
        if (!merged.contains(table) || !merged[table].is_array())
            continue;
        auto healed = healTable(merged[table], tableOf(cloud, table), table, field, nameStyle, nowMs);
        renamed.insert(renamed.end(), healed.begin(), healed.end());
    }
    return renamed;
}

} // namespace marqen::sync
