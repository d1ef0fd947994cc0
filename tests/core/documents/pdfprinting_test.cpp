// Printing given PDF bytes through Poppler onto a printer, and saving shared documents on the desktop.
#include "support/pdftestsupport.h"
#include "support/testsupport.h"

#include "core/documents/desktopdocumentsharer.h"
#include "core/documents/documentfile.h"
#include "core/documents/pdfcanvas.h"
#include "core/documents/systemdocumentprinter.h"
#include "core/base/errors.h"
#include "core/base/waitfor.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace marqen::documents {
namespace {

namespace pdf = test::pdf;

// A document of `pages` pages of the given size, each saying which page it is.
QByteArray document(const QPageSize &size, int pages)
{
    const QString family =
        PdfCanvas::loadFont(QStringLiteral(":/assets/fonts/Cairo.ttf"), QStringLiteral(":/assets/fonts/Cairo-Bold.ttf"));
    PdfCanvas canvas(size, family, QStringLiteral("test"));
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
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        SystemDocumentPrinter::renderToPrinter(source, printer);

        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const QByteArray printed = file.readAll();
        const pdf::Info in = pdf::info(source);
        const pdf::Info result = pdf::info(printed);
        EXPECT_EQ(result.pages, c.pages) << c.name;
        EXPECT_NEAR(result.pageSize.width(), in.pageSize.width(), 1.0) << c.name;
        EXPECT_NEAR(result.pageSize.height(), in.pageSize.height(), 1.0) << c.name;
        EXPECT_EQ(pdf::images(printed).first, c.pages) << c.name << ": one rendered picture per page";
    }
}

TEST(SystemDocumentPrinter, RefusesWhatItCannotPrint)
{
    QPrinter printer;
    EXPECT_THROW(SystemDocumentPrinter::renderToPrinter(QByteArray("%PDF-1.4 broken"), printer), ArgumentError);

    SystemDocumentPrinter system;
    const QByteArray pdfBytes = document(QPageSize(QPageSize::A4), 1);
    try {
        test::run(system.printDirect(pdfBytes, QStringLiteral("Doc"), QStringLiteral("no-such-printer-here")));
        ADD_FAILURE() << "printed to a printer that is not installed";
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), "Printer not found: no-such-printer-here");
    }
    // Without a dialog from the program's windows there is nobody to ask.
    EXPECT_THROW(test::run(system.printWithDialog(pdfBytes, QStringLiteral("Doc"))), StateError);

    bool asked = false;
    SystemDocumentPrinter withDialog([&](QPrinter &) {
        asked = true;
        return false; // the user cancels
    });
    EXPECT_THROW(test::run(withDialog.printWithDialog(QByteArray("junk"), QStringLiteral("Doc"))), ArgumentError);
    EXPECT_FALSE(asked) << "a damaged document is refused before the dialog opens";
    test::run(withDialog.printWithDialog(pdfBytes, QStringLiteral("Doc")));
    EXPECT_TRUE(asked);
}

class ScriptedPrompt final : public DesktopDocumentSharer::Prompt
{
public:
    std::optional<QString> path;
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
    EXPECT_EQ(saved.readAll(), QByteArray("%PDF-bytes"));
    EXPECT_EQ(prompt->offered, QStringList{*prompt->path});

    // Cancelled: nothing written, nothing offered.
    prompt->path.reset();
    prompt->offered.clear();
    test::run(sharer.share(QByteArray("x"), QStringLiteral("a.pdf"), QStringLiteral("application/pdf"), QString()));
    EXPECT_TRUE(prompt->offered.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.pdf")});
}

TEST(DocumentFile, UnwritablePathLeavesNothingBehind)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("existing.pdf"));
    DocumentFile::write(target, QByteArray("old"));

    // A folder that does not exist, and a target that is a folder.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    for (const QString &bad : {dir.filePath(QStringLiteral("missing/out.pdf")), dir.filePath(QStringLiteral("folder"))}) {
        try {
            DocumentFile::write(bad, QByteArray("new"));
            ADD_FAILURE() << bad.toStdString();
        } catch (const StateError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Could not save ") + bad)) << e.what();
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("existing.pdf")});

    DocumentFile::write(target, QByteArray("replaced"));
    EXPECT_EQ(DocumentFile::read(target), QByteArray("replaced"));
    EXPECT_THROW((void)DocumentFile::read(target, 3), StateError);
    EXPECT_EQ(DocumentFile::read(target, 8), QByteArray("replaced"));
}

} // namespace
} // namespace marqen::documents
