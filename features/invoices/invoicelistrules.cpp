/*
 * Pure functions that turn the account data's invoices, terms, customers and dues into what the
 * invoices page shows. Callers build the two lookups once per pass with indexTerms and indexNames,
 * then hand them to the matching, naming and figure functions, none of which change the lists they
 * read. matchInvoices returns pointers into the caller's vector, so that vector must stay alive
 * and unchanged while the result is used. page and narrowShown turn a match count and a stored
 * page into row ranges. The label and tone functions map the stored method, status and due-state
 * values to texts and styles.
 */
#include "features/invoices/invoicelistrules.h"

#include "features/invoices/invoicetexts.h"

#include <algorithm>
#include <set>

namespace marqen::app::invoicelist {

// The index holds pointers into `terms`, so it is usable only while that vector lives unchanged.
// For duplicate invoice ids, QHash::insert replaces the entry, so the last terms win.
TermsIndex indexTerms(const std::vector<accounts::InvoiceTerms> &terms)
{
    TermsIndex index;
    index.reserve(static_cast<qsizetype>(terms.size()));
    for (const auto &t : terms)
        index.insert(t.invoiceId, &t);
    return index;
}

// For duplicate customer ids the last name wins.
NameIndex indexNames(const std::vector<ledger::CustomerModel> &customers)
{
    NameIndex index;
    index.reserve(static_cast<qsizetype>(customers.size()));
    for (const auto &c : customers)
        index.insert(c.id, c.name);
    return index;
}

QString paymentMethod(const ledger::InvoiceModel &invoice, const TermsIndex &terms)
{
    // An invoice without terms counts as credit, the same default that methodLabel and methodTone
    // fall back to.
    const auto *t = terms.value(invoice.id, nullptr);
    return t ? t->method : QStringLiteral("credit");
}

QString monthKey(const ledger::InvoiceModel &invoice)
{
    const QDate date = invoice.invoiceDate().date();
    // The month is zero-padded, so month 3 becomes "03". This makes plain string order follow
    // calendar order, which monthList's descending set relies on.
    return QString::number(date.year()) + QLatin1Char('/') + QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
}

QStringList monthList(const std::vector<ledger::InvoiceModel> &invoices)
{
    // std::greater keeps the keys in descending order, so the latest month comes first. The set
    // also drops duplicates, and empty input gives an empty list.
    std::set<QString, std::greater<>> keys;
    for (const auto &invoice : invoices)
        keys.insert(monthKey(invoice));
    return QStringList(keys.begin(), keys.end());
}

QString customerName(const ledger::InvoiceModel &invoice, const NameIndex &names)
{
    // The customer's current name wins over the name stored with the invoice.
    const auto found = names.constFind(invoice.customerId);
    if (found != names.constEnd())
        return *found;
    return invoice.customerName.value_or(QString());
}

std::vector<const ledger::InvoiceModel *> matchInvoices(const std::vector<ledger::InvoiceModel> &invoices,
                                                        const NameIndex &names, const TermsIndex &terms,
                                                        const Filters &filters)
{
    std::vector<const ledger::InvoiceModel *> result;
    // "all" switches a filter off; any other value must match exactly, so a misspelled value
    // matches nothing.
    const bool anyMethod = filters.method == u"all";
    const bool anyStatus = filters.status == u"all";
    const bool anyMonth = filters.month == u"all";
    for (const auto &invoice : invoices) {
        if (!filters.search.isEmpty()) {
            // The search is a case-sensitive substring test over name, display number and id
            // joined by spaces, so a search containing a space can match across two fields. An
            // empty search lets every invoice through.
            const QString text = customerName(invoice, names) + QLatin1Char(' ') + invoice.displayNumber()
                                 + QLatin1Char(' ') + invoice.id;
            if (!text.contains(filters.search, Qt::CaseSensitive))
                continue;
        }
        if (!anyMethod && paymentMethod(invoice, terms) != filters.method)
            continue;
        if (!anyStatus && invoice.status != filters.status)
            continue;
        if (!anyMonth && monthKey(invoice) != filters.month)
            continue;
        result.push_back(&invoice);
    }
    // Newest first. The id tiebreak gives a strict order, so invoices on the same date keep the
    // same order on every rebuild.
    std::sort(result.begin(), result.end(), [](const auto *a, const auto *b) {
        if (a->invoiceDateMs != b->invoiceDateMs)
            return a->invoiceDateMs > b->invoiceDateMs;
        return a->id > b->id;
    });
    return result;
}

std::vector<accounts::ScheduledDue> matchDues(std::vector<accounts::ScheduledDue> dues, const NameIndex &names,
                                              const QString &search)
{
    if (!search.isEmpty()) {
        // The dues arrive by value, so this erases from and sorts its own copy. An unknown
        // customer gives an empty name, so only the invoice id can match.
        std::erase_if(dues, [&](const accounts::ScheduledDue &due) {
            const QString text = names.value(due.customerId) + QLatin1Char(' ') + due.invoiceId;
            return !text.contains(search, Qt::CaseSensitive);
        });
    }
    // Sorted by due date, then invoice id, then installment number, so one invoice's installments
    // stay together and in order on the same day.
    std::stable_sort(dues.begin(), dues.end(), [](const auto &a, const auto &b) {
        if (a.dueDate != b.dueDate)
            return a.dueDate < b.dueDate;
        if (a.invoiceId != b.invoiceId)
            return a.invoiceId < b.invoiceId;
        return a.number < b.number;
    });
    return dues;
}

Figures figures(const std::vector<ledger::InvoiceModel> &invoices, const TermsIndex &terms,
                const std::vector<accounts::ScheduledDue> &dues, const QDateTime &now)
{
    Figures f;
    f.invoiceCount = static_cast<int>(invoices.size());
    for (const auto &invoice : invoices) {
        // Only posted invoices add to the value, but invoiceCount counts every status. Anything
        // that is not "cash" counts as credit or installments, including invoices without terms.
        if (invoice.isPosted())
            f.invoiceValueMinor += invoice.netMinor();
        if (paymentMethod(invoice, terms) != u"cash")
            ++f.creditAndInstallmentCount;
    }
    for (const auto &due : dues) {
        // Only dues overdue at `now` count; the sum uses what remains unpaid, not the full amount.
        if (due.overdueAt(now)) {
            f.overdueMinor += due.remainingMinor;
            ++f.overdueCount;
        }
    }
    return f;
}

Page page(int matching, int storedPage)
{
    Page p;
    // Ceiling division: 17 matches give (17 + 7) / 8 = 3 pages, and 0 matches give 0 pages.
    p.pageCount = (matching + kWidePageSize - 1) / kWidePageSize;
    // A stored page past the end is clamped, so stored page 5 with 3 pages shows page 2. With no
    // pages it stays 0.
    p.page = p.pageCount == 0 ? 0 : std::clamp(storedPage, 0, p.pageCount - 1);
    if (matching > 0) {
        p.first = p.page * kWidePageSize + 1;
        // Page 2 of 17 matches: first = 17, last = 16 + min(8, 17 − 16) = 17.
        p.last = p.page * kWidePageSize + std::min(kWidePageSize, matching - p.page * kWidePageSize);
    }
    p.hasPrevious = p.page > 0;
    p.hasNext = p.page + 1 < p.pageCount;
    // With a reach of 3, page 4 of 10 gets buttons for pages 2 to 6.
    for (int i = 0; i < p.pageCount; ++i) {
        if (std::abs(i - p.page) < kPagerReach)
            p.buttons << i;
    }
    return p;
}

QString pageText(const Page &page, int matching, bool arabic)
{
    // first and last are 0 when nothing matches, so the text then reads 0 – 0 of 0.
    if (arabic) {
        return QStringLiteral("عرض %1 – %2 من %3 فاتورة").arg(page.first).arg(page.last).arg(matching);
    }
    return QStringLiteral("Showing %1 – %2 of %3 invoices").arg(page.first).arg(page.last).arg(matching);
}

int narrowShown(int matching, int page)
{
    // A negative page counts as 0. For example, 20 matches on page 2 give min(20, 3 × 6) = 18
    // cards.
    return std::min(matching, (std::max(page, 0) + 1) * kNarrowBatch);
}

QString methodLabel(const QString &method, bool arabic)
{
    if (method == u"cash")
        return InvoiceTexts::text(QStringLiteral("method_cash"), arabic);
    if (method == u"installments")
        return InvoiceTexts::text(QStringLiteral("method_installments"), arabic);
    // Any other method, unknown values included, gets the credit label.
    return InvoiceTexts::text(QStringLiteral("method_credit"), arabic);
}

Tone methodTone(const QString &method)
{
    if (method == u"cash")
        return Tone::Settled;
    if (method == u"installments")
        return Tone::Info;
    // Any other method gets the credit tone.
    return Tone::Warning;
}

QString statusLabel(const QString &status, bool arabic)
{
    if (status == u"posted")
        return InvoiceTexts::text(QStringLiteral("status_posted"), arabic);
    if (status == u"draft")
        return InvoiceTexts::text(QStringLiteral("status_draft"), arabic);
    // Any status other than posted or draft is labelled voided.
    return InvoiceTexts::text(QStringLiteral("status_voided"), arabic);
}

Tone statusTone(const QString &status)
{
    // Only posted invoices get the settled tone; drafts and voided ones are muted.
    return status == u"posted" ? Tone::Settled : Tone::Muted;
}

QString dueStateLabel(accounts::ScheduledDue::State state, bool arabic)
{
    switch (state) {
    case accounts::ScheduledDue::State::Paid:
        return InvoiceTexts::text(QStringLiteral("due_paid"), arabic);
    case accounts::ScheduledDue::State::Overdue:
        return InvoiceTexts::text(QStringLiteral("due_overdue"), arabic);
    case accounts::ScheduledDue::State::Upcoming:
        break;
    }
    // Upcoming breaks out of the switch instead of returning inside it, so the function still
    // returns a label after covering every enum case.
    return InvoiceTexts::text(QStringLiteral("due_upcoming"), arabic);
}

} // namespace marqen::app::invoicelist
