/*
 * Pins how ReminderTemplate::fill puts ReminderFields values in place of {name} fields, what the
 * built-in templates hold in both languages, and how whatsAppLink builds a wa.me address.
 * fullFields supplies one value per field. The fill cases clear the two next-installment values
 * when withNextDue is false, and so check that a line naming an empty next-due field is dropped
 * whole. Other cases cover spaces inside braces, unknown names, stray braces and a value that
 * itself looks like a field.
 */
#include "features/collections/remindertemplate.h"

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::test {
namespace {

using collections::ReminderFields;
using collections::ReminderTemplate;

// Values are given in ReminderFields member order, the order the EveryField case expects: shop
// name, shop phone, customer name, amount due, overdue amount, next due date, next due amount.
ReminderFields fullFields()
{
    return {QStringLiteral("محل النور"), QStringLiteral("0223456789"), QStringLiteral("أحمد علي"),
            QStringLiteral("1,500.00 ج.م"), QStringLiteral("1,000.00 ج.م"), QStringLiteral("5/4/2026"),
            QStringLiteral("500.00 ج.م")};
}

struct FillCase
{
    const char *name;
    const char16_t *templateText;
    bool withNextDue;
    const char16_t *expected;
};

void PrintTo(const FillCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReminderFillTest : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(ReminderFillTest, FillsTheNamedFields)
{
    const FillCase &c = GetParam();
    ReminderFields fields = fullFields();
    // Only the two next-installment values are emptied; every other field keeps its full value.
    if (!c.withNextDue) {
        fields.nextDueDate.clear();
        fields.nextDueAmount.clear();
    }
    EXPECT_EQ(ReminderTemplate::fill(QString::fromUtf16(c.templateText), fields), QString::fromUtf16(c.expected));
}

// Worked example: with no next installment, the three-line Arabic text loses its whole middle
// line, newline included, and keeps the first and last lines. In "{{customer_name}}" only the
// inner pair forms a field, so one brace stays on each side of the name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReminderFillTest,
    ::testing::Values(
        FillCase{"EveryField",
                 u"{shop_name}|{shop_phone}|{customer_name}|{amount_due}|{overdue_amount}|{next_due_date}|"
                 u"{next_due_amount}",
                 true, u"محل النور|0223456789|أحمد علي|1,500.00 ج.م|1,000.00 ج.م|5/4/2026|500.00 ج.م"},
        FillCase{"NoNextInstallmentLeavesItsLineOut",
                 u"السلام عليكم\nالقادم {next_due_amount} في {next_due_date}.\nشكرًا", false, u"السلام عليكم\nشكرًا"},
        FillCase{"NoNextInstallmentLeavesALineNamingOnlyItsDateOut", u"{customer_name}\nفي {next_due_date}", false,
                 u"أحمد علي"},
        FillCase{"NextInstallmentKeepsItsLine", u"{customer_name}\nفي {next_due_date}", true,
                 u"أحمد علي\nفي 5/4/2026"},
        FillCase{"RepeatedField", u"{customer_name} / {customer_name}", true, u"أحمد علي / أحمد علي"},
        FillCase{"SpacesInsideBraces", u"Dear { customer_name },", true, u"Dear أحمد علي,"},
        FillCase{"UnknownNameStays", u"{customer} owes {amount_due}", true, u"{customer} owes 1,500.00 ج.م"},
        FillCase{"UnpairedOpeningBrace", u"{amount_due} {customer_name", true, u"1,500.00 ج.م {customer_name"},
        FillCase{"LoneClosingBrace", u"} {shop_name}", true, u"} محل النور"},
        FillCase{"DoubledBracesKeepTheOuterOnes", u"{{customer_name}}", true, u"{أحمد علي}"},
        FillCase{"NoFields", u"شكرًا لكم", true, u"شكرًا لكم"}),
    [](const ::testing::TestParamInfo<FillCase> &info) { return std::string(info.param.name); });

// An empty shop phone takes the space before it too, so the line ends right after the shop name
// with no trailing space. The newline and the amount line stay.
TEST(ReminderTemplateTest, AShopWithoutPhoneEndsTheLineWithItsName)
{
    ReminderFields fields = fullFields();
    fields.shopPhone.clear();
    EXPECT_EQ(ReminderTemplate::fill(QStringLiteral("شكرًا لكم، {shop_name} {shop_phone}\n{amount_due}"), fields),
              QStringLiteral("شكرًا لكم، محل النور\n1,500.00 ج.م"));
}

// Filling is one pass: a value that contains a field name goes in as plain text and is not filled
// again.
TEST(ReminderTemplateTest, AValueIsNeverFilledAgain)
{
    ReminderFields fields = fullFields();
    fields.customerName = QStringLiteral("{shop_name}");
    EXPECT_EQ(ReminderTemplate::fill(QStringLiteral("{customer_name}"), fields), QStringLiteral("{shop_name}"));
}

TEST(ReminderTemplateTest, EachDefaultNamesEveryFieldAndLeavesNoBraceWhenFilled)
{
    // For both languages, the default must name every field listed by fieldNames, and filling it
    // with every value present must leave no opening brace behind.
    for (const bool arabic : {true, false}) {
        const QString text = ReminderTemplate::defaultText(arabic);
        for (const QString &name : ReminderTemplate::fieldNames())
            EXPECT_TRUE(text.contains(QLatin1Char('{') + name + QLatin1Char('}'))) << qPrintable(name);
        const QString filled = ReminderTemplate::fill(text, fullFields());
        EXPECT_FALSE(filled.contains(QLatin1Char('{'))) << qPrintable(filled);
        EXPECT_TRUE(filled.contains(QStringLiteral("أحمد علي")));
    }
    EXPECT_TRUE(ReminderTemplate::defaultText(true).contains(QStringLiteral("المستحق")));
    EXPECT_TRUE(ReminderTemplate::defaultText(false).startsWith(QStringLiteral("Hello")));
}

struct LinkCase
{
    const char *name;
    const char16_t *text;
    const char *expected;
};

void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class WhatsAppLinkTest : public ::testing::TestWithParam<LinkCase>
{
};

// The phone goes into the path and the whole message into one text query parameter. The expected
// strings are compared as QUrl::FullyEncoded output, so every reserved character in the message
// must come out percent-encoded.
TEST_P(WhatsAppLinkTest, EncodesTheWholeTextAsOneParameter)
{
    const QUrl link = ReminderTemplate::whatsAppLink(QStringLiteral("201001234567"), QString::fromUtf16(GetParam().text));
    EXPECT_TRUE(link.isValid());
    EXPECT_EQ(link.toString(QUrl::FullyEncoded).toStdString(), GetParam().expected);
}

// Example: "a b&c=d+e?#" becomes a%20b%26c%3Dd%2Be%3F%23, so & and = cannot start a new parameter,
// + cannot be read as a space and # cannot start a fragment. Arabic letters go out as
// percent-encoded UTF-8 bytes, and a literal % as %25.
INSTANTIATE_TEST_SUITE_P(
    Cases, WhatsAppLinkTest,
    ::testing::Values(
        LinkCase{"Plain", u"hello", "https://wa.me/201001234567?text=hello"},
        LinkCase{"SpacesAndQuerySigns", u"a b&c=d+e?#", "https://wa.me/201001234567?text=a%20b%26c%3Dd%2Be%3F%23"},
        LinkCase{"NewLine", u"a\nb", "https://wa.me/201001234567?text=a%0Ab"},
        LinkCase{"ArabicLetters", u"عم", "https://wa.me/201001234567?text=%D8%B9%D9%85"},
        LinkCase{"PercentSign", u"100%", "https://wa.me/201001234567?text=100%25"}),
    [](const ::testing::TestParamInfo<LinkCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
