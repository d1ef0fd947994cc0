/*
 * Static rules over an AccountSnapshot for the customers list; they keep no state of their own.
 * The page computes overdueSet once and passes it to matching and figures, and passes a
 * per-customer overdue flag to the narrow pill and amount tone. matching filters by normalised
 * search text and by status, then sorts. pager and cardsShown turn the number of matches into
 * wide-form pages or narrow-form batches. The pill and tone rules map a balance summary, which is
 * null while balances are still loading, to a label and a tone.
 */
#include "features/customers/customerlistrules.h"

#include "features/customers/customermatcher.h"
#include "features/customers/customertexts.h"

#include <algorithm>

namespace marqen::app::screens {

QSet<QString> CustomerListRules::overdueSet(const std::vector<accounts::ScheduledDue> &dues, const QDateTime &now)
{
    QSet<QString> ids;
    for (const accounts::ScheduledDue &due : dues) {
        // One overdue due is enough; a customer's several overdue dues collapse into one entry in
        // the set.
        if (due.overdueAt(now))
            ids.insert(due.customerId);
    }
    return ids;
}

std::vector<int> CustomerListRules::matching(const AccountSnapshot &data, const CustomerListState &state,
                                             const QSet<QString> &overdue)
{
    std::vector<int> rows;
    // The chooser's matching: a phone typed in Arabic-Indic digits or without its spaces finds the customer here too.
    const QString search = CustomerMatcher::normalise(state.search);
    for (int i = 0; i < static_cast<int>(data.customers.size()); ++i) {
        const ledger::CustomerModel &customer = data.customers[static_cast<std::size_t>(i)];
        // Once the search is non-empty, a customer with no phone can match only by name.
        if (!search.isEmpty() && !CustomerMatcher::normalise(customer.name).contains(search)
            && !CustomerMatcher::normalise(customer.phone.value_or(QString())).contains(search))
            continue;
        const ledger::CustomerBalanceSummary *balance = data.balanceOf(customer.id);
        switch (state.statusFilter) {
        case Owing:
            // A customer with no balance summary is left out of both Owing and Settled. Settled
            // includes credit (negative outstanding) as well as zero.
            if (!balance || balance->outstanding <= 0)
                continue;
            break;
        case Settled:
            if (!balance || balance->outstanding > 0)
                continue;
            break;
        case WithOverdue:
            if (!overdue.contains(customer.id))
                continue;
            break;
        // AllCustomers and any unknown filter value keep every customer that passed the search.
        default:
            break;
        }
        rows.push_back(i);
    }
    const auto &customers = data.customers;
    // The stable sort keeps snapshot order among customers with equal dates or equal names.
    if (state.newestFirst) {
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return customers[static_cast<std::size_t>(a)].createdAtMs > customers[static_cast<std::size_t>(b)].createdAtMs;
        });
    } else {
        // Code-unit order, as the names are stored; not the language's collation.
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
            return QString::compare(customers[static_cast<std::size_t>(a)].name,
                                    customers[static_cast<std::size_t>(b)].name, Qt::CaseSensitive)
                   < 0;
        });
    }
    return rows;
}

CustomerFigures CustomerListRules::figures(const AccountSnapshot &data, const QSet<QString> &overdue)
{
    CustomerFigures result;
    // This counts every customer in the snapshot, not only the matching ones.
    result.customerCount = static_cast<int>(data.customers.size());
    for (const auto &balance : data.balances) {
        // Credits are skipped, so a customer in credit does not lower the total due.
        if (balance.outstanding > 0)
            result.totalDue += balance.outstanding;
    }
    result.overdueCustomers = static_cast<int>(overdue.size());
    return result;
}

QHash<QString, std::int64_t> CustomerListRules::lastDealings(const AccountSnapshot &data,
                                                             const QSet<QString> &customerIds)
{
    QHash<QString, std::int64_t> latest;
    for (const ledger::CustomerModel &customer : data.customers) {
        // Only the requested ids are seeded. raise() changes only existing entries, so invoices
        // and payments of other customers add nothing.
        if (customerIds.contains(customer.id))
            latest.insert(customer.id, customer.createdAtMs);
    }
    auto raise = [&](const QString &id, std::int64_t ms) {
        const auto found = latest.find(id);
        if (found != latest.end() && ms > found.value())
            found.value() = ms;
    };
    for (const ledger::InvoiceModel &invoice : data.invoices)
        raise(invoice.customerId, invoice.invoiceDateMs);
    for (const ledger::PaymentModel &payment : data.payments)
        raise(payment.customerId, payment.paymentDateMs);
    return latest;
}

