// Payment receipts on every paper, in both languages, with and without a next installment, with long names: read
// back from the PDF as its reader would.
#include "support/pdftestsupport.h"

#include "core/documents/receiptpdf.h"
#include "core/settings/businessprofile.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>

namespace marqen::documents {
namespace {

namespace pdf = test::pdf;
using settings::BusinessProfile;

// Converts millimetres to PDF points (72 points per inch, 25.4 mm per inch). An 80 mm roll is
// about 226.8 points wide, and A4's 210 mm is about 595.3 points; the size checks allow 1 point
// either way.
constexpr double kPointsPerMm = 72.0 / 25.4;

// One variant per parameterized run. paper is the business profile's paper value: "A4", or a roll
// width in millimetres. The flags choose the receipt language, whether a next installment is set
// and whether the shop and customer names are long.
struct ReceiptCase
{
    const char *name;
    const char *paper;
    bool arabic;
    bool nextDue;
    bool longNames;
};

// gtest uses this to print a parameter in failure messages, so a failing run shows the case name
// rather than the struct's raw bytes.
void PrintTo(const ReceiptCase &c, std::ostream *os)
{
    *os << c.name;
}

// Becomes each instantiated test's name suffix, so case names must be unique and made only of
// letters, digits and underscores.
std::string caseName(const testing::TestParamInfo<ReceiptCase> &info)
{
    return info.param.name;
}

class ReceiptPdfTest : public testing::TestWithParam<ReceiptCase>
{
};

TEST_P(ReceiptPdfTest, SaysWhatWasPaidOnTheShopsPaper)
{
    const ReceiptCase c = GetParam();
    // With long names, only a leading part of each name is looked for later, so the test does not
    // depend on how the generator lays out the rest of the name.
    const QString shop = c.longNames ? QStringLiteral("مؤسسة الأمل الكبرى لتجارة الأجهزة الكهربائية والمنزلية والأثاث")
                                     : QStringLiteral("متجر الأمل");
    const QString customer = c.longNames
                                 ? QStringLiteral("عبد الرحمن محمد عبد العزيز السيد الشربيني من قرية كفر الشيخ الجديدة")
                                 : QStringLiteral("هالة سمير");
    BusinessProfile profile({{BusinessProfile::kName, shop},
                             {BusinessProfile::kPhone, QStringLiteral("01001234567")},
                             {BusinessProfile::kPaper, QLatin1String(c.paper)}});
    ReceiptData receipt;
    receipt.number = QStringLiteral("3f2a9c1e");
    receipt.date = QDateTime(QDate(2026, 3, 7), QTime(12, 30));
    receipt.customerName = customer;
    // Amounts are in minor units, shown with two decimals: 50000 prints as "500.00". The balances
    // 180000 and 130000 differ by exactly the payment and print as "1,800.00" and "1,300.00".
    receipt.amountMinor = 50000;
    receipt.balanceBeforeMinor = 180000;
    receipt.balanceAfterMinor = 130000;
    // Leaving these unset is the no-due case: the checks below then expect neither the
    // next-installment label nor its date or amount anywhere on the page.
    if (c.nextDue) {
        receipt.nextDueDate = QDate(2026, 4, 5);
        receipt.nextDueMinor = 32550;
    }

    const QByteArray bytes = ReceiptPdf::generate(receipt, profile, DocumentAssets{}, c.arabic);
    const pdf::Info info = pdf::info(bytes);
    ASSERT_EQ(info.pages, 1);
    const QString paper = QLatin1String(c.paper);
    // Roll papers are named by their width in millimetres, so "58" parses to 58. A4 is the only
    // named size taken here.
    const double width = paper == u"A4" ? 210 : paper.toDouble();
    EXPECT_NEAR(info.pageSize.width(), width * kPointsPerMm, 1.0);
    if (paper == u"A4") {
        EXPECT_NEAR(info.pageSize.height(), 297 * kPointsPerMm, 1.0);
    } else {
        // A roll has no fixed height, so only an upper bound is checked: the page must be shorter
        // than 250 mm.
        EXPECT_LT(info.pageSize.height(), 250 * kPointsPerMm) << "a strip as long as its content";
    }

    const QString text = pdf::text(bytes);
    const QString squeezed = pdf::squeezed(text);
    // Both the extracted text and each expected string go through pdf::squeezed before the match,
    // so both sides are normalised in the same way.
    const auto has = [&](const QString &expected) {
        EXPECT_TRUE(squeezed.contains(pdf::squeezed(expected))) << expected.toStdString() << "\n" << text.toStdString();
    };
    // The figures are the same in both languages.
    has(QStringLiteral("3f2a9c1e"));
    has(QStringLiteral("2026-03-07"));
    has(QStringLiteral("01001234567"));
    has(QStringLiteral("500.00"));
    has(QStringLiteral("1,800.00"));
    has(QStringLiteral("1,300.00"));
    has(c.longNames ? QStringLiteral("عبد الرحمن محمد") : customer);
    has(c.longNames ? QStringLiteral("مؤسسة الأمل الكبرى") : shop);
    has(c.arabic ? QStringLiteral("ج.م") : QStringLiteral("EGP"));
    const QStringList labels = c.arabic ? QStringList{QStringLiteral("إيصال استلام دفعة"), QStringLiteral("رقم الإيصال"),
                                                      QStringLiteral("الرصيد قبل الدفع"), QStringLiteral("الرصيد بعد الدفع")}
                                        : QStringList{QStringLiteral("Payment receipt"), QStringLiteral("Receipt no."),
                                                      QStringLiteral("Balance before"), QStringLiteral("Balance after")};
    for (const QString &label : labels)
        has(label);
    const QString nextLabel = c.arabic ? QStringLiteral("القسط القادم") : QStringLiteral("Next installment");
    // Compared with c.nextDue, so the test fails both when the line is missing on a due receipt
    // and when it shows up on one without a due.
    EXPECT_EQ(squeezed.contains(pdf::squeezed(nextLabel)), c.nextDue) << text.toStdString();
    EXPECT_EQ(squeezed.contains(QStringLiteral("2026-04-05")), c.nextDue);
    EXPECT_EQ(squeezed.contains(QStringLiteral("325.50")), c.nextDue);
    // The first element of the images result is expected to count one image.
    EXPECT_EQ(pdf::images(bytes).first, 1) << "the QR code";

    // Arabic receipts read right to left: the label stands right of its value. The label is the other word on
    // the number's line: pdftotext gives Arabic words as drawn, not as spelled.
    const auto words = pdf::words(bytes);
    // The receipt number is Latin text in either language, which makes it a fixed anchor for
    // finding its row.
    const auto number = std::find_if(words.begin(), words.end(),
                                     [](const pdf::Word &w) { return w.text.contains(QStringLiteral("3f2a9c1e")); });
    ASSERT_NE(number, words.end());
    const auto label = std::find_if(words.begin(), words.end(), [&](const pdf::Word &w) {
        // The label is the first other word on the same page whose top lies within 2 points of the
        // number's top, that is, on the same printed line.
        return &w != &*number && w.page == number->page && std::abs(w.yMin - number->yMin) < 2.0;
    });
    ASSERT_NE(label, words.end());
    if (c.arabic) {
        EXPECT_GT(label->xMin, number->xMin);
    } else {
        EXPECT_LT(label->xMin, number->xMin);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Receipts, ReceiptPdfTest,
    testing::Values(ReceiptCase{"Roll58Arabic", "58", true, true, false},
                    ReceiptCase{"Roll58EnglishNoDue", "58", false, false, false},
                    ReceiptCase{"Roll58ArabicLongNames", "58", true, true, true},
                    ReceiptCase{"Roll80Arabic", "80", true, false, false},
                    ReceiptCase{"Roll80EnglishLongNames", "80", false, true, true},
                    ReceiptCase{"A4Arabic", "A4", true, true, false},
                    ReceiptCase{"A4EnglishNoDue", "A4", false, false, false},
                    ReceiptCase{"A4ArabicLongNamesNoDue", "A4", true, false, true}),
    caseName);

TEST(ReceiptPdf, QrCarriesNumberAmountAndDate)
{
    ReceiptData receipt;
    receipt.number = QStringLiteral("3f2a9c1e");
    receipt.date = QDateTime(QDate(2026, 3, 7), QTime(12, 30));
    receipt.amountMinor = 123450;
    // The 123450 minor units become "1,234.50 EGP". The date appears without the time of day, and
    // the text carries English labels because qrText receives only the receipt.
    EXPECT_EQ(ReceiptPdf::qrText(receipt), QStringLiteral("Receipt 3f2a9c1e\nAmount 1,234.50 EGP\nDate 2026-03-07"));
}

} // namespace
} // namespace marqen::documents
