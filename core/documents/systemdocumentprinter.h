#pragma once

#include "core/documents/documentprinter.h"

#include <functional>

class QPrinter;

namespace marqen::documents {

// Prints PDF bytes on the installed printers: every page is rendered by Poppler and painted onto a QPrinter.
// Printers are identified by their queue name, which stays the same as long as the printer is installed.
// The system print dialog belongs to the widget layer, so the program hands one in; without it, printing
// that needs a dialog is refused.
class SystemDocumentPrinter final : public DocumentPrinter
{
public:
    // Shows the dialog for the printer; true when the user chose to print.
    using PrintDialog = std::function<bool(QPrinter &printer)>;

    explicit SystemDocumentPrinter(PrintDialog dialog = {});

    [[nodiscard]] std::vector<InstalledPrinter> installedPrinters() const override;
    QCoro::Task<> printDirect(QByteArray pdf, QString documentName, QString printerId) override;
    QCoro::Task<> printWithDialog(QByteArray pdf, QString documentName) override;

    // Paints every page of the PDF onto the printer (which may also be a PDF file printer), one sheet per page
    // of the page's own size. Throws ArgumentError "Invalid PDF document" for bytes Poppler cannot read.
    static void renderToPrinter(const QByteArray &pdf, QPrinter &printer);

private:
    PrintDialog m_dialog;
};

} // namespace marqen::documents
