/*
 * Turns one account snapshot into the strings and maps the home overview binds to. The three
 * setters store the activity filter, the chart's day count or the search text and then call
 * refresh. recompute receives a snapshot and a moment, asks HomeOverviewRules for raw numbers and
 * lists, formats them into maps, and then builds the three tables' rows from those same maps.
 * pageState and restorePageState carry the three settings; restore only assigns the fields and
 * neither refreshes nor signals. The greeting is computed on each read and is announced again when
 * the language or the session changes.
 */
#include "features/customers/homeoverviewmodel.h"

#include "core/base/localday.h"
#include "features/customers/homeoverviewrules.h"
#include "core/auth/authservice.h"
#include "core/settings/localeservice.h"
#include "core/base/moneyutils.h"

#include <algorithm>

namespace marqen::app::screens {

namespace {

QString money(std::int64_t minor)
{
    return base::MoneyUtils::formatMinor(minor);
}

// A missing key yields an invalid QVariant, which gives an empty string here rather than failing.
QString field(const QVariantMap &row, const char *key)
{
    return row.value(QLatin1String(key)).toString();
}

// Every status cell shares this shape: the shown text under "pill" and a tone name that the table
// uses to colour it.
QVariantMap pill(const QString &text, const QString &tone)
{
    return {{QStringLiteral("pill"), text}, {QStringLiteral("tone"), tone}};
}

} // namespace

HomeOverviewModel::HomeOverviewModel(QObject *parent)
    : AccountPageModel(parent)
{
    // Each connection is made only when that service exists; without it the greeting is never
    // re-announced.
    if (auto *locale = context().screen.locale)
        connect(locale, &settings::LocaleService::localeChanged, this, &HomeOverviewModel::greetingChanged);
    if (auto *auth = context().auth)
        connect(auth, &auth::AuthService::sessionChanged, this, &HomeOverviewModel::greetingChanged);
    // Refreshes once at construction so the lists hold data before the screen first reads them.
    refresh();
}

void HomeOverviewModel::setActivityFilter(int filter)
{
    // Only 0 to 2 are taken, matching AllActivity, InvoicesOnly and PaymentsOnly; other values are
    // dropped silently, and an unchanged value skips the refresh.
    if (filter == m_activityFilter || filter < 0 || filter > 2)
        return;
    m_activityFilter = filter;
    refresh();
}

void HomeOverviewModel::setChartDays(int days)
{
    // Only 7 or 14 are accepted; a request for 10, say, leaves the chart as it was.
    if (days == m_chartDays || (days != 7 && days != 14))
        return;
    m_chartDays = days;
    refresh();
}

void HomeOverviewModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    refresh();
}

QVariantMap HomeOverviewModel::pageState() const
{
    return {{QStringLiteral("activityFilter"), m_activityFilter},
            {QStringLiteral("chartDays"), m_chartDays},
            {QStringLiteral("searchText"), m_searchText}};
}

void HomeOverviewModel::restorePageState(const QVariantMap &state)
{
    // A stored 5 becomes 2, and a missing or non-numeric value reads as 0, which is all activity.
    m_activityFilter = std::clamp(state.value(QStringLiteral("activityFilter")).toInt(), 0, 2);
    // Anything but exactly 14, a missing value included, falls back to 7 days.
    m_chartDays = state.value(QStringLiteral("chartDays")).toInt() == 14 ? 14 : 7;
    m_searchText = state.value(QStringLiteral("searchText")).toString();
}

QString HomeOverviewModel::greeting() const
{
    const auth::AuthService *auth = context().auth;
    // Without a service or without a session, the greeting carries no name.
    if (!auth || !auth->session())
        return text("greeting_plain");
    // The greeting text is joined directly to the workspace name, so any separator belongs to the
    // text itself.
    return text("greeting") + auth->workspaceName();
}

