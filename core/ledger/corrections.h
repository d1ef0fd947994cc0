#pragma once

#include "core/ledger/ledgermodels.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// How corrections sit in the customer ledger. History is never edited: an opening balance, a void, a return and a
// balance correction are each one dated entry with its reason in `notes`. Their stored amounts follow the balance
// rule (outstanding = charges − discounts − receipts − refunds/adjustments/reversals), so an entry that raises
// what the customer owes is stored negative.
namespace marqen::ledger::corrections {

inline constexpr const char *kAdjustment = "adjustment";
inline constexpr const char *kReversal = "reversal";
inline constexpr const char *kRefund = "refund";

// What a return's source id carries between the invoice id and the return's own id.
inline const QString kReturnMark = QStringLiteral("/return/");

// The stored amount of an entry that moves the customer's balance by `change` (positive: owes more).
[[nodiscard]] constexpr std::int64_t storedAmount(std::int64_t change)
{
    return -change;
}

// An opening balance is the customer's one adjustment whose source is the customer itself (at most one, by the
// ledger's unique source index); later changes are further corrections with sources of their own.
[[nodiscard]] inline bool isOpeningBalance(QStringView eventType, QStringView sourceId, QStringView customerId)
{
    return eventType == QLatin1String(kAdjustment) && sourceId == customerId;
}

// A return's source: the invoice id, the mark and the return's own id, so that one invoice takes many returns
// while the ledger's index keeps one entry per source and type.
[[nodiscard]] inline QString returnSourceId(const QString &invoiceId, const QString &returnId)
{
    return invoiceId + kReturnMark + returnId;
}

// The invoice a return belongs to, or the source id itself when it is not a return's.
[[nodiscard]] inline QString invoiceOfSource(const QString &sourceId)
{
    const qsizetype mark = sourceId.indexOf(kReturnMark);
    return mark < 0 ? sourceId : sourceId.left(mark);
}

// What an invoice gives back, its returns and its reversal together, counts at most what it charged. Entries are
// immutable and two devices may correct the same invoice without seeing each other (one returns goods while the
// other voids the invoice and reverses all of it): each wrote what it knew, and the sum would give back twice.
// Taken in ledger order (time, then entry id), each positive return or reversal counts what is still left of the
// charge; what lies beyond counts nothing. Entries of invoices without a charge, and credits stored negative, count
// as stored. The same sum in every order of arrival: the balance queries compute it in SQL, the readers of entries
// (the customer's ledger, the corrections) give each return and reversal the amount it counts, with its stored sign.
[[nodiscard]] inline bool isInvoiceCredit(QStringView eventType)
{
    return eventType == QLatin1String(kRefund) || eventType == QLatin1String(kReversal);
}

// Charges by customer and invoice id, minor units: the most each invoice's returns and reversal give back.
using InvoiceCharges = std::map<std::pair<QString, QString>, std::int64_t>;

// The invoice charges among `rows`.
[[nodiscard]] InvoiceCharges chargesIn(const std::vector<LedgerEntryRow> &rows);

// Sets the amount of each return and reversal among `rows` (in any order) to what it counts by the rule above.
void countInvoiceCredits(std::vector<LedgerEntryRow> &rows, const InvoiceCharges &charges);

} // namespace marqen::ledger::corrections
