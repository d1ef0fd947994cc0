/*
 * Turns a payment id into a receipt PDF and hands it to the PDF service for printing or sharing,
 * reporting failure as an error notice. build() reads the receipt data from the ledger and renders
 * it. run() wraps building plus the chosen action and catches print errors and std::exception, so
 * callers get only a bool. printSaved() first resolves the form's idempotency key to a payment id,
 * and prefixes its notices with the payment-saved text.
 */
#include "features/payments/receiptprinting.h"

#include "core/base/bilingualtext.h"
#include "core/base/errors.h"
#include "core/documents/pdfservice.h"
#include "core/documents/printwords.h"
#include "core/settings/noticeservice.h"
#include "features/payments/paymentreceipt.h"
#include "features/payments/paymentrepository.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReceipts, "marqen.payments.receipts")

namespace marqen::payments {

namespace {

// What the owner is told when a receipt cannot be made after a payment.
constexpr base::BilingualText kWords[] = {
    {"receipt_failed", "تعذر تجهيز الإيصال", "Could not prepare the receipt"},
    {"payment_saved", "تم حفظ الدفعة. ", "The payment was saved. "},
};

QString words(const char *key, bool arabic)
{
    return base::bilingualText(kWords, QLatin1String(key), arabic);
}

enum class Action
{
    Print,
    Share,
};

// Runs the action; the notice on failure starts with `prefix` (what already happened, e.g. the payment saved).
QCoro::Task<bool> run(ReceiptPrinting with, QString paymentId, Action action, QString prefix)
{
    try {
        auto building = ReceiptPrinting::build(with, paymentId);
        QByteArray pdf = co_await std::move(building);
        const QString name = ReceiptPrinting::documentName(paymentId);
        if (action == Action::Print) {
            auto printing = with.pdf->printDocument(std::move(pdf), name);
            co_await std::move(printing);
        } else {
            auto sharing = with.pdf->shareDocument(std::move(pdf), name + QStringLiteral(".pdf"));
            co_await std::move(sharing);
        }
        co_return true;
    } catch (const documents::PrintError &e) {
        qCWarning(lcReceipts) << "Receipt not printed:" << e.printerName() << e.what();
        // A printer's refusal gets its own wording from PrintWords, in the language fixed when the
        // action started.
        with.notices->showErrorSnack(prefix + documents::PrintWords::failed(e, with.arabic));
    } catch (const std::exception &e) {
        qCWarning(lcReceipts) << "Receipt failed:" << e.what();
        // Any other std::exception, such as a failed read, gets the generic wording after the
        // prefix.
        with.notices->showErrorSnack(prefix + words("receipt_failed", with.arabic));
    }
    co_return false;
}

} // namespace

QString ReceiptPrinting::documentName(const QString &paymentId)
{
    // Only the id's first eight characters are used: id "a1b2c3d4-..." gives "Receipt_a1b2c3d4",
    // and an id shorter than eight characters is used whole.
    return QStringLiteral("Receipt_") + paymentId.left(8);
}

QCoro::Task<QByteArray> ReceiptPrinting::build(ReceiptPrinting with, QString paymentId)
{
    // This is checked before reading, so a missing service becomes a thrown error instead of a
    // null dereference.
    if (!with.database || !with.pdf)
        throw StateError(QStringLiteral("No document service"));
    auto reading = PaymentReceipt::read(*with.database, std::move(paymentId));
    const documents::ReceiptData receipt = co_await std::move(reading);
    co_return with.pdf->generateReceiptPdf(receipt);
}

QCoro::Task<bool> ReceiptPrinting::print(ReceiptPrinting with, QString paymentId)
{
    co_return co_await run(with, std::move(paymentId), Action::Print, QString());
}

QCoro::Task<bool> ReceiptPrinting::share(ReceiptPrinting with, QString paymentId)
{
    co_return co_await run(with, std::move(paymentId), Action::Share, QString());
}

QCoro::Task<bool> ReceiptPrinting::printSaved(ReceiptPrinting with, QString idempotencyKey)
{
    const QString saved = words("payment_saved", with.arabic);
    std::optional<QString> paymentId;
    try {
        if (!with.database)
            throw StateError(QStringLiteral("No ledger"));
        // A key with no stored payment and a lookup that throws both leave paymentId empty, and
        // both end in the same notice.
        auto finding = PaymentRepository(*with.database).paymentIdForKey(std::move(idempotencyKey));
        paymentId = co_await std::move(finding);
    } catch (const std::exception &e) {
        qCWarning(lcReceipts) << "Saved payment not found:" << e.what();
    }
    if (!paymentId) {
        if (with.notices)
            with.notices->showErrorSnack(saved + words("receipt_failed", with.arabic));
        co_return false;
    }
    // The saved prefix is passed on, so even a print failure tells the user the payment itself was
    // recorded.
    co_return co_await run(with, *paymentId, Action::Print, saved);
}

} // namespace marqen::payments
