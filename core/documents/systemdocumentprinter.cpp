#include "core/documents/systemdocumentprinter.h"

#include "core/base/errors.h"

#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <poppler/qt6/poppler-qt6.h>

#include <algorithm>
#include <memory>

namespace marqen::documents {

namespace {

std::unique_ptr<Poppler::Document> openPdf(const QByteArray &pdf)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked() || document->numPages() < 1)
        throw ArgumentError(QStringLiteral("Invalid PDF document"));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

QPageLayout layoutFor(const Poppler::Page &page)
{
    const QSizeF points = page.pageSizeF();
    const QPageSize size(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF());
}

} // namespace

SystemDocumentPrinter::SystemDocumentPrinter(PrintDialog dialog) : m_dialog(std::move(dialog)) {}

std::vector<InstalledPrinter> SystemDocumentPrinter::installedPrinters() const
{
    std::vector<InstalledPrinter> printers;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        const QString name = info.description().isEmpty() ? info.printerName() : info.description();
        printers.push_back({info.printerName(), name, info.printerName() == defaultName});
    }
    return printers;
}

void SystemDocumentPrinter::renderToPrinter(const QByteArray &pdf, QPrinter &printer)
{
    const auto document = openPdf(pdf);
    printer.setFullPage(true);
    const auto first = document->page(0);
    printer.setPageLayout(layoutFor(*first));

    QPainter painter;
    if (!painter.begin(&printer))
        throw StateError(QStringLiteral("Could not start printing on %1").arg(printer.printerName()));
    // Pages are rendered at the printer's resolution, capped so that a large sheet stays within memory.
    const double dpi = std::min(printer.resolution(), 300);
    for (int i = 0; i < document->numPages(); ++i) {
        const auto page = document->page(i);
        if (!page)
            throw ArgumentError(QStringLiteral("Invalid PDF document"));
        if (i > 0) {
            printer.setPageLayout(layoutFor(*page));
            printer.newPage();
        }
        const QImage image = page->renderToImage(dpi, dpi);
        if (image.isNull())
            throw StateError(QStringLiteral("Could not render page %1").arg(i + 1));
        const QRectF target = printer.pageLayout().fullRectPixels(printer.resolution());
        painter.drawImage(QRectF(QPointF(0, 0), target.size()), image);
    }
    if (!painter.end())
        throw StateError(QStringLiteral("Could not finish printing on %1").arg(printer.printerName()));
}

QCoro::Task<> SystemDocumentPrinter::printDirect(QByteArray pdf, QString documentName, QString printerId)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerId);
    if (info.isNull())
        throw StateError(QStringLiteral("Printer not found: %1").arg(printerId));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName);
    renderToPrinter(pdf, printer);
    co_return;
}

QCoro::Task<> SystemDocumentPrinter::printWithDialog(QByteArray pdf, QString documentName)
{
    if (!m_dialog)
        throw StateError(QStringLiteral("No print dialog is available here; choose a printer"));
    // Read the document first, so a damaged one is refused before the dialog opens.
    (void)openPdf(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    if (!m_dialog(printer))
        co_return;
    renderToPrinter(pdf, printer);
}

} // namespace marqen::documents
