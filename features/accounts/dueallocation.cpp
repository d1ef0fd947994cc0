/*
 * Turns one customer's posted invoices into dated dues and applies what the customer has paid,
 * oldest due first. For each invoice, net minus upfront is financed. That amount is split into
 * monthly amounts, trimmed from the end by returns, and dated from the terms' first due date or
 * the invoice's own dates. The paid total comes from summed net less outstanding less upfront
 * payments. `allocateCustomerDues` wraps this with a terms lookup by invoice id. `LocalDays`
 * caches each millisecond-to-day conversion.
 */
#include "features/accounts/dueallocation.h"

#include "features/accounts/paymentschedule.h"

#include "core/base/localday.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace marqen::accounts {

// Keyed by the exact millisecond value, so only identical timestamps share an entry.
QDate LocalDays::dayOf(std::int64_t ms)
{
    auto it = m_days.find(ms);
    if (it == m_days.end())
        it = m_days.emplace(ms, base::LocalDay::ofMs(ms)).first;
    return it->second;
}

void appendCustomerDues(std::vector<ScheduledDue> &out, std::span<const ledger::InvoiceModel *const> invoices,
                        std::int64_t outstanding, const TermsLookup &termsOf, LocalDays &days,
                        bool installmentsOnly)
{
    struct Pending
    {
        ScheduledDue due;
        bool listed;
    };
    // Reused from customer to customer: dues() calls this once per customer of the ledger.
    thread_local std::vector<Pending> dues;
    dues.clear();
    std::int64_t netSum = 0;
    std::int64_t upfrontSum = 0;

    for (const ledger::InvoiceModel *invoice : invoices) {
        if (!invoice->isPosted())
            continue;
        const InvoiceTerms *terms = termsOf(*invoice);
        const std::int64_t net = invoice->netMinor();
        const std::int64_t upfront = terms ? terms->upfrontMinor : 0;
        // When financed is 0 or less the invoice gives no dues, yet its net and upfront still
        // count in the sums.
        const std::int64_t financed = net - upfront;
        // A return shrinks what is still to be paid, from the last due backwards; what it gives back beyond the
        // financed part (of an upfront payment) counts like a payment and covers other dues or stays credit.
        const std::int64_t shrink = std::clamp<std::int64_t>(invoice->returnedMinor, 0, std::max<std::int64_t>(financed, 0));
        netSum += net - shrink;
        upfrontSum += upfront;
        if (financed <= 0)
            continue;

        const bool installments = terms && terms->isInstallments();
        // Without installment terms one due of the whole financed amount is made. Installment
        // months outside 1..120 throw here.
        std::vector<std::int64_t> amounts = installmentAmounts(financed, installments ? terms->months : 1);
        std::size_t kept = amounts.size();
        // Example: financed 1000 over 3 months gives 333, 333, 334. A return of 400 removes the
        // 334 and cuts the second due to 267, leaving two dues.
        for (std::int64_t left = shrink; left > 0 && kept > 0;) {
            std::int64_t &amount = amounts[kept - 1];
            const std::int64_t cut = std::min(left, amount);
            amount -= cut;
            left -= cut;
            if (amount == 0)
                --kept; // a due the return took whole is gone, not paid
        }
        // Dated from the terms' first due date, else the invoice's due date, else its invoice
        // date.
        const QDate base = terms ? days.dayOf(terms->firstDueDateMs)
                                 : days.dayOf(invoice->dueDateMs.value_or(invoice->invoiceDateMs));
        for (std::size_t k = 0; k < kept; ++k) {
            const int index = static_cast<int>(k);
            // Each due starts unpaid (remaining equals amount) and is numbered from 1 within its
            // invoice.
            dues.push_back({ScheduledDue{invoice->id, invoice->customerId, base.addMonths(index), amounts[k],
                                         amounts[k], index + 1},
                            installments || !installmentsOnly});
        }
    }

    // Ties on a date are broken by invoice id, so the order does not depend on the order of the
    // invoices.
    std::stable_sort(dues.begin(), dues.end(), [](const Pending &a, const Pending &b) {
        if (a.due.dueDate != b.due.dueDate)
            return a.due.dueDate < b.due.dueDate;
        return a.due.invoiceId < b.due.invoiceId;
    });

    // What was paid towards financed amounts beyond the upfront payments.
    std::int64_t available = std::max<std::int64_t>(0, netSum - outstanding - upfrontSum);
    for (Pending &pending : dues) {
        const std::int64_t applied = std::min(available, pending.due.amountMinor);
        pending.due.remainingMinor = pending.due.amountMinor - applied;
        available -= applied;
        // Unlisted dues still take their share of `available` before later dues, even though they
        // are not appended.
        if (pending.listed)
            out.push_back(std::move(pending.due));
    }
    // Clearing drops the moved-from dues but keeps the capacity for the next customer.
    dues.clear();
}

std::vector<ScheduledDue> allocateCustomerDues(const std::vector<ledger::InvoiceModel> &invoices,
                                               std::int64_t outstanding, const std::vector<InvoiceTerms> &terms)
{
    // The later entry for an invoice wins. Unlike `customerAccounts`, this lookup does not check
    // the terms' customer id.
    QHash<QString, const InvoiceTerms *> byInvoice;
    byInvoice.reserve(static_cast<qsizetype>(terms.size()));
    for (const InvoiceTerms &t : terms)
        byInvoice.insert(t.invoiceId, &t);
    std::vector<const ledger::InvoiceModel *> borrowed;
    borrowed.reserve(invoices.size());
    for (const ledger::InvoiceModel &invoice : invoices)
        borrowed.push_back(&invoice);

    std::vector<ScheduledDue> out;
    LocalDays days;
    appendCustomerDues(
        out, borrowed, outstanding,
        [&byInvoice](const ledger::InvoiceModel &invoice) { return byInvoice.value(invoice.id, nullptr); }, days,
        false);
    return out;
}

} // namespace marqen::accounts
