#pragma once

#include "features/accounts/collectionledger.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace marqen::collections {

// Where one customer stands with the installments on a given day. Amounts in minor units.
struct CollectionStatus
{
    std::size_t customer = 0; // index in accounts::LedgerSnapshot::customers
    std::int64_t dueNowMinor = 0; // overdue installments and those falling that day, what is left of them
    std::int64_t overdueMinor = 0; // installments due before that day, what is left of them
    int daysLate = 0; // days since the oldest installment still open fell due; 0 when none is overdue
    std::int64_t lastPaymentMs = -1; // -1 without a payment
    // The first installment after that day with something left to pay.
    std::optional<accounts::ScheduledDue> nextDue;

    [[nodiscard]] bool hasSomethingDue() const { return dueNowMinor > 0; }
};

// Today's collections: who owes something now, and in which order the list shows them.
class CollectionRules
{
public:
    enum class Sort { OverdueAmount, DaysLate, Name };

    // One customer's standing on `today`, from installments only (as every due figure of the program).
    [[nodiscard]] static CollectionStatus statusOf(const accounts::CustomerAccount &account, const QDate &today);
    // Every customer with something due on `today` or overdue, in the order of `sort`.
    [[nodiscard]] static std::vector<CollectionStatus> dueToday(const accounts::LedgerSnapshot &ledger,
                                                                const std::vector<accounts::CustomerAccount> &accounts,
                                                                const QDate &today, Sort sort);
    // Largest overdue amount first, then most days late, then by name; by days late, then overdue amount, then
    // name; or by name (then id), as the user chose.
    static void sortRows(std::vector<CollectionStatus> &rows, const accounts::LedgerSnapshot &ledger, Sort sort);
};

} // namespace marqen::collections
