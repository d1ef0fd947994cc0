#pragma once

#include "core/sync/syncconflict.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace marqen::sync {

// Both devices changed the same record group (a table name, or "business_profile") in different ways. The
// message names the first such group; `records` lists every conflicting record of the merge.
class CloudConflict : public std::runtime_error
{
public:
    explicit CloudConflict(std::string group, std::vector<SyncConflict> records = {});

    [[nodiscard]] const std::string &group() const { return m_group; }
    [[nodiscard]] const std::vector<SyncConflict> &records() const { return m_records; }

private:
    std::string m_group;
    std::vector<SyncConflict> m_records;
};

// A unique category name or product barcode two devices both used, settled by giving this device's row a new one.
struct RenamedClash
{
    std::string table; // "product_categories" or "catalog_products"
    std::string id;
    std::string field; // "name" or "barcode"
    std::string from;
    std::string to;
};

// The account's ledger as one JSON document: its normalised form, the canonical text two snapshots are compared
// by, and the three-way merge of baseline, local and cloud copies. Stateless.
class CloudSnapshot
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr int kSchemaVersion = 3;

    [[nodiscard]] static Json empty();
    // A new normalised snapshot from a local export, a decoded cloud document or a merge result.
    [[nodiscard]] static Json normalize(const Json &snapshotLike);
    // The same, taking the rows over instead of copying them.
    [[nodiscard]] static Json normalize(Json &&snapshotLike);
    // The snapshot of this device: a local export with the account's shop profile put in, normalised.
    [[nodiscard]] static Json fromLocalExport(Json exported, Json businessProfile);
    // Keys sorted by UTF-16 code units, no whitespace; for comparing only.
    [[nodiscard]] static std::string canonical(const Json &value);
    [[nodiscard]] static bool same(const Json &a, const Json &b);
    // Throws CloudConflict, or FormatError when the merged result does not validate as a backup.
    [[nodiscard]] static Json merge(const Json &baseline, const Json &local, const Json &cloud);
    // Live categories sharing a name, or live products sharing a barcode (ASCII case folded, as the local unique
    // indexes compare), after a merge of rows created on two devices. The row whose value came from the cloud keeps
    // it; every other row of the clash gets a visible suffix (" (2)", " (3)"… on names, "-2", "-3"… on barcodes),
    // one more `version` and `updated_at` `nowMs` (or later), so the change travels like an edit. No row is lost.
    static std::vector<RenamedClash> healUniqueClashes(Json &merged, const Json &cloud, std::int64_t nowMs);
};

} // namespace marqen::sync
