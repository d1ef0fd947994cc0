#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace marqen::app {

// The checks of the product form and the category dialog, and the products grid's columns.
class ProductFormRules
{
public:
    static constexpr int kNameMaxLength = 160;
    static constexpr int kBarcodeMaxLength = 128;
    static constexpr int kDescriptionMaxLength = 2000;
    static constexpr int kCategoryNameMaxLength = 100;

    struct Input
    {
        QString name;
        QString categoryId; // empty: none chosen
        QString barcode;
        QString price;
    };

    // One message per field; empty where the field is right.
    struct Errors
    {
        QString name;
        QString category;
        QString barcode;
        QString price;

        [[nodiscard]] bool ok() const
        {
            return name.isEmpty() && category.isEmpty() && barcode.isEmpty() && price.isEmpty();
        }
    };

    [[nodiscard]] static Errors validate(const Input &input, bool arabic);
    // The price typed in the form in minor units, or none when it is not a non-negative amount.
    [[nodiscard]] static std::optional<std::int64_t> priceMinor(const QString &text);
    // The category drop-down's hint: pick one, or make one first when there are none.
    [[nodiscard]] static QString categoryHint(int categoryCount, bool arabic);
    // The category dialog's check of its one field; empty when it can be saved.
    [[nodiscard]] static QString categoryNameError(const QString &name, bool arabic);
    // Product cards per row for the available width: 1 below 520, 2 below 900, else 3.
    [[nodiscard]] static int gridColumns(double availableWidth);
};

} // namespace marqen::app
