#pragma once

#include "core/base/moneyutils.h"

#include <QString>

#include <cstdint>
#include <optional>

// Plain records of the product catalog as its watched queries read them.
namespace marqen::ledger {

struct ProductCategory
{
    QString id;
    QString name;

    friend bool operator==(const ProductCategory &, const ProductCategory &) = default;
};

struct CatalogProduct
{
    QString id;
    QString categoryId;
    QString categoryName;
    QString barcode;
    QString name;
    std::int64_t priceMinor = 0;
    // Base64 text of a WebP picture.
    std::optional<QString> photo;
    std::optional<QString> description;

    [[nodiscard]] QString formattedPrice() const { return base::MoneyUtils::formatMinor(priceMinor); }

    friend bool operator==(const CatalogProduct &, const CatalogProduct &) = default;
};

} // namespace marqen::ledger
