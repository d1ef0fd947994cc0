/*
 * Builds each customer's collection history from a ledger snapshot. `LedgerSnapshot::of` copies
 * the account's lists and `ofCustomer` narrows them to one customer. `customerAccounts` groups
 * invoices and payments by customer position and runs the shared due allocation for each customer.
 * It also nets the customer's payments by local day, less the upfront payments of sales.
 * `paidDates` then walks the allocated dues against those day totals to date when each due was
 * covered. One `LocalDays` cache and one dues buffer serve every customer in a call.
 */
#include "features/accounts/collectionledger.h"

#include "core/base/localday.h"
#include "features/accounts/accountdata.h"
#include "features/accounts/dueallocation.h"

#include <algorithm>
#include <map>

namespace marqen::accounts {

LedgerSnapshot LedgerSnapshot::of(const AccountData &data)
{
    return {data.customers(), data.invoices(), data.payments(), data.terms(), data.balances()};
}

// Terms are matched on their own customer id, not through the kept invoices. The balance is copied
// only when the customer has one.
LedgerSnapshot LedgerSnapshot::ofCustomer(const QString &customerId) const
{
    LedgerSnapshot out;
    for (const ledger::CustomerModel &c : customers)
        if (c.id == customerId)
            out.customers.push_back(c);
    for (const ledger::InvoiceModel &i : invoices)
        if (i.customerId == customerId)
            out.invoices.push_back(i);
    for (const ledger::PaymentModel &p : payments)
        if (p.customerId == customerId)
            out.payments.push_back(p);
    for (const InvoiceTerms &t : terms)
        if (t.customerId == customerId)
            out.terms.push_back(t);
    if (const auto found = balances.constFind(customerId); found != balances.cend())
        out.balances.insert(customerId, *found);
    return out;
}

// Compares two running totals: `through` is the sum of dues 0..i and `paid` is the sum of the day
// entries used so far. Dues still owing keep an invalid date. Example: two fully paid dues of 100
// with paidDays {d1: 150, d2: 50}. Due 0 reaches 100 by using d1, so it is dated d1. Due 1 needs
// 200, uses d2 and is dated d2.
std::vector<QDate> CustomerAccount::paidDates() const
{
    std::vector<QDate> out(dues.size());
    std::int64_t through = 0; // every due up to and including the current one
    std::int64_t paid = 0; // paid up to and including paidDays[next - 1]
    std::size_t next = 0;
    for (std::size_t i = 0; i < dues.size(); ++i) {
        const ScheduledDue &due = dues[i].due;
        through += due.amountMinor;
        if (due.remainingMinor > 0)
            continue;
        // Only before any day has been used, so leading zero-amount dues take their own due date.
        if (through <= paid && next == 0) {
            out[i] = due.dueDate; // nothing to pay (a zero installment)
            continue;
        }
        while (next < paidDays.size() && paid < through)
            paid += paidDays[next++].amountMinor;
        // Covered now though the days do not add up to it (an adjustment): the latest day with money counts.
        out[i] = next > 0 ? paidDays[next - 1].day : due.dueDate;
    }
    return out;
}

// Customers are addressed by position. With duplicate ids the later position takes every record,
// and invoices or payments of unlisted customers are dropped. The pointers point into `ledger`.
std::vector<CustomerAccount> customerAccounts(const LedgerSnapshot &ledger)
{
    QHash<QString, std::size_t> slotOf;
    slotOf.reserve(static_cast<qsizetype>(ledger.customers.size()));
    for (std::size_t i = 0; i < ledger.customers.size(); ++i)
        slotOf.insert(ledger.customers[i].id, i);
    std::vector<std::vector<const ledger::InvoiceModel *>> invoicesOf(ledger.customers.size());
    for (const ledger::InvoiceModel &invoice : ledger.invoices) {
        const auto slot = slotOf.constFind(invoice.customerId);
        if (slot != slotOf.cend())
            invoicesOf[*slot].push_back(&invoice);
    }
    std::vector<std::vector<const ledger::PaymentModel *>> paymentsOf(ledger.customers.size());
    for (const ledger::PaymentModel &payment : ledger.payments) {
        const auto slot = slotOf.constFind(payment.customerId);
        if (slot != slotOf.cend())
            paymentsOf[*slot].push_back(&payment);
    }
    // A later terms entry for the same invoice replaces an earlier one.
    QHash<QString, const InvoiceTerms *> termsOf;
    termsOf.reserve(static_cast<qsizetype>(ledger.terms.size()));
    for (const InvoiceTerms &t : ledger.terms)
        termsOf.insert(t.invoiceId, &t);

    std::vector<CustomerAccount> accounts;
    accounts.reserve(ledger.customers.size());
    LocalDays days;
    std::vector<ScheduledDue> dues;
    // Set at the top of each customer's turn, before `lookup` runs. `lookup` refuses terms that
    // name another customer.
    const QString *customerId = nullptr;
    const TermsLookup lookup = [&](const ledger::InvoiceModel &invoice) -> const InvoiceTerms * {
        const InvoiceTerms *t = termsOf.value(invoice.id, nullptr);
        return t && t->customerId == *customerId ? t : nullptr;
    };
    for (std::size_t i = 0; i < ledger.customers.size(); ++i) {
        customerId = &ledger.customers[i].id;
        const auto balance = ledger.balances.constFind(*customerId);
        // Without a balance entry, outstanding is 0, so the allocation treats everything financed
        // as paid.
        const std::int64_t outstanding = balance == ledger.balances.cend() ? 0 : balance->outstanding;
        dues.clear();
        // The same allocation as every other figure, credit and cash invoices included.
        appendCustomerDues(dues, invoicesOf[i], outstanding, lookup, days, false);

        CustomerAccount account;
        account.customer = i;
        account.dues.reserve(dues.size());
        // Each due's flag repeats the lookup's customer check, so terms of another customer never
        // mark an installment.
        for (ScheduledDue &due : dues) {
            const InvoiceTerms *t = termsOf.value(due.invoiceId, nullptr);
            const bool installment = t && t->customerId == *customerId && t->isInstallments();
            // Amount minus remaining is what the allocation put on this due.
            account.appliedMinor += due.amountMinor - due.remainingMinor;
            account.dues.push_back({std::move(due), installment});
        }

        // An ordered map keeps the days ascending and sums the payments made on the same local
        // day.
        std::map<QDate, std::int64_t> byDay;
        for (const ledger::PaymentModel *payment : paymentsOf[i]) {
            byDay[days.dayOf(payment->paymentDateMs)] += payment->amountMinor;
            account.lastPaymentMs = std::max(account.lastPaymentMs, payment->paymentDateMs);
        }
        // The upfront payment of a sale is dated with the sale; it pays the sale, not the dues.
        for (const ledger::InvoiceModel *invoice : invoicesOf[i]) {
            // Unposted invoices are skipped, as the allocation skips them.
            if (!invoice->isPosted())
                continue;
            if (const InvoiceTerms *t = lookup(*invoice); t && t->upfrontMinor > 0)
                byDay[days.dayOf(invoice->invoiceDateMs)] -= t->upfrontMinor;
        }
        account.paidDays.reserve(byDay.size());
        for (const auto &[day, amount] : byDay)
            account.paidDays.push_back({day, amount});
        accounts.push_back(std::move(account));
    }
    return accounts;
}

} // namespace marqen::accounts
