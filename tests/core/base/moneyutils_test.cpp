/*
 * Table-driven checks of MoneyUtils, which turns money text into whole minor units (hundredths)
 * and formats minor units back into grouped text. Each ParseCase pairs an input with the value
 * parseToMinor must give, or with no value when the text must be refused. A name generator turns
 * each case's name into its gtest parameter name. The formatting tests cover the symbol and
 * parenthesised forms, bare thousands grouping, and a round trip from formatMinorNoSymbol back
 * through parseToMinor.
 */
#include "core/base/moneyutils.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

using marqen::base::MoneyUtils;

namespace {

struct ParseCase
{
    // Shown in failure output and turned into the parameterized test's name, so it must stay
    // unique once non-alphanumerics become underscores.
    const char *name;
    QString text;
    std::optional<std::int64_t> expected;
};

// gtest calls this to print a parameter, so a failing case is reported by its name instead of a
// dump of the struct's bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

// Arabic-Indic digits 0..9 start at U+0660, extended ones at U+06F0.
QString arabicIndic(const char *ascii, char16_t zero = 0x0660)
{
    // Each digit is shifted from the chosen zero, so with the default zero '7' becomes U+0667; '.'
    // and ',' become the Arabic decimal and thousands separators, and any other character is kept
    // as it is.
    QString out;
    for (const char *p = ascii; *p; ++p) {
        if (*p >= '0' && *p <= '9')
            out.append(QChar(char16_t(zero + (*p - '0'))));
        else if (*p == '.')
            out.append(QChar(char16_t(0x066B)));
        else if (*p == ',')
            out.append(QChar(char16_t(0x066C)));
        else
            out.append(QLatin1Char(*p));
    }
    return out;
}

class ParseToMinor : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseToMinor, GivesMinorUnitsOrNone)
{
    const ParseCase &c = GetParam();
    EXPECT_EQ(MoneyUtils::parseToMinor(c.text), c.expected) << c.name;
}

// The cases pin down the limits: at most two fraction digits, groups of exactly three after the
// first, a whole part before any point, and whitespace trimmed around the text but refused inside
// it; 33 characters are refused while 32 are accepted; "90071992547409.91" is 2^53 − 1 minor
// units, the largest accepted, and one hundredth more is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseToMinor,
    ::testing::Values(
        ParseCase{"one fraction digit", "1234.5", 123450}, ParseCase{"grouped", "1,234.50", 123450},
        ParseCase{"trailing point", "1.", 100}, ParseCase{"plus sign", "+7", 700},
        ParseCase{"negative piastres", "-0.05", -5}, ParseCase{"surrounding spaces", "  12.30\t", 1230},
        ParseCase{"zero", "0", 0}, ParseCase{"long grouping", "1,234,567", 123456700},
        ParseCase{"arabic indic with arabic decimal", arabicIndic("123.45"), 12345},
        ParseCase{"arabic thousands separator", arabicIndic("1,234"), 123400},
        ParseCase{"extended arabic indic", arabicIndic("123.45", 0x06F0), 12345},
        ParseCase{"largest safe amount", "90071992547409.91", 9007199254740991},
        ParseCase{"one above the largest", "90071992547409.92", std::nullopt},
        ParseCase{"huge whole part", "99999999999999999999999", std::nullopt},
        ParseCase{"empty", "", std::nullopt}, ParseCase{"only spaces", "   ", std::nullopt},
        ParseCase{"no whole part", ".5", std::nullopt}, ParseCase{"three fraction digits", "1.234", std::nullopt},
        ParseCase{"short group", "1,23", std::nullopt}, ParseCase{"bad grouping", "12,34.5", std::nullopt},
        ParseCase{"space between digits", "1 234", std::nullopt}, ParseCase{"double sign", "--5", std::nullopt},
        ParseCase{"letter among digits", "12a4", std::nullopt},
        ParseCase{"longer than 32 characters", QString(33, QLatin1Char('1')), std::nullopt},
        ParseCase{"32 characters of zeros", QString(32, QLatin1Char('0')), 0},
        ParseCase{"newline inside", "12\n3", std::nullopt}),
    [](const auto &info) {
        // gtest only accepts letters, digits and underscores in parameter names, so "one fraction
        // digit" becomes "one_fraction_digit"; two names that map to the same text would make
        // gtest reject the suite.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(FormatMinor, WithAndWithoutSymbol)
{
    const QString symbol = QStringLiteral("ج.م");
    struct
    {
        std::int64_t amount;
        QString withSymbol;
        QString plain;
    } cases[] = {
        {123456, QStringLiteral("1,234.56 ") + symbol, QStringLiteral("1,234.56")},
        {-5, QStringLiteral("(0.05 ") + symbol + QStringLiteral(")"), QStringLiteral("-0.05")},
        {0, QStringLiteral("0.00 ") + symbol, QStringLiteral("0.00")},
        {-123456, QStringLiteral("(1,234.56 ") + symbol + QStringLiteral(")"), QStringLiteral("-1,234.56")},
        {100000000, QStringLiteral("1,000,000.00 ") + symbol, QStringLiteral("1,000,000.00")},
        {INT64_MIN, QStringLiteral("(92,233,720,368,547,758.08 ") + symbol + QStringLiteral(")"),
         QStringLiteral("-92,233,720,368,547,758.08")},
    };
    // The magnitude of INT64_MIN, 9223372036854775808, has no positive int64, yet it must still
    // format as 92,233,720,368,547,758.08.
    for (const auto &c : cases) {
        EXPECT_EQ(MoneyUtils::formatMinor(c.amount), c.withSymbol) << c.amount;
        EXPECT_EQ(MoneyUtils::formatMinorNoSymbol(c.amount), c.plain) << c.amount;
    }
    // A symbol passed in replaces the default one: 2500 minor units give "25.00" followed by a
    // space and the symbol.
    EXPECT_EQ(MoneyUtils::formatMinor(2500, QStringLiteral("EGP")), QStringLiteral("25.00 EGP"));
}

TEST(FormatMinor, ThousandsGrouping)
{
    EXPECT_EQ(MoneyUtils::addThousands(0), "0");
    EXPECT_EQ(MoneyUtils::addThousands(999), "999");
    EXPECT_EQ(MoneyUtils::addThousands(1000), "1,000");
    EXPECT_EQ(MoneyUtils::addThousands(123456789), "123,456,789");
}

TEST(FormatMinor, ParsesBackWhatItFormats)
{
    // The formatted text carries commas, so the round trip also proves that parseToMinor accepts
    // the grouping formatMinorNoSymbol writes; -250 checks that the minus form survives.
    for (std::int64_t amount : {0LL, 5LL, 99LL, 100LL, 123456LL, 9007199254740991LL, -250LL}) {
        EXPECT_EQ(MoneyUtils::parseToMinor(MoneyUtils::formatMinorNoSymbol(amount)), amount);
    }
}

} // namespace
