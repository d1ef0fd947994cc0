/*
 * Computes the home overview's figures and lists from one AccountSnapshot and one moment; it keeps
 * no state between calls. figures sums balances, today's payments, and this month's and overdue
 * dues. activity merges invoices and payments into dated candidates and builds full records only
 * for the newest few. openDues, balancesOrder and chart return sorted or bucketed lists that the
 * model formats, and dueLabel and dueTone place a single due relative to today. Day boundaries
 * come from startOfDay, and windows are measured in fixed 24-hour spans from it.
 */
#include "features/customers/homeoverviewrules.h"

#include "features/customers/customertexts.h"

#include <QHash>

#include <algorithm>

namespace marqen::app::screens {

namespace {

// Duplicate ids keep the last customer's name, because insert replaces.
QHash<QString, QString> namesById(const std::vector<ledger::CustomerModel> &customers)
{
    QHash<QString, QString> names;
    names.reserve(static_cast<qsizetype>(customers.size()));
    for (const ledger::CustomerModel &customer : customers)
        names.insert(customer.id, customer.name);
    return names;
}

} // namespace

QDateTime HomeOverviewRules::startOfDay(const QDateTime &now)
{
    return now.date().startOfDay();
}

HomeFigures HomeOverviewRules::figures(const AccountSnapshot &data, const QDateTime &now)
{
    HomeFigures result;
    const std::int64_t todayStart = startOfDay(now).toMSecsSinceEpoch();
    // The window is 24 hours long, as the day's bars of the chart are.
    const std::int64_t todayEnd = todayStart + 24LL * 3600 * 1000;
    for (const auto &balance : data.balances) {
        // Only positive balances count as due, so credits never lower the total: balances of 500
        // and -200 give a totalDue of 500. Every balance's payments still count toward
        // totalCollected.
        if (balance.outstanding > 0)
            result.totalDue += balance.outstanding;
        result.totalCollected += balance.payments;
    }
    for (const ledger::PaymentModel &payment : data.payments) {
        // The window is half-open, so a payment at the next midnight belongs to tomorrow.
        if (payment.paymentDateMs >= todayStart && payment.paymentDateMs < todayEnd)
            result.todayCollection += payment.amountMinor;
    }
    result.customerCount = static_cast<int>(data.customers.size());
    const QDate today = now.date();
    for (const accounts::ScheduledDue &due : data.dues) {
        // A due is matched by calendar year and month whatever its state, so an overdue due from
        // this month counts in both monthInstallments and overdueAmounts.
        if (due.dueDate.year() == today.year() && due.dueDate.month() == today.month())
            result.monthInstallments += due.remainingMinor;
        if (due.overdueAt(now))
            result.overdueAmounts += due.remainingMinor;
    }
    return result;
}

std::vector<ActivityRecord> HomeOverviewRules::activity(const AccountSnapshot &data, int filter, const QString &search,
                                                        const QString &unknownName, std::size_t limit)
{
    const QHash<QString, QString> names = namesById(data.customers);
    // Candidates are sorted as (date, position) pairs and only the records shown are built: the lists run to a
    // hundred thousand entries.
    struct Candidate
    {
        std::int64_t dateMs;
        int position; // invoices first, then payments
    };
    const int invoiceCount = static_cast<int>(data.invoices.size());
    auto nameOf = [&](const QString &customerId) { return names.value(customerId, unknownName); };
    // Positions below invoiceCount are invoices and the rest are payments; with 3 invoices,
    // position 4 is payment 1.
    auto recordAt = [&](int position) {
        if (position < invoiceCount) {
            const ledger::InvoiceModel &invoice = data.invoices[static_cast<std::size_t>(position)];
            return ActivityRecord{invoice.customerId, nameOf(invoice.customerId), false, invoice.invoiceDateMs,
                                  invoice.netMinor(), invoice.id, invoice.isPosted(), invoice.isVoided()};
        }
        const ledger::PaymentModel &payment = data.payments[static_cast<std::size_t>(position - invoiceCount)];
        // Payments leave posted false and voided at its default, so the model's status check
        // relies on the payment flag.
        return ActivityRecord{payment.customerId, nameOf(payment.customerId), true, payment.paymentDateMs,
                              payment.amountMinor, payment.id, false};
    };
    auto searched = [&](const QString &customerId, const QString &recordId) {
        // An empty search keeps everything. Names are matched after the unknown placeholder is
        // substituted, so searching part of that placeholder finds records whose customer is
        // missing.
        return search.isEmpty() || nameOf(customerId).contains(search) || recordId.contains(search);
    };

    std::vector<Candidate> candidates;
    // Any filter but PaymentsOnly includes invoices, and any but InvoicesOnly includes payments,
    // so an out-of-range value behaves like AllActivity.
    if (filter != PaymentsOnly) {
        for (int i = 0; i < invoiceCount; ++i) {
            const ledger::InvoiceModel &invoice = data.invoices[static_cast<std::size_t>(i)];
            if (searched(invoice.customerId, invoice.id))
                candidates.push_back({invoice.invoiceDateMs, i});
        }
    }
    if (filter != InvoicesOnly) {
        for (int i = 0; i < static_cast<int>(data.payments.size()); ++i) {
            const ledger::PaymentModel &payment = data.payments[static_cast<std::size_t>(i)];
            if (searched(payment.customerId, payment.id))
                candidates.push_back({payment.paymentDateMs, invoiceCount + i});
        }
    }
    // Newest first; the same date keeps invoices before payments, each in list order.
    const auto newer = [](const Candidate &a, const Candidate &b) {
        return a.dateMs != b.dateMs ? a.dateMs > b.dateMs : a.position < b.position;
    };
    const std::size_t shown = std::min(limit, candidates.size());
    // Only the first `shown` candidates end up sorted, costing n log k rather than a full sort;
    // the order of the rest is left unspecified.
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(shown), candidates.end(),
                      newer);
    std::vector<ActivityRecord> records;
    records.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        records.push_back(recordAt(candidates[i].position));
    return records;
}

