#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace marqen::sync {

// How the owner settles a conflict: this device's version goes to the cloud, or the cloud's replaces it here.
enum class ConflictChoice { KeepMine, TakeCloud };

// One record two devices changed in different ways, as the merge found it: the three versions and what a person
// needs to recognise it. Rows that are missing on a side are null there.
struct SyncConflict
{
    using Json = nlohmann::ordered_json;

    struct Field
    {
        std::string name;
        Json mine;  // this device's value (null when absent)
        Json cloud; // the cloud's value (null when absent)
    };

    std::string table; // a snapshot table, or "business_profile"
    std::string key;   // the row key; "business_profile" for the shop profile
    std::string label;
    std::vector<Field> fields;
    Json base;
    Json mine;
    Json cloud;
    bool moneyRecord = false;

    static constexpr std::string_view kProfile = "business_profile";

    // Stable across runs for the same record, so a listed conflict can be named later: "table:key".
    [[nodiscard]] std::string id() const;

    // A conflict on a row of `table` (rows are null when absent on a side).
    [[nodiscard]] static SyncConflict forRow(std::string_view table, std::string key, Json base, Json mine,
                                             Json cloud);
    // A conflict on the shop profile; the three are the profiles' travelling members.
    [[nodiscard]] static SyncConflict forProfile(Json base, Json mine, Json cloud);

    // Ledger entries, payments, invoice items and invoice terms: never rewritten to settle a conflict.
    [[nodiscard]] static bool isMoneyTable(std::string_view table);
    // The cloud keeps a posted invoice unchangeable, so this device's version of it can never replace the cloud's:
    // only "take the cloud's" settles it.
    [[nodiscard]] bool cloudOnly() const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] static SyncConflict fromJson(const Json &json);
};

} // namespace marqen::sync
