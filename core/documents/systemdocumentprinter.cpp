/*
 * Prints PDF bytes on the system's printers. A document is first opened with Poppler to refuse
 * damaged, locked or empty files and to read its first page size and page count. With CUPS,
 * printDirect sends the unchanged PDF to the queue as one job on a worker thread, naming the paper
 * as a media size. Without CUPS, each page is rasterised with Poppler and painted onto a QPrinter.
 * printWithDialog asks the PrintPrompt for a printer and copies, then hands that choice to
 * printDirect.
 */
#include "core/documents/systemdocumentprinter.h"

#include "core/base/errors.h"
#include "core/documents/printprompt.h"

#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <poppler/qt6/poppler-qt6.h>
#include <qcoro/qcorofuture.h>

#ifdef MARQEN_HAVE_CUPS
#include <cups/cups.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>

namespace marqen::documents {

namespace {

// 25.4 mm over 72 points to the inch; an A4 page of about 595.3 by 841.9 points comes out as 210
// by 297 mm.
constexpr qreal kMillimetresPerPoint = 25.4 / 72.0;

std::unique_ptr<Poppler::Document> openPdf(const QByteArray &pdf)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    // Unreadable, locked and page-less documents all raise the same ArgumentError.
    if (!document || document->isLocked() || document->numPages() < 1)
        throw ArgumentError(QStringLiteral("Invalid PDF document"));
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

QPageLayout layoutFor(const Poppler::Page &page)
{
    const QSizeF points = page.pageSizeF();
    // FuzzyMatch lets a size within a small tolerance of a standard paper become that named size.
    const QPageSize size(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    // Portrait with no margins, so the page image can cover the whole sheet.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF());
}

// The name the user knows the printer by.
QString displayName(const QPrinterInfo &info, const QString &id)
{
    // A printer unknown to the system keeps its id as the shown name.
    if (info.isNull())
        return id;
    // The description is preferred; the queue name is used when it is empty.
    return info.description().isEmpty() ? info.printerName() : info.description();
}

#ifdef MARQEN_HAVE_CUPS
// Hands the document to the CUPS queue as a PDF job. Runs off the window's thread (the spooler may be slow to
// answer); returns the spooler's reason when it refused the job, empty when the job was taken.
QString submitToCups(const QByteArray &pdf, const QByteArray &queue, const QByteArray &title, int copies,
                     const QByteArray &media)
{
    // libcups keeps the server and its connection per thread; this worker may have served an earlier spooler
    // (CUPS_SERVER changed since), so each job asks again where the spooler is.
    cupsSetServer(nullptr);
    cups_option_t *options = nullptr;
    int count = 0;
    count = cupsAddOption("copies", QByteArray::number(copies).constData(), count, &options);
    count = cupsAddOption("media", media.constData(), count, &options);
    // A job id of 0 means the spooler refused to create the job.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        return QString::fromUtf8(cupsLastErrorString());
    // The reason is read before cancelling, because the cancel request sets the last error string
    // again.
    const auto fail = [&] {
        const QString reason = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
        return reason;
    };
    // The final 1 marks this as the job's last and only document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        return fail();
    // The whole PDF goes out in a single write.
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE)
        return fail();
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK)
        return fail();
    return {};
}
#endif

} // namespace

SystemDocumentPrinter::SystemDocumentPrinter(std::shared_ptr<PrintPrompt> prompt) : m_prompt(std::move(prompt)) {}

std::vector<InstalledPrinter> SystemDocumentPrinter::installedPrinters() const
{
    std::vector<InstalledPrinter> printers;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters())
        printers.push_back({info.printerName(), displayName(info, info.printerName()), info.printerName() == defaultName});
    return printers;
}

SystemDocumentPrinter::PageInfo SystemDocumentPrinter::pageInfo(const QByteArray &pdf)
{
    const auto document = openPdf(pdf);
    const auto first = document->page(0);
    if (!first)
        throw ArgumentError(QStringLiteral("Invalid PDF document"));
    // The first page's size is converted to millimetres; the count covers every page.
    return {first->pageSizeF() * kMillimetresPerPoint, document->numPages()};
}

QString SystemDocumentPrinter::mediaName(QSizeF millimetres)
{
    // Within 1 mm of 210 by 297 counts as A4. Any other size becomes a custom name, for example 80
    // by 181 mm gives "Custom.80.00x181.00mm".
    if (std::abs(millimetres.width() - 210) <= 1 && std::abs(millimetres.height() - 297) <= 1)
        return QStringLiteral("A4");
    return QStringLiteral("Custom.%1x%2mm")
        .arg(QString::number(millimetres.width(), 'f', 2), QString::number(millimetres.height(), 'f', 2));
}

