/*
 * Counts a customer's installments due in the twelve months before today and how many were paid by
 * their due date. It averages the days late of the rest, counting unpaid ones up to today.
 */
#include "features/collections/ontimerecord.h"

#include <cmath>

namespace marqen::collections {

OnTimeRecord OnTimeRecord::of(const accounts::CustomerAccount &account, const QDate &today)
{
    OnTimeRecord record;
    const QDate from = today.addMonths(-12);
    const std::vector<QDate> paid = account.paidDates();
    qint64 daysLate = 0;
    int late = 0;
    for (std::size_t i = 0; i < account.dues.size(); ++i) {
        const accounts::AllocatedDue &entry = account.dues[i];
        if (!entry.installment || entry.due.dueDate < from || entry.due.dueDate >= today)
            continue;
        ++record.installments;
        // paid holds one date per due at the same index; an invalid date counts as still open.
        const QDate paidOn = paid[i];
        if (paidOn.isValid() && paidOn <= entry.due.dueDate) {
            ++record.onTime;
            continue;
        }
        ++late;
        // Due 1/3 and paid 5/3 adds 4 days; due 1/3 and still open on 10/3 adds 9.
        daysLate += entry.due.dueDate.daysTo(paidOn.isValid() ? paidOn : today);
    }
    if (record.installments > 0)
        record.onTimePercent = static_cast<int>(std::llround(100.0 * record.onTime / record.installments));
    if (late > 0)
        record.averageDaysLate = static_cast<double>(daysLate) / late;
    return record;
}

} // namespace marqen::collections