std::vector<accounts::ScheduledDue> HomeOverviewRules::openDues(const std::vector<accounts::ScheduledDue> &dues)
{
    std::vector<accounts::ScheduledDue> open;
    // Dues with nothing remaining, or a negative remainder, are dropped.
    std::copy_if(dues.begin(), dues.end(), std::back_inserter(open),
                 [](const accounts::ScheduledDue &due) { return due.remainingMinor > 0; });
    // The stable sort keeps dues with the same date in their input order.
    std::stable_sort(open.begin(), open.end(), [](const accounts::ScheduledDue &a, const accounts::ScheduledDue &b) {
        return a.dueDate < b.dueDate;
    });
    return open;
}

std::vector<int> HomeOverviewRules::balancesOrder(const AccountSnapshot &data)
{
    std::vector<std::pair<std::int64_t, int>> loaded;
    for (int i = 0; i < static_cast<int>(data.customers.size()); ++i) {
        // Customers without a loaded balance are left out of the order entirely.
        if (const auto *balance = data.balanceOf(data.customers[static_cast<std::size_t>(i)].id))
            loaded.emplace_back(balance->outstanding, i);
    }
    // Equal balances keep customer-list order, and credits sort after zero balances.
    std::stable_sort(loaded.begin(), loaded.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<int> order;
    order.reserve(loaded.size());
    for (const auto &entry : loaded)
        order.push_back(entry.second);
    return order;
}

std::vector<ChartBar> HomeOverviewRules::chart(const std::vector<ledger::PaymentModel> &payments, const QDateTime &now,
                                               int days)
{
    constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
    const std::int64_t todayStart = startOfDay(now).toMSecsSinceEpoch();
    // A zero or negative day count gives no bars, and both loops below are skipped.
    std::vector<ChartBar> bars(static_cast<std::size_t>(std::max(days, 0)));
    // With 7 days, the first bar starts six days before today's start, and the last bar is today.
    const std::int64_t firstStart = todayStart - (days - 1) * kDayMs;
    for (int i = 0; i < days; ++i) {
        const std::int64_t start = firstStart + i * kDayMs;
        bars[static_cast<std::size_t>(i)].day = QDateTime::fromMSecsSinceEpoch(start).date();
    }
    for (const ledger::PaymentModel &payment : payments) {
        const std::int64_t offset = payment.paymentDateMs - firstStart;
        // Payments before the first bar, or from 24 hours after today's start onward, future ones
        // included, are skipped.
        if (offset < 0 || offset >= days * kDayMs)
            continue;
        // The bar index is whole days from firstStart: an offset of 30 hours lands in bar 1.
        bars[static_cast<std::size_t>(offset / kDayMs)].amountMinor += payment.amountMinor;
    }
    std::int64_t largest = 0;
    for (const ChartBar &bar : bars)
        largest = std::max(largest, bar.amountMinor);
    for (ChartBar &bar : bars) {
        // With a largest bar of 1000 and this bar at 250, the height is 2 + 150 × 0.25 = 39.5;
        // with no payments at all, every bar is 2.
        bar.height = largest > 0 ? kMinimumBarHeight + kBarScale * static_cast<qreal>(bar.amountMinor) /
                                                           static_cast<qreal>(largest)
                                 : kMinimumBarHeight;
    }
    return bars;
}

QString HomeOverviewRules::dueLabel(const QDate &due, const QDate &today, bool arabic)
{
    // daysTo is signed: a due three days ago gives -3, which the first branch shows as 3.
    const qint64 days = today.daysTo(due);
    if (days < 0)
        return CustomerTexts::text(QStringLiteral("due_overdue_days"), arabic).arg(-days);
    if (days == 0)
        return CustomerTexts::text(QStringLiteral("due_today"), arabic);
    if (days == 1)
        return CustomerTexts::text(QStringLiteral("due_tomorrow"), arabic);
    return CustomerTexts::text(QStringLiteral("due_in_days"), arabic).arg(days);
}

Tone HomeOverviewRules::dueTone(const accounts::ScheduledDue &due, const QDateTime &now)
{
    if (due.overdueAt(now))
        return Tone::Overdue;
    // Reached only when not overdue: a due today is shown as due soon, and tomorrow or later falls
    // to the secondary tone.
    if (now.date().daysTo(due.dueDate) == 0)
        return Tone::DueSoon;
    return Tone::Secondary;
}

} // namespace marqen::app::screens
