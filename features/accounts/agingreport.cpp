/*
 * Groups each customer's unpaid installment dues into four buckets by days late as of a date. It
 * totals them per customer and overall. Customers are ordered by largest total, then by name
 * ignoring case, then by id. agingSheet copies that order into worksheet rows and adds a totals
 * row.
 */
#include "features/accounts/agingreport.h"
#include "features/accounts/agingsheet.h"

#include <algorithm>

namespace marqen::accounts {

int AgingReport::bucketOf(qint64 daysLate)
{
    // Due on `at` or after it (zero or negative days) is not late. The edges are 30 to bucket 0,
    // 31 to 1, 90 to 2 and 91 to 3.
    if (daysLate < 1)
        return -1;
    if (daysLate <= 30)
        return 0;
    if (daysLate <= 60)
        return 1;
    if (daysLate <= 90)
        return 2;
    return 3;
}

AgingReport AgingReport::build(const LedgerSnapshot &ledger, const std::vector<CustomerAccount> &accounts,
                               const QDate &at)
{
    AgingReport report;
    report.at = at;
    for (const CustomerAccount &account : accounts) {
        Row row;
        row.customer = account.customer;
        for (const AllocatedDue &entry : account.dues) {
            // Only unpaid installment entries count; other allocated dues are skipped.
            if (!entry.installment || entry.due.isPaid())
                continue;
            // daysTo is positive when the due date is before `at`: a due 45 days earlier gives 45,
            // bucket 1.
            const int bucket = bucketOf(entry.due.dueDate.daysTo(at));
            if (bucket < 0)
                continue;
            row.buckets[static_cast<std::size_t>(bucket)] += entry.due.remainingMinor;
            row.totalMinor += entry.due.remainingMinor;
        }
        // A customer with nothing late gets no row and adds nothing to the totals.
        if (row.totalMinor <= 0)
            continue;
        for (std::size_t b = 0; b < row.buckets.size(); ++b)
            report.totals[b] += row.buckets[b];
        report.totalMinor += row.totalMinor;
        report.rows.push_back(row);
    }
    std::stable_sort(report.rows.begin(), report.rows.end(), [&](const Row &a, const Row &b) {
        if (a.totalMinor != b.totalMinor)
            return a.totalMinor > b.totalMinor;
        // `customer` indexes ledger.customers, so the report must be sorted with the same snapshot
        // the accounts came from.
        const ledger::CustomerModel &ca = ledger.customers[a.customer];
        const ledger::CustomerModel &cb = ledger.customers[b.customer];
        const int order = QString::compare(ca.name, cb.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : ca.id < cb.id;
    });
    return report;
}

documents::AgingSheet agingSheet(const LedgerSnapshot &ledger, const AgingReport &report)
{
    documents::AgingSheet out;
    for (const AgingReport::Row &row : report.rows) {
        const ledger::CustomerModel &c = ledger.customers[row.customer];
        out.rows.push_back({c.id, c.name, row.buckets, row.totalMinor});
    }
    // The totals row has an empty id and the label "Total".
    out.totals = {QString(), QStringLiteral("Total"), report.totals, report.totalMinor};
    return out;
}

} // namespace marqen::accounts
