#pragma once

#include "core/documents/documentprinter.h"
#include "core/ledger/ledgermodels.h"
#include "features/invoices/invoicerepository.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace marqen::documents {
class PdfService;
}

namespace marqen::app {

// An invoice's document as the screens print and share it: the invoice read once, its lines, the PDF. Every step
// throws on failure; the screens decide what the user is told.
class InvoiceDocuments : public QObject
{
    Q_OBJECT

public:
    InvoiceDocuments(documents::PdfService &pdf, invoices::InvoiceRepository repository, QObject *parent = nullptr);

    // The first value the invoice's watched query delivers: the invoice, or none when there is no such invoice.
    QCoro::Task<std::optional<ledger::InvoiceModel>> readInvoice(QString invoiceId);
    // The invoice's lines, read only when it is not a manual amount (the document draws none for those).
    QCoro::Task<std::vector<ledger::InvoiceItemModel>> readLines(ledger::InvoiceModel invoice);
    // The document with its lines read now.
    QCoro::Task<QByteArray> build(ledger::InvoiceModel invoice, std::optional<QString> customerName);
    QCoro::Task<documents::PrintOutcome> print(QByteArray pdf, QString name);
    QCoro::Task<> share(QByteArray pdf, QString fileName);

    [[nodiscard]] documents::PdfService &pdf() const { return m_pdf; }
    [[nodiscard]] const invoices::InvoiceRepository &repository() const { return m_repository; }

signals:
    void delivered();

private:
    documents::PdfService &m_pdf;
    invoices::InvoiceRepository m_repository;
};

} // namespace marqen::app
