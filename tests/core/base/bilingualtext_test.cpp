// Looking a word up in a two-language table: the language's column, the key itself for a word the table lacks.
#include "core/base/bilingualtext.h"

#include <gtest/gtest.h>

#include <optional>

namespace marqen::test {
namespace {

using base::BilingualText;

constexpr BilingualText kTable[] = {
    {"save", "حفظ", "Save"},
    {"saved_as", "حُفظ باسم %1", "Saved as %1"},
    {"empty_english", "—", ""},
    // A key repeated by mistake: the first row is the one shown.
    {"save", "احفظ", "Store"},
};

struct LookupCase
{
    const char *name;
    const char *key;
    bool arabic;
    std::optional<QString> found;
    QString shown;
};

void PrintTo(const LookupCase &c, std::ostream *os)
{
    *os << c.name;
}

class BilingualTextLookup : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(BilingualTextLookup, ReadsTheLanguagesColumnOrFallsBackToTheKey)
{
    const LookupCase &c = GetParam();
    const QString key = QString::fromLatin1(c.key);
    EXPECT_EQ(base::findBilingualText(kTable, key, c.arabic), c.found);
    EXPECT_EQ(base::bilingualText(kTable, key, c.arabic), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Words, BilingualTextLookup,
    ::testing::Values(
        LookupCase{"ArabicColumn", "save", true, QStringLiteral("حفظ"), QStringLiteral("حفظ")},
        LookupCase{"EnglishColumn", "save", false, QStringLiteral("Save"), QStringLiteral("Save")},
        LookupCase{"PlaceholderKeptForTheCaller", "saved_as", true, QStringLiteral("حُفظ باسم %1"),
                   QStringLiteral("حُفظ باسم %1")},
        LookupCase{"EmptyTextIsFoundNotTheKey", "empty_english", false, QString(), QString()},
        LookupCase{"UnknownKeyInArabic", "missing", true, std::nullopt, QStringLiteral("missing")},
        LookupCase{"UnknownKeyInEnglish", "missing", false, std::nullopt, QStringLiteral("missing")},
        LookupCase{"KeyIsMatchedWhole", "sav", true, std::nullopt, QStringLiteral("sav")},
        LookupCase{"KeyIsCaseSensitive", "SAVE", false, std::nullopt, QStringLiteral("SAVE")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BilingualTexts, EveryKeyOnceInTheLanguageAsked)
{
    struct Case
    {
        bool arabic;
        QVariantMap expected;
    };
    const Case cases[] = {
        {true,
         {{QStringLiteral("save"), QStringLiteral("حفظ")},
          {QStringLiteral("saved_as"), QStringLiteral("حُفظ باسم %1")},
          {QStringLiteral("empty_english"), QStringLiteral("—")}}},
        {false,
         {{QStringLiteral("save"), QStringLiteral("Save")},
          {QStringLiteral("saved_as"), QStringLiteral("Saved as %1")},
          {QStringLiteral("empty_english"), QString()}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arabic ? "Arabic" : "English");
        // A map keeps one text per key: the repeated key shows the same first row as the single lookup.
        EXPECT_EQ(base::bilingualTexts(kTable, c.arabic), c.expected);
    }
}

} // namespace
} // namespace marqen::test
