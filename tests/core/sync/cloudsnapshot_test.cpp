/*
 * Tests the pure snapshot functions used by cloud sync: canonical text, equality, normalization,
 * three-way merge, conflict reporting and the healing of unique-value clashes. Small builders make
 * customer, category, product, invoice and payment rows with the full column set of their tables.
 * The `with` helper replaces or appends rows by the table's key and normalizes again, so each test
 * starts from a valid snapshot. Merge tests pass baseline, local and cloud snapshots and check
 * either the merged rows by name or the CloudConflict thrown. The last test checks algebraic laws
 * of merge over random edits that never touch the same row.
 */
#include "core/sync/cloudsnapshot.h"
#include "core/ledger/snapshottables.h"
#include "core/base/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

namespace marqen::sync {
namespace {

using ledger::findSnapshotTable;
using ledger::kSnapshotTables;
using ledger::SnapshotTable;

using Json = CloudSnapshot::Json;

// Version defaults to 0; cases that build a row with version 1 use it to stand for an edit of the
// base row.
Json customer(const std::string &id, const std::string &name, std::int64_t version = 0)
{
    return Json{{"id", id},           {"workspace_id", "default"}, {"name", name},
                {"phone", nullptr},   {"notes", nullptr},          {"version", version},
                {"created_at", 1000}, {"updated_at", 1000},        {"deleted_at", nullptr}};
}

// Fixed timestamps and version 0, so two categories with the same id and name are equal rows.
Json category(const std::string &id, const std::string &name)
{
    return Json{{"id", id},           {"workspace_id", "default"}, {"name", name},      {"created_at", 1},
                {"updated_at", 1},    {"version", 0},              {"deleted_at", nullptr}};
}

// The snapshot with each row put in place of the row of the same key, or added.
Json with(Json snapshot, const std::string &table, std::vector<Json> rows)
{
    // The key column name comes from the snapshot table registry, so `table` must be one that the
    // registry lists.
    const std::string key(findSnapshotTable(table)->key);
    for (Json &row : rows) {
        // operator[] creates the table member if the snapshot lacks it, so rows can be added to a
        // table that was never set.
        Json &array = snapshot[table];
        auto it = std::find_if(array.begin(), array.end(), [&](const Json &r) { return r.at(key) == row.at(key); });
        if (it != array.end())
            *it = std::move(row);
        else
            array.push_back(std::move(row));
    }
    // Normalizing puts an appended row back in key order; for example, adding "c" to rows "a" and
    // "b" gives a, b, c.
    return CloudSnapshot::normalize(snapshot);
}

// Names in row order, which after normalize is key order; tests compare these lists directly.
std::vector<std::string> names(const Json &snapshot, const std::string &table)
{
    std::vector<std::string> out;
    for (const Json &row : snapshot.at(table))
        out.push_back(row.at("name").get<std::string>());
    return out;
}

TEST(CloudSnapshotCanonical, WritesKeysInUtf16OrderWithoutWhitespace)
{
    struct Case
    {
        Json value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Json::parse(R"({"b":1,"a":[true,null,"x"],"c":{"z":-5,"y":2.5}})"),
         R"({"a":[true,null,"x"],"b":1,"c":{"y":2.5,"z":-5}})"},
        // U+1F600 (a surrogate pair in UTF-16) sorts before U+FB01, although its UTF-8 bytes sort after.
        {Json::parse("{\"\xEF\xAC\x81\":1,\"\xF0\x9F\x98\x80\":2,\"~\":3}"),
         "{\"~\":3,\"\xF0\x9F\x98\x80\":2,\"\xEF\xAC\x81\":1}"},
        {Json("quote\" back\\ tab\t nl\n bell\x07 عربي"), "\"quote\\\" back\\\\ tab\\t nl\\n bell\\u0007 عربي\""},
        {Json::array(), "[]"},
        {Json::object(), "{}"},
        {Json(std::uint64_t{18446744073709551615ULL}), "18446744073709551615"},
        {Json(std::int64_t{-9007199254740991}), "-9007199254740991"},
        {Json(), "null"},
    };
    // Streaming the dump on failure names the case that broke.
    for (const Case &c : cases)
        EXPECT_EQ(CloudSnapshot::canonical(c.value), c.text) << c.value.dump();
}

// A random JSON value with the shapes snapshots have, and a copy with every object's members shuffled.
Json randomValue(std::mt19937 &rng, int depth)
{
    // At depth 0 only kinds 0 to 5 are drawn, all of them scalars, so the recursion stops; above
    // that depth, arrays (kind 6) and objects (kind 7) can appear too.
    std::uniform_int_distribution<int> kind(0, depth > 0 ? 7 : 5);
    // A small fixed pool, also used for object keys, so random objects often share keys and
    // independent draws are sometimes equal.
    static const std::vector<std::string> texts = {"", "a", "b", "ab", "عميل", "\xF0\x9F\x98\x80", "\xEF\xAC\x81",
                                                   "x\"y", "1"};
    switch (kind(rng)) {
    case 0:
        return nullptr;
    case 1:
        return std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    case 2:
        // Signed and unsigned integers overlap in 0 to 3, so equal values of either signedness
        // meet in the comparisons.
        return std::int64_t{std::uniform_int_distribution<int>(-3, 3)(rng)};
    case 3:
        return std::uint64_t(std::uniform_int_distribution<int>(0, 3)(rng));
    case 4:
        // 1.0 can sit beside the integer 1, which the checks after the loop show is a different
        // value.
        return std::uniform_int_distribution<int>(0, 1)(rng) == 1 ? 1.0 : 0.5;
    case 5:
        return texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(rng)];
    case 6: {
        Json array = Json::array();
        for (int i = std::uniform_int_distribution<int>(0, 3)(rng); i > 0; --i)
            array.push_back(randomValue(rng, depth - 1));
        return array;
    }
    default: {
        Json object = Json::object();
        // Keys from the pool can repeat, and operator[] overwrites, so an object can end up with
        // fewer members than i.
        for (int i = std::uniform_int_distribution<int>(0, 3)(rng); i > 0; --i)
            object[texts[std::uniform_int_distribution<std::size_t>(0, texts.size() - 1)(rng)]] =
                randomValue(rng, depth - 1);
        return object;
    }
    }
}

