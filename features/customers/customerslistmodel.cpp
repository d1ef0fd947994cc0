/*
 * Keeps the customers page's settings (search text, status filter 0–3, page and sort order). Each
 * setter calls refresh after setting the page back to 0 or bounding it. recompute takes a snapshot
 * of the account data and a time. From them it rebuilds the figures, the pager, the wide table's
 * rows and the narrow cards through CustomerListRules. pageState and restorePageState save and
 * restore the four settings under the "customers" key. deleteCustomer starts remove as a detached
 * coroutine; remove logs every failure and turns one known refusal into an error notice.
 */
#include "features/customers/customerslistmodel.h"

#include "core/base/localday.h"
#include "features/customers/customerlistrules.h"
#include "features/customers/customertexts.h"
#include "core/base/moneyutils.h"
#include "core/settings/noticeservice.h"
#include "features/customers/customerrepository.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <string_view>

namespace marqen::app::screens {

namespace {

Q_LOGGING_CATEGORY(lcCustomersList, "marqen.screens.customers")

QString money(std::int64_t minor)
{
    return base::MoneyUtils::formatMinor(minor);
}

} // namespace

CustomersListModel::CustomersListModel(QObject *parent)
    : AccountPageModel(parent)
{
    // Computed once at construction, with the defaults: empty search, filter 0, page 0, newest
    // first.
    refresh();
}

void CustomersListModel::setSearchText(const QString &text)
{
    // Setting the same text again returns early, so it keeps the current page instead of jumping
    // back to page 0.
    if (text == m_searchText)
        return;
    m_searchText = text;
    m_page = 0;
    refresh();
}

void CustomersListModel::setStatusFilter(int filter)
{
    // Only 0 to 3 are accepted; any other value is ignored and changes nothing, not even the page.
    if (filter < 0 || filter > 3)
        return;
    // Choosing the same filter again still starts over at the first page, as any choice does.
    m_statusFilter = filter;
    m_page = 0;
    refresh();
}

void CustomersListModel::setPage(int page)
{
    // Negative pages become 0. There is no upper bound here: recompute uses the page from
    // CustomerListRules::pager for the table, so a page past the end is not used as given.
    m_page = std::max(page, 0);
    refresh();
}

void CustomersListModel::setNewestFirst(bool newestFirst)
{
    // The page goes back to 0 even when the order did not change.
    m_newestFirst = newestFirst;
    m_page = 0;
    refresh();
}

QVariantMap CustomersListModel::pageState() const
{
    // These keys must match the ones restorePageState reads.
    return {{QStringLiteral("searchText"), m_searchText},
            {QStringLiteral("statusFilter"), m_statusFilter},
            {QStringLiteral("page"), m_page},
            {QStringLiteral("newestFirst"), m_newestFirst}};
}

void CustomersListModel::restorePageState(const QVariantMap &state)
{
    m_searchText = state.value(QStringLiteral("searchText")).toString();
    // Unlike setStatusFilter, a stored value outside the range is clamped rather than ignored: 7
    // becomes 3, -1 becomes 0. A missing key reads as 0.
    m_statusFilter = std::clamp(state.value(QStringLiteral("statusFilter")).toInt(), 0, 3);
    // The page is clamped to the matching customers when the list is drawn.
    m_page = std::max(state.value(QStringLiteral("page")).toInt(), 0);
    // A missing key defaults to true, the same as the member's default.
    m_newestFirst = state.value(QStringLiteral("newestFirst"), true).toBool();
}

void CustomersListModel::deleteCustomer(const QString &customerId)
{
    // The task is bound to this object through QCoro::connect. Its bool is dropped, because remove
    // has already logged the failure and shown any notice.
    QCoro::connect(remove(customerId), this, [](bool) {});
}

QCoro::Task<bool> CustomersListModel::remove(QString customerId)
{
    // The factory may be empty on a route that registered no repository; the call then ends with
    // false and does nothing.
    customers::CustomerRepository *repository = context().repository ? context().repository() : nullptr;
    if (!repository)
        co_return false;
    try {
        // Any exception the repository throws lands in the catch below, and remove then returns
        // false.
        co_await repository->remove(customerId);
    } catch (const std::exception &error) {
        // The customer stays in the list; a customer who still owes (or is owed) is refused with its reason.
        qCWarning(lcCustomersList) << "Customer not archived:" << error.what();
        // The notice is shown only when the message matches this exact English text; any other
        // failure is only logged. Rewording the thrown message would silently stop the snack.
        if (settings::NoticeService *notices = context().screen.notices;
            notices && std::string_view(error.what()) == "Cannot delete a customer with an outstanding balance")
            notices->showErrorSnack(text("error_delete_with_balance"));
        co_return false;
    }
    co_return true;
}

void CustomersListModel::recompute(const AccountSnapshot &data, const QDateTime &now)
{
    // The overdue set is worked out once and shared by the figures, the filtering and the narrow
    // cards' pills and tones.
    const QSet<QString> overdue = CustomerListRules::overdueSet(data.dues, now);
    const CustomerFigures figures = CustomerListRules::figures(data, overdue);
    m_figures = {{QStringLiteral("customerCount"), QString::number(figures.customerCount)},
                 {QStringLiteral("totalDue"), money(figures.totalDue)},
                 {QStringLiteral("overdueCustomers"), QString::number(figures.overdueCustomers)}};

    // The rules get a copy of the current settings, so all the lists below come from one
    // consistent state.
    const CustomerListState state{m_searchText, m_statusFilter, m_page, m_newestFirst};
    // rows holds positions in data.customers, in filtered and sorted order; every later lookup
    // goes through it.
    const std::vector<int> rows = CustomerListRules::matching(data, state, overdue);
    m_matchingCount = static_cast<int>(rows.size());
    // From here on, pager.page rather than m_page decides which rows fill the wide table.
    const CustomerPager pager = CustomerListRules::pager(m_matchingCount, m_page);
    // The cards count from match 0 up, not from the page's first row: the narrow form grows with
    // loadMore, while the table shows one page.
    const int shownCards = CustomerListRules::cardsShown(m_matchingCount, m_page);
    const bool isArabic = arabic();
    const QString unknown = text("unknown");

    QVariantList numbers;
    for (int number : pager.numbers)
        numbers.append(number);
    // canLoadMore stays true while fewer cards are shown than customers match.
    m_pager = {{QStringLiteral("text"), CustomerListRules::pagerText(pager, isArabic)},
               {QStringLiteral("shownPage"), pager.page},
               {QStringLiteral("numbers"), numbers},
               {QStringLiteral("hasPrevious"), pager.hasPrevious},
               {QStringLiteral("hasNext"), pager.hasNext},
               {QStringLiteral("matching"), pager.matching},
               {QStringLiteral("cardsShown"), shownCards},
               {QStringLiteral("canLoadMore"), shownCards < m_matchingCount}};

    // Only what is shown is labelled: the last dealings and invoice counts are the costly part.
    const int firstRow = pager.page * CustomerListRules::kPageSize;
    // The last page may be short. For example, with a kPageSize of 10 and 25 matches, shown page 2
    // covers rows 20 to 24.
    const int lastRow = std::min(firstRow + CustomerListRules::kPageSize, m_matchingCount);
    // Turns a span of positions in the matching order into customer ids, for the two costly
    // lookups below.
    const auto idsOf = [&](int from, int to) {
        QSet<QString> ids;
        for (int r = from; r < to; ++r)
            ids.insert(data.customers[static_cast<std::size_t>(rows[static_cast<std::size_t>(r)])].id);
        return ids;
    };
    // Last dealings are fetched only for the table's page, and invoice counts only for the shown
    // cards.
    const QHash<QString, std::int64_t> dealings = CustomerListRules::lastDealings(data, idsOf(firstRow, lastRow));
    const QHash<QString, int> invoiceCounts = CustomerListRules::invoiceCounts(data, idsOf(0, shownCards));

    m_pageRows.clear();
    for (int r = firstRow; r < lastRow; ++r) {
        const ledger::CustomerModel &customer = data.customers[static_cast<std::size_t>(rows[static_cast<std::size_t>(r)])];
        // balance may be null when the customer has no summary; every amount field then shows the
        // "unknown" text.
        const ledger::CustomerBalanceSummary *balance = data.balanceOf(customer.id);
        const StatusPill pill = CustomerListRules::widePill(balance, isArabic);
        // An absent or empty phone shows as "unknown". The remaining amount's tone is Overdue only
        // when the customer owes (outstanding above 0), and Settled for zero, credit or no
        // balance. A customer missing from dealings passes 0, QHash's default, to shownMs.
        m_pageRows.append(QVariantMap{
            {QStringLiteral("id"), customer.id},
            {QStringLiteral("name"), customer.name},
            {QStringLiteral("phone"), customer.phone && !customer.phone->isEmpty() ? *customer.phone : unknown},
            {QStringLiteral("invoiced"), balance ? balance->formattedInvoiced() : unknown},
            {QStringLiteral("paid"), balance ? balance->formattedPayments() : unknown},
            {QStringLiteral("remaining"), balance ? money(balance->outstanding) : unknown},
            {QStringLiteral("remainingTone"),
             toneName(balance && balance->outstanding > 0 ? Tone::Overdue : Tone::Settled)},
            {QStringLiteral("lastDealing"), base::LocalDay::shownMs(dealings.value(customer.id))},
            {QStringLiteral("pill"), pill.text},
            {QStringLiteral("pillTone"), toneName(pill.tone)},
        });
    }

    // The cards are rebuilt from scratch on each recompute, from match 0 up to shownCards.
    m_cards.clear();
    for (int r = 0; r < shownCards; ++r) {
        const ledger::CustomerModel &customer = data.customers[static_cast<std::size_t>(rows[static_cast<std::size_t>(r)])];
        const ledger::CustomerBalanceSummary *balance = data.balanceOf(customer.id);
        const bool isOverdue = overdue.contains(customer.id);
        // The narrow pill also weighs the overdue flag; the wide pill is chosen from the balance
        // alone.
        const StatusPill pill = CustomerListRules::narrowPill(balance, isOverdue, isArabic);
        m_cards.append(QVariantMap{
            {QStringLiteral("id"), customer.id},
            {QStringLiteral("name"), customer.name},
            {QStringLiteral("phone"), customer.phone && !customer.phone->isEmpty() ? *customer.phone : unknown},
            {QStringLiteral("pill"), pill.text},
            {QStringLiteral("pillTone"), toneName(pill.tone)},
            {QStringLiteral("invoices"), CustomerTexts::countText(QStringLiteral("invoices_count"), invoiceCounts.value(customer.id), isArabic)},
            {QStringLiteral("remaining"), balance ? money(balance->outstanding) : unknown},
            {QStringLiteral("remainingTone"), toneName(CustomerListRules::narrowAmountTone(balance, isOverdue))},
        });
    }
    // The table's cells are made from the m_pageRows just built, so the two always describe the
    // same page.
    m_pageTable.setRows(tableRows(m_pageRows, this));
}

// Reads the maps only by key, so a missing key gives an empty cell rather than an error. The cell
// order here is the table's column order.
QList<TableRows::Row> CustomersListModel::tableRows(const QVariantList &pageRows, QObject *owner)
{
    QList<TableRows::Row> rows;
    rows.reserve(pageRows.size());
    for (const QVariant &entry : pageRows) {
        const QVariantMap r = entry.toMap();
        const auto field = [&r](const char *key) { return r.value(QLatin1String(key)).toString(); };
        // The customer cell carries the name and id, with the phone as its second line and an
        // avatar.
        QVariantMap customer = TableRows::person(field("name"), field("id"));
        customer.insert(QStringLiteral("sub"), field("phone"));
        customer.insert(QStringLiteral("avatar"), true);
        // The remaining cell passes true and its tone, which the header describes as bold in its
        // tone. The menu cell takes the id, the name and owner wrapped in a QVariant, so menu
        // actions can reach the model.
        rows.append({customer, TableRows::text(field("invoiced")), TableRows::text(field("paid")),
                     TableRows::text(field("remaining"), true, field("remainingTone")),
                     TableRows::text(field("lastDealing")),
                     QVariantMap{{QStringLiteral("pill"), field("pill")}, {QStringLiteral("tone"), field("pillTone")}},
                     QVariantMap{{QStringLiteral("menu"), field("id")},
                                 {QStringLiteral("name"), field("name")},
                                 {QStringLiteral("owner"), QVariant::fromValue(owner)}}});
    }
    return rows;
}

} // namespace marqen::app::screens
