#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

namespace marqen::ledger {

// The whole ledger as one document of the current layout (schema version 3): one array of rows per snapshot
// table, in the table list's order, and the shop profile. Backup files, the cloud snapshot and a merge result are
// all read through it. Every refusal is a FormatError with the message shown to the user.
class LedgerDocument
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr int kSchemaVersion = 3;

    // Reads the tables from `root`, or from its "data" object when it has one, stamps every row with the one
    // workspace and validates the result.
    [[nodiscard]] static LedgerDocument parse(const Json &root);
    // Tables already in the current layout (an older file converted), validated.
    [[nodiscard]] static LedgerDocument fromTables(Json tables, Json businessProfile);

    // Keys, fields, amounts, references and the ledger's agreement with invoices and payments.
    void validate() const;

    // Keyed by table name, one array of rows each, in the snapshot table order.
    [[nodiscard]] const Json &tables() const { return m_tables; }
    [[nodiscard]] Json &tables() { return m_tables; }
    [[nodiscard]] const Json &businessProfile() const { return m_businessProfile; }
    // What all customers owe together, by the balance rule over every ledger entry.
    [[nodiscard]] std::int64_t balanceMinor() const;
    [[nodiscard]] std::size_t count(std::string_view table) const;

private:
    LedgerDocument() = default;

    Json m_tables;
    Json m_businessProfile = Json::object();
};

} // namespace marqen::ledger
