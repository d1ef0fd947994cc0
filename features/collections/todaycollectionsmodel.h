#pragma once

#include "features/accounts/tablerows.h"
#include "features/collections/collectionspagemodel.h"
#include "features/collections/collectionscontext.h"
#include "features/collections/remindercenter.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace marqen::collections {

// Today's collections: every customer with something due today or overdue, in the chosen order, with what a
// reminder to each would say.
class TodayCollectionsModel : public marqen::collections::CollectionsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    // 0 by overdue amount, 1 by days late, 2 by name.
    Q_PROPERTY(int sort READ sort WRITE setSort NOTIFY sortChanged)
    // customerId, name, phone, dueNow, overdue, overdueValue (minor units), daysLate, lastPayment, tone
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    // The wide table's cells: customer, due now, overdue, days late, last payment, the row's actions.
    Q_PROPERTY(marqen::app::TableRows *table READ table CONSTANT)
    Q_PROPERTY(QString totalDueNow READ totalDueNow NOTIFY totalDueNowChanged)
    Q_PROPERTY(QString totalOverdue READ totalOverdue NOTIFY totalOverdueChanged)
    // The sort choices as maps of "value" and "label".
    Q_PROPERTY(QVariantList sortOptions READ sortOptions NOTIFY arabicChanged)

public:
    explicit TodayCollectionsModel(QObject *parent = nullptr);
    TodayCollectionsModel(const app::CollectionsContext &context, QObject *parent);

    [[nodiscard]] int sort() const { return m_sort; }
    void setSort(int sort);
    [[nodiscard]] ReminderCenter *reminders() const { return m_reminders; }
    [[nodiscard]] const QVariantList &rows() const { return m_rows; }
    [[nodiscard]] int count() const { return static_cast<int>(m_rows.size()); }
    [[nodiscard]] app::TableRows *table() { return &m_table; }
    [[nodiscard]] const QString &totalDueNow() const { return m_totalDueNow; }
    [[nodiscard]] const QString &totalOverdue() const { return m_totalOverdue; }
    [[nodiscard]] QVariantList sortOptions() const;

    // The reminder for the row at `index` as ReminderCenter takes it; empty for an index out of range. Called from
    // an action, never bound.
    [[nodiscard]] Q_INVOKABLE QVariantMap reminderAt(int index) const;

    // The words and colour of a row's days late: "12 يوم", or "يستحق اليوم" when nothing is overdue yet.
    [[nodiscard]] static QString daysLateText(int daysLate, bool arabic);
    // The table's rows from `rows` (the maps above): the overdue amount in the overdue tone when there is one; the
    // last cell carries the row's index for its actions.
    [[nodiscard]] static QList<app::TableRows::Row> tableRows(const QVariantList &rows);

signals:
    void sortChanged();
    void rowsChanged();
    void totalDueNowChanged();
    void totalOverdueChanged();

protected:
    [[nodiscard]] Job job() const override;
    void apply(CollectionOutcome outcome, std::shared_ptr<const CollectionInput> input) override;

private:
    int m_sort = 0;
    QPointer<ReminderCenter> m_reminders;
    QVariantList m_rows;
    app::TableRows m_table;
    QString m_totalDueNow;
    QString m_totalOverdue;
    std::shared_ptr<const CollectionInput> m_input;
    std::vector<CollectionStatus> m_statuses;
};

} // namespace marqen::collections