// Rebuilds the value with array order kept but object members inserted in shuffled order; Json
// keeps insertion order here (the normalize test reads it back), so the copy differs only in
// member order.
Json shuffledMembers(const Json &value, std::mt19937 &rng)
{
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json &item : value)
            out.push_back(shuffledMembers(item, rng));
        return out;
    }
    // Scalars are returned as they are.
    if (!value.is_object())
        return value;
    std::vector<std::string> keys;
    for (auto it = value.begin(); it != value.end(); ++it)
        keys.push_back(it.key());
    // Shuffling with the shared engine keeps the whole run reproducible from the seed.
    std::shuffle(keys.begin(), keys.end(), rng);
    Json out = Json::object();
    for (const std::string &key : keys)
        out[key] = shuffledMembers(value.at(key), rng);
    return out;
}

TEST(CloudSnapshotCanonical, SameAgreesWithCanonicalTextAndIgnoresMemberOrder)
{
    // A fixed seed makes any failure reproducible.
    std::mt19937 rng(20261216);
    int equalPairs = 0;
    for (int i = 0; i < 4000; ++i) {
        const Json a = randomValue(rng, 3);
        // Every third pair is a reordered copy, which must be equal; the other pairs are
        // independent draws, which are equal only by chance.
        const Json b = i % 3 == 0 ? shuffledMembers(a, rng) : randomValue(rng, 3);
        const bool byText = CloudSnapshot::canonical(a) == CloudSnapshot::canonical(b);
        // same must give exactly the answer that comparing canonical texts gives; ASSERT stops at
        // the first disagreement, so the message names one pair.
        ASSERT_EQ(CloudSnapshot::same(a, b), byText) << a.dump() << " vs " << b.dump();
        equalPairs += byText;
        if (i % 3 == 0) {
            ASSERT_TRUE(byText) << a.dump();
        }
    }
    // The forced pairs alone are 1334 (i = 0, 3, …, 3999), so more than 1300 confirms the equal
    // branch was really exercised.
    EXPECT_GT(equalPairs, 1300);
    // Integers compare by value whatever their stored signedness; a fraction is another text.
    EXPECT_TRUE(CloudSnapshot::same(Json(std::int64_t{5}), Json(std::uint64_t{5})));
    // These share a bit pattern but differ as values.
    EXPECT_FALSE(CloudSnapshot::same(Json(std::int64_t{-1}), Json(std::uint64_t{18446744073709551615ULL})));
    EXPECT_FALSE(CloudSnapshot::same(Json(1), Json(1.0)));
}