QHash<QString, int> CustomerListRules::invoiceCounts(const AccountSnapshot &data, const QSet<QString> &customerIds)
{
    QHash<QString, int> counts;
    for (const ledger::InvoiceModel &invoice : data.invoices) {
        // Every invoice counts, whatever its status.
        if (customerIds.contains(invoice.customerId))
            ++counts[invoice.customerId];
    }
    return counts;
}

CustomerPager CustomerListRules::pager(int matching, int page)
{
    CustomerPager result;
    result.matching = std::max(matching, 0);
    // For example, 15 matches and a stored page of 5 give pageCount (15+6)/7 = 3, page clamped to
    // 2, rows min(7, 15-14) = 1, first 15, last 15, numbers 0, 1 and 2, hasPrevious true and
    // hasNext false.
    result.pageCount = (result.matching + kPageSize - 1) / kPageSize;
    // With no matches there are no pages, so the page is 0 and first and last are both 0.
    result.page = result.pageCount == 0 ? 0 : std::clamp(page, 0, result.pageCount - 1);
    const int rows = std::min(kPageSize, result.matching - result.page * kPageSize);
    result.first = result.matching == 0 ? 0 : result.page * kPageSize + 1;
    result.last = result.page * kPageSize + std::max(rows, 0);
    for (int i = std::max(0, result.page - kPageReach + 1); i < result.pageCount && i < result.page + kPageReach; ++i)
        result.numbers.push_back(i);
    result.hasPrevious = result.page > 0;
    result.hasNext = result.page + 1 < result.pageCount;
    return result;
}

QString CustomerListRules::pagerText(const CustomerPager &pager, bool arabic)
{
    // The three placeholders are filled in order with first, last and the number of matches.
    return CustomerTexts::text(QStringLiteral("pager_text"), arabic).arg(pager.first).arg(pager.last).arg(pager.matching);
}

int CustomerListRules::cardsShown(int matching, int page)
{
    // For example, 20 matches show 18 cards on page 2 and 20 on page 3 (the cap at 24 is above
    // 20). Negative inputs count as zero.
    return std::min(std::max(matching, 0), (std::max(page, 0) + 1) * kBatchSize);
}

StatusPill CustomerListRules::widePill(const ledger::CustomerBalanceSummary *balance, bool arabic)
{
    // A missing balance shows the loading text with the settled tone.
    if (!balance)
        return {CustomerTexts::text(QStringLiteral("pill_loading"), arabic), Tone::Settled};
    if (balance->outstanding < 0)
        return {CustomerTexts::text(QStringLiteral("pill_credit"), arabic), Tone::Settled};
    if (balance->outstanding > 0)
        return {CustomerTexts::text(QStringLiteral("pill_due"), arabic), Tone::DueSoon};
    return {CustomerTexts::text(QStringLiteral("pill_settled"), arabic), Tone::Settled};
}

StatusPill CustomerListRules::narrowPill(const ledger::CustomerBalanceSummary *balance, bool overdue, bool arabic)
{
    StatusPill pill;
    // The overdue text takes precedence over the balance text, except while the balance is still
    // missing.
    if (!balance)
        pill.text = CustomerTexts::text(QStringLiteral("pill_loading_short"), arabic);
    else if (overdue)
        pill.text = CustomerTexts::text(QStringLiteral("pill_overdue"), arabic);
    else
        pill.text = widePill(balance, arabic).text;
    // Overdue gives the overdue tone even without a balance. Otherwise a missing balance and any
    // non-zero outstanding, credit included, take DueSoon.
    if (overdue)
        pill.tone = Tone::Overdue;
    else if (!balance || balance->outstanding != 0)
        pill.tone = Tone::DueSoon;
    else
        pill.tone = Tone::Settled;
    return pill;
}

Tone CustomerListRules::narrowAmountTone(const ledger::CustomerBalanceSummary *balance, bool overdue)
{
    if (overdue)
        return Tone::Overdue;
    // Only a credit gets the settled tone; a zero or positive amount without overdue dues stays
    // plain.
    if (balance && balance->outstanding < 0)
        return Tone::Settled;
    return Tone::Plain;
}

} // namespace marqen::app::screens
