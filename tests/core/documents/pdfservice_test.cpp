// Invoice documents, printing and sharing, read back from the produced files.
#include "support/pdftestsupport.h"
#include "support/testsupport.h"

#include "core/settings/businessprofile.h"
#include "core/documents/documentprinter.h"
#include "core/documents/documentsharer.h"
#include "core/documents/pdfservice.h"
#include "core/settings/settingsstore.h"
#include "core/base/errors.h"
#include "core/base/waitfor.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

namespace marqen::documents {
namespace {

using settings::BusinessProfile;
using settings::SettingsStore;

namespace pdf = test::pdf;
using ledger::InvoiceItemModel;
using ledger::InvoiceModel;

// Converts millimetres to PDF points at 72 points per inch and 25.4 mm per inch, about 2.835. A
// width of 210 mm becomes about 595.3 points and a height of 297 mm about 841.9.
constexpr double kPointsPerMm = 72.0 / 25.4;

// One call captured by CapturingPrinter. It keeps the exact bytes and job name so a test can
// compare them with what was generated.
struct Printed
{
    QByteArray pdf;
    QString name;
    std::optional<QString> printer; // none: through the dialog
    QString unavailable;            // what the dialog was told is gone
};

// Test double for the printer port that records each job instead of printing. A test can then see
// which of the two paths PdfService took and with what arguments.
class CapturingPrinter final : public DocumentPrinter
{
public:
    // Every job from either path, in call order. Tests clear it before each case so that index 0
    // is the job under check.
    std::vector<Printed> jobs;
    // What installedPrinters reports. A test fills it to decide whether a stored printer id is
    // still present.
    std::vector<InstalledPrinter> installed;
    // The outcome printWithDialog hands back. It lets a test play a user who prints, cancels or
    // asks to save instead.
    PrintOutcome dialogAnswer = PrintOutcome::Printed;

    [[nodiscard]] std::vector<InstalledPrinter> installedPrinters() const override { return installed; }
    // The direct path puts the printer id into the optional, so a set printer in Printed marks a
    // direct job. The trailing int is ignored here.
    QCoro::Task<> printDirect(QByteArray pdf, QString documentName, QString printerId, int) override
    {
        jobs.push_back({std::move(pdf), std::move(documentName), std::move(printerId), QString()});
        co_return;
    }
    // The dialog path leaves printer empty, keeps the id reported as gone, and then answers with
    // dialogAnswer.
    QCoro::Task<PrintOutcome> printWithDialog(QByteArray pdf, QString documentName, QString unavailable) override
    {
        jobs.push_back({std::move(pdf), std::move(documentName), std::nullopt, std::move(unavailable)});
        co_return dialogAnswer;
    }
};

// One hand-over captured by CapturingSharer.
struct Shared
{
    QByteArray bytes;
    QString fileName;
    QString mimeType;
    QString subject;
};

// Test double for the sharing port. It records each call so tests can check the file name, the
// MIME type and that the bytes arrive unchanged.
class CapturingSharer final : public DocumentSharer
{
public:
    std::vector<Shared> shares;

    QCoro::Task<> share(QByteArray bytes, QString fileName, QString mimeType, QString subject) override
    {
        shares.push_back({std::move(bytes), std::move(fileName), std::move(mimeType), std::move(subject)});
        co_return;
    }
};

// Builds a posted invoice with a fixed id and invoice time. totalMinor is in minor units, so the
// default 123450 prints as 1,234.50, and discountMinor defaults to no discount.
InvoiceModel invoice(std::int64_t total = 123450, std::int64_t discount = 0)
{
    InvoiceModel i;
    i.id = QStringLiteral("3f2a9c1e-7b44-4d0e-9a61-0c5d2e8f1b7a");
    i.customerId = QStringLiteral("c1");
    i.status = QStringLiteral("posted");
    i.totalMinor = total;
    i.discountMinor = discount;
    i.invoiceDateMs = QDateTime(QDate(2024, 3, 7), QTime(15, 30)).toMSecsSinceEpoch();
    return i;
}

// Line i, counting from 0, is "Item i+1" with quantity i+1 at 10000 minor units and no line
// discount. So Item 1 totals 100.00 and Item 2 totals 200.00. The brace order is description,
// quantity, unit price, line discount.
std::vector<InvoiceItemModel> items(int count)
{
    std::vector<InvoiceItemModel> list;
    for (int i = 0; i < count; ++i)
        list.push_back({QStringLiteral("Item %1").arg(i + 1), i + 1, 10000, 0});
    return list;
}

// Encodes a solid-colour PNG of the given pixel size as base64 text, the form in which the Logo
// tests store a logo in the profile. The same pixel size is then expected back from the PDF.
QString base64Png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Fixture that wires a real PdfService to a settings file in a fresh temporary directory and to
// the two capturing doubles.
class PdfServiceTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, and these initialisers rely on that order. The
    // directory exists before the settings path is taken from it, and the service is built last
    // from the finished store, printer and sharer. The user lambda reads m_user on every call, so
    // a test that changes m_user changes which profile the next document uses.
    PdfServiceTest()
        : m_settings(m_dir.filePath(QStringLiteral("settings.ini")))
        , m_printer(std::make_shared<CapturingPrinter>())
        , m_sharer(std::make_shared<CapturingSharer>())
        , m_service(m_settings, [this] { return m_user; }, m_printer, m_sharer)
    {
    }

