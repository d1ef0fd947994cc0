/*
 * Sums, for each calendar month of a window ending with today's month, the installments falling
 * due and the money collected. Each account's installment dues go into the month of their due
 * date, and its per-day paid amounts into the month of their day. Entries outside the window are
 * dropped. Afterwards negative collected totals are raised to 0, and a rate is set only where
 * something was expected.
 */
#include "features/collections/monthlycollections.h"

#include <algorithm>
#include <cmath>

namespace marqen::collections {

std::vector<MonthCollection> MonthlyCollections::build(const accounts::LedgerSnapshot &ledger,
                                                       const std::vector<accounts::CustomerAccount> &accounts,
                                                       const QDate &today, int months)
{
    Q_UNUSED(ledger)
    months = std::clamp(months, 1, 120);
    // With today 15/3/2026 and 12 months, first is 1/4/2025 and the last slot is March 2026.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-(months - 1));
    std::vector<MonthCollection> out(static_cast<std::size_t>(months));
    for (int i = 0; i < months; ++i) {
        const QDate month = first.addMonths(i);
        out[static_cast<std::size_t>(i)].year = month.year();
        out[static_cast<std::size_t>(i)].month = month.month();
    }
    // The slot of a day, or -1 outside the period.
    const auto slotOf = [&](const QDate &day) -> int {
        if (!day.isValid() || day < first)
            return -1;
        // For 10/1/2026 with first in April 2025: (2026 − 2025) × 12 + (1 − 4) = 9, the January
        // slot; later months give an index of at least months and are dropped.
        const int index = (day.year() - first.year()) * 12 + (day.month() - first.month());
        return index < months ? index : -1;
    };
    for (const accounts::CustomerAccount &account : accounts) {
        for (const accounts::AllocatedDue &entry : account.dues) {
            if (!entry.installment)
                continue;
            if (const int slot = slotOf(entry.due.dueDate); slot >= 0)
                out[static_cast<std::size_t>(slot)].expectedMinor += entry.due.amountMinor;
        }
        // Payments and upfront payments on the same day are already netted per day.
        for (const accounts::PaidOnDay &day : account.paidDays) {
            if (const int slot = slotOf(day.day); slot >= 0)
                out[static_cast<std::size_t>(slot)].collectedMinor += day.amountMinor;
        }
    }
    for (MonthCollection &month : out) {
        // A day's net can be negative, so a month's sum can fall below 0; it is shown as 0.
        month.collectedMinor = std::max<std::int64_t>(0, month.collectedMinor);
        // 1500 collected of 1000 expected gives 150; 0 expected leaves the rate empty.
        if (month.expectedMinor > 0)
            month.ratePercent = static_cast<int>(
                std::llround(100.0 * static_cast<double>(month.collectedMinor) / static_cast<double>(month.expectedMinor)));
    }
    return out;
}

} // namespace marqen::collections
