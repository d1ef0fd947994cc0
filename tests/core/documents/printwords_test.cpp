// What a print tells the owner, in both languages: printer names and the spooler's reasons kept apart from the
// Arabic around them, plain in English.
#include "core/documents/documentprinter.h"
#include "core/documents/printwords.h"

#include <gtest/gtest.h>

#include <functional>

namespace marqen::test {
namespace {

namespace PrintWords = documents::PrintWords;

// One row of the table: the name gtest shows for the case, a call that produces the notice, and
// the exact text it must equal.
struct PrintWordsCase
{
    const char *name;
    // Held as a function so each PrintWords call runs inside its own test body, not while the
    // table of values is being built.
    std::function<QString()> said;
    QString expected;
};

// Lets gtest show a failing case by its name instead of dumping its bytes; neither std::function
// nor QString has a printer of its own.
void PrintTo(const PrintWordsCase &c, std::ostream *os)
{
    *os << c.name;
}

// Empty fixture that only carries the case parameter.
class PrintWordsTest : public ::testing::TestWithParam<PrintWordsCase>
{
};

TEST_P(PrintWordsTest, SaysWhatHappenedInTheLanguageAsked)
{
    // Compares whole strings, so a missing isolate mark, a changed quote or an extra space fails
    // the case.
    EXPECT_EQ(GetParam().said(), GetParam().expected);
}

// A printer that refuses jobs; the expected texts show its name and reason passed through
// unchanged in both languages.
const documents::PrintError kRefused(QStringLiteral("Counter"), QStringLiteral("not accepting jobs"));
// A name that itself looks like a placeholder is printed as it stands.
const documents::PrintError kOddName(QStringLiteral("Shop %2"), QStringLiteral("out of paper"));

// In the Arabic texts each name and reason sits between U+2068 (first strong isolate) and U+2069
// (pop directional isolate), so Latin text keeps its own direction inside right-to-left text; the
// English texts use curly quotes and no marks. The case named a roll shows only its width, and any
// other size is rounded to whole millimetres as width × height.
INSTANTIATE_TEST_SUITE_P(
    Notices, PrintWordsTest,
    ::testing::Values(
        PrintWordsCase{"FailedArabic", [] { return PrintWords::failed(kRefused, true); },
                       QStringLiteral("تعذرت الطباعة على «\u2068Counter\u2069»: \u2068not accepting jobs\u2069")},
        PrintWordsCase{"FailedEnglish", [] { return PrintWords::failed(kRefused, false); },
                       QStringLiteral("Could not print on “Counter”: not accepting jobs")},
        PrintWordsCase{"FailedNameWithAPercentSign", [] { return PrintWords::failed(kOddName, false); },
                       QStringLiteral("Could not print on “Shop %2”: out of paper")},
        PrintWordsCase{"SentArabic", [] { return PrintWords::sent(QStringLiteral("Office Laser"), true); },
                       QStringLiteral("أُرسل المستند إلى «\u2068Office Laser\u2069»")},
        PrintWordsCase{"SentEnglish", [] { return PrintWords::sent(QStringLiteral("Office Laser"), false); },
                       QStringLiteral("Sent to “Office Laser”")},
        PrintWordsCase{"UnavailableArabic", [] { return PrintWords::unavailable(QStringLiteral("ipp-thermal"), true); },
                       QStringLiteral("الطابعة المحفوظة «\u2068ipp-thermal\u2069» لم تعد مثبتة على هذا الجهاز. اختر "
                                      "طابعة أخرى.")},
        PrintWordsCase{"UnavailableEnglish", [] { return PrintWords::unavailable(QStringLiteral("ipp-thermal"), false); },
                       QStringLiteral("The saved printer “ipp-thermal” is no longer installed on this computer. "
                                      "Choose another printer.")},
        PrintWordsCase{"PaperRollEnglish", [] { return PrintWords::paper({58, 216}, false); }, QStringLiteral("58 mm")},
        PrintWordsCase{"PaperOtherSizeEnglish", [] { return PrintWords::paper({100.2, 149.6}, false); },
                       QStringLiteral("100 × 150 mm")}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
