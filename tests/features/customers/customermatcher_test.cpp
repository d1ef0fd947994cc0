/*
 * Tests the text rules used to find customers as the user types, and the suggestion model built on
 * them. CustomerMatcher::normalise turns Arabic-Indic digits into ASCII, drops whitespace, hyphens
 * and parentheses, and lowercases. matches() compares the normalised query with each entry's name
 * and phone and returns entry indices in their original order, at most thirty.
 * CustomerSuggestionModel takes customers as variant maps and exposes only those the current text
 * matches, while nameOf still looks up every customer.
 */
#include "features/customers/customermatcher.h"
#include "features/customers/customersuggestionmodel.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::test {
namespace {

using app::screens::CustomerEntry;
using app::screens::CustomerMatcher;

struct NormaliseCase
{
    const char *name;
    const char *text;
    const char *expected;
};

void PrintTo(const NormaliseCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerNormaliseTest : public ::testing::TestWithParam<NormaliseCase>
{};

TEST_P(CustomerNormaliseTest, Normalises)
{
    EXPECT_EQ(CustomerMatcher::normalise(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().expected));
}

// Only the Arabic-Indic digits are mapped. The extended digits in "۱۲" are left as they are, and
// so are other punctuation marks such as "." and "+".
INSTANTIATE_TEST_SUITE_P(
    Texts, CustomerNormaliseTest,
    ::testing::Values(NormaliseCase{"ArabicIndicDigits", "٠١٢٣٤٥٦٧٨٩", "0123456789"},
                      NormaliseCase{"SpacesHyphensParentheses", "(010) 123-45 67", "0101234567"},
                      NormaliseCase{"TabsAndNewlines", "010\t12\n3", "010123"},
                      NormaliseCase{"LowerCase", "Ahmed ALI", "ahmedali"},
                      NormaliseCase{"ArabicLettersKept", "محمد علي", "محمدعلي"},
                      NormaliseCase{"OtherPunctuationKept", "a.b+c_d", "a.b+c_d"},
                      NormaliseCase{"ExtendedDigitsUntouched", "۱۲", "۱۲"},
                      NormaliseCase{"Empty", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct MatchCase
{
    const char *name;
    const char *typed;
    std::vector<int> expected;
};

void PrintTo(const MatchCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerMatchTest : public ::testing::TestWithParam<MatchCase>
{
protected:
    // Stored phones are written with spaces, hyphens and parentheses, so the queries check that
    // both sides are normalised before comparing.
    const std::vector<CustomerEntry> entries{
        {QStringLiteral("a"), QStringLiteral("أحمد علي"), QStringLiteral("010 1234-5678")},
        {QStringLiteral("b"), QStringLiteral("Sara Hassan"), QStringLiteral("(012) 999 000")},
        {QStringLiteral("c"), QStringLiteral("منى 12"), QString()},
        {QStringLiteral("d"), QStringLiteral("محمود"), QStringLiteral("01112345678")},
    };
};

TEST_P(CustomerMatchTest, FindsCustomers)
{
    EXPECT_EQ(CustomerMatcher::matches(entries, QString::fromUtf8(GetParam().typed)), GetParam().expected);
}

// An empty query, or one of only spaces, matches every entry. "12345678" is in both a's
// 01012345678 and d's 01112345678. "١٢" becomes "12", which a's and b's phones, c's name and d's
// phone all contain.
INSTANTIATE_TEST_SUITE_P(
    Queries, CustomerMatchTest,
    ::testing::Values(MatchCase{"EmptyMatchesAll", "", {0, 1, 2, 3}},
                      MatchCase{"OnlySpacesMatchAll", "   ", {0, 1, 2, 3}},
                      MatchCase{"PhoneWithoutSeparators", "0101234", {0}},
                      MatchCase{"PhoneWithOtherSeparators", "010-12 34(5)", {0}},
                      MatchCase{"PhoneInArabicIndicDigits", "٠١٠١٢٣٤٥٦٧٨", {0}},
                      MatchCase{"ParenthesisedStoredPhone", "012999", {1}},
                      MatchCase{"CommonDigitsInTwoPhones", "12345678", {0, 3}},
                      MatchCase{"NameAnyCase", "sARA", {1}},
                      MatchCase{"NamePartAcrossSpace", "dali", {}},
                      MatchCase{"ArabicNamePart", "علي", {0}},
                      MatchCase{"ArabicIndicDigitsInNamesAndPhones", "١٢", {0, 1, 2, 3}},
                      MatchCase{"NoMatch", "zzz", {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CustomerMatcherLimit, ListsTheFirstThirtyInOrder)
{
    std::vector<CustomerEntry> many;
    for (int i = 0; i < 45; ++i)
        many.push_back({QString::number(i), QStringLiteral("name %1").arg(i), QString()});
    // Matches are capped at thirty even when the query matches all 45.
    const std::vector<int> all = CustomerMatcher::matches(many, QString());
    ASSERT_EQ(all.size(), 30U);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(all[static_cast<std::size_t>(i)], i);
    // "name 1", "name 10".."name 19" and so on: order kept, limit applies to matches, not to positions.
    const std::vector<int> ones = CustomerMatcher::matches(many, QStringLiteral("name1"));
    EXPECT_EQ(ones, (std::vector<int>{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST(CustomerSuggestionModel, FiltersTheGivenMapsAndNamesTheSelection)
{
    app::screens::CustomerSuggestionModel model;
    // Ali's phone is a null variant, which the model later reports as an empty string.
    model.setCustomers({QVariantMap{{QStringLiteral("id"), QStringLiteral("a")},
                                    {QStringLiteral("name"), QStringLiteral("Ali")},
                                    {QStringLiteral("phone"), QVariant()}},
                        QVariantMap{{QStringLiteral("id"), QStringLiteral("b")},
                                    {QStringLiteral("name"), QStringLiteral("Mona")},
                                    {QStringLiteral("phone"), QStringLiteral("0100 200")}}});
    EXPECT_EQ(model.count(), 2);
    // "٠١٠٠٢" becomes "01002", which is part of Mona's phone "0100 200" once normalised, so only
    // row 0, id b, remains.
    model.setText(QStringLiteral("٠١٠٠٢"));
    ASSERT_EQ(model.count(), 1);
    EXPECT_EQ(model.idAt(0), QStringLiteral("b"));
    EXPECT_EQ(model.data(model.index(0), app::screens::CustomerSuggestionModel::PhoneRole).toString(),
              QStringLiteral("0100 200"));
    // A row past the filtered count gives an empty id instead of failing.
    EXPECT_EQ(model.idAt(1), QString());
    // nameOf searches all the customers given, so a is still named while filtered out, and an
    // unknown id gives an empty string.
    EXPECT_EQ(model.nameOf(QStringLiteral("a")), QStringLiteral("Ali"));
    EXPECT_EQ(model.nameOf(QStringLiteral("zz")), QString());
    model.setText(QString());
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(model.data(model.index(0), app::screens::CustomerSuggestionModel::PhoneRole).toString(), QString());
}

} // namespace
} // namespace marqen::test
