#pragma once

#include "core/documents/documentprinter.h"

#include <QSizeF>

#include <memory>

class QPrinter;

namespace marqen::documents {

class PrintPrompt;

// Prints PDF bytes on the installed printers. Where the spooler is CUPS the document goes to it as it is (a PDF
// job with the paper of its first page and the number of copies), so a queue that refuses the job says so at once;
// elsewhere every page is rendered by Poppler and painted onto a QPrinter. Printers are identified by their queue
// name, which stays the same as long as the printer is installed. The print dialog is the window's: the program
// hands in its prompt; without one, printing that needs a choice is refused.
class SystemDocumentPrinter final : public DocumentPrinter
{
public:
    explicit SystemDocumentPrinter(std::shared_ptr<PrintPrompt> prompt = {});

    [[nodiscard]] std::vector<InstalledPrinter> installedPrinters() const override;
    QCoro::Task<> printDirect(QByteArray pdf, QString documentName, QString printerId, int copies) override;
    QCoro::Task<PrintOutcome> printWithDialog(QByteArray pdf, QString documentName,
                                              QString unavailablePrinter) override;

    // Paints every page of the PDF onto the printer (which may also be a PDF file printer), one sheet per page
    // of the page's own size. Throws ArgumentError "Invalid PDF document" for bytes Poppler cannot read.
    static void renderToPrinter(const QByteArray &pdf, QPrinter &printer);

    struct PageInfo
    {
        QSizeF millimetres; // of the first page
        int pages = 0;
    };
    // Throws ArgumentError "Invalid PDF document" for bytes Poppler cannot read.
    [[nodiscard]] static PageInfo pageInfo(const QByteArray &pdf);
    // The spooler's name for a paper of this size in millimetres: "A4" within a millimetre of it, else
    // "Custom.<width>x<height>mm".
    [[nodiscard]] static QString mediaName(QSizeF millimetres);

private:
    std::shared_ptr<PrintPrompt> m_prompt;
};

} // namespace marqen::documents
