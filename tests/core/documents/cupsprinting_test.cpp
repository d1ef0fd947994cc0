// The program's print path against a real spooler: a private CUPS with a queue that writes every job as a PDF.
// What comes out of the queue is read back: pages, paper, text. Skipped, saying why, where the spooler cannot run.
#include "support/cupsqueue.h"
#include "support/pdftestsupport.h"
#include "support/testsupport.h"

#include "core/documents/documentsharer.h"
#include "core/documents/pdfservice.h"
#include "core/documents/printprompt.h"
#include "core/documents/systemdocumentprinter.h"
#include "core/settings/businessprofile.h"
#include "core/settings/settingsstore.h"
#include "features/accounts/accountstatement.h"
#include "features/customers/statementpdfservice.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>

#include <gtest/gtest.h>

namespace marqen::documents {
namespace {

namespace pdf = test::pdf;
using settings::BusinessProfile;

// 72 points per inch divided by 25.4 mm per inch, about 2.835; converts the expected millimetres
// into the points that pdf::info reports.
constexpr double kPointsPerMm = 72.0 / 25.4;

// Accepts and drops every share request; PdfService takes a sharer when it is constructed.
class NoSharer final : public DocumentSharer
{
public:
    QCoro::Task<> share(QByteArray, QString, QString, QString) override { co_return; }
};

// Keeps the last question it was asked and answers with whatever the test stored in answer, so a
// test can both script the dialog and inspect what it was shown.
class ChoosingPrompt final : public PrintPrompt
{
public:
    PrintAnswer answer;
    std::optional<PrintQuestion> asked;

    QCoro::Task<PrintAnswer> ask(PrintQuestion question) override
    {
        asked = std::move(question);
        PrintAnswer given = answer;
        co_return given;
    }
};

// The share of dark pixels on the first page, rendered small: the queue re-distils what it prints (its text is no
// longer extractable), so a page is compared with its document by the ink on it.
double inkOnFirstPage(const QByteArray &pdf)
{
    // Everything is written into a temporary folder that is removed on return; -1 marks any
    // failure, and the callers' range checks then reject it.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.pdf"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return -1;
    file.close();
    QProcess render;
    // Renders page 1 only, in grayscale at 30 dpi; -singlefile drops the page-number suffix, so
    // the output file is page.pgm.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-gray"),
                                             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                             QStringLiteral("1"), QStringLiteral("-singlefile"), input,
                                             dir.filePath(QStringLiteral("page"))});
    if (!render.waitForFinished(30000) || render.exitCode() != 0)
        return -1;
    const QImage page(dir.filePath(QStringLiteral("page.pgm")));
    if (page.isNull())
        return -1;
    qint64 dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 160 ? 1 : 0;
    return double(dark) / double(qint64(page.width()) * page.height());
}

// A title the queue's output file can be found by.
QString uniqueTitle(const char *what)
{
    // Id128 has no braces or hyphens, so eight hex characters of a fresh UUID keep the titles of
    // different cases and runs apart in the queue's output.
    return QStringLiteral("Marqen%1%2").arg(QLatin1String(what), QUuid::createUuid().toString(QUuid::Id128).left(8));
}

ledger::InvoiceModel invoice(const QString &id)
{
    ledger::InvoiceModel in;
    in.id = id;
    // A posted invoice totalling 123450 minor units, which prints as 1,234.50.
    in.status = QStringLiteral("posted");
    in.totalMinor = 123450;
    in.invoiceDateMs = QDateTime(QDate(2026, 3, 7), QTime(10, 0)).toMSecsSinceEpoch();
    return in;
}

std::vector<ledger::InvoiceItemModel> lines(int count)
{
    std::vector<ledger::InvoiceItemModel> out;
    for (int i = 0; i < count; ++i) {
        ledger::InvoiceItemModel item;
        item.description = QStringLiteral("Lamp %1").arg(i + 1);
        item.quantity = 1;
        // The invoice total is split evenly, 41150 for each of three lines; with a count of 0 the
        // loop, and with it the division, never runs.
        item.unitPriceMinor = 123450 / count;
        out.push_back(item);
    }
    return out;
}

class CupsPrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp skips the test body and shows the queue's reason in the output.
        if (!m_queue.running())
            GTEST_SKIP() << "No spooler to print to: " << m_queue.skipReason().toStdString();
    }

    // Stores the queue as the profile's printer with this paper.
    void useQueue(const QString &paper)
    {
        // With a stored printer, printDocument prints to it without opening the dialog; the logo
        // is turned off.
        BusinessProfile::save(m_settings, std::nullopt,
                              {{BusinessProfile::kName, QStringLiteral("Marqen Test Shop")},
                               {BusinessProfile::kPaper, paper},
                               {BusinessProfile::kShowLogo, false},
                               {BusinessProfile::kPrinter, m_queue.queue()}});
    }

    // Members are built in declaration order: m_settings uses m_dir, m_printer takes m_prompt, and
    // m_pdf takes m_printer, so this order must be kept.
    test::CupsPdfQueue m_queue;
    QTemporaryDir m_dir;
    settings::SettingsStore m_settings{m_dir.filePath(QStringLiteral("settings.ini"))};
    std::shared_ptr<ChoosingPrompt> m_prompt = std::make_shared<ChoosingPrompt>();
    std::shared_ptr<SystemDocumentPrinter> m_printer = std::make_shared<SystemDocumentPrinter>(m_prompt);
    // The second argument always yields no value.
    PdfService m_pdf{m_settings, [] { return std::optional<QString>(); }, m_printer, std::make_shared<NoSharer>()};
};

