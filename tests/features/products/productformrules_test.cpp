// The product form's checks, the category dialog's and the products grid's columns.
#include "features/products/productformrules.h"

#include <gtest/gtest.h>

#include <vector>

namespace marqen::test {
namespace {

using app::ProductFormRules;

// Each case is a whole form checked with Arabic messages. An empty QString in the expected Errors
// means that field passed. Comparing ok() against the expected Errors' own ok() ties the overall
// verdict to all four fields being free of messages.
TEST(ProductFormRulesTest, EachFieldHasItsOwnMessage)
{
    struct Case
    {
        // Printed by SCOPED_TRACE, so a failing expectation names its row.
        const char *name;
        ProductFormRules::Input input;
        ProductFormRules::Errors expected;
    };
    // The four messages are kept once here, so a row expecting a refusal and the check itself
    // cannot drift apart.
    const QString nameMissing = QStringLiteral("اكتب اسم المنتج");
    const QString categoryMissing = QStringLiteral("أضف قسمًا ثم اختاره للمنتج");
    const QString barcodeMissing = QStringLiteral("الباركود مطلوب");
    const QString badPrice = QStringLiteral("اكتب سعرًا صحيحًا");
    // "spaces only" shows a name or barcode of nothing but blanks counts as missing, while the
    // one-letter category id "c" counts as chosen. "free product" shows a price of 0 passes, and
    // "Arabic-Indic digits" shows a price typed in those digits, with the Arabic decimal mark, is
    // accepted.
    const std::vector<Case> cases = {
        {"complete", {QStringLiteral("شاي"), QStringLiteral("cat-1"), QStringLiteral("622100"), QStringLiteral("12.50")},
         {}},
        {"free product", {QStringLiteral("عينة"), QStringLiteral("cat-1"), QStringLiteral("1"), QStringLiteral("0")}, {}},
        {"Arabic-Indic digits", {QStringLiteral("شاي"), QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("١٢٫٥")},
         {}},
        {"all empty", {}, {nameMissing, categoryMissing, barcodeMissing, badPrice}},
        {"spaces only", {QStringLiteral("   "), QStringLiteral("c"), QStringLiteral(" \t"), QStringLiteral("5")},
         {nameMissing, {}, barcodeMissing, {}}},
        {"negative price", {QStringLiteral("شاي"), QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("-5")},
         {{}, {}, {}, badPrice}},
        {"not a number", {QStringLiteral("شاي"), QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("abc")},
         {{}, {}, {}, badPrice}},
        {"no category chosen", {QStringLiteral("شاي"), QString(), QStringLiteral("1"), QStringLiteral("5")},
         {{}, categoryMissing, {}, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The true argument asks for the Arabic messages; MessagesInEnglish passes false to get
        // the English ones.
        const auto errors = ProductFormRules::validate(c.input, true);
        EXPECT_EQ(errors.name, c.expected.name);
        EXPECT_EQ(errors.category, c.expected.category);
        EXPECT_EQ(errors.barcode, c.expected.barcode);
        EXPECT_EQ(errors.price, c.expected.price);
        EXPECT_EQ(errors.ok(), c.expected.ok());
    }
}

// priceMinor reads the typed price as hundredths: "12.50" gives 1250, "100" gives 10000 and "0"
// gives 0. A negative or empty text gives no value rather than a number.
TEST(ProductFormRulesTest, PriceIsReadInMinorUnits)
{
    const std::vector<std::pair<QString, std::optional<std::int64_t>>> cases = {
        {QStringLiteral("12.50"), 1250}, {QStringLiteral("0"), 0}, {QStringLiteral("100"), 10000},
        {QStringLiteral("-0.01"), std::nullopt}, {QString(), std::nullopt}};
    // The text is streamed after a failure so the report names which price was read wrongly.
    for (const auto &[text, minor] : cases)
        EXPECT_EQ(ProductFormRules::priceMinor(text), minor) << text.toStdString();
}

// categoryHint turns on the count of categories: 0 points the user to the categories screen, while
// 1 here (and 3 in the English test) just asks for a choice. categoryNameError is empty once the
// name has text between its surrounding spaces.
TEST(ProductFormRulesTest, WithoutCategoriesTheHintPointsToTheCategoriesScreen)
{
    EXPECT_EQ(ProductFormRules::categoryHint(0, true), QStringLiteral("أنشئ قسمًا من إدارة الأقسام أولًا"));
    EXPECT_EQ(ProductFormRules::categoryHint(1, true), QStringLiteral("اختر القسم"));
    EXPECT_EQ(ProductFormRules::categoryNameError(QStringLiteral("  "), true), QStringLiteral("اسم القسم مطلوب"));
    EXPECT_TRUE(ProductFormRules::categoryNameError(QStringLiteral(" مشروبات "), true).isEmpty());
}

TEST(ProductFormRulesTest, MessagesInEnglish)
{
    struct Case
    {
        const char *name;
        QString said;
        QString expected;
    };
    // Validating an empty Input once yields all four English field messages together, which feed
    // the first four cases.
    const auto empty = ProductFormRules::validate({}, false);
    const std::vector<Case> cases = {
        {"no name", empty.name, QStringLiteral("Enter the product name")},
        {"no category", empty.category, QStringLiteral("Add a category, then choose it for the product")},
        {"no barcode", empty.barcode, QStringLiteral("The barcode is required")},
        {"no price", empty.price, QStringLiteral("Enter a valid price")},
        {"no categories yet", ProductFormRules::categoryHint(0, false),
         QStringLiteral("Create a category under Manage categories first")},
        {"categories to choose from", ProductFormRules::categoryHint(3, false), QStringLiteral("Choose a category")},
        {"category without a name", ProductFormRules::categoryNameError(QStringLiteral(" "), false),
         QStringLiteral("The category name is required")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.said, c.expected) << c.name;
}

TEST(ProductFormRulesTest, GridColumnsFollowTheWidth)
{
    // The widths straddle each boundary: 519 is still one column and 520 gives two, 899 is still
    // two and 900 gives three, so the cut-offs sit at 520 and 900.
    const std::vector<std::pair<double, int>> cases = {
        {320, 1}, {500, 1}, {519, 1}, {520, 2}, {800, 2}, {899, 2}, {900, 3}, {1400, 3}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(ProductFormRules::gridColumns(width), columns) << width;
}

} // namespace
} // namespace marqen::test
