/*
 * Builds the data for a payment receipt. read fetches the payment, its customer, the customer's
 * ledger and balance, the invoices and the invoice terms one watched query at a time, keeping only
 * the first delivery of each. compose then turns them into receipt fields without further reads:
 * the balance before and after the payment, taken from the ledger, and the next unpaid installment
 * as it stood right after the payment.
 */
#include "features/payments/paymentreceipt.h"

#include "core/base/errors.h"
#include "core/ledger/databaseservice.h"
#include "features/accounts/accountqueries.h"
#include "features/accounts/dueallocation.h"

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace marqen::payments {

namespace {

// The first delivery of a watched read. `start(onData, onError)` returns the stream.
template <typename T, typename Start>
QCoro::Task<T> firstDelivery(Start start)
{
    // The callbacks below write into these locals by reference, and the waiter's signal wakes the
    // coroutine when a callback fires after start has returned.
    detail::ReadWaiter waiter;
    std::optional<T> value;
    std::optional<QString> error;
    auto stream = start(
        [&](T delivered) {
            // Only the first value counts; later deliveries from the watch, while it is still
            // open, are ignored.
            if (value)
                return;
            value.emplace(std::move(delivered));
            emit waiter.delivered();
        },
        [&](const QString &message) {
            error = message;
            emit waiter.delivered();
        });
    // A callback may already have run inside start, and then there is nothing to wait for.
    if (!value && !error)
        co_await qCoro(&waiter, &detail::ReadWaiter::delivered);
    // The stream is dropped before the locals that its callbacks refer to go out of scope.
    stream.reset();
    // An error without a value becomes a StateError with its message; a value that arrived first
    // wins even if an error followed it.
    if (!value)
        throw StateError(error.value_or(QStringLiteral("Not read")));
    co_return std::move(*value);
}

} // namespace

documents::ReceiptData PaymentReceipt::compose(const ledger::PaymentModel &payment, const QString &customerName,
                                               const std::vector<accounts::StatementMovement> &ledger,
                                               const std::vector<ledger::InvoiceModel> &invoices,
                                               const std::vector<accounts::InvoiceTerms> &terms,
                                               std::int64_t outstandingNow)
{
    documents::ReceiptData receipt;
    // The receipt number is the first eight characters of the payment id.
    receipt.number = payment.id.left(8);
    receipt.date = payment.paymentDate();
    receipt.customerName = customerName;
    receipt.amountMinor = payment.amountMinor;
    // Kept as is when the ledger holds no movement for this payment.
    receipt.balanceAfterMinor = outstandingNow;

    // The balance right after the payment: every movement before it in time; at the payment's own instant the
    // charges first (an upfront payment is recorded at its invoice's instant), then credits in entry order.
    const auto own = std::find_if(ledger.begin(), ledger.end(),
                                  [&](const accounts::StatementMovement &m) { return m.reference == payment.id; });
    if (own != ledger.end()) {
        const qint64 at = own->occurredAt.toMSecsSinceEpoch();
        std::int64_t running = 0;
        for (const auto &m : ledger) {
            const qint64 when = m.occurredAt.toMSecsSinceEpoch();
            const bool sameInstant = when == at;
            // For example: a +500 charge the day before, and at the payment's instant a +300
            // upfront charge and the payment's own −200. Both same-instant entries count whatever
            // their entry order, giving 600 after the payment. A later credit at that instant with
            // a higher entry id is left out.
            if (when < at || &m == &*own || (sameInstant && (m.amountMinor > 0 || m.entryId < own->entryId)))
                running += m.amountMinor;
        }
        receipt.balanceAfterMinor = running;
    }
    // Adding the payment back gives the balance it was taken from; in the example, with an amount
    // of 200, 600 + 200 = 800.
    receipt.balanceBeforeMinor = receipt.balanceAfterMinor + payment.amountMinor;

    // The installments as they stood right after the payment: invoices up to its day, the balance after it.
    std::vector<ledger::InvoiceModel> before;
    for (const auto &invoice : invoices)
        if (invoice.invoiceDate().date() <= payment.paymentDate().date())
            before.push_back(invoice);
    const std::vector<accounts::ScheduledDue> dues =
        accounts::allocateCustomerDues(before, receipt.balanceAfterMinor, terms);
    const auto isInstallment = [&](const accounts::ScheduledDue &due) {
        return std::any_of(terms.begin(), terms.end(), [&](const accounts::InvoiceTerms &t) {
            return t.invoiceId == due.invoiceId && t.isInstallments();
        });
    };
    const accounts::ScheduledDue *next = nullptr;
    for (const auto &due : dues) {
        if (due.isPaid() || !isInstallment(due))
            continue;
        // The earliest due date among unpaid installments wins; on equal dates the first one in
        // allocation order is kept.
        if (!next || due.dueDate < next->dueDate)
            next = &due;
    }
    // With no unpaid installment, the next-due fields are left unset.
    if (next) {
        receipt.nextDueDate = next->dueDate;
        receipt.nextDueMinor = next->remainingMinor;
    }
    return receipt;
}

QCoro::Task<documents::ReceiptData> PaymentReceipt::read(ledger::DatabaseService &database, QString paymentId)
{
    const accounts::AccountQueries queries(database);
    const ledger::AppDao &dao = database.dao();

    auto listing = firstDelivery<std::vector<ledger::PaymentModel>>(
        [&](auto onData, auto onError) { return queries.watchPayments(std::nullopt, onData, onError); });
    const std::vector<ledger::PaymentModel> all = co_await std::move(listing);
    const auto found = std::find_if(all.begin(), all.end(), [&](const auto &p) { return p.id == paymentId; });
    // All payments are read and searched by id; an unknown id throws a StateError.
    if (found == all.end())
        throw StateError(QStringLiteral("No payment %1").arg(paymentId));
    const ledger::PaymentModel payment = *found;

    auto readingCustomer = firstDelivery<std::optional<ledger::CustomerModel>>(
        [&](auto onData, auto onError) { return dao.watchCustomer(payment.customerId, onData, onError); });
    const std::optional<ledger::CustomerModel> customer = co_await std::move(readingCustomer);
    auto readingLedger = firstDelivery<std::vector<accounts::StatementMovement>>(
        [&](auto onData, auto onError) {
            return dao.watchCustomerLedger(
                payment.customerId,
                [onData](std::vector<ledger::LedgerEntryRow> rows) {
                    std::vector<accounts::StatementMovement> movements;
                    movements.reserve(rows.size());
                    for (const auto &row : rows)
                        movements.push_back(accounts::StatementMovement::fromLedger(row));
                    onData(std::move(movements));
                },
                onError);
        });
    const std::vector<accounts::StatementMovement> movements = co_await std::move(readingLedger);
    auto readingBalance = firstDelivery<ledger::CustomerBalanceSummary>(
        [&](auto onData, auto onError) { return queries.watchBalance(payment.customerId, onData, onError); });
    const ledger::CustomerBalanceSummary balance = co_await std::move(readingBalance);
    auto readingInvoices = firstDelivery<std::vector<ledger::InvoiceModel>>(
        [&](auto onData, auto onError) { return queries.watchInvoices(onData, onError); });
    std::vector<ledger::InvoiceModel> invoices = co_await std::move(readingInvoices);
    auto readingTerms = firstDelivery<std::vector<accounts::InvoiceTerms>>(
        [&](auto onData, auto onError) { return queries.watchTerms(onData, onError); });
    std::vector<accounts::InvoiceTerms> terms = co_await std::move(readingTerms);

    // Invoices and terms are narrowed to the payment's customer before composing.
    std::erase_if(invoices, [&](const auto &i) { return i.customerId != payment.customerId; });
    std::erase_if(terms, [&](const auto &t) { return t.customerId != payment.customerId; });
    // Without a customer record, the name stored on the payment is used, and failing that a fixed
    // word.
    const QString name = customer ? customer->name : payment.customerName.value_or(QStringLiteral("عميل"));
    co_return compose(payment, name, movements, invoices, terms, balance.outstanding);
}

} // namespace marqen::payments