TEST(CloudSnapshotNormalize, KeepsOnlyTheSnapshotMembersInOrderAndSortsRows)
{
    // Carries members a snapshot does not keep (exported_at, sync_outbox, import_archives) and
    // profile keys that normalize drops (paper, printer).
    Json local = Json::parse(R"({"workspace_id":"default","exported_at":"2026-01-01T00:00:00",
        "sync_outbox":[{"operation_id":"o"}],"import_archives":[],
        "business_profile":{"paper":"80","logo":null,"name":"محل","printer":"x"}})");
    // c1, c10 and c2 are out of order on purpose; string order puts c10 before c2.
    local["customers"] = Json::array({customer("c2", "B"), customer("c10", "C"), customer("c1", "A")});
    const Json before = local;

    const Json normal = CloudSnapshot::normalize(local);
    // normalize works on a copy and leaves its input unchanged.
    EXPECT_EQ(local, before);

    std::vector<std::string> members;
    for (auto it = normal.begin(); it != normal.end(); ++it)
        members.push_back(it.key());
    // Expected member order: schema_version, business_profile, then every registry table in
    // registry order, present even when empty, as invoice_items shows.
    std::vector<std::string> expected = {"schema_version", "business_profile"};
    for (const SnapshotTable &t : kSnapshotTables)
        expected.emplace_back(t.name);
    EXPECT_EQ(members, expected);
    EXPECT_EQ(normal.at("schema_version"), 3);
    // Only name and logo survive from the profile, with name first even though it came after paper
    // in the input.
    EXPECT_EQ(normal.at("business_profile").dump(), R"({"name":"محل","logo":null})");
    EXPECT_EQ(names(normal, "customers"), (std::vector<std::string>{"A", "C", "B"})); // c1 < c10 < c2
    EXPECT_TRUE(normal.at("invoice_items").empty());
    // An empty object normalizes to the same snapshot as the empty one.
    EXPECT_TRUE(CloudSnapshot::same(CloudSnapshot::normalize(Json::object()), CloudSnapshot::empty()));

    // Reordered rows and reordered members of a row give the same snapshot.
    std::mt19937 rng(7);
    Json reordered = shuffledMembers(local, rng);
    // Reversed rows on top of shuffled members: normalize must undo both.
    std::reverse(reordered["customers"].begin(), reordered["customers"].end());
    EXPECT_TRUE(CloudSnapshot::same(CloudSnapshot::normalize(reordered), normal));
}

