/*
 * Computes each customer's standing on a day from their allocated dues and orders the resulting
 * list. statusOf walks one account's dues once and counts only unpaid installments. dueToday calls
 * statusOf for each account, keeps those with something due now, and passes them to sortRows. All
 * three functions are stateless; the ledger is read only to compare customer names while sorting.
 */
#include "features/collections/collectionstatus.h"

#include <algorithm>

namespace marqen::collections {

CollectionStatus CollectionRules::statusOf(const accounts::CustomerAccount &account, const QDate &today)
{
    CollectionStatus status;
    status.customer = account.customer;
    status.lastPaymentMs = account.lastPaymentMs;
    QDate oldestOpen;
    for (const accounts::AllocatedDue &entry : account.dues) {
        const accounts::ScheduledDue &due = entry.due;
        // Dues that are not installments, and fully paid ones, never count. A customer who owes
        // only other dues gets dueNowMinor 0 and is left out of dueToday.
        if (!entry.installment || due.isPaid())
            continue;
        // Example: on 10 March, unpaid installments of 500 due 1 March and 300 due 10 March give
        // overdue 500, due now 800 and daysLate 9.
        if (due.dueDate < today) {
            status.overdueMinor += due.remainingMinor;
            status.dueNowMinor += due.remainingMinor;
            if (!oldestOpen.isValid() || due.dueDate < oldestOpen)
                oldestOpen = due.dueDate;
        } else if (due.dueDate == today) {
            status.dueNowMinor += due.remainingMinor;
        } else if (!status.nextDue) {
            status.nextDue = due; // dues are oldest first
        }
    }
    status.daysLate = oldestOpen.isValid() ? static_cast<int>(oldestOpen.daysTo(today)) : 0;
    return status;
}

std::vector<CollectionStatus> CollectionRules::dueToday(const accounts::LedgerSnapshot &ledger,
                                                        const std::vector<accounts::CustomerAccount> &accounts,
                                                        const QDate &today, Sort sort)
{
    std::vector<CollectionStatus> rows;
    for (const accounts::CustomerAccount &account : accounts) {
        CollectionStatus status = statusOf(account, today);
        if (status.hasSomethingDue())
            rows.push_back(std::move(status));
    }
    sortRows(rows, ledger, sort);
    return rows;
}

void CollectionRules::sortRows(std::vector<CollectionStatus> &rows, const accounts::LedgerSnapshot &ledger, Sort sort)
{
    // Names compare without regard to case, and the id breaks ties, so customers with equal names
    // still keep a fixed order.
    const auto byName = [&](const CollectionStatus &a, const CollectionStatus &b) {
        const ledger::CustomerModel &ca = ledger.customers[a.customer];
        const ledger::CustomerModel &cb = ledger.customers[b.customer];
        const int order = QString::compare(ca.name, cb.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : ca.id < cb.id;
    };
    switch (sort) {
    case Sort::OverdueAmount:
        // The full chain of tie-breaks down to the id makes the order the same on every
        // recomputation of the same data.
        std::stable_sort(rows.begin(), rows.end(), [&](const CollectionStatus &a, const CollectionStatus &b) {
            if (a.overdueMinor != b.overdueMinor)
                return a.overdueMinor > b.overdueMinor;
            if (a.daysLate != b.daysLate)
                return a.daysLate > b.daysLate;
            return byName(a, b);
        });
        break;
    case Sort::DaysLate:
        std::stable_sort(rows.begin(), rows.end(), [&](const CollectionStatus &a, const CollectionStatus &b) {
            if (a.daysLate != b.daysLate)
                return a.daysLate > b.daysLate;
            if (a.overdueMinor != b.overdueMinor)
                return a.overdueMinor > b.overdueMinor;
            return byName(a, b);
        });
        break;
    case Sort::Name:
        std::stable_sort(rows.begin(), rows.end(), byName);
        break;
    }
}

} // namespace marqen::collections
