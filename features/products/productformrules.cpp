/*
 * Holds the form rules as stateless static functions. Each check returns a localized message, or
 * an empty string when the field passes, so callers test for emptiness rather than a flag.
 */
#include "productformrules.h"

#include "core/base/moneyutils.h"
#include "producttexts.h"

namespace marqen::app {

ProductFormRules::Errors ProductFormRules::validate(const Input &input, bool arabic)
{
    Errors errors;
    // Names and barcodes made only of whitespace count as empty, while the category only needs a
    // non-empty id.
    if (input.name.trimmed().isEmpty())
        errors.name = ProductTexts::text(QStringLiteral("name_required"), arabic);
    if (input.categoryId.isEmpty())
        errors.category = ProductTexts::text(QStringLiteral("category_required"), arabic);
    if (input.barcode.trimmed().isEmpty())
        errors.barcode = ProductTexts::text(QStringLiteral("barcode_required"), arabic);
    // The price check reuses priceMinor, so any price the form accepts also converts on save.
    if (!priceMinor(input.price))
        errors.price = ProductTexts::text(QStringLiteral("price_invalid"), arabic);
    return errors;
}

std::optional<std::int64_t> ProductFormRules::priceMinor(const QString &text)
{
    const auto minor = base::MoneyUtils::parseToMinor(text);
    // A text that does not parse, or a negative amount, gives none; zero is accepted.
    if (!minor || *minor < 0)
        return std::nullopt;
    return minor;
}

QString ProductFormRules::categoryHint(int categoryCount, bool arabic)
{
    if (categoryCount > 0)
        return ProductTexts::text(QStringLiteral("category_hint"), arabic);
    return ProductTexts::text(QStringLiteral("category_hint_empty"), arabic);
}

QString ProductFormRules::categoryNameError(const QString &name, bool arabic)
{
    if (name.trimmed().isEmpty())
        return ProductTexts::text(QStringLiteral("category_name_required"), arabic);
    return {};
}

int ProductFormRules::gridColumns(double availableWidth)
{
    // For example, a width of 519.5 gives 1 column, 520 gives 2, 899 gives 2 and 900 gives 3.
    if (availableWidth < 520)
        return 1;
    if (availableWidth < 900)
        return 2;
    return 3;
}

} // namespace marqen::app