    // Saves values as the profile of the current m_user, so set m_user first when a test means
    // another account.
    void setProfile(QVariantMap values) { BusinessProfile::save(m_settings, m_user, values); }

    QTemporaryDir m_dir;
    SettingsStore m_settings;
    // No value means no signed-in user, whose profile sits under the plain key.
    std::optional<QString> m_user;
    std::shared_ptr<CapturingPrinter> m_printer;
    std::shared_ptr<CapturingSharer> m_sharer;
    PdfService m_service;
};

// ---- page formats ---------------------------------------------------------------------------------------------

struct PageCase
{
    // Shown by gtest as the instance name, through PrintTo and the name generator.
    const char *name;
    // Paper value saved in the profile. No value leaves the profile unsaved, so the defaults
    // apply.
    std::optional<QString> paper;
    // Number of item lines. On a roll it sets the page height, as the expected sizes show.
    int lines;
    bool manual;
    double widthMm;
    double heightMm;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoicePageSize : public PdfServiceTest, public ::testing::WithParamInterface<PageCase>
{
};

// Generates one invoice per case and reads the page box back from the produced PDF.
TEST_P(InvoicePageSize, IsReadBackFromTheFile)
{
    const PageCase &c = GetParam();
    if (c.paper)
        setProfile({{BusinessProfile::kPaper, *c.paper}});
    InvoiceModel inv = invoice();
    inv.manualAmount = c.manual;
    // No customer name, so no bill-to block takes space.
    const QByteArray bytes = m_service.generateInvoicePdf(inv, std::nullopt, items(c.lines));
    const pdf::Info info = pdf::info(bytes);
    // Every case, including 30 lines on A4, must stay on a single page.
    EXPECT_EQ(info.pages, 1);
    // The writer rounds the page box to whole points.
    EXPECT_NEAR(info.pageSize.width(), c.widthMm * kPointsPerMm, 1.0);
    EXPECT_NEAR(info.pageSize.height(), c.heightMm * kPointsPerMm, 1.0);
}

// The roll heights follow 180 mm plus 12 mm per line. An 80 mm roll with no lines is 180, one line
// gives 192 and three lines give 216, and the 58 mm roll grows the same way. A manual amount hides
// the table but still counts its lines. An unrecognised paper value falls back to an 80 mm roll,
// while A4 stays 210 by 297 whatever the count.
INSTANTIATE_TEST_SUITE_P(
    Papers, InvoicePageSize,
    ::testing::Values(PageCase{"NoProfileIsA4", std::nullopt, 2, false, 210, 297},
                      PageCase{"A4", QStringLiteral("A4"), 30, false, 210, 297},
                      PageCase{"Roll58ThreeLines", QStringLiteral("58"), 3, false, 58, 216},
                      PageCase{"Roll80NoLines", QStringLiteral("80"), 0, false, 80, 180},
                      PageCase{"ManualAmountStillCountsLines", QStringLiteral("80"), 3, true, 80, 216},
                      PageCase{"UnknownPaperIsAn80Roll", QStringLiteral("letter"), 1, false, 80, 192}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- contents -------------------------------------------------------------------------------------------------

TEST_F(PdfServiceTest, EmptyProfileGivesMarqenHeadingBuiltInLogoAndEmbeddedCairo)
{
    // No profile has been saved, so the defaults apply. The two items add up to 300.00, yet the
    // subtotal shows the invoice's own 1,234.50: the totals come from the invoice fields, not from
    // summing the lines.
    const QByteArray bytes = m_service.generateInvoicePdf(invoice(), std::nullopt, items(2));
    const QString text = pdf::text(bytes);
    for (const char *expected : {"Marqen", "Invoice #3f2a9c1e", "Date: 2024-03-07", "Status: POSTED", "Description",
                                 "Qty", "Unit Price", "Total", "Item 1", "100.00", "200.00",
                                 "Subtotal: 1,234.50 EGP", "Total Net: 1,234.50 EGP"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Discount"))) << "no discount line for a discount of 0";
    EXPECT_FALSE(text.contains(QStringLiteral("Bill To")));
    EXPECT_FALSE(text.contains(QStringLiteral("Notes")));

    // Exactly one image, the built-in logo drawn when nothing is stored.
    EXPECT_EQ(pdf::images(bytes).first, 1);
    // Each font is a name paired with whether it is embedded. Every one must be embedded and of
    // the expected family, so the text renders without fonts on the reader's machine.
    const auto fonts = pdf::fonts(bytes);
    ASSERT_FALSE(fonts.empty());
    for (const auto &[name, embedded] : fonts) {
        EXPECT_TRUE(name.contains(QStringLiteral("Cairo"))) << name.toStdString();
        EXPECT_TRUE(embedded) << name.toStdString();
    }
}

TEST_F(PdfServiceTest, DiscountLineAndNetTotal)
{
    // 150000 less 25000 minor units gives a subtotal of 1,500.00, a discount of 250.00 and a net
    // of 1,250.00. So totalMinor is the gross amount and the net is derived from it.
    const QString text = pdf::text(m_service.generateInvoicePdf(invoice(150000, 25000)));
    EXPECT_TRUE(text.contains(QStringLiteral("Subtotal: 1,500.00 EGP"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Discount: - 250.00 EGP"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Total Net: 1,250.00 EGP"))) << text.toStdString();
}

TEST_F(PdfServiceTest, LineTotalsSubtractTheLineDiscount)
{
    // Quantity 3 at 123450 is 370350, less the line discount of 5000 gives 365350, printed as
    // 3,653.50. The unit price appears as given, 1,234.50.
    const QString text =
        pdf::text(m_service.generateInvoicePdf(invoice(), std::nullopt, {{QStringLiteral("Cable"), 3, 123450, 5000}}));
    EXPECT_TRUE(text.contains(QStringLiteral("1,234.50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("3,653.50"))) << text.toStdString();
}

// A voided invoice says so at its head; a posted one does not.
TEST_F(PdfServiceTest, AVoidedInvoiceIsMarkedVoided)
{
    InvoiceModel inv = invoice();
    // The posted invoice must not carry the word at all, neither in its status line nor as a mark.
    EXPECT_FALSE(pdf::text(m_service.generateInvoicePdf(inv)).contains(QStringLiteral("VOIDED")));
    inv.status = QStringLiteral("voided");
    const QString text = pdf::text(m_service.generateInvoicePdf(inv));
    EXPECT_TRUE(text.contains(QStringLiteral("Status: VOIDED"))) << text.toStdString();
    // The status line and the mark at the head.
    EXPECT_EQ(text.count(QStringLiteral("VOIDED")), 2) << text.toStdString();
}

TEST_F(PdfServiceTest, ManualAmountPrintsNoTable)
{
    InvoiceModel inv = invoice();
    // A manual amount drops the whole item table, headings included, but keeps the totals.
    inv.manualAmount = true;
    const QString text = pdf::text(m_service.generateInvoicePdf(inv, std::nullopt, items(3)));
    EXPECT_FALSE(text.contains(QStringLiteral("Description")));
    EXPECT_FALSE(text.contains(QStringLiteral("Item 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total Net: 1,234.50 EGP")));
}

TEST_F(PdfServiceTest, DisplayNumber)
{
    struct Case
    {
        QString id;
        std::optional<QString> number;
        QString shown;
    };
    // The id is cut to its first eight characters when the number is absent or empty. A non-empty
    // number replaces the id. An id of eight or fewer characters, like the seven of the last case,
    // is shown whole.
    const std::vector<Case> cases{
        {QStringLiteral("3f2a9c1e-7b44-4d0e-9a61-0c5d2e8f1b7a"), std::nullopt, QStringLiteral("Invoice #3f2a9c1e")},
        {QStringLiteral("3f2a9c1e-7b44-4d0e-9a61-0c5d2e8f1b7a"), QString(), QStringLiteral("Invoice #3f2a9c1e")},
        {QStringLiteral("3f2a9c1e-7b44-4d0e-9a61-0c5d2e8f1b7a"), QStringLiteral("INV-0042"),
         QStringLiteral("Invoice #INV-0042")},
        {QStringLiteral("abc1234"), std::nullopt, QStringLiteral("Invoice #abc1234")},
    };
    for (const Case &c : cases) {
        InvoiceModel inv = invoice();
        inv.id = c.id;
        inv.invoiceNumber = c.number;
        const QString text = pdf::text(m_service.generateInvoicePdf(inv));
        EXPECT_TRUE(text.contains(c.shown)) << c.shown.toStdString() << "\n" << text.toStdString();
        // Only for an id longer than eight when the id is shown: its first nine characters must
        // not appear, which proves the cut at eight.
        if ((!c.number || c.number->isEmpty()) && c.id.size() > 8) {
            EXPECT_FALSE(text.contains(c.id.left(9))) << "only 8 characters of the id";
        }
    }
}

TEST_F(PdfServiceTest, ProfileDetailsArabicCustomerAndNotes)
{
    // Arabic and mixed-script text checks that shaping and font embedding keep every word
    // extractable.
    setProfile({{BusinessProfile::kName, QStringLiteral("متجر الأمل")},
                {BusinessProfile::kPhone, QStringLiteral("01001234567")},
                {BusinessProfile::kAddress, QStringLiteral("شارع النصر، القاهرة")}});
    InvoiceModel inv = invoice();
    inv.notes = QStringLiteral("شكرا لتعاملكم معنا");
    const QByteArray bytes = m_service.generateInvoicePdf(
        inv, QStringLiteral("محمد علي"), {{QStringLiteral("قميص قطن Cotton shirt"), 2, 15000, 0}});
    // Squeezing drops whitespace, hence joined forms such as "BillTo" and "Cottonshirt". Arabic
    // words are checked one at a time because extracted right-to-left text need not keep the
    // phrase order.
    const QString text = pdf::squeezed(pdf::text(bytes));
    for (const QString &expected :
         {QStringLiteral("متجر"), QStringLiteral("الأمل"), QStringLiteral("01001234567"), QStringLiteral("القاهرة"),
          QStringLiteral("BillTo"), QStringLiteral("محمد"), QStringLiteral("علي"), QStringLiteral("قميص"),
          QStringLiteral("Cottonshirt"), QStringLiteral("Notes"), QStringLiteral("لتعاملكم")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(PdfServiceTest, Logo)
{
    struct Case
    {
        const char *name;
        QVariantMap profile;
        int images;
        QSize size; // pixel size of the placed image, when one
    };
    // The built-in logo is 512 by 512 pixels, and a stored logo is placed at its own pixel size.
    // Turning the logo off wins over a stored logo, and a null value counts as nothing stored.
    const std::vector<Case> cases{
        {"built-in", {}, 1, QSize(512, 512)},
        {"stored", {{BusinessProfile::kLogo, base64Png(QSize(40, 20))}}, 1, QSize(40, 20)},
        {"switched off, even with a stored one",
         {{BusinessProfile::kShowLogo, false}, {BusinessProfile::kLogo, base64Png(QSize(40, 20))}}, 0, {}},
        {"null logo means built-in", {{BusinessProfile::kLogo, QVariant()}}, 1, QSize(512, 512)},
    };
    for (const Case &c : cases) {
        // Each save must replace the previous profile. Otherwise the logo switched off in the case
        // before would still hide the logo in the last case.
        setProfile(c.profile);
        const auto [count, size] = pdf::images(m_service.generateInvoicePdf(invoice()));
        EXPECT_EQ(count, c.images) << c.name;
        if (c.images > 0) {
            EXPECT_EQ(size, c.size) << c.name;
        }
    }
}

TEST_F(PdfServiceTest, DamagedStoredLogoIsRefused)
{
    // Two ways to fail: text that is not base64 at all, and valid base64 of bytes that form no
    // image. Both must throw ArgumentError with the same message.
    for (const QString &logo : {QStringLiteral("not base64 ***"), QString::fromLatin1(QByteArray("no image").toBase64())}) {
        setProfile({{BusinessProfile::kLogo, logo}});
        try {
            (void)m_service.generateInvoicePdf(invoice());
            // Reached only when generation did not throw.
            ADD_FAILURE() << "accepted " << logo.toStdString();
        } catch (const ArgumentError &e) {
            EXPECT_STREQ(e.what(), "Invalid business logo");
        }
    }
}

TEST_F(PdfServiceTest, MissingAssetsAreReported)
{
    struct Case
    {
        const char *name;
        DocumentAssets assets;
        const char *message;
    };
    // Paths inside the temporary directory that were never created, one for the font and one for
    // the logo. The other DocumentAssets fields keep their defaults.
    DocumentAssets noFont;
    noFont.regularFont = m_dir.filePath(QStringLiteral("missing.ttf"));
    DocumentAssets noLogo;
    noLogo.logo = m_dir.filePath(QStringLiteral("missing.png"));
    for (const Case &c : {Case{"font", noFont, "Font not available: "}, Case{"logo", noLogo, "Logo not available: "}}) {
        // A separate service per case, with no signed-in user, because the assets are only given
        // at construction.
        PdfService service(m_settings, [] { return std::nullopt; }, m_printer, m_sharer, c.assets);
        try {
            (void)service.generateInvoicePdf(invoice());
            ADD_FAILURE() << c.name;
        } catch (const StateError &e) {
            // Only the prefix is compared, since the missing path follows it in the message.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QString::fromUtf8(c.message))) << e.what();
        }
    }
}

// Long texts stay on the one page: descriptions and names wrap and are cut with an ellipsis, rows that no longer
// fit give way to one ellipsis row, and the totals are always printed.
TEST_F(PdfServiceTest, LongTextsStayOnOnePage)
{
    // Both a full page and the narrowest roll must hold the same oversized content.
    for (const QString &paper : {QStringLiteral("A4"), QStringLiteral("58")}) {
        setProfile({{BusinessProfile::kPaper, paper},
                    {BusinessProfile::kName, QStringLiteral("مؤسسة النور للتجارة والتوريدات العامة ").repeated(6)}});
        InvoiceModel inv = invoice();
        inv.notes = QStringLiteral("ملاحظة طويلة جدا Long note ").repeated(300);
        // Sixty lines exceed what either page holds, so rows must give way to the ellipsis row.
        std::vector<InvoiceItemModel> lines = items(60);
        lines[0].description = QStringLiteral("وصف طويل جدا لمنتج A very long description ").repeated(40);
        lines[1].description = QStringLiteral("x").repeated(900); // one word wider than any column
        // A customer name with a trailing space also passes through the bill-to wrapping.
        const QByteArray bytes = m_service.generateInvoicePdf(inv, QStringLiteral("عميل "), lines);
        // Overflow is cut, never moved to a second page.
        EXPECT_EQ(pdf::info(bytes).pages, 1) << paper.toStdString();
        const QString text = pdf::squeezed(pdf::text(bytes));
        EXPECT_TRUE(text.contains(QStringLiteral("..."))) << paper.toStdString(); // the ellipsis, normalised
        EXPECT_TRUE(text.contains(QStringLiteral("TotalNet:1,234.50EGP"))) << paper.toStdString();
        // Nothing is drawn outside the page.
        const QSizeF page = pdf::info(bytes).pageSize;
        // Each extracted word box must start within the page width and at or above the bottom
        // edge. A word placed past the page would fail here.
        for (const pdf::Word &w : pdf::words(bytes)) {
            EXPECT_GE(w.xMin, 0) << w.text.toStdString();
            EXPECT_LE(w.xMin, page.width()) << w.text.toStdString();
            EXPECT_LE(w.yMin, page.height()) << w.text.toStdString();
        }
    }
}

// The documents' language: Arabic invoices read right to left with Arabic labels and the same figures; English
// ones (and profiles stored before the choice existed) keep their English labels.
TEST_F(PdfServiceTest, InvoicesInTheDocumentsLanguage)
{
    struct Case
    {
        const char *name;
        const char *paper;
        std::optional<QString> language; // none: a profile stored before the choice existed
        bool arabic;
    };
    const std::vector<Case> cases{
        {"A4 Arabic", "A4", QStringLiteral("ar"), true},   {"A4 English", "A4", QStringLiteral("en"), false},
        {"A4 without the key", "A4", std::nullopt, false}, {"58 mm Arabic", "58", QStringLiteral("ar"), true},
        {"80 mm Arabic", "80", QStringLiteral("ar"), true}, {"80 mm English", "80", QStringLiteral("en"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only paper and, when given, language are saved, so a case without the key reads like an
        // older stored profile.
        QVariantMap profile{{BusinessProfile::kPaper, QLatin1String(c.paper)}};
        if (c.language)
            profile.insert(BusinessProfile::kDocumentLanguage, *c.language);
        setProfile(profile);
        // 123450 less 2450 gives a net of 121000, printed as 1,210.00, with the discount printed
        // as 24.50.
        InvoiceModel inv = invoice(123450, 2450);
        inv.notes = QStringLiteral("Thanks");
        const QByteArray bytes = m_service.generateInvoicePdf(inv, QStringLiteral("Hala"), items(2));
        const QString text = pdf::squeezed(pdf::text(bytes));
        const QStringList labels =
            // (pdftotext puts an Arabic label's colon where the reading order leaves it: the words alone are checked)
            c.arabic ? QStringList{QStringLiteral("فاتورةرقم"), QStringLiteral("التاريخ"), QStringLiteral("الحالة"),
                                   QStringLiteral("العميل"), QStringLiteral("البيان"), QStringLiteral("كمية"),
                                   QStringLiteral("الخصم"), QStringLiteral("الصافي"), QStringLiteral("ملاحظات")}
                     : QStringList{QStringLiteral("Invoice#"), QStringLiteral("Date:"), QStringLiteral("POSTED"),
                                   QStringLiteral("BillTo:"), QStringLiteral("Description"), QStringLiteral("Qty"),
                                   QStringLiteral("Discount:-"), QStringLiteral("TotalNet:"), QStringLiteral("Notes:")};
        // Every heading and label in the chosen language must be present, with whitespace squeezed
        // away.
        for (const QString &label : labels)
            EXPECT_TRUE(text.contains(label)) << label.toStdString() << "\n" << text.toStdString();
        // The same figures in both languages.
        for (const QString &figure : {QStringLiteral("3f2a9c1e"), QStringLiteral("2024-03-07"),
                                      QStringLiteral("1,234.50"), QStringLiteral("24.50"), QStringLiteral("1,210.00")})
            EXPECT_TRUE(text.contains(figure)) << figure.toStdString() << "\n" << text.toStdString();
        // The currency label follows the language: EGP appears only in English and the Arabic
        // abbreviation only in Arabic.
        EXPECT_EQ(text.contains(QStringLiteral("EGP")), !c.arabic);
        EXPECT_EQ(text.contains(QStringLiteral("ج.م")), c.arabic);

        // The table reads from the right in Arabic: a line's description stands right of its figures. (pdftotext
        // reads the Arabic headings glyph by glyph, so the first line's Latin description and price are compared.)
        const auto words = pdf::words(bytes);
        // Finds the word of the first line's description and the 100.00 on the same row. A row is
        // taken as within 3 points vertically, since Item 1's unit price and line total are both
        // 100.00.
        const auto item = std::find_if(words.begin(), words.end(), [](const pdf::Word &w) { return w.text == u"Item"; });
        ASSERT_NE(item, words.end());
        const auto price = std::find_if(words.begin(), words.end(), [&](const pdf::Word &w) {
            return w.text.startsWith(QStringLiteral("100.00")) && std::abs(w.yMin - item->yMin) < 3;
        });
        ASSERT_NE(price, words.end());
        // In Arabic the description stands to the right of the figure, in English to its left.
        EXPECT_EQ(item->xMin > price->xMin, c.arabic);
    }
}

// A long A4 invoice, with everything else the page holds (logo, phone, address, customer, notes): 40 lines fit;
// beyond that the page says how many were left out, in the documents' language.
TEST_F(PdfServiceTest, AFourFitsFortyLinesAndCountsTheRest)
{
    struct Case
    {
        const char *name;
        int lines;
        bool arabic;
    };
    // Cases sit on both sides of the 40-line limit. At or below 40 the count line is forbidden, at
    // 75 or more it is required, and 41 is only held to the sum rule below.
    const std::vector<Case> cases{
        {"18 lines", 18, false}, {"40 lines", 40, false}, {"40 lines, Arabic", 40, true},
        {"41 lines", 41, false}, {"75 lines, Arabic", 75, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setProfile({{BusinessProfile::kName, QStringLiteral("متجر الأمل للأجهزة")},
                    {BusinessProfile::kPhone, QStringLiteral("01001234567")},
                    {BusinessProfile::kAddress, QStringLiteral("12 شارع النصر، المنصورة")},
                    {BusinessProfile::kDocumentLanguage, c.arabic ? QStringLiteral("ar") : QStringLiteral("en")}});
        InvoiceModel inv = invoice();
        inv.notes = QStringLiteral("Delivered and installed");
        // Logo, phone, address, customer and notes all take space above and below the table, so
        // this is the fullest A4 layout.
        const QByteArray bytes = m_service.generateInvoicePdf(inv, QStringLiteral("هالة سمير"), items(c.lines));
        ASSERT_EQ(pdf::info(bytes).pages, 1);
        const QString text = pdf::text(bytes);
        // Matches each item as a whole word, so that "Item 1" is not found inside "Item 10".
        int printed = 0;
        for (int i = 1; i <= c.lines; ++i)
            printed += text.contains(QRegularExpression(QStringLiteral("\\bItem %1\\b").arg(i))) ? 1 : 0;
        // The line that counts what was left out, and its number (read in either direction).
        const QString marker = c.arabic ? QStringLiteral("بنود") : QStringLiteral("lines not printed");
        QString counted;
        // Keeps the last text line that carries the marker of the chosen language.
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (line.contains(marker))
                counted = line;
        if (c.lines <= 40) {
            EXPECT_TRUE(counted.isEmpty()) << "40 lines fit: " << text.toStdString();
        }
        if (c.lines >= 75) {
            EXPECT_FALSE(counted.isEmpty()) << text.toStdString();
        }
        // With no count line, every item must be printed. With one, at least 40 are printed and
        // its number plus the printed items equals the total; for 75 lines with 40 printed the
        // line must say 35.
        if (counted.isEmpty()) {
            EXPECT_EQ(printed, c.lines) << text.toStdString();
        } else {
            const auto number = QRegularExpression(QStringLiteral("(\\d+)")).match(counted);
            ASSERT_TRUE(number.hasMatch()) << text.toStdString();
            EXPECT_GE(printed, 40);
            EXPECT_EQ(printed + number.captured(1).toInt(), c.lines) << "every line is printed or counted";
        }
        // An Arabic amount is one left-to-right unit; pdftotext puts its currency first or last, in either order.
        const QString all = pdf::squeezed(text);
        // Both currency orders and both glyph orders of the abbreviation are accepted, on either
        // side of the figure.
        const QRegularExpression total(c.arabic ? QStringLiteral("1,234\\.50(ج\\.م|م\\.ج)|(ج\\.م|م\\.ج)1,234\\.50")
                                                : QStringLiteral("1,234\\.50EGP"));
        EXPECT_TRUE(all.contains(total)) << all.toStdString();
    }
}

// ---- the profile store ---------------------------------------------------------------------------------------

TEST_F(PdfServiceTest, ProfileFollowsTheSignedInUser)
{
    // The store key is the plain name for no user, and otherwise the user id appended after a
    // colon.
    EXPECT_EQ(BusinessProfile::key(std::nullopt), QStringLiteral("business_profile"));
    EXPECT_EQ(BusinessProfile::key(QStringLiteral("u-1")), QStringLiteral("business_profile:u-1"));

    // Saved while m_user is empty, so under the shared key.
    setProfile({{BusinessProfile::kName, QStringLiteral("Shared shop")}});
    m_user = QStringLiteral("user-a");
    setProfile({{BusinessProfile::kName, QStringLiteral("Shop A")}});
    EXPECT_TRUE(pdf::text(m_service.generateInvoicePdf(invoice())).contains(QStringLiteral("Shop A")));

    m_user = QStringLiteral("user-b"); // nothing stored: the defaults, not another account's profile
    // user-b has nothing stored, so its profile values are empty rather than falling back to the
    // shared ones.
    EXPECT_TRUE(BusinessProfile::values(m_settings, m_user).isEmpty());
    const QString other = pdf::text(m_service.generateInvoicePdf(invoice()));
    EXPECT_TRUE(other.contains(QStringLiteral("Marqen")));
    EXPECT_FALSE(other.contains(QStringLiteral("Shop")));

    // Back to no user: the shared profile saved first is still used, untouched by user-a's save.
    m_user.reset();
    EXPECT_TRUE(pdf::text(m_service.generateInvoicePdf(invoice())).contains(QStringLiteral("Shared shop")));
}

TEST_F(PdfServiceTest, ProfileValuesSurviveTheStore)
{
    setProfile({{BusinessProfile::kName, QStringLiteral("Shop")}, {BusinessProfile::kShowLogo, false},
                {BusinessProfile::kPrinter, QVariant()}, {BusinessProfile::kPaper, QStringLiteral("58")}});
    // A second store on the same file shows the values were written out, not only held in memory.
    SettingsStore reopened(m_settings.filePath());
    const BusinessProfile profile = BusinessProfile::load(reopened, m_user);
    EXPECT_EQ(profile.name(), QStringLiteral("Shop"));
    EXPECT_FALSE(profile.showLogo());
    // A null printer comes back as no value rather than as an empty id.
    EXPECT_FALSE(profile.printer().has_value());
    EXPECT_EQ(profile.paper(), QStringLiteral("58"));
    // Defaults of an unsaved profile: the logo is shown and the paper is A4.
    EXPECT_TRUE(BusinessProfile().showLogo());
    EXPECT_EQ(BusinessProfile().paper(), QStringLiteral("A4"));
}

// ---- printing and sharing ------------------------------------------------------------------------------------

TEST_F(PdfServiceTest, PrintingGoesToTheStoredPrinterElseTheDialog)
{
    struct Case
    {
        const char *name;
        QVariantMap profile;
        std::optional<QString> printer;
        QString unavailable;
        PrintOutcome dialogAnswer = PrintOutcome::Printed;
        PrintOutcome outcome = PrintOutcome::Printed;
        bool savedInstead = false;
    };
    // Two installed printers. Only "thermal" is ever stored in a case.
    m_printer->installed = {{QStringLiteral("thermal"), QStringLiteral("Shop thermal"), false},
                            {QStringLiteral("office"), QStringLiteral("Office"), true}};
    // An id that is not among the installed ones, so the service must fall back to the dialog and
    // pass that id on as gone.
    const QVariantMap gone{{BusinessProfile::kPrinter, QStringLiteral("ipp://shop/printers/old")}};
    // Null, empty and absent printers all take the dialog with nothing reported gone. A stored
    // installed id goes direct. A SaveInstead answer is returned as the outcome and also hands the
    // bytes to the sharer.
    const std::vector<Case> cases{
        {"nothing stored", {}, std::nullopt, {}},
        {"null printer", {{BusinessProfile::kPrinter, QVariant()}}, std::nullopt, {}},
        {"empty printer", {{BusinessProfile::kPrinter, QString()}}, std::nullopt, {}},
        {"stored printer", {{BusinessProfile::kPrinter, QStringLiteral("thermal")}}, QStringLiteral("thermal"), {}},
        {"stored printer no longer installed", gone, std::nullopt, QStringLiteral("ipp://shop/printers/old")},
        {"dialog cancelled", {}, std::nullopt, {}, PrintOutcome::Cancelled, PrintOutcome::Cancelled},
        {"saved instead", {}, std::nullopt, {}, PrintOutcome::SaveInstead, PrintOutcome::SaveInstead, true},
    };
    // Generated once and passed unchanged, so each job's bytes can be compared byte for byte.
    const QByteArray document = m_service.generateInvoicePdf(invoice());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setProfile(c.profile);
        // Reset per case so that jobs[0] and the shares belong to this case only.
        m_printer->jobs.clear();
        m_printer->dialogAnswer = c.dialogAnswer;
        m_sharer->shares.clear();
        // test::run drives the print task and yields its outcome for comparison.
        EXPECT_EQ(test::run(m_service.printDocument(document, QStringLiteral("Invoice_3f2a9c1e"))), c.outcome);
        // Exactly one job per print, whichever path was taken.
        ASSERT_EQ(m_printer->jobs.size(), 1u);
        EXPECT_EQ(m_printer->jobs[0].printer, c.printer);
        EXPECT_EQ(m_printer->jobs[0].unavailable, c.unavailable);
        EXPECT_EQ(m_printer->jobs[0].name, QStringLiteral("Invoice_3f2a9c1e"));
        EXPECT_EQ(m_printer->jobs[0].pdf, document);
        if (c.savedInstead) {
            ASSERT_EQ(m_sharer->shares.size(), 1u);
            // Saving instead reuses the document name with ".pdf" appended.
            EXPECT_EQ(m_sharer->shares[0].fileName, QStringLiteral("Invoice_3f2a9c1e.pdf"));
        } else {
            EXPECT_TRUE(m_sharer->shares.empty());
        }
    }
    // Restores the defaults before the last check. With no name argument the job is called
    // "Document".
    m_printer->dialogAnswer = PrintOutcome::Printed;
    setProfile({});
    m_printer->jobs.clear();
    test::run(m_service.printDocument(document));
    EXPECT_EQ(m_printer->jobs.at(0).name, QStringLiteral("Document"));
}

TEST_F(PdfServiceTest, SharingHandsOverThePdf)
{
    const QByteArray document = m_service.generateInvoicePdf(invoice());
    // The file name is passed through exactly as given; no extension is added here.
    test::run(m_service.shareDocument(document, QStringLiteral("Invoice_3f2a9c1e.pdf")));
    ASSERT_EQ(m_sharer->shares.size(), 1u);
    EXPECT_EQ(m_sharer->shares[0].fileName, QStringLiteral("Invoice_3f2a9c1e.pdf"));
    // The MIME type is always the PDF type, and the bytes are those generated above.
    EXPECT_EQ(m_sharer->shares[0].mimeType, QStringLiteral("application/pdf"));
    EXPECT_EQ(m_sharer->shares[0].bytes, document);
}

} // namespace
} // namespace marqen::documents