void HomeOverviewModel::recompute(const AccountSnapshot &data, const QDateTime &now)
{
    const HomeFigures figures = HomeOverviewRules::figures(data, now);
    m_figures = {{QStringLiteral("totalDue"), money(figures.totalDue)},
                 {QStringLiteral("todayCollection"), money(figures.todayCollection)},
                 {QStringLiteral("totalCollected"), money(figures.totalCollected)},
                 {QStringLiteral("customerCount"), QString::number(figures.customerCount)},
                 {QStringLiteral("monthInstallments"), money(figures.monthInstallments)},
                 {QStringLiteral("overdueAmounts"), money(figures.overdueAmounts)}};

    // The same placeholder names customers missing from the snapshot in both the activity list and
    // the dues list.
    const QString unknown = text("unknown");
    // The limit is passed to the rules so that only the six rows shown are built from possibly
    // very long lists.
    const std::vector<ActivityRecord> records =
        HomeOverviewRules::activity(data, m_activityFilter, m_searchText, unknown, kActivityShown);
    m_activity.clear();
    for (std::size_t i = 0; i < records.size() && i < kActivityShown; ++i) {
        const ActivityRecord &record = records[i];
        // Payment is tested first, then voided before posted, so a voided invoice shows as voided
        // even if it was posted.
        const QString status = record.payment  ? text("status_recorded")
                               : record.voided ? text("status_voided")
                               : (record.posted ? text("status_posted") : text("status_draft"));
        // signedAmount prefixes "+" only for payments; invoices keep the bare amount.
        m_activity.append(QVariantMap{
            {QStringLiteral("customerId"), record.customerId},
            {QStringLiteral("customerName"), record.customerName},
            {QStringLiteral("kind"), record.payment ? text("kind_payment") : text("kind_invoice")},
            {QStringLiteral("date"), base::LocalDay::shownMs(record.dateMs)},
            {QStringLiteral("amount"), money(record.amountMinor)},
            {QStringLiteral("signedAmount"), record.payment ? QStringLiteral("+") + money(record.amountMinor)
                                                            : money(record.amountMinor)},
            {QStringLiteral("status"), status},
            {QStringLiteral("payment"), record.payment},
        });
    }

    // When two customers share an id, the later one's name wins, because insert replaces.
    QHash<QString, QString> names;
    for (const ledger::CustomerModel &customer : data.customers)
        names.insert(customer.id, customer.name);
    const QDate today = now.date();
    // Open dues arrive earliest first, so the four shown are the oldest unpaid ones.
    const std::vector<accounts::ScheduledDue> open = HomeOverviewRules::openDues(data.dues);
    m_dues.clear();
    for (std::size_t i = 0; i < open.size() && i < kDuesShown; ++i) {
        const accounts::ScheduledDue &due = open[i];
        const bool overdue = due.overdueAt(now);
        m_dues.append(QVariantMap{
            {QStringLiteral("customerId"), due.customerId},
            {QStringLiteral("customerName"), names.value(due.customerId, unknown)},
            {QStringLiteral("dueDate"), base::LocalDay::shown(due.dueDate)},
            {QStringLiteral("amount"), money(due.remainingMinor)},
            {QStringLiteral("overdue"), overdue},
            {QStringLiteral("pill"), overdue ? text("pill_overdue") : text("pill_soon")},
            {QStringLiteral("label"), HomeOverviewRules::dueLabel(due.dueDate, today, arabic())},
            {QStringLiteral("tone"), toneName(HomeOverviewRules::dueTone(due, now))},
        });
    }

    // The order holds positions into data.customers, not ids, so it must come from this same
    // snapshot.
    const std::vector<int> order = HomeOverviewRules::balancesOrder(data);
    m_balances.clear();
    for (std::size_t i = 0; i < order.size() && i < kBalancesShown; ++i) {
        const ledger::CustomerModel &customer = data.customers[static_cast<std::size_t>(order[i])];
        // balancesOrder lists only customers for whom balanceOf returned a balance, so this
        // pointer is the one that check found.
        const std::int64_t outstanding = data.balanceOf(customer.id)->outstanding;
        // A positive outstanding balance is shown in the overdue tone; zero or a credit is shown
        // as settled.
        m_balances.append(QVariantMap{
            {QStringLiteral("customerId"), customer.id},
            {QStringLiteral("name"), customer.name},
            {QStringLiteral("balance"), money(outstanding)},
            {QStringLiteral("tone"), toneName(outstanding > 0 ? Tone::Overdue : Tone::Settled)},
        });
    }

    m_chart.clear();
    // Labels are day then month with no padding; 5 March reads "5/3".
    for (const ChartBar &bar : HomeOverviewRules::chart(data.payments, now, m_chartDays)) {
        m_chart.append(QVariantMap{
            {QStringLiteral("amount"), money(bar.amountMinor)},
            {QStringLiteral("label"), QStringLiteral("%1/%2").arg(bar.day.day()).arg(bar.day.month())},
            {QStringLiteral("height"), bar.height},
        });
    }
    m_today = base::LocalDay::shown(today);
    // The tables are filled after the lists because their rows are read back from the maps just
    // built.
    m_activityTable.setRows(activityRows(m_activity));
    m_duesTable.setRows(duesRows(m_dues));
    m_balancesTable.setRows(balancesRows(m_balances, text("view_account")));
}

QList<TableRows::Row> HomeOverviewModel::activityRows(const QVariantList &activity)
{
    QList<TableRows::Row> rows;
    for (const QVariant &entry : activity) {
        const QVariantMap a = entry.toMap();
        const bool payment = a.value(QStringLiteral("payment")).toBool();
        // Five cells per row; a payment's status pill takes the primary tone, and everything else
        // takes the secondary tone.
        rows.append({TableRows::person(field(a, "customerName"), field(a, "customerId")), TableRows::text(field(a, "kind")),
                     TableRows::text(field(a, "date")), TableRows::text(field(a, "amount"), true),
                     pill(field(a, "status"), payment ? QStringLiteral("primary") : QStringLiteral("secondary"))});
    }
    return rows;
}

QList<TableRows::Row> HomeOverviewModel::duesRows(const QVariantList &dues)
{
    QList<TableRows::Row> rows;
    for (const QVariant &entry : dues) {
        const QVariantMap d = entry.toMap();
        const bool overdue = d.value(QStringLiteral("overdue")).toBool();
        // The pill's tone comes from the stored overdue flag, not from its text, so it stays
        // correct in either language.
        rows.append({TableRows::person(field(d, "customerName"), field(d, "customerId")),
                     TableRows::text(field(d, "dueDate")), TableRows::text(field(d, "amount"), true),
                     pill(field(d, "pill"), overdue ? QStringLiteral("overdue") : QStringLiteral("dueSoon"))});
    }
    return rows;
}

QList<TableRows::Row> HomeOverviewModel::balancesRows(const QVariantList &balances, const QString &tip)
{
    QList<TableRows::Row> rows;
    for (const QVariant &entry : balances) {
        const QVariantMap b = entry.toMap();
        // The avatar flag is added only here; the other tables show the customer without one.
        QVariantMap customer = TableRows::person(field(b, "name"), field(b, "customerId"));
        customer.insert(QStringLiteral("avatar"), true);
        // The third cell is a button carrying the customer's id and the tip, so the view knows
        // which account to open.
        rows.append({customer, TableRows::text(field(b, "balance"), true, field(b, "tone")),
                     QVariantMap{{QStringLiteral("icon"), QStringLiteral("chevron_right")},
                                 {QStringLiteral("tip"), tip},
                                 {QStringLiteral("customerId"), field(b, "customerId")}}});
    }
    return rows;
}

} // namespace marqen::app::screens
