#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace marqen::documents {
class PdfService;
}
namespace marqen::ledger {
class DatabaseService;
}
namespace marqen::settings {
class NoticeService;
}

namespace marqen::payments {

// Printing and sharing a payment's receipt from a screen, and telling the user how it went: a refused job names the
// printer, any other failure says the receipt could not be prepared, a cancelled print dialog says nothing. The
// services are the program's long-lived ones, so a print started from a page that closes meanwhile still finishes.
struct ReceiptPrinting
{
    ledger::DatabaseService *database = nullptr;
    documents::PdfService *pdf = nullptr;
    settings::NoticeService *notices = nullptr;
    bool arabic = true;

    // The receipt's PDF. Throws StateError "No payment <id>".
    static QCoro::Task<QByteArray> build(ReceiptPrinting with, QString paymentId);
    // True unless it failed (a cancelled dialog is no failure).
    static QCoro::Task<bool> print(ReceiptPrinting with, QString paymentId);
    static QCoro::Task<bool> share(ReceiptPrinting with, QString paymentId);
    // After the payment form saved: the payment recorded under the form's key.
    static QCoro::Task<bool> printSaved(ReceiptPrinting with, QString idempotencyKey);

    // "Receipt_<number>": the document's name; shared as that + ".pdf".
    [[nodiscard]] static QString documentName(const QString &paymentId);
};

} // namespace marqen::payments