TEST(CloudSnapshotMerge, TakesEachSidesOwnChanges)
{
    // The baseline every case shares: customers a and b, both at version 0.
    const Json base = with(CloudSnapshot::empty(), "customers", {customer("a", "A"), customer("b", "B")});

    // Three empty sides merge to the empty snapshot.
    EXPECT_TRUE(CloudSnapshot::same(
        CloudSnapshot::merge(CloudSnapshot::empty(), CloudSnapshot::empty(), CloudSnapshot::empty()),
        CloudSnapshot::empty()));

    struct Case
    {
        const char *name;
        Json local;
        Json cloud;
        std::vector<std::string> customers;
    };
    // Each case changes local, cloud or both relative to base, with changes that are disjoint or
    // identical, so none conflicts; the expected names are in key order.
    const std::vector<Case> cases = {
        {"only in the cloud", base, with(base, "customers", {customer("c", "C")}), {"A", "B", "C"}},
        {"only on this device", with(base, "customers", {customer("c", "C")}), base, {"A", "B", "C"}},
        {"changed in the cloud", base, with(base, "customers", {customer("a", "A2", 1)}), {"A2", "B"}},
        {"changed here", with(base, "customers", {customer("b", "B2", 1)}), base, {"A", "B2"}},
        {"different rows changed on each side", with(base, "customers", {customer("b", "B2", 1)}),
         with(base, "customers", {customer("a", "A2", 1)}), {"A2", "B2"}},
        {"the same change on both sides", with(base, "customers", {customer("a", "A2", 1)}),
         with(base, "customers", {customer("a", "A2", 1)}), {"A2", "B"}},
        {"the same new row on both sides", with(base, "customers", {customer("c", "C")}),
         with(base, "customers", {customer("c", "C")}), {"A", "B", "C"}},
    };
    for (const Case &c : cases) {
        // The merged names must match the expected list in the same order.
        const Json merged = CloudSnapshot::merge(base, c.local, c.cloud);
        EXPECT_EQ(names(merged, "customers"), c.customers) << c.name;
    }
}

TEST(CloudSnapshotMerge, ConflictsNameTheirRecordGroup)
{
    const Json base = with(CloudSnapshot::empty(), "product_categories", {category("k", "Food")});
    // Base with its only category replaced by `row`.
    const auto replaced = [&](const Json &row) {
        Json s = base;
        s["product_categories"] = Json::array({row});
        return s;
    };
    // The empty snapshot stands for the row having been removed on that side.
    const Json gone = CloudSnapshot::empty();

    struct Case
    {
        const char *name;
        Json baseline;
        Json local;
        Json cloud;
        std::string group;
    };
    // Both sides set the profile name to different values, which makes a conflict inside
    // business_profile rather than in a table.
    Json profileBase = CloudSnapshot::empty();
    profileBase["business_profile"] = {{"name", "A"}};
    Json profileLocal = profileBase;
    profileLocal["business_profile"]["name"] = "B";
    Json profileCloud = profileBase;
    profileCloud["business_profile"]["name"] = "C";
    // A row removed on one side and unchanged on the other is still a conflict, not a deletion; so
    // is the same key created on both sides with different content.
    const std::vector<Case> cases = {
        {"edited differently", base, replaced(category("k", "Drinks")), replaced(category("k", "Toys")),
         "product_categories"},
        {"missing here", base, gone, base, "product_categories"},
        {"missing in the cloud", base, base, gone, "product_categories"},
        {"created on both with different content", gone, replaced(category("k", "Drinks")),
         replaced(category("k", "Toys")), "product_categories"},
        {"shop name changed on both", profileBase, profileLocal, profileCloud, "business_profile"},
    };
    for (const Case &c : cases) {
        try {
            (void)CloudSnapshot::merge(c.baseline, c.local, c.cloud);
            ADD_FAILURE() << c.name << ": no conflict";
        } catch (const CloudConflict &conflict) {
            EXPECT_EQ(conflict.group(), c.group) << c.name;
            // The message embeds the group name inside fixed text, which is checked exactly.
            EXPECT_EQ(std::string(conflict.what()), "يوجد تعارض بين جهازين في سجل " + c.group
                                                        + ". التغييرات المحلية محفوظة؛ راجع السجل قبل المزامنة.");
        }
    }
}

Json product(const std::string &id, const std::string &category, const std::string &barcode,
             const std::string &name = "P", Json deletedAt = nullptr)
{
    // The full column set of catalog_products, so a merged ledger with these rows validates;
    // deletedAt lets a caller archive a product.
    return Json{{"id", id},          {"workspace_id", "default"}, {"category_id", category},
                {"barcode", barcode}, {"name", name},              {"price_minor", 100},
                {"image_webp", nullptr}, {"description", nullptr}, {"created_at", 1},
                {"updated_at", 1},   {"version", 0},              {"deleted_at", deletedAt}};
}