void SystemDocumentPrinter::renderToPrinter(const QByteArray &pdf, QPrinter &printer)
{
    const auto document = openPdf(pdf);
    // Full-page mode puts the origin at the paper's corner rather than the printable area's.
    printer.setFullPage(true);
    const auto first = document->page(0);
    // The first page's layout must be set before the painter begins, since beginning starts that
    // page.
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
        // Each later page gets its own size before newPage, so pages of different sizes each print
        // on matching paper.
        if (i > 0) {
            printer.setPageLayout(layoutFor(*page));
            printer.newPage();
        }
        const QImage image = page->renderToImage(dpi, dpi);
        if (image.isNull())
            throw StateError(QStringLiteral("Could not render page %1").arg(i + 1));
        // The image is stretched over the full page in printer pixels. A page rendered at 300 dpi
        // on a 600 dpi printer is scaled up twice.
        const QRectF target = printer.pageLayout().fullRectPixels(printer.resolution());
        painter.drawImage(QRectF(QPointF(0, 0), target.size()), image);
    }
    if (!painter.end())
        throw StateError(QStringLiteral("Could not finish printing on %1").arg(printer.printerName()));
}

QCoro::Task<> SystemDocumentPrinter::printDirect(QByteArray pdf, QString documentName, QString printerId, int copies)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerId);
    // An unknown printer id fails before the document is read.
    if (info.isNull())
        throw PrintError(printerId, QStringLiteral("Printer not found: %1").arg(printerId));
    const QString name = displayName(info, printerId);
    // A damaged document raises ArgumentError here, before anything is sent.
    const PageInfo page = pageInfo(pdf);
    // Copies are kept between 1 and 99: 0 becomes 1 and 150 becomes 99.
    copies = std::clamp(copies, 1, 99);
#ifdef MARQEN_HAVE_CUPS
    // A queue instance ("queue/instance") prints on its queue.
    const QByteArray queue = printerId.section(QLatin1Char('/'), 0, 0).toUtf8();
    // The media name comes from the first page only.
    const QByteArray media = mediaName(page.millimetres).toUtf8();
    // The worker gets its own copies of the job's data and moves the PDF in, so nothing is shared
    // with this coroutine while it waits.
    QFuture<QString> submitting = QtConcurrent::run(
        [pdf = std::move(pdf), queue, title = documentName.toUtf8(), copies, media] {
            return submitToCups(pdf, queue, title, copies, media);
        });
    // Resumes when the worker returns; an empty reason means the spooler accepted the job.
    const QString refused = co_await submitting;
    if (!refused.isEmpty())
        throw PrintError(name, refused);
#else
    (void)page; // read only to refuse a damaged document before printing
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documentName);
    printer.setCopyCount(copies);
    try {
        // ArgumentError passes through unchanged; a StateError becomes a PrintError naming the
        // printer as the user knows it.
        renderToPrinter(pdf, printer);
    } catch (const ArgumentError &) {
        throw;
    } catch (const StateError &e) {
        throw PrintError(name, errorText(e));
    }
    co_return;
#endif
}

QCoro::Task<PrintOutcome> SystemDocumentPrinter::printWithDialog(QByteArray pdf, QString documentName,
                                                                 QString unavailablePrinter)
{
    if (!m_prompt)
        throw StateError(QStringLiteral("No print dialog is available here; choose a printer"));
    // Read the document first, so a damaged one is refused before the dialog opens.
    const PageInfo page = pageInfo(pdf);
    // Holding a local copy keeps the prompt alive for the whole wait, even if m_prompt changes
    // meanwhile.
    std::shared_ptr<PrintPrompt> prompt = m_prompt;
    auto asking = prompt->ask({installedPrinters(), page.millimetres, page.pages, documentName,
                               std::move(unavailablePrinter)});
    const PrintAnswer answer = co_await std::move(asking);
    // Only a Print answer goes on to printing; the others return at once without printing.
    switch (answer.kind) {
    case PrintAnswer::Kind::Cancel:
        co_return PrintOutcome::Cancelled;
    case PrintAnswer::Kind::SaveInstead:
        co_return PrintOutcome::SaveInstead;
    case PrintAnswer::Kind::Print:
        break;
    }
    // The chosen printer and copies go through printDirect, whose errors reach the caller
    // unchanged.
    auto printing = printDirect(std::move(pdf), std::move(documentName), answer.printerId, answer.copies);
    co_await std::move(printing);
    co_return PrintOutcome::Printed;
}

} // namespace marqen::documents
