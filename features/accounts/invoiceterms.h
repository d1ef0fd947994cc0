#pragma once

#include "core/ledger/ledgermodels.h"
#include "core/ledger/sqlrow.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace marqen::accounts {

// The payment terms of one invoice, as stored in `invoice_terms`.
struct InvoiceTerms
{
    QString invoiceId;
    QString customerId;
    QString method; // "cash", "credit" or "installments"
    std::int64_t upfrontMinor = 0;
    int months = 1; // number of installments; 1 for cash and credit
    std::int64_t firstDueDateMs = 0; // the first installment, or the credit due date

    [[nodiscard]] bool isInstallments() const { return method == u"installments"; }
    [[nodiscard]] QDateTime firstDueDate() const { return ledger::localTime(firstDueDateMs); }

    // From one `invoice_terms` row. Throws std::runtime_error when one of the six columns is missing or null.
    // A stored month count outside the range of int is kept out of range (the schedule refuses it later).
    [[nodiscard]] static InvoiceTerms fromMap(const ledger::SqlRow &row);
    [[nodiscard]] static std::vector<InvoiceTerms> fromRows(const ledger::SqlRows &rows);

    friend bool operator==(const InvoiceTerms &, const InvoiceTerms &) = default;
};

} // namespace marqen::accounts