Json invoiceOf(const std::string &id, const std::string &customerId, const std::string &notes)
{
    // Full invoice row; only notes varies between sides in the conflict test.
    return Json{{"id", id},          {"workspace_id", "default"}, {"customer_id", customerId},
                {"invoice_number", nullptr}, {"status", "posted"}, {"total_minor", 500},
                {"discount_minor", 0}, {"notes", notes},         {"is_manual_amount", 1},
                {"invoice_date", 1},  {"due_date", nullptr},      {"version", 0},
                {"created_at", 1},    {"updated_at", 1},          {"deleted_at", nullptr}};
}

Json paymentOf(const std::string &id, const std::string &customerId, const std::string &notes)
{
    // idempotency_key reuses the id, so each payment gets a distinct one.
    return Json{{"id", id},         {"workspace_id", "default"}, {"customer_id", customerId},
                {"amount_minor", 700}, {"notes", notes},         {"payment_date", 1},
                {"idempotency_key", id}, {"version", 0},         {"created_at", 1},
                {"updated_at", 1},  {"deleted_at", nullptr}};
}

// Every conflicting record is reported with what a person recognises it by, not only the first group.
TEST(CloudSnapshotMerge, AConflictListsEveryRecordWithItsLabelAndDifferingFields)
{
    // A UUID-shaped id; the label expected below is the part before its first dash.
    const std::string invoiceId = "0a1b2c3d-1111-4222-8333-444455556666";
    Json base = with(CloudSnapshot::empty(), "customers", {customer("c1", "سامي"), customer("c2", "منى")});
    base = with(base, "invoices", {invoiceOf(invoiceId, "c1", "")});
    base = with(base, "payments", {paymentOf("p1", "c1", "")});
    // Profile with a phone that the two sides then set to different values.
    base["business_profile"] = {{"name", "محل"}, {"phone", "1"}};

    Json local = with(base, "customers", {customer("c1", "سامي أحمد", 1)});
    local = with(local, "invoices", {invoiceOf(invoiceId, "c1", "هنا")});
    local = with(local, "payments", {paymentOf("p1", "c1", "هنا")});
    local["customers"].erase(1); // c2 is missing here
    local["business_profile"]["phone"] = "2";
    Json cloud = with(base, "customers", {customer("c1", "سامي علي", 1)});
    cloud = with(cloud, "invoices", {invoiceOf(invoiceId, "c1", "هناك")});
    cloud = with(cloud, "payments", {paymentOf("p1", "c1", "هناك")});
    cloud["business_profile"]["phone"] = "3";

    try {
        (void)CloudSnapshot::merge(base, CloudSnapshot::normalize(local), cloud);
        FAIL() << "no conflict";
    } catch (const CloudConflict &conflict) {
        // group() still names the first conflicting group, customers, while records() holds all
        // five conflicts.
        EXPECT_EQ(conflict.group(), "customers");
        struct Expected
        {
            std::string id;
            std::string label;
            std::vector<std::string> fields;
            bool money;
        };
        // Records come in table order with the profile last. The label is the local customer name,
        // the invoice id's first segment, the payment id, or the profile's fixed title. For c2,
        // which is absent here, the fields are its non-null columns in row order; the null phone,
        // notes and deleted_at are not listed.
        const std::vector<Expected> expected = {
            {"customers:c1", "سامي أحمد", {"name"}, false},
            {"customers:c2", "منى", {"id", "workspace_id", "name", "version", "created_at", "updated_at"}, false},
            {"invoices:" + invoiceId, "0a1b2c3d", {"notes"}, false},
            {"payments:p1", "p1", {"notes"}, true},
            {"business_profile", "بيانات النشاط", {"phone"}, false},
        };
        // ASSERT, so the indexed reads below never run past the list.
        ASSERT_EQ(conflict.records().size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const SyncConflict &record = conflict.records()[i];
            EXPECT_EQ(record.id(), expected[i].id);
            EXPECT_EQ(record.label, expected[i].label) << expected[i].id;
            EXPECT_EQ(record.moneyRecord, expected[i].money) << expected[i].id;
            std::vector<std::string> fields;
            for (const SyncConflict::Field &field : record.fields)
                fields.push_back(field.name);
            EXPECT_EQ(fields, expected[i].fields) << expected[i].id;
            // Stored and read back unchanged.
            EXPECT_EQ(SyncConflict::fromJson(record.toJson()).toJson().dump(), record.toJson().dump());
        }
        const SyncConflict &edited = conflict.records()[0];
        EXPECT_EQ(edited.fields[0].mine, "سامي أحمد");
        EXPECT_EQ(edited.fields[0].cloud, "سامي علي");
        // A record missing on this side has null as its local copy.
        EXPECT_TRUE(conflict.records()[1].mine.is_null());
        // Profile field values are each side's phone text.
        EXPECT_EQ(conflict.records()[4].fields[0].mine, "2");
        EXPECT_EQ(conflict.records()[4].fields[0].cloud, "3");
    }
}