TEST_F(CupsPrintingTest, InvoicesAndStatementsComeOutOfTheQueueOnTheirPaper)
{
    struct Case
    {
        const char *name;
        QString paper;
        std::function<QByteArray()> build;
        QSizeF millimetres;
        // 0 means the page count is taken from the built document, as for the statement.
        int pages;
    };
    const auto statement = [this] {
        std::vector<customers::StatementMovement> movements;
        // 70 movements alternating between +20000 and -5000 minor units, spread over days 1 to 28.
        for (int i = 0; i < 70; ++i) {
            customers::StatementMovement m;
            m.entryId = QStringLiteral("e%1").arg(i);
            m.reference = QStringLiteral("R%1").arg(i);
            m.occurredAt = QDateTime(QDate(2026, 3, 1 + i % 28), QTime(9, 0));
            m.description = QStringLiteral("Payment");
            m.amountMinor = i % 2 ? -5000 : 20000;
            movements.push_back(m);
        }
        const customers::AccountStatement shown(QDate(2026, 3, 1).startOfDay(), std::move(movements),
                                                QDate(2026, 3, 31).startOfDay());
        return customers::StatementPdfService(m_pdf.assets()).generate(QStringLiteral("Hala Samir"), std::nullopt,
                                                                       shown, true);
    };
    const std::vector<Case> cases{
        {"A4 invoice", QStringLiteral("A4"),
         [this] { return m_pdf.generateInvoicePdf(invoice(QStringLiteral("a4a4a4a4-1")), QStringLiteral("Hala"), lines(3)); },
         {210, 297}, 1},
        {"58 mm invoice", QStringLiteral("58"),
         [this] { return m_pdf.generateInvoicePdf(invoice(QStringLiteral("58585858-1")), QStringLiteral("Hala"), lines(3)); },
         {58, 216}, 1},
        {"80 mm invoice", QStringLiteral("80"),
         [this] { return m_pdf.generateInvoicePdf(invoice(QStringLiteral("80808080-1")), QStringLiteral("Hala"), lines(0)); },
         {80, 180}, 1},
        {"statement over pages", QStringLiteral("58"), statement, {210, 297}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useQueue(c.paper);
        // Built after useQueue has stored the case's paper, so the document is laid out for that
        // paper.
        const QByteArray document = c.build();
        const pdf::Info built = pdf::info(document);
        const int pages = c.pages ? c.pages : built.pages;
        ASSERT_GE(pages, 1);
        const QString title = uniqueTitle("Doc");
        EXPECT_EQ(test::run(m_pdf.printDocument(document, title)), PrintOutcome::Printed);
        // asked is never reset inside this loop, so this also checks that no earlier case opened
        // the dialog.
        EXPECT_FALSE(m_prompt->asked) << "a stored, installed printer is printed to without asking";

        const QByteArray printed = m_queue.waitForOutput(title);
        ASSERT_FALSE(printed.isEmpty()) << "the queue wrote nothing for " << title.toStdString();
        const pdf::Info out = pdf::info(printed);
        EXPECT_EQ(out.pages, pages);
        // A tolerance of 2 points is about 0.7 mm.
        EXPECT_NEAR(out.pageSize.width(), c.millimetres.width() * kPointsPerMm, 2.0);
        EXPECT_NEAR(out.pageSize.height(), c.millimetres.height() * kPointsPerMm, 2.0);
        // Not blank, and about as much on it as on the document's own first page.
        const double ink = inkOnFirstPage(printed);
        const double expected = inkOnFirstPage(document);
        // The document itself must carry ink, or the ratio checks below would prove nothing; this
        // also catches a failed render, which returns -1.
        ASSERT_GT(expected, 0.001);
        // The queue re-distils the PDF, so the printed page is only required to carry between half
        // and double the original's ink.
        EXPECT_GT(ink, expected * 0.5) << "the printed page is (nearly) blank";
        EXPECT_LT(ink, expected * 2.0);
        EXPECT_EQ(m_queue.loggedImpressions(title), pages) << "one copy of each page";
    }
}

TEST_F(CupsPrintingTest, TheDialogsChoicePrintsCopiesAndARefusingQueueIsNamed)
{
    // No stored printer: the dialog is asked, lists the queue as the default, and its answer is printed.
    BusinessProfile::save(m_settings, std::nullopt, {{BusinessProfile::kPaper, QStringLiteral("80")}});
    // Made while the profile holds only the 80 mm paper and no printer, so the dialog must be
    // asked and must report an 80 mm page.
    const QByteArray document = m_pdf.generateInvoicePdf(invoice(QStringLiteral("d1a1091e-1")), QStringLiteral("Hala"));
    m_prompt->answer = {PrintAnswer::Kind::Print, m_queue.queue(), 2};
    const QString title = uniqueTitle("Copies");
    EXPECT_EQ(test::run(m_pdf.printDocument(document, title)), PrintOutcome::Printed);
    ASSERT_TRUE(m_prompt->asked);
    const auto &listed = m_prompt->asked->printers;
    const auto queue = std::find_if(listed.begin(), listed.end(), [&](const auto &p) { return p.id == m_queue.queue(); });
    ASSERT_NE(queue, listed.end());
    // The queue must be marked as the spooler's default in the list the dialog is given.
    EXPECT_TRUE(queue->isDefault);
    EXPECT_NEAR(m_prompt->asked->pageMillimetres.width(), 80, 0.5);
    ASSERT_FALSE(m_queue.waitForOutput(title).isEmpty());
    // Copies are counted as impressions: two copies of an n-page document log 2n.
    EXPECT_EQ(m_queue.loggedImpressions(title), 2 * pdf::info(document).pages) << "two copies of each page";

    // A queue that does not accept jobs refuses at once, and the failure names it.
    m_queue.runTool(QStringLiteral("cupsreject"), {m_queue.queue()});
    try {
        // printDirect prints one copy straight to the named queue, without the dialog or the
        // stored profile.
        test::run(m_printer->printDirect(document, uniqueTitle("Refused"), m_queue.queue(), 1));
        ADD_FAILURE() << "a refusing queue took the job";
    } catch (const PrintError &e) {
        EXPECT_EQ(e.printerName(), m_queue.queue());
        EXPECT_FALSE(QString::fromUtf8(e.what()).isEmpty());
    }
    m_queue.runTool(QStringLiteral("cupsaccept"), {m_queue.queue()});
}

} // namespace
} // namespace marqen::documents
