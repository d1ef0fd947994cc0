#pragma once

#include <QVariant>
#include <QVariantMap>

#include <nlohmann/json.hpp>

namespace marqen {

// Settings-store values (QVariant trees) to JSON and back. Integers stay integers, texts stay texts; an invalid
// or null variant is JSON null.
[[nodiscard]] nlohmann::ordered_json jsonFromVariant(const QVariant &value);
[[nodiscard]] QVariant variantFromJson(const nlohmann::ordered_json &value);
[[nodiscard]] QVariantMap variantMapFromJson(const nlohmann::ordered_json &object);

} // namespace marqen
