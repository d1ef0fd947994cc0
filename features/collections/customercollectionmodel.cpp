/*
 * Keeps one customer's collection figures as ready-to-show strings. Setting the customer id
 * reloads the device's reminder log and asks the base page model to refresh. The job then reads
 * only the first account of the input and turns its status and on-time record into formatted
 * values in one language. apply() copies those values and keeps the input and statuses, so
 * reminder() can compose a reminder later. The log is also reloaded on its own whenever the
 * reminder center logs a reminder for the customer shown.
 */
#include "features/collections/customercollectionmodel.h"

#include "core/base/moneyutils.h"
#include "features/collections/collectionwords.h"
#include "features/collections/remindercenter.h"

#include <cmath>

namespace marqen::collections {

CustomerCollectionModel::CustomerCollectionModel(QObject *parent)
    : CustomerCollectionModel(app::ContextSource<app::CollectionsContext>::current(), parent)
{
}

CustomerCollectionModel::CustomerCollectionModel(const app::CollectionsContext &context, QObject *parent)
    : CollectionsPageModel(parent)
    , m_reminders(context.reminders)
{
    // Until the first outcome is applied, overdue and due-now show a formatted zero rather than an
    // empty string.
    m_overdue = base::MoneyUtils::formatMinor(0);
    m_dueNow = m_overdue;
    if (m_reminders)
        connect(m_reminders, &ReminderCenter::logged, this, [this](const QString &customerId) {
            if (customerId == m_customerId)
                reloadLog();
        });
}

void CustomerCollectionModel::setCustomerId(const QString &id)
{
    // An unchanged id neither reloads the log nor starts a new job.
    if (id == m_customerId)
        return;
    m_customerId = id;
    emit customerIdChanged();
    // The log is read straight from the reminder center, so it changes at once, before the job's
    // figures arrive.
    reloadLog();
    refresh();
}

void CustomerCollectionModel::reloadLog()
{
    // With no reminder center or no customer the log is an empty list; a longer log is cut to its
    // first kShownReminders entries, so 8 entries become 5.
    m_log = m_reminders && !m_customerId.isEmpty() ? m_reminders->logOf(m_customerId) : QVariantList();
    // The page shows the newest few; the device keeps more.
    if (m_log.size() > kShownReminders)
        m_log.resize(kShownReminders);
    emit reminderLogChanged();
}

QString CustomerCollectionModel::onTimeText(const OnTimeRecord &record, bool arabic)
{
    // With no installments in the period the percent is absent, and the no-installments text
    // replaces a misleading "0%".
    if (!record.onTimePercent)
        return collectionText(QStringLiteral("on_time_none"), arabic);
    return collectionText(QStringLiteral("on_time_share"), arabic).arg(*record.onTimePercent);
}

QString CustomerCollectionModel::lateText(const OnTimeRecord &record, bool arabic)
{
    if (record.averageDaysLate <= 0)
        return collectionText(QStringLiteral("no_late"), arabic);
    // One decimal at most: 4.5, 12.
    const double rounded = std::round(record.averageDaysLate * 10) / 10;
    return collectionText(QStringLiteral("average_late"), arabic).arg(QString::number(rounded, 'g', 6));
}

CollectionsPageModel::Job CustomerCollectionModel::job() const
{
    return [](const CollectionInput &in) {
        CollectionOutcome out;
        // With no accounts the outcome has no values, so apply() falls back to zero amounts and
        // empty texts.
        if (in.accounts.empty())
            return out;
        const accounts::CustomerAccount &account = in.accounts.front();
        out.statuses.push_back(CollectionRules::statusOf(account, in.today));
        const OnTimeRecord record = OnTimeRecord::of(account, in.today);
        const CollectionStatus &status = out.statuses.front();
        const QString onTime = onTimeText(record, in.arabic);
        out.values = {{QStringLiteral("overdueMinor"), static_cast<qlonglong>(status.overdueMinor)},
                      {QStringLiteral("overdue"), base::MoneyUtils::formatMinor(status.overdueMinor)},
                      {QStringLiteral("dueNow"), base::MoneyUtils::formatMinor(status.dueNowMinor)},
                      {QStringLiteral("onTime"), onTime},
                      {QStringLiteral("late"), lateText(record, in.arabic)},
                      {QStringLiteral("warning"),
                       status.overdueMinor > 0 ? collectionText(QStringLiteral("sale_warning"), in.arabic)
                                                     .arg(base::MoneyUtils::formatMinor(status.overdueMinor), onTime)
                                               : QString()}};
        return out;
    };
}

void CustomerCollectionModel::apply(CollectionOutcome outcome, std::shared_ptr<const CollectionInput> input)
{
    const QVariantMap &v = outcome.values;
    // A missing key gives 0 here and empty text below, while overdue and due-now default to a
    // formatted zero.
    m_overdueMinor = v.value(QStringLiteral("overdueMinor")).toLongLong();
    m_overdue = v.value(QStringLiteral("overdue"), base::MoneyUtils::formatMinor(0)).toString();
    m_dueNow = v.value(QStringLiteral("dueNow"), base::MoneyUtils::formatMinor(0)).toString();
    m_onTimeText = v.value(QStringLiteral("onTime")).toString();
    m_lateText = v.value(QStringLiteral("late")).toString();
    m_warningText = v.value(QStringLiteral("warning")).toString();
    m_statuses = std::move(outcome.statuses);
    // Kept so reminder() composes from the customer of the same input the statuses came from.
    m_input = std::move(input);
}

QVariantMap CustomerCollectionModel::reminder() const
{
    // Gives an empty map until an outcome with a status and a customer in its ledger has been
    // applied.
    if (!m_reminders || !m_input || m_statuses.empty() || m_input->ledger.customers.empty())
        return {};
    return m_reminders->toMap(m_reminders->compose(m_input->ledger.customers.front(), m_statuses.front()));
}

} // namespace marqen::collections
