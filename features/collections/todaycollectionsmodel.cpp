/*
 * Backs the page of customers due today. `job` returns a closure that, given a `CollectionInput`,
 * asks `CollectionRules::dueToday` for statuses in the chosen order and turns them into row maps
 * and formatted totals. `apply` publishes those rows, rebuilds the table cells and totals, and
 * keeps the statuses with their input. Because rows and statuses share one order, a row's index
 * passed to `reminderAt` finds its status and customer. Changing the sort reruns the job through
 * `refresh`.
 */
#include "features/collections/todaycollectionsmodel.h"

#include "core/base/moneyutils.h"
#include "features/collections/collectionwords.h"
#include "features/collections/remindercenter.h"

namespace marqen::collections {

namespace {

// The day of the timestamp in local time, written as day/month/year without leading zeros.
QString dayText(std::int64_t ms)
{
    const QDate day = QDateTime::fromMSecsSinceEpoch(ms).date();
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

} // namespace

// Used when QML creates the model; it takes the collections context that is current at that
// moment.
TodayCollectionsModel::TodayCollectionsModel(QObject *parent)
    : TodayCollectionsModel(app::ContextSource<app::CollectionsContext>::current(), parent)
{
}

TodayCollectionsModel::TodayCollectionsModel(const app::CollectionsContext &context, QObject *parent)
    : CollectionsPageModel(parent)
    , m_reminders(context.reminders)
{
    // Totals start as a formatted zero, so the page shows amounts before the first job finishes.
    m_totalDueNow = base::MoneyUtils::formatMinor(0);
    m_totalOverdue = m_totalDueNow;
}

void TodayCollectionsModel::setSort(int sort)
{
    // The same value or one outside 0..2 is ignored, with no signal and no refresh.
    if (sort == m_sort || sort < 0 || sort > 2)
        return;
    m_sort = sort;
    emit sortChanged();
    refresh();
}

QVariantList TodayCollectionsModel::sortOptions() const
{
    return {QVariantMap{{QStringLiteral("value"), 0}, {QStringLiteral("label"), text("sort_overdue")}},
            QVariantMap{{QStringLiteral("value"), 1}, {QStringLiteral("label"), text("sort_days")}},
            QVariantMap{{QStringLiteral("value"), 2}, {QStringLiteral("label"), text("sort_name")}}};
}

QString TodayCollectionsModel::daysLateText(int daysLate, bool arabic)
{
    // Zero or negative days give the due-today words; exactly 1 takes the singular form.
    if (daysLate <= 0)
        return collectionText(QStringLiteral("due_today_only"), arabic);
    return collectionText(daysLate == 1 ? QStringLiteral("days_value_one") : QStringLiteral("days_value"), arabic)
        .arg(daysLate);
}

CollectionsPageModel::Job TodayCollectionsModel::job() const
{
    // Relies on 0, 1 and 2 matching the `Sort` enum's order, which `setSort`'s range check keeps.
    const auto sort = static_cast<CollectionRules::Sort>(m_sort);
    // Only `sort` is captured, by value, so the job does not touch the model's members.
    return [sort](const CollectionInput &in) {
        CollectionOutcome out;
        out.statuses = CollectionRules::dueToday(in.ledger, in.accounts, in.today, sort);
        QVariantList rows;
        rows.reserve(static_cast<qsizetype>(out.statuses.size()));
        std::int64_t dueNow = 0;
        std::int64_t overdue = 0;
        for (const CollectionStatus &s : out.statuses) {
            // `s.customer` is an index into the ledger's customers, not an id.
            const ledger::CustomerModel &c = in.ledger.customers[s.customer];
            // Totals are summed in minor units over all rows and formatted once at the end.
            dueNow += s.dueNowMinor;
            overdue += s.overdueMinor;
            // "overdueValue" keeps the raw amount so `tableRows` can choose the tone without
            // parsing formatted text. A negative last-payment time means there has been no
            // payment.
            rows.append(QVariantMap{
                {QStringLiteral("customerId"), c.id},
                {QStringLiteral("name"), c.name},
                {QStringLiteral("phone"), c.phone.value_or(QString())},
                {QStringLiteral("dueNow"), base::MoneyUtils::formatMinor(s.dueNowMinor)},
                {QStringLiteral("overdue"), base::MoneyUtils::formatMinor(s.overdueMinor)},
                {QStringLiteral("overdueValue"), static_cast<qlonglong>(s.overdueMinor)},
                {QStringLiteral("daysLate"), daysLateText(s.daysLate, in.arabic)},
                {QStringLiteral("lastPayment"), s.lastPaymentMs >= 0
                                                     ? dayText(s.lastPaymentMs)
                                                     : collectionText(QStringLiteral("no_payment_yet"), in.arabic)},
                {QStringLiteral("tone"), s.overdueMinor > 0 ? QStringLiteral("overdue") : QStringLiteral("dueSoon")},
            });
        }
        out.values = {{QStringLiteral("rows"), rows},
                      {QStringLiteral("dueNow"), base::MoneyUtils::formatMinor(dueNow)},
                      {QStringLiteral("overdue"), base::MoneyUtils::formatMinor(overdue)}};
        return out;
    };
}

QList<app::TableRows::Row> TodayCollectionsModel::tableRows(const QVariantList &rows)
{
    QList<app::TableRows::Row> table;
    table.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QVariantMap row = rows.at(i).toMap();
        // A missing key reads as an empty string.
        const auto value = [&row](const char *key) { return row.value(QLatin1String(key)).toString(); };
        const QString customerId = value("customerId");
        QVariantMap customer = app::TableRows::person(value("name"), customerId);
        customer.insert(QStringLiteral("sub"), value("phone"));
        const bool late = row.value(QStringLiteral("overdueValue")).toLongLong() > 0;
        // The actions cell carries the position `i`, which is the index `reminderAt` expects.
        table.append({customer, app::TableRows::text(value("dueNow"), true),
                      app::TableRows::text(value("overdue"), true, late ? QStringLiteral("overdue") : QString()),
                      QVariantMap{{QStringLiteral("pill"), value("daysLate")}, {QStringLiteral("tone"), value("tone")}},
                      app::TableRows::text(value("lastPayment")),
                      QVariantMap{{QStringLiteral("actions"), static_cast<int>(i)},
                                  {QStringLiteral("customerId"), customerId}}});
    }
    return table;
}

void TodayCollectionsModel::apply(CollectionOutcome outcome, std::shared_ptr<const CollectionInput> input)
{
    update(m_rows, outcome.values.value(QStringLiteral("rows")).toList(), &TodayCollectionsModel::rowsChanged);
    m_table.setRows(tableRows(m_rows));
    // If a total is missing from the outcome, a formatted zero is shown.
    update(m_totalDueNow, outcome.values.value(QStringLiteral("dueNow"), base::MoneyUtils::formatMinor(0)).toString(),
           &TodayCollectionsModel::totalDueNowChanged);
    update(m_totalOverdue, outcome.values.value(QStringLiteral("overdue"), base::MoneyUtils::formatMinor(0)).toString(),
           &TodayCollectionsModel::totalOverdueChanged);
    // Statuses and input are replaced together, so `reminderAt` never mixes one run's index with
    // another run's ledger.
    m_statuses = std::move(outcome.statuses);
    m_input = std::move(input);
}

QVariantMap TodayCollectionsModel::reminderAt(int index) const
{
    // Returns an empty map when the reminder center is gone, no job has been applied yet, or the
    // index is out of range.
    if (!m_reminders || !m_input || index < 0 || static_cast<std::size_t>(index) >= m_statuses.size())
        return {};
    const CollectionStatus &status = m_statuses[static_cast<std::size_t>(index)];
    return m_reminders->toMap(m_reminders->compose(m_input->ledger.customers[status.customer], status));
}

} // namespace marqen::collections
