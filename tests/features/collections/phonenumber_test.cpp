/*
 * Runs each typed phone number below through PhoneNumber::normalize and checks three results
 * together: the Problem it reports, the international digits it gives back, and that valid()
 * agrees with the problem being None. The cases cover local, country-code and foreign forms,
 * Arabic-Indic and Persian digits, separators, a no-break space and direction marks, and each way
 * a number is refused. A refused number is expected to carry an empty international string.
 */
#include "features/collections/phonenumber.h"

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::test {
namespace {

using collections::PhoneNumber;
using Problem = PhoneNumber::Problem;

// One table row: name becomes the test name, and typed holds the raw input as UTF-16 so non-Latin
// digits and direction marks can be written in directly.
struct PhoneCase
{
    const char *name;
    const char16_t *typed;
    const char *international; // empty when the phone is refused
    Problem problem;
};

// Lets gtest print a case by its name alone in failure output rather than as raw pointers.
void PrintTo(const PhoneCase &c, std::ostream *os)
{
    *os << c.name;
}

class PhoneNumberTest : public ::testing::TestWithParam<PhoneCase>
{
};

TEST_P(PhoneNumberTest, ReadsAsTheInternationalNumberOrSaysWhyNot)
{
    const PhoneCase &c = GetParam();
    const PhoneNumber number = PhoneNumber::normalize(QString::fromUtf16(c.typed));
    EXPECT_EQ(number.problem, c.problem);
    EXPECT_EQ(number.international, QString::fromLatin1(c.international));
    // valid() is expected to follow from problem alone, so no case may be refused with
    // Problem::None or accepted with any other problem.
    EXPECT_EQ(number.valid(), c.problem == Problem::None);
}

// Worked example: "010-0123 4567" loses its dash and space to give 01001234567, then the leading 0
// gives way to 20, giving 201001234567. The expected problems separate close cases: a bare "+" and
// "+0100 123 4567" are WrongLength, not Missing or NotDigits, while input of only separators is
// Missing. The generator turns each name into the test's suffix, so names must stay unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhoneNumberTest,
    ::testing::Values(
        PhoneCase{"LocalMobile", u"01001234567", "201001234567", Problem::None},
        PhoneCase{"LocalWithSpacesAndDashes", u"010-0123 4567", "201001234567", Problem::None},
        PhoneCase{"LocalWithBracketsDotsSlash", u"(012) 3456.78/90", "201234567890", Problem::None},
        PhoneCase{"ArabicIndicDigits", u"٠١٠٠١٢٣٤٥٦٧", "201001234567", Problem::None},
        PhoneCase{"PersianDigits", u"۰۱۱۲۳۴۵۶۷۸۹", "201123456789", Problem::None},
        PhoneCase{"MixedDigitsAndNoBreakSpace", u"٠١٥\u00A05123 ٤٥٦٧", "201551234567", Problem::None},
        PhoneCase{"DirectionMarksAroundIt", u"\u2067\u200F01001234567\u2069", "201001234567", Problem::None},
        PhoneCase{"WithoutTheLeadingZero", u"1551234567", "201551234567", Problem::None},
        PhoneCase{"PlusCountryCode", u"+20 100 123 4567", "201001234567", Problem::None},
        PhoneCase{"DoubleZeroCountryCode", u"0020 1001234567", "201001234567", Problem::None},
        PhoneCase{"PlusCodeThenLocalZero", u"+20 010 0123 4567", "201001234567", Problem::None},
        PhoneCase{"CountryCodeWithoutPlus", u"201001234567", "201001234567", Problem::None},
        PhoneCase{"ArabicPlusNumber", u"+٢٠١٠٠١٢٣٤٥٦٧", "201001234567", Problem::None},
        PhoneCase{"AnotherCountry", u"+966 50 123 4567", "966501234567", Problem::None},
        PhoneCase{"Empty", u"", "", Problem::Missing},
        PhoneCase{"OnlySeparators", u" - () ", "", Problem::Missing},
        PhoneCase{"OnlyPlus", u"+", "", Problem::WrongLength},
        PhoneCase{"Letters", u"0100abc4567", "", Problem::NotDigits},
        PhoneCase{"PlusInTheMiddle", u"0100+1234567", "", Problem::NotDigits},
        PhoneCase{"Extension", u"01001234567 ext 2", "", Problem::NotDigits},
        PhoneCase{"CairoLandline", u"02 2345 6789", "", Problem::NotMobile},
        PhoneCase{"AlexandriaLandline", u"03 456 7890", "", Problem::NotMobile},
        PhoneCase{"UnknownMobileNetwork", u"01312345678", "", Problem::NotMobile},
        PhoneCase{"EgyptianLandlineWithCode", u"+20 2 2345 6789", "", Problem::NotMobile},
        PhoneCase{"LocalMobileOneDigitShort", u"0100123456", "", Problem::WrongLength},
        PhoneCase{"TooShort", u"0100123", "", Problem::WrongLength},
        PhoneCase{"LocalOneDigitTooMany", u"010012345678", "", Problem::WrongLength},
        PhoneCase{"InternationalTooLong", u"+1234567890123456", "", Problem::WrongLength},
        PhoneCase{"InternationalTooShort", u"+1234567", "", Problem::WrongLength},
        PhoneCase{"PlusZero", u"+0100 123 4567", "", Problem::WrongLength}),
    [](const ::testing::TestParamInfo<PhoneCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
