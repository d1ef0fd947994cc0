#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace marqen::sync {

// Both devices changed the same record group (a table name, or "business_profile") in different ways.
class CloudConflict : public std::runtime_error
{
public:
    explicit CloudConflict(std::string group);

    [[nodiscard]] const std::string &group() const { return m_group; }

private:
    std::string m_group;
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
};

} // namespace marqen::sync
