// Printing given PDF bytes through Poppler onto a printer, and saving shared documents on the desktop.
#include "support/pdftestsupport.h"
#include "support/testsupport.h"

#include "core/documents/desktopdocumentsharer.h"
#include "core/documents/documentfile.h"
#include "core/documents/pdfcanvas.h"
#include "core/documents/printprompt.h"
#include "core/documents/windowprintprompt.h"
#include "core/documents/systemdocumentprinter.h"
#include "core/documents/windowsaveprompt.h"
#include "core/base/errors.h"
#include "core/base/waitfor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace marqen::documents {
namespace {

namespace pdf = test::pdf;

// A document of `pages` pages of the given size, each saying which page it is.
QByteArray document(const QPageSize &size, int pages)
{
    // loadFont takes the bundled regular and bold font files and returns the family name the
    // canvas is then built with.
    const QString family =
        PdfCanvas::loadFont(QStringLiteral(":/assets/fonts/Cairo.ttf"), QStringLiteral(":/assets/fonts/Cairo-Bold.ttf"));
    PdfCanvas canvas(size, family, QStringLiteral("test"));
    // Pages after the first are started with newPage, and each page's label carries its 1-based
    // number.
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            canvas.newPage();
        canvas.draw(canvas.layout(QStringLiteral("صفحة %1").arg(i + 1), {}, 100), {20, 20});
    }
    return canvas.finish();
}

TEST(SystemDocumentPrinter, RendersEveryPageAtItsOwnSize)
{
    struct Case
    {
        const char *name;
        QPageSize size;
        int pages;
    };
    const std::vector<Case> cases{
        {"A4, three pages", QPageSize(QPageSize::A4), 3},
        {"58 mm roll", QPageSize(QSizeF(58, 216), QPageSize::Millimeter, QString(), QPageSize::ExactMatch), 1},
    };
    for (const Case &c : cases) {
        const QByteArray source = document(c.size, c.pages);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("printed.pdf"));
        // A QPrinter that writes a PDF file lets the printed result be read back like any
        // document.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        // renderToPrinter is static, so no prompt and no printer object are needed.
        SystemDocumentPrinter::renderToPrinter(source, printer);

        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray printed = file.readAll();
        const pdf::Info in = pdf::info(source);
        const pdf::Info result = pdf::info(printed);
        EXPECT_EQ(result.pages, c.pages) << c.name;
        // Sizes are compared with the source's to within 1 point, so each page keeps its own size,
        // the 58 mm roll included.
        EXPECT_NEAR(result.pageSize.width(), in.pageSize.width(), 1.0) << c.name;
        EXPECT_NEAR(result.pageSize.height(), in.pageSize.height(), 1.0) << c.name;
        EXPECT_EQ(pdf::images(printed).first, c.pages) << c.name << ": one rendered picture per page";
    }
}

TEST(SystemDocumentPrinter, RefusesWhatItCannotPrint)
{
    QPrinter printer;
    // Bytes that are not a readable PDF are refused with ArgumentError.
    EXPECT_THROW(SystemDocumentPrinter::renderToPrinter(QByteArray("%PDF-1.4 broken"), printer), ArgumentError);

    // Built without a prompt.
    SystemDocumentPrinter system;
    const QByteArray pdfBytes = document(QPageSize(QPageSize::A4), 1);
    try {
        test::run(system.printDirect(pdfBytes, QStringLiteral("Doc"), QStringLiteral("no-such-printer-here"), 1));
        ADD_FAILURE() << "printed to a printer that is not installed";
    } catch (const PrintError &e) {
        // Both the message and printerName carry the unknown name, so a caller can show which
        // printer is missing.
        EXPECT_STREQ(e.what(), "Printer not found: no-such-printer-here");
        EXPECT_EQ(e.printerName(), QStringLiteral("no-such-printer-here"));
    }
    // Without a dialog from the program's windows there is nobody to ask.
    EXPECT_THROW(test::run(system.printWithDialog(pdfBytes, QStringLiteral("Doc"), QString())), StateError);
}

class ScriptedPrintPrompt final : public PrintPrompt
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

