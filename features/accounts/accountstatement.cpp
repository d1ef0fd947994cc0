/*
 * Turns ledger entry rows into statement movements, each labelled and signed by its event type. It
 * then builds one customer's statement from them. Movements are ordered by instant, then opening
 * balance, charges and the rest, then entry id. Those before `from` add up to the opening; those
 * before the period end become lines with a running balance and count as debit or credit. Later
 * ones are dropped.
 */
#include "features/accounts/accountstatement.h"

#include "core/base/errors.h"
#include "core/ledger/corrections.h"
#include "core/base/localday.h"

#include <algorithm>

namespace marqen::accounts {

namespace {

bool isCorrection(const QString &type)
{
    // These three types keep their notes and have their stored amount negated.
    return type == u"refund" || type == u"reversal" || type == u"adjustment";
}

std::int64_t magnitude(std::int64_t amount)
{
    // Receipts and discounts pass through this, so a receipt stored as 500 or as -500 becomes -500
    // either way.
    return amount < 0 ? -amount : amount;
}

} // namespace

StatementMovement StatementMovement::fromLedger(const ledger::LedgerEntryRow &entry)
{
    StatementMovement m;
    m.entryId = entry.id;
    // An empty display reference counts as none and falls back to invoiceOfSource of the entry's
    // source id.
    m.reference = entry.displayReference && !entry.displayReference->isEmpty()
                      ? *entry.displayReference
                      : ledger::corrections::invoiceOfSource(entry.sourceId);
    m.occurredAt = entry.occurredAt();
    m.eventType = entry.eventType;
    // Only a correction's notes are its reason; charges and receipts keep their source's notes to themselves.
    if (isCorrection(entry.eventType))
        m.notes = entry.notes;
    // Worked out before the type switch because an adjustment's label depends on it.
    m.openingBalance = ledger::corrections::isOpeningBalance(entry.eventType, entry.sourceId, entry.customerId);

    const QString &type = entry.eventType;
    if (type == u"invoice_charge") {
        m.description = QStringLiteral("فاتورة بيع");
        m.amountMinor = entry.amountMinor;
    } else if (type == u"payment_receipt") {
        m.description = QStringLiteral("دفعة نقدية");
        m.amountMinor = -magnitude(entry.amountMinor);
    } else if (type == u"discount") {
        m.description = QStringLiteral("خصم");
        m.amountMinor = -magnitude(entry.amountMinor);
    } else if (type == u"refund") {
        m.description = QStringLiteral("استرداد");
        // A plain negation, not a magnitude: a refund stored as 200 reads -200, and one stored as
        // -200 reads +200.
        m.amountMinor = -entry.amountMinor;
    } else if (type == u"reversal") {
        m.description = QStringLiteral("عكس قيد");
        m.amountMinor = -entry.amountMinor;
    } else if (type == u"adjustment") {
        m.description = m.openingBalance ? QStringLiteral("رصيد افتتاحي") : QStringLiteral("تسوية حساب");
        m.amountMinor = -entry.amountMinor;
    } else {
        m.description = QStringLiteral("تسوية حساب");
        m.amountMinor = entry.amountMinor;
    }
    return m;
}

int StatementMovement::rankAtSameTime() const
{
    // Ranks 0, 1 and 2: an opening balance and a payment at the same instant put the opening
    // first.
    if (openingBalance)
        return 0;
    return eventType == u"invoice_charge" ? 1 : 2;
}

AccountStatement::AccountStatement(QDateTime from, std::vector<StatementMovement> movements, QDateTime to)
    : m_from(std::move(from))
    , m_to(std::move(to))
{
    // Checked before m_end is derived from m_to.
    if (!m_from.isValid() || !m_to.isValid())
        throw ArgumentError("Invalid statement period");

    // The day after, not 24 hours after: a day can last 23 or 25 hours.
    m_end = base::LocalDay::start(base::LocalDay::of(m_to).addDays(1));

    // Ties on instant and rank fall to entry id; entries equal in all three keep their input
    // order.
    std::stable_sort(movements.begin(), movements.end(), [](const StatementMovement &a, const StatementMovement &b) {
        const qint64 ta = a.occurredAt.toMSecsSinceEpoch();
        const qint64 tb = b.occurredAt.toMSecsSinceEpoch();
        if (ta != tb)
            return ta < tb;
        if (a.rankAtSameTime() != b.rankAtSameTime())
            return a.rankAtSameTime() < b.rankAtSameTime();
        return a.entryId < b.entryId;
    });

    const qint64 fromMs = m_from.toMSecsSinceEpoch();
    const qint64 endMs = m_end.toMSecsSinceEpoch();
    std::int64_t running = 0;
    // Example: an entry of 1000 before `from`, then a charge of 300 and a receipt of -200 inside
    // the period. Opening is 1000, the lines' balances are 1300 and 1100, debit is 300, credit is
    // 200 and closing is 1100.
    for (auto &movement : movements) {
        const qint64 at = movement.occurredAt.toMSecsSinceEpoch();
        if (at < fromMs) {
            m_opening += movement.amountMinor;
            running += movement.amountMinor;
        } else if (at < endMs) {
            running += movement.amountMinor;
            // A zero amount falls to the credit branch and adds nothing.
            if (movement.amountMinor > 0)
                m_debit += movement.amountMinor;
            else
                m_credit += -movement.amountMinor;
            m_lines.push_back({std::move(movement), running});
        }
    }
    // Movements at or after periodEnd never reach `running`, so closing equals opening plus debit
    // minus credit.
    m_closing = running;
}

} // namespace marqen::accounts
