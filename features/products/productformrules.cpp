#include "productformrules.h"

#include "core/base/moneyutils.h"

namespace marqen::app {

namespace {

QString pick(bool arabic, const char *ar, const char *en)
{
    return QString::fromUtf8(arabic ? ar : en);
}

} // namespace

ProductFormRules::Errors ProductFormRules::validate(const Input &input, bool arabic)
{
    Errors errors;
    if (input.name.trimmed().isEmpty())
        errors.name = pick(arabic, "اكتب اسم المنتج", "Enter the product name");
    if (input.categoryId.isEmpty())
        errors.category = pick(arabic, "أضف قسمًا ثم اختاره للمنتج", "Add a category, then choose it for the product");
    if (input.barcode.trimmed().isEmpty())
        errors.barcode = pick(arabic, "الباركود مطلوب", "The barcode is required");
    if (!priceMinor(input.price))
        errors.price = pick(arabic, "اكتب سعرًا صحيحًا", "Enter a valid price");
    return errors;
}

std::optional<std::int64_t> ProductFormRules::priceMinor(const QString &text)
{
    const auto minor = base::MoneyUtils::parseToMinor(text);
    if (!minor || *minor < 0)
        return std::nullopt;
    return minor;
}

QString ProductFormRules::categoryHint(int categoryCount, bool arabic)
{
    if (categoryCount > 0)
        return pick(arabic, "اختر القسم", "Choose a category");
    return pick(arabic, "أنشئ قسمًا من إدارة الأقسام أولًا", "Create a category under Manage categories first");
}

QString ProductFormRules::categoryNameError(const QString &name, bool arabic)
{
    if (name.trimmed().isEmpty())
        return pick(arabic, "اسم القسم مطلوب", "The category name is required");
    return {};
}

int ProductFormRules::gridColumns(double availableWidth)
{
    if (availableWidth < 520)
        return 1;
    if (availableWidth < 900)
        return 2;
    return 3;
}

} // namespace marqen::app
