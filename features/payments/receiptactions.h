#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace marqen::documents {
class PdfService;
}
namespace marqen::ledger {
class DatabaseService;
}
namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::payments {

// A payment's receipt printed or shared from any screen (the payments list, the customer's page, the payment form
// after saving), on the stored paper and in the stored documents language. One for the program; failures are told
// in notices, in the language shown now.
class ReceiptActions : public QObject
{
    Q_OBJECT

public:
    ReceiptActions(ledger::DatabaseService &database, documents::PdfService &pdf, settings::NoticeService &notices,
                   settings::LocaleService &locale, QObject *parent = nullptr);

    Q_INVOKABLE void print(const QString &paymentId);
    Q_INVOKABLE void share(const QString &paymentId);

    // True unless it failed; a cancelled print dialog is no failure.
    QCoro::Task<bool> printReceipt(QString paymentId);
    QCoro::Task<bool> shareReceipt(QString paymentId);
    // The payment the form just recorded under its idempotency key.
    QCoro::Task<bool> printSaved(QString idempotencyKey);

private:
    ledger::DatabaseService &m_database;
    documents::PdfService &m_pdf;
    settings::NoticeService &m_notices;
    settings::LocaleService &m_locale;
};

} // namespace marqen::payments
