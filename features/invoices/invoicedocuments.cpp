/*
 * Produces an invoice's printable document on demand: reads the invoice once from a watched
 * repository query, reads its lines, has the PDF service render the PDF, then prints or shares it.
 * Each step is a coroutine, and callers chain them in order: readInvoice, then build or readLines,
 * then print or share.
 */
#include "features/invoices/invoicedocuments.h"

#include "core/base/errors.h"
#include "core/documents/pdfservice.h"

#include <qcoro/qcorosignal.h>

namespace marqen::app {

InvoiceDocuments::InvoiceDocuments(documents::PdfService &pdf, invoices::InvoiceRepository repository, QObject *parent)
    : QObject(parent)
    , m_pdf(pdf)
    , m_repository(std::move(repository))
{}

// Awaits the first value of a live query and then drops the subscription. A local waiter object
// supplies only the delivered signal. The callbacks capture locals by reference, which is why the
// stream is reset before the frame returns.
QCoro::Task<std::optional<ledger::InvoiceModel>> InvoiceDocuments::readInvoice(QString invoiceId)
{
    // One waiter per read, so that reads running side by side do not wake each other.
    InvoiceDocuments waiter(m_pdf, m_repository);
    std::optional<std::optional<ledger::InvoiceModel>> value;
    std::optional<QString> error;
    auto stream = m_repository.watchOne(
        invoiceId,
        [&value, &waiter](std::optional<ledger::InvoiceModel> invoice) {
            // Later deliveries from the still-open stream are ignored, so the first result wins.
            if (value)
                return;
            value = std::move(invoice);
            emit waiter.delivered();
        },
        [&error, &waiter](const QString &message) {
            error = message;
            emit waiter.delivered();
        });
    // The callbacks may fire synchronously inside watchOne; waiting only when nothing arrived yet
    // avoids awaiting a signal that was already emitted.
    if (!value && !error)
        co_await qCoro(&waiter, &InvoiceDocuments::delivered);
    stream.reset();
    // An error delivered before any value becomes a StateError carrying its message; otherwise a
    // fixed fallback text is used.
    if (!value)
        throw StateError(error.value_or(QStringLiteral("Invoice not read")));
    co_return std::move(*value);
}

QCoro::Task<std::vector<ledger::InvoiceItemModel>> InvoiceDocuments::readLines(ledger::InvoiceModel invoice)
{
    // Manual-amount invoices skip the repository read and yield an empty list.
    if (invoice.manualAmount)
        co_return {};
    auto reading = m_repository.getItems(invoice.id);
    co_return co_await std::move(reading);
}

QCoro::Task<QByteArray> InvoiceDocuments::build(ledger::InvoiceModel invoice, std::optional<QString> customerName)
{
    // Unlike readLines, this reads the lines even for manual-amount invoices and passes whatever
    // comes back to the PDF generator.
    auto reading = m_repository.getItems(invoice.id);
    const std::vector<ledger::InvoiceItemModel> lines = co_await std::move(reading);
    co_return m_pdf.generateInvoicePdf(invoice, customerName, lines);
}

QCoro::Task<documents::PrintOutcome> InvoiceDocuments::print(QByteArray pdf, QString name)
{
    auto printing = m_pdf.printDocument(std::move(pdf), std::move(name));
    co_return co_await std::move(printing);
}

QCoro::Task<> InvoiceDocuments::share(QByteArray pdf, QString fileName)
{
    auto sharing = m_pdf.shareDocument(std::move(pdf), std::move(fileName));
    co_await std::move(sharing);
}

} // namespace marqen::app
