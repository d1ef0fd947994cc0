#pragma once

#include "core/ledger/ledgermodels.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace marqen::accounts {

// One ledger entry as a statement shows it. Positive amounts are debits (the customer owes more), negative ones
// credits. Amounts in minor units.
struct StatementMovement
{
    QString entryId;
    QString reference;
    QDateTime occurredAt;
    QString description;
    std::int64_t amountMinor = 0;
    // The entry's type as stored, and whether it is the customer's opening balance.
    QString eventType;
    bool openingBalance = false;
    // A correction's reason (refund, reversal, adjustment), as written with it; none for other entries.
    std::optional<QString> notes;

    // Order among movements at the same instant: the opening balance first, then charges, then what follows them
    // (payments and corrections).
    [[nodiscard]] int rankAtSameTime() const;

    // Labels the entry by its event type and signs its amount the way the statement reads it: receipts and
    // discounts are always credits, refunds, reversals and adjustments are turned around, charges and unknown
    // types stay as stored; the customer's opening balance reads "رصيد افتتاحي". The reference is the source
    // invoice's number, else the invoice a return belongs to, else the entry's source id.
    [[nodiscard]] static StatementMovement fromLedger(const ledger::LedgerEntryRow &entry);
};

// One row of a statement: the movement and the running balance after it (minor units).
struct StatementLine
{
    StatementMovement movement;
    std::int64_t balanceMinor = 0;
};

// One customer's statement for a period, computed once from the movements and read-only afterwards.
// The period starts at `from` (inclusive) and ends, exclusive, at the first instant of the local day after
// `to`'s calendar day.
// Balances are positive when the customer owes, negative for a credit in the customer's favour.
class AccountStatement
{
public:
    // Throws ArgumentError "Invalid statement period" when either bound is not a valid date-time.
    AccountStatement(QDateTime from, std::vector<StatementMovement> movements, QDateTime to);

    [[nodiscard]] const QDateTime &from() const { return m_from; }
    [[nodiscard]] const QDateTime &to() const { return m_to; }
    // The first instant after the period: the start of the local day after `to`'s.
    [[nodiscard]] const QDateTime &periodEnd() const { return m_end; }
    [[nodiscard]] std::int64_t openingMinor() const { return m_opening; }
    [[nodiscard]] std::int64_t debitMinor() const { return m_debit; }
    [[nodiscard]] std::int64_t creditMinor() const { return m_credit; }
    [[nodiscard]] std::int64_t closingMinor() const { return m_closing; }
    [[nodiscard]] const std::vector<StatementLine> &lines() const { return m_lines; }

private:
    QDateTime m_from;
    QDateTime m_to;
    QDateTime m_end;
    std::int64_t m_opening = 0;
    std::int64_t m_debit = 0;
    std::int64_t m_credit = 0;
    std::int64_t m_closing = 0;
    std::vector<StatementLine> m_lines;
};

} // namespace marqen::accounts

namespace marqen::customers {
// The statement is the customers' page; the receipts read its balances too.
using accounts::AccountStatement;
using accounts::StatementLine;
using accounts::StatementMovement;
} // namespace marqen::customers
