#pragma once

#include "core/ledger/ledgermodels.h"
#include "features/accounts/invoiceterms.h"
#include "features/accounts/scheduleddue.h"

#include <QDate>

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

namespace marqen::accounts {

// The installment dues of one customer, oldest first (same day: by invoice id), with the customer's payments
// applied oldest due first. `invoices` are that customer's invoices (only posted ones count), `outstanding` that
// customer's balance (charges − discounts − payments − adjustments), `terms` that customer's terms (a later entry
// for the same invoice replaces an earlier one). Cash and credit invoices give one due each. Voided invoices give
// none (their payments stay and cover other dues); an invoice's returns shrink its dues from the last backwards.
// Throws ArgumentError "Invalid installment plan" for terms with months outside 1..120.
[[nodiscard]] std::vector<ScheduledDue> allocateCustomerDues(const std::vector<ledger::InvoiceModel> &invoices,
                                                             std::int64_t outstanding,
                                                             const std::vector<InvoiceTerms> &terms);

// Local calendar days of epoch milliseconds, remembered: a ledger has far fewer distinct dates than records.
class LocalDays
{
public:
    [[nodiscard]] QDate dayOf(std::int64_t ms);

private:
    std::unordered_map<std::int64_t, QDate> m_days;
};

// The terms of an invoice, or nullptr when it has none.
using TermsLookup = std::function<const InvoiceTerms *(const ledger::InvoiceModel &)>;

// The allocation above over borrowed records, appending to `out`. With `installmentsOnly`, the dues of invoices
// whose terms are not "installments" take part in the allocation but are not appended.
void appendCustomerDues(std::vector<ScheduledDue> &out, std::span<const ledger::InvoiceModel *const> invoices,
                        std::int64_t outstanding, const TermsLookup &termsOf, LocalDays &days,
                        bool installmentsOnly);

} // namespace marqen::accounts
