#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace marqen::backup {

// A backup of the older layout turned into the current tables. Records get name-based identifiers, so the same
// file always converts to the same rows.
struct LegacyConversion
{
    // Product photos still to convert: the product's row index in "catalog_products" and the old data URL.
    struct Image
    {
        std::size_t row = 0;
        std::string dataUrl;
    };

    nlohmann::ordered_json tables = nlohmann::ordered_json::object();
    nlohmann::ordered_json businessProfile = nlohmann::ordered_json::object();
    std::vector<QString> notes;
    std::vector<Image> images;
};

// `root`: the decoded file; `data`: its "data" object (or the root). Refuses with FormatError.
[[nodiscard]] LegacyConversion convertLegacyBackup(const nlohmann::ordered_json &root,
                                                   const nlohmann::ordered_json &data);

} // namespace marqen::backup
