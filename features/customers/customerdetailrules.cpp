/*
 * Selection rules behind the customer's page: they read an AccountSnapshot and return pointers
 * into it, copies of its dues, or texts. Lookups filter by customer id. Invoice, payment and
 * movement lists are stable-sorted newest first, so equal dates keep their input order.
 * Descriptions and labels come from CustomerTexts in the requested language, and the open dues are
 * capped at kDuesShown.
 */
#include "features/customers/customerdetailrules.h"

#include "features/customers/customertexts.h"
#include "core/ledger/upfrontpaymentnotes.h"

#include <algorithm>

namespace marqen::app::screens {

const ledger::CustomerModel *CustomerDetailRules::find(const AccountSnapshot &data, const QString &id)
{
    // An empty id matches nothing, without scanning.
    if (id.isEmpty())
        return nullptr;
    const auto found = std::find_if(data.customers.begin(), data.customers.end(),
                                    [&](const ledger::CustomerModel &customer) { return customer.id == id; });
    // The first match wins; the pointer stays valid only as long as the snapshot's customer list.
    return found == data.customers.end() ? nullptr : &*found;
}

std::vector<const ledger::InvoiceModel *> CustomerDetailRules::invoicesOf(const AccountSnapshot &data,
                                                                          const QString &id)
{
    std::vector<const ledger::InvoiceModel *> found;
    for (const ledger::InvoiceModel &invoice : data.invoices) {
        if (invoice.customerId == id)
            found.push_back(&invoice);
    }
    // Descending by date; invoices dated alike stay in snapshot order.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto *a, const auto *b) { return a->invoiceDateMs > b->invoiceDateMs; });
    return found;
}

std::vector<const ledger::PaymentModel *> CustomerDetailRules::paymentsOf(const AccountSnapshot &data,
                                                                          const QString &id)
{
    std::vector<const ledger::PaymentModel *> found;
    for (const ledger::PaymentModel &payment : data.payments) {
        if (payment.customerId == id)
            found.push_back(&payment);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto *a, const auto *b) { return a->paymentDateMs > b->paymentDateMs; });
    return found;
}

bool CustomerDetailRules::passes(const ledger::InvoiceModel &invoice, const QString &filter)
{
    // The status string must equal the filter exactly.
    return filter == u"all" || invoice.status == filter;
}

QString CustomerDetailRules::paymentDescription(const ledger::PaymentModel &payment, bool arabic)
{
    // An invoice's upfront payment names the invoice by its number, as the invoice is shown everywhere; the
    // number reads left to right inside Arabic text.
    if (const QString invoiceId = ledger::upfrontInvoiceId(payment); !invoiceId.isEmpty()) {
        // Only the first 8 characters of the invoice id are shown, after a #.
        return CustomerTexts::text(QStringLiteral("upfront_payment_note"), arabic)
            .arg(QString(QChar(0x2066)) + QLatin1Char('#') + invoiceId.left(8) + QChar(0x2069));
    }
    // Without an upfront link, the payment's own non-empty note comes next, then the default text.
    if (payment.notes && !payment.notes->isEmpty())
        return *payment.notes;
    return CustomerTexts::text(QStringLiteral("payment_default_note"), arabic);
}

std::vector<CustomerMovement>
CustomerDetailRules::movements(const std::vector<const ledger::InvoiceModel *> &invoices,
                               const std::vector<const ledger::PaymentModel *> &payments, bool arabic)
{
    std::vector<CustomerMovement> result;
    result.reserve(invoices.size() + payments.size());
    const QString invoiceText = CustomerTexts::text(QStringLiteral("movement_invoice_text"), arabic);
    // Invoices are appended before payments, so on an equal date the stable sort keeps an invoice
    // ahead of a payment.
    for (const auto *invoice : invoices)
        result.push_back({invoice->invoiceDateMs, false, invoiceText.arg(invoice->displayNumber()), invoice->netMinor()});
    for (const auto *payment : payments)
        result.push_back({payment->paymentDateMs, true, paymentDescription(*payment, arabic), payment->amountMinor});
    std::stable_sort(result.begin(), result.end(),
                     [](const CustomerMovement &a, const CustomerMovement &b) { return a.dateMs > b.dateMs; });
    return result;
}

std::int64_t CustomerDetailRules::overdueAmount(const std::vector<accounts::ScheduledDue> &dues, const QString &id,
                                                const QDateTime &now)
{
    std::int64_t sum = 0;
    for (const accounts::ScheduledDue &due : dues) {
        // Each due's own overdueAt() decides at the full moment now, and only its remaining amount
        // is added.
        if (due.customerId == id && due.overdueAt(now))
            sum += due.remainingMinor;
    }
    return sum;
}

std::vector<accounts::ScheduledDue> CustomerDetailRules::openDues(const std::vector<accounts::ScheduledDue> &dues,
                                                                  const QString &id)
{
    std::vector<accounts::ScheduledDue> open;
    for (const accounts::ScheduledDue &due : dues) {
        // Stops after kDuesShown open dues, taken in the order the list holds them, not by date;
        // dues with nothing remaining are skipped.
        if (static_cast<int>(open.size()) >= kDuesShown)
            break;
        if (due.customerId == id && due.remainingMinor > 0)
            open.push_back(due);
    }
    return open;
}

QString CustomerDetailRules::outstandingLabel(const ledger::CustomerBalanceSummary *balance, bool arabic)
{
    // A negative outstanding, e.g. -500, takes the credit label; zero, a positive amount or no
    // balance at all take the owed label.
    return CustomerTexts::text(balance && balance->outstanding < 0 ? QStringLiteral("card_credit")
                                                                   : QStringLiteral("card_owed"),
                               arabic);
}

} // namespace marqen::app::screens