TEST(CloudSnapshotHeal, UniqueNamesAndBarcodesOfTwoDevicesGiveWayOnThisDevice)
{
    // A snapshot holding only the given categories, normalized.
    const auto categories = [](std::vector<Json> rows) {
        return with(CloudSnapshot::empty(), "product_categories", std::move(rows));
    };
    struct Case
    {
        const char *name;
        Json merged;
        Json cloud;
        // (id, field, new value) of every renamed row
        std::vector<std::tuple<std::string, std::string, std::string>> renamed;
    };
    // The cloud side holds only "z-cloud"; the merged side has a same-named "a-mine" as well.
    const Json drinksCloud = categories({category("z-cloud", "مشروبات")});
    const Json bothDrinks = categories({category("a-mine", "مشروبات"), category("z-cloud", "مشروبات")});
    // Products in the two clashing categories also share barcode 123, so one case must rename in
    // both tables.
    Json withProducts = with(bothDrinks, "catalog_products",
                             {product("p-mine", "a-mine", "123"), product("q-cloud", "z-cloud", "123")});
    Json productsCloud = with(drinksCloud, "catalog_products", {product("q-cloud", "z-cloud", "123")});
    // The row also present in cloud keeps its value, and the other takes a suffix. Names are
    // checked without regard to ASCII case, and the suffix counts up past values in use: X (2) is
    // taken, so X (3). Archived rows do not count, and barcodes get "-2" instead of " (2)".
    const std::vector<Case> cases = {
        {"category created on both: the cloud's keeps the name, whatever the key order", bothDrinks, drinksCloud,
         {{"a-mine", "name", "مشروبات (2)"}}},
        {"ASCII case does not make a name different", categories({category("a", "Food"), category("b", "FOOD")}),
         categories({category("b", "FOOD")}), {{"a", "name", "Food (2)"}}},
        {"the suffix skips names in use",
         categories({category("a", "X"), category("b", "X"), category("c", "X (2)")}),
         categories({category("b", "X"), category("c", "X (2)")}), {{"a", "name", "X (3)"}}},
        {"an archived row holds no name",
         categories({category("a", "X"), [] {
                         Json row = category("b", "X");
                         row["deleted_at"] = 5;
                         return row;
                     }()}),
         CloudSnapshot::empty(), {}},
        {"same barcode on two products", withProducts, productsCloud,
         {{"a-mine", "name", "مشروبات (2)"}, {"p-mine", "barcode", "123-2"}}},
        {"no clash", categories({category("a", "X"), category("b", "Y")}), CloudSnapshot::empty(), {}},
    };
    for (const Case &c : cases) {
        Json merged = c.merged;
        // Heals merged in place and returns the renames; 5000 is the time given to renamed rows,
        // checked below as updated_at.
        const std::vector<RenamedClash> renamed = CloudSnapshot::healUniqueClashes(merged, c.cloud, 5000);
        ASSERT_EQ(renamed.size(), c.renamed.size()) << c.name;
        for (std::size_t i = 0; i < renamed.size(); ++i) {
            const auto &[id, field, value] = c.renamed[i];
            EXPECT_EQ(renamed[i].id, id) << c.name;
            EXPECT_EQ(renamed[i].field, field) << c.name;
            EXPECT_EQ(renamed[i].to, value) << c.name;
            // Each rename is found again in the healed snapshot by table and id, carrying the new
            // value.
            const Json &rows = merged.at(renamed[i].table);
            const auto row = std::find_if(rows.begin(), rows.end(), [&](const Json &r) { return r.at("id") == id; });
            ASSERT_NE(row, rows.end()) << c.name;
            EXPECT_EQ(row->at(field), value) << c.name;
            // Travels like an edit.
            EXPECT_EQ(row->at("version"), 1) << c.name;
            EXPECT_EQ(row->at("updated_at"), 5000) << c.name;
        }
        // No row is lost.
        for (const char *table : {"product_categories", "catalog_products"})
            EXPECT_EQ(merged.at(table).size(), c.merged.at(table).size()) << c.name;
    }
}

