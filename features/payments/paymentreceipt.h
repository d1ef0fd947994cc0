#pragma once

#include "core/documents/receiptpdf.h"
#include "core/ledger/ledgermodels.h"
#include "features/accounts/accountstatement.h"
#include "features/accounts/invoiceterms.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <vector>

namespace marqen::ledger {
class DatabaseService;
}

namespace marqen::payments {

// The receipt of one payment, as the customer is handed it.
class PaymentReceipt
{
public:
    // What the receipt says. `ledger`: the customer's movements as the statement reads them (the payment's own
    // movement carries the payment's id as its reference); the balance after the payment is the sum of the
    // movements up to it (at its own instant, charges count first: an upfront payment shares its invoice's), the
    // balance before it that plus the amount. Without that movement, the customer's balance now. `invoices`,
    // `terms`: the customer's, for the next installment still open after the payment.
    [[nodiscard]] static documents::ReceiptData compose(const ledger::PaymentModel &payment, const QString &customerName,
                                                        const std::vector<accounts::StatementMovement> &ledger,
                                                        const std::vector<ledger::InvoiceModel> &invoices,
                                                        const std::vector<accounts::InvoiceTerms> &terms,
                                                        std::int64_t outstandingNow);

    // Reads the payment and what its receipt needs from the open ledger. Throws StateError "No payment <id>".
    static QCoro::Task<documents::ReceiptData> read(ledger::DatabaseService &database, QString paymentId);
};

namespace detail {
// Wakes a reading coroutine when a watched query delivers.
class ReadWaiter : public QObject
{
    Q_OBJECT
signals:
    void delivered();
};
} // namespace detail

} // namespace marqen::payments
