#pragma once

#include "core/ledger/ledgermodels.h"
#include "features/accounts/invoiceterms.h"
#include "features/accounts/scheduleddue.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace marqen::accounts {

class AccountData;

// A copy of the lists of one account's data, taken on the UI thread and read anywhere: the collection figures
// are computed from it off the UI thread.
struct LedgerSnapshot
{
    std::vector<ledger::CustomerModel> customers;
    std::vector<ledger::InvoiceModel> invoices;
    std::vector<ledger::PaymentModel> payments;
    std::vector<InvoiceTerms> terms;
    QHash<QString, ledger::CustomerBalanceSummary> balances;

    [[nodiscard]] static LedgerSnapshot of(const AccountData &data);
    // The same ledger with one customer only (no customer when none has the id).
    [[nodiscard]] LedgerSnapshot ofCustomer(const QString &customerId) const;
};

// One due of a customer as the shared allocation leaves it, with whether it is an installment (credit invoices
// take part in the allocation but are not installments).
struct AllocatedDue
{
    ScheduledDue due;
    bool installment = false;
};

// Money the customer paid on a day (local), towards dues: payments less what was paid upfront at a sale that day.
struct PaidOnDay
{
    QDate day;
    std::int64_t amountMinor = 0; // may be negative on a day of a sale with an upfront payment
};

// One customer's dues and the money that went to them, over time.
struct CustomerAccount
{
    std::size_t customer = 0; // index in LedgerSnapshot::customers
    // Every due of the customer's posted invoices, oldest first, allocated by the same rule as every other figure.
    std::vector<AllocatedDue> dues;
    // Paid towards dues, day by day, oldest first (one entry per day with payments or upfront payments).
    std::vector<PaidOnDay> paidDays;
    // What the allocation applied to dues now: the running sum of paidDays never counts beyond it.
    std::int64_t appliedMinor = 0;
    std::int64_t lastPaymentMs = -1; // the customer's latest payment, -1 without one

    // For each due (same positions as `dues`), the day it was covered in full: the first day on which the money
    // paid so far reached it and every older due. Invalid while it is not covered.
    [[nodiscard]] std::vector<QDate> paidDates() const;
};

// Every listed customer's account, in list order. Throws ArgumentError "Invalid installment plan" for terms the
// database refuses.
[[nodiscard]] std::vector<CustomerAccount> customerAccounts(const LedgerSnapshot &ledger);

} // namespace marqen::accounts