TEST(CloudSnapshotMerge, ProfileMembersMergeOneByOne)
{
    Json base = CloudSnapshot::empty();
    // Three profile members, each changed on at most one side.
    base["business_profile"] = {{"name", "محل"}, {"phone", "1"}, {"logo", nullptr}};
    Json local = base;
    local["business_profile"]["logo"] = "UE5H";
    Json cloud = base;
    cloud["business_profile"]["phone"] = "2";
    cloud["business_profile"]["address"] = nullptr;

    const Json merged = CloudSnapshot::merge(base, local, cloud);
    // Cloud's new phone and added address and local's new logo all arrive; the unchanged name is
    // kept.
    EXPECT_EQ(merged.at("business_profile").dump(), R"({"name":"محل","phone":"2","address":null,"logo":"UE5H"})");
}

TEST(CloudSnapshotMerge, AMergedLedgerThatDoesNotValidateIsRefused)
{
    // A payment of a customer nobody has.
    Json local = CloudSnapshot::empty();
    local["payments"] = Json::array({Json{{"id", "p"},
                                          {"workspace_id", "default"},
                                          {"customer_id", "ghost"},
                                          {"amount_minor", 100},
                                          {"notes", nullptr},
                                          {"payment_date", 1},
                                          {"idempotency_key", "p"},
                                          {"version", 0},
                                          {"created_at", 1},
                                          {"updated_at", 1},
                                          {"deleted_at", nullptr}}});
    // No row conflicts here; the throw comes from validating the merged ledger, whose payment
    // names a customer_id that no customer has.
    EXPECT_THROW((void)CloudSnapshot::merge(CloudSnapshot::empty(), local, CloudSnapshot::empty()), FormatError);

    Json duplicated = CloudSnapshot::empty();
    // Two rows with the same key in one table also fail validation.
    duplicated["customers"] = Json::array({customer("a", "A"), customer("a", "B")});
    EXPECT_THROW((void)CloudSnapshot::merge(CloudSnapshot::empty(), duplicated, CloudSnapshot::empty()), FormatError);
}

// Random edits of a random ledger of customers, categories and products, for the merge laws.
struct Edits
{
    // The one engine behind every random choice, so the run is fixed by the seed given at
    // construction.
    std::mt19937 rng;