TEST(SystemDocumentPrinter, AsksTheDialogAboutTheDocumentAndFollowsItsAnswer)
{
    auto prompt = std::make_shared<ScriptedPrintPrompt>();
    SystemDocumentPrinter printer(prompt);
    EXPECT_THROW(test::run(printer.printWithDialog(QByteArray("junk"), QStringLiteral("Doc"), QString())),
                 ArgumentError);
    // The junk bytes fail with ArgumentError before prompt->ask is ever called.
    EXPECT_FALSE(prompt->asked) << "a damaged document is refused before the dialog opens";

    const QByteArray roll =
        document(QPageSize(QSizeF(58, 216), QPageSize::Millimeter, QString(), QPageSize::ExactMatch), 2);
    struct Case
    {
        const char *name;
        PrintAnswer answer;
        PrintOutcome outcome;
    };
    const std::vector<Case> cases{
        {"cancelled", {PrintAnswer::Kind::Cancel, {}, 1}, PrintOutcome::Cancelled},
        {"saved instead", {PrintAnswer::Kind::SaveInstead, {}, 1}, PrintOutcome::SaveInstead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so a question left over from an earlier case cannot satisfy the
        // checks.
        prompt->asked.reset();
        prompt->answer = c.answer;
        EXPECT_EQ(test::run(printer.printWithDialog(roll, QStringLiteral("Invoice_1"), QStringLiteral("gone"))),
                  c.outcome);
        ASSERT_TRUE(prompt->asked);
        EXPECT_EQ(prompt->asked->documentName, QStringLiteral("Invoice_1"));
        EXPECT_EQ(prompt->asked->unavailablePrinter, QStringLiteral("gone"));
        EXPECT_EQ(prompt->asked->pageCount, 2);
        EXPECT_NEAR(prompt->asked->pageMillimetres.width(), 58, 0.5);
        EXPECT_NEAR(prompt->asked->pageMillimetres.height(), 216, 0.5);
    }
    // A printer chosen in the dialog that has gone meanwhile is a failure that names it.
    prompt->answer = {PrintAnswer::Kind::Print, QStringLiteral("no-such-printer-here"), 2};
    EXPECT_THROW(test::run(printer.printWithDialog(roll, QStringLiteral("Invoice_1"), QString())), PrintError);
}

TEST(SystemDocumentPrinter, NamesThePaperForTheSpooler)
{
    struct Case
    {
        QSizeF millimetres;
        const char *media;
    };
    // Sizes within a few tenths of a millimetre of 210 × 297 count as A4; any other size, even
    // 215.9 × 279.4, is named Custom.WxHmm with two decimals.
    const std::vector<Case> cases{
        {{210, 297}, "A4"},
        {{209.6, 297.3}, "A4"},
        {{58, 216}, "Custom.58.00x216.00mm"},
        {{80, 180}, "Custom.80.00x180.00mm"},
        {{215.9, 279.4}, "Custom.215.90x279.40mm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SystemDocumentPrinter::mediaName(c.millimetres), QLatin1String(c.media)) << c.media;
}

TEST(WindowPrintPrompt, AsksTheWindowOnceAndResumesOnItsAnswer)
{
    WindowPrintPrompt prompt;
    // No window: nobody to ask.
    EXPECT_THROW(test::run(prompt.ask({})), StateError);

    int asked = 0;
    std::function<void()> answer;
    // Acts as the window: counts each question, checks that it can be read through question(), and
    // answers from the event loop once the signal has returned.
    QObject::connect(&prompt, &WindowPrintPrompt::printAsked, &prompt, [&] {
        ++asked;
        EXPECT_TRUE(prompt.question());
        QTimer::singleShot(0, &prompt, [&] { answer(); });
    });
    struct Case
    {
        const char *name;
        std::function<void()> answer;
        PrintAnswer::Kind kind;
        QString printer;
        int copies;
    };
    const std::vector<Case> cases{
        {"print", [&] { prompt.print(QStringLiteral("MarqenPDF"), 2); }, PrintAnswer::Kind::Print,
         QStringLiteral("MarqenPDF"), 2},
        {"save instead", [&] { prompt.saveInstead(); }, PrintAnswer::Kind::SaveInstead, QString(), 1},
        {"cancel", [&] { prompt.cancel(); }, PrintAnswer::Kind::Cancel, QString(), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        answer = c.answer;
        PrintQuestion question;
        question.documentName = QStringLiteral("Doc");
        const PrintAnswer got = test::run(prompt.ask(question));
        // Exactly one signal per question.
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_EQ(got.printerId, c.printer);
        // Answers other than print carry no printer and one copy.
        EXPECT_EQ(got.copies, c.copies);
        EXPECT_FALSE(prompt.question()) << "nothing is asked once answered";
    }

    // A second document while the dialog is open is refused as cancelled; the first keeps its own answer.
    asked = 0;
    answer = [] {};
    // first emits printAsked and waits; answer now does nothing, so the question stays open.
    auto first = prompt.ask({});
    // The second ask returns Cancel at once without emitting printAsked again, which is why asked
    // stays at 1.
    EXPECT_EQ(test::run(prompt.ask({})).kind, PrintAnswer::Kind::Cancel);
    EXPECT_EQ(asked, 1);
    prompt.print(QStringLiteral("Office"), 1);
    // The print call above answers the first question, which was still pending.
    EXPECT_EQ(test::run(std::move(first)).printerId, QStringLiteral("Office"));
    // An answer nobody asked for is dropped rather than kept for a later question.
    prompt.print(QStringLiteral("Stale"), 3);
    answer = [&] { prompt.cancel(); };
    // The next question gets the scripted cancel, not the stale printer.
    EXPECT_EQ(test::run(prompt.ask({})).kind, PrintAnswer::Kind::Cancel);
}

class ScriptedPrompt final : public DesktopDocumentSharer::Prompt
{
public:
    // The path chooseSavePath returns; no value stands for a cancelled dialog.
    std::optional<QString> path;
    // What offerToOpen answers.
    bool open = false;
    QString suggested;
    QString mimeType;
    QStringList offered;

    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedFileName, QString type) override
    {
        suggested = suggestedFileName;
        mimeType = type;
        std::optional<QString> chosen = path; // a copy: the member stays as the test set it
        co_return chosen;
    }
    QCoro::Task<bool> offerToOpen(QString saved) override
    {
        // Every offer is recorded in order.
        offered << saved;
        co_return open;
    }
};

TEST(DesktopDocumentSharer, SavesWhereTheUserChoosesAndOffersToOpen)
{
    QTemporaryDir dir;
    auto prompt = std::make_shared<ScriptedPrompt>();
    DesktopDocumentSharer sharer(prompt);

    prompt->path = dir.filePath(QStringLiteral("saved.pdf"));
    test::run(sharer.share(QByteArray("%PDF-bytes"), QStringLiteral("Invoice_1.pdf"), QStringLiteral("application/pdf"),
                         QString()));
    EXPECT_EQ(prompt->suggested, QStringLiteral("Invoice_1.pdf"));
    EXPECT_EQ(prompt->mimeType, QStringLiteral("application/pdf"));
    QFile saved(*prompt->path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The bytes are written unchanged to the chosen path, not under the suggested name.
    EXPECT_EQ(saved.readAll(), QByteArray("%PDF-bytes"));
    // Opening is offered once, with the saved path.
    EXPECT_EQ(prompt->offered, QStringList{*prompt->path});

    // Cancelled: nothing written, nothing offered.
    prompt->path.reset();
    prompt->offered.clear();
    test::run(sharer.share(QByteArray("x"), QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), QString()));
    EXPECT_TRUE(prompt->offered.isEmpty());
    // The folder still holds only the first file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.pdf")});
}

// The window's side of saving: what it is asked, and what its answers (or its absence) do.
TEST(WindowSavePrompt, AsksTheWindowAndResumesOnItsAnswer)
{
    QTemporaryDir dir;
    // The folder given here is where the dialog opens and where files go when no window answers.
    WindowSavePrompt prompt(dir.path());

    // No window (command line, screenshots): straight into the folder, under the document's own name only.
    EXPECT_EQ(test::run(prompt.chooseSavePath(QStringLiteral("../elsewhere/Invoice_1.pdf"), {})),
              QDir(dir.path()).filePath(QStringLiteral("Invoice_1.pdf")));
    // With no window to ask, opening is declined.
    EXPECT_FALSE(test::run(prompt.offerToOpen(QStringLiteral("/tmp/x.pdf"))));

    struct Asked
    {
        QUrl folder;
        QString name;
        QString filter;
    };
    std::vector<Asked> asked;
    std::function<void()> answer;
    QObject::connect(&prompt, &WindowSavePrompt::saveAsked, &prompt,
                     [&](const QUrl &folder, const QString &name, const QString &filter) {
                         asked.push_back({folder, name, filter});
                         // Answers from the event loop after the signal has returned, while the
                         // question is still pending.
                         QTimer::singleShot(0, &prompt, [&] { answer(); });
                     });
    const QString chosen = dir.filePath(QStringLiteral("chosen.pdf"));

    struct Case
    {
        const char *name;
        QString fileName;
        QString mimeType;
        std::function<void()> answer;
        std::optional<QString> result;
        QString filter;
    };
    const std::vector<Case> cases{
        {"chosen", QStringLiteral("Marqen_Statement.pdf"), QStringLiteral("application/pdf"),
         [&] { prompt.choose(QUrl::fromLocalFile(chosen)); }, chosen, QStringLiteral("PDF (*.pdf)")},
        {"cancelled", QStringLiteral("Invoice_7.pdf"), QStringLiteral("application/pdf"), [&] { prompt.cancel(); },
         std::nullopt, QStringLiteral("PDF (*.pdf)")},
        {"a remote place counts as cancelled", QStringLiteral("invoices.xlsx"), QString(),
         [&] { prompt.choose(QUrl(QStringLiteral("https://example.com/invoices.xlsx"))); }, std::nullopt,
         QStringLiteral("Excel (*.xlsx)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        asked.clear();
        answer = c.answer;
        EXPECT_EQ(test::run(prompt.chooseSavePath(c.fileName, c.mimeType)), c.result);
        ASSERT_EQ(asked.size(), 1u);
        // The dialog always starts in the prompt's folder, given as a local-file URL.
        EXPECT_EQ(asked[0].folder, QUrl::fromLocalFile(dir.path()));
        EXPECT_EQ(asked[0].name, c.fileName);
        // The filter follows the document: application/pdf gives the PDF filter, and an empty type
        // with a .xlsx name gives the .xlsx one.
        EXPECT_EQ(asked[0].filter, c.filter);
    }

    // A second document while the dialog is open is refused at once, and the first keeps its own answer.
    asked.clear();
    answer = [] {};
    auto first = prompt.chooseSavePath(QStringLiteral("a.pdf"), QStringLiteral("application/pdf"));
    // The second request resolves at once with no path and emits nothing, so asked stays at one.
    EXPECT_EQ(test::run(prompt.chooseSavePath(QStringLiteral("b.pdf"), QStringLiteral("application/pdf"))),
              std::nullopt);
    EXPECT_EQ(asked.size(), 1u);
    prompt.choose(QUrl::fromLocalFile(chosen));
    EXPECT_EQ(test::run(std::move(first)), chosen);

    // An answer nobody asked for is dropped rather than saved for a later question.
    prompt.choose(QUrl::fromLocalFile(dir.filePath(QStringLiteral("stale.pdf"))));
    answer = [&] { prompt.cancel(); };
    EXPECT_EQ(test::run(prompt.chooseSavePath(QStringLiteral("c.pdf"), {})), std::nullopt);

    QStringList offered;
    QObject::connect(&prompt, &WindowSavePrompt::openOffered, &prompt, [&](const QString &path) {
        offered << path;
        // Accepts the first offer and declines the second.
        QTimer::singleShot(0, &prompt, [&] { prompt.answerOpen(offered.size() == 1); });
    });
    EXPECT_TRUE(test::run(prompt.offerToOpen(chosen)));
    EXPECT_FALSE(test::run(prompt.offerToOpen(chosen)));
    // The path in each offer uses the platform's native separators.
    EXPECT_EQ(offered, (QStringList{QDir::toNativeSeparators(chosen), QDir::toNativeSeparators(chosen)}));
}

TEST(WindowSavePrompt, SharingSavesWhereTheWindowChose)
{
    QTemporaryDir dir;
    auto prompt = std::make_shared<WindowSavePrompt>(dir.path());
    const QString chosen = dir.filePath(QStringLiteral("Statement for Hala.pdf"));
    // The window picks a name containing spaces and declines to open the saved file.
    QObject::connect(prompt.get(), &WindowSavePrompt::saveAsked, prompt.get(), [&] {
        QTimer::singleShot(0, prompt.get(), [&] { prompt->choose(QUrl::fromLocalFile(chosen)); });
    });
    QObject::connect(prompt.get(), &WindowSavePrompt::openOffered, prompt.get(), [&] {
        QTimer::singleShot(0, prompt.get(), [&] { prompt->answerOpen(false); });
    });
    DesktopDocumentSharer sharer(prompt);
    test::run(sharer.share(QByteArray("%PDF-statement"), QStringLiteral("Marqen_Statement.pdf"),
                           QStringLiteral("application/pdf"), QString()));
    EXPECT_EQ(DocumentFile::read(chosen), QByteArray("%PDF-statement"));
    // Only the chosen file is in the folder: nothing was also written under the suggested name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(chosen).fileName()});
}

TEST(DocumentFile, UnwritablePathLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("existing.pdf"));
    DocumentFile::write(target, QByteArray("old"));

    // A folder that does not exist, and a target that is a folder.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    // A missing parent folder and a target that is itself a folder must both fail.
    for (const QString &bad : {dir.filePath(QStringLiteral("missing/out.pdf")), dir.filePath(QStringLiteral("folder"))}) {
        try {
            DocumentFile::write(bad, QByteArray("new"));
            ADD_FAILURE() << bad.toStdString();
        } catch (const StateError &e) {
            // The StateError message begins with "Could not save " followed by the path.
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Could not save ") + bad)) << e.what();
        }
    }
    // Hidden files are listed too, so anything left behind by a failed write would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("existing.pdf")});

    DocumentFile::write(target, QByteArray("replaced"));
    EXPECT_EQ(DocumentFile::read(target), QByteArray("replaced"));
    // The second argument caps the bytes read: "replaced" is 8 bytes, so a cap of 3 throws and a
    // cap of 8 reads the whole file.
    EXPECT_THROW((void)DocumentFile::read(target, 3), StateError);
    EXPECT_EQ(DocumentFile::read(target, 8), QByteArray("replaced"));
}

} // namespace
} // namespace marqen::documents