    // Builds `customers` customers and `categories` category–product pairs, with product i in
    // category i, a distinct barcode, and price 100·i.
    Json ledger(int customers, int categories)
    {
        Json s = CloudSnapshot::empty();
        for (int i = 0; i < customers; ++i)
            s["customers"].push_back(customer("c" + std::to_string(i), "name" + std::to_string(i)));
        for (int i = 0; i < categories; ++i) {
            s["product_categories"].push_back(category("k" + std::to_string(i), "cat" + std::to_string(i)));
            s["catalog_products"].push_back(Json{{"id", "p" + std::to_string(i)},
                                                 {"workspace_id", "default"},
                                                 {"category_id", "k" + std::to_string(i)},
                                                 {"barcode", "b" + std::to_string(i)},
                                                 {"name", "product"},
                                                 {"price_minor", 100 * i},
                                                 {"image_webp", nullptr},
                                                 {"description", nullptr},
                                                 {"created_at", 1},
                                                 {"updated_at", 1},
                                                 {"version", 0},
                                                 {"deleted_at", nullptr}});
        }
        return CloudSnapshot::normalize(s);
    }

    // Edits rows whose index is in `owned` (a parity class), so two editors never touch the same row.
    Json edit(const Json &base, int parity, const std::string &tag)
    {
        // Works on a copy of base, so base stays unchanged for the other side's edit.
        Json s = base;
        for (const char *table : {"customers", "product_categories", "catalog_products"}) {
            Json &rows = s[table];
            // Only positions of the given parity are renamed, each with chance 0.3. Both sides
            // start from the same normalized base, so a position means the same row on each side.
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (int(i % 2) == parity && std::bernoulli_distribution(0.3)(rng))
                    rows[i]["name"] = tag + std::to_string(i);
        }
        // Half the time adds a customer "new-L" or "new-C", distinct per side, so additions never
        // clash.
        if (std::bernoulli_distribution(0.5)(rng))
            s["customers"].push_back(customer("new-" + tag, tag));
        return CloudSnapshot::normalize(s);
    }
};

TEST(CloudSnapshotMerge, Laws)
{
    // Seeded engine, so the sixty rounds are the same on every run.
    Edits edits{std::mt19937(42)};
    for (int round = 0; round < 60; ++round) {
        // 1 to 9 customers and 0 to 4 category pairs, cycling with the round.
        const Json base = edits.ledger(1 + round % 9, round % 5);
        const Json local = edits.edit(base, 0, "L");
        const Json cloud = edits.edit(base, 1, "C");

        // Nothing changed anywhere, or only here: the local copy. Only in the cloud: the cloud copy.
        EXPECT_TRUE(CloudSnapshot::same(CloudSnapshot::merge(base, base, base), base));
        EXPECT_TRUE(CloudSnapshot::same(CloudSnapshot::merge(base, local, base), local));
        EXPECT_TRUE(CloudSnapshot::same(CloudSnapshot::merge(base, base, cloud), cloud));
        // Changes that do not touch each other merge the same whichever side holds which.
        const Json both = CloudSnapshot::merge(base, local, cloud);
        // Swapping which side is local and which is cloud gives the same merge.
        EXPECT_TRUE(CloudSnapshot::same(both, CloudSnapshot::merge(base, cloud, local)));
        // And the result carries every change: merging it again with either side changes nothing.
        EXPECT_TRUE(CloudSnapshot::same(CloudSnapshot::merge(local, both, local), both));
        // Same check, with the cloud copy as both baseline and one side.
        EXPECT_TRUE(CloudSnapshot::same(CloudSnapshot::merge(cloud, cloud, both), both));
        // Every row a side renamed or added (names starting with its tag, L or C) must appear
        // unchanged in the merged ledger; base names such as name0, cat0 and product never match a
        // tag.
        for (const char *table : {"customers", "product_categories", "catalog_products"})
            for (const Json *side : {&local, &cloud})
                for (const Json &row : side->at(table))
                    if (row.at("name").get<std::string>().starts_with(side == &local ? "L" : "C")) {
                        bool found = false;
                        for (const Json &merged : both.at(table))
                            found = found || CloudSnapshot::same(merged, row);
                        EXPECT_TRUE(found) << table << " " << row.dump();
                    }
    }
}

} // namespace
} // namespace marqen::sync
