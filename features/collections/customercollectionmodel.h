#pragma once

#include "features/collections/collectionspagemodel.h"
#include "features/collections/collectionscontext.h"
#include "features/collections/remindercenter.h"
#include "features/collections/ontimerecord.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace marqen::collections {

// One customer's collecting: what is due and overdue now, the on-time record of the last 12 months, the warning
// the invoice form shows before selling on credit or installments, the reminder and the reminders sent.
class CustomerCollectionModel : public marqen::collections::CollectionsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY customerIdChanged)
    Q_PROPERTY(bool hasOverdue READ hasOverdue NOTIFY changed)
    Q_PROPERTY(QString overdue READ overdue NOTIFY changed)
    Q_PROPERTY(QString dueNow READ dueNow NOTIFY changed)
    // "85% من أقساط آخر 12 شهرًا سُددت في موعدها", or that none fell due.
    Q_PROPERTY(QString onTimeText READ onTimeText NOTIFY changed)
    // "متوسط التأخير 4.5 يوم", or "لا تأخير".
    Q_PROPERTY(QString lateText READ lateText NOTIFY changed)
    // The warning line before a credit or installment sale; empty while nothing is overdue.
    Q_PROPERTY(QString warningText READ warningText NOTIFY changed)
    // The newest reminders sent from this device (kShownReminders at most): maps of date, channel, dueNow, overdue,
    // line.
    Q_PROPERTY(QVariantList reminderLog READ reminderLog NOTIFY reminderLogChanged)

public:
    static constexpr int kShownReminders = 5;

    explicit CustomerCollectionModel(QObject *parent = nullptr);
    CustomerCollectionModel(const app::CollectionsContext &context, QObject *parent);

    [[nodiscard]] const QString &customerId() const { return m_customerId; }
    void setCustomerId(const QString &id);
    [[nodiscard]] ReminderCenter *reminders() const { return m_reminders; }
    [[nodiscard]] bool hasOverdue() const { return m_overdueMinor > 0; }
    [[nodiscard]] const QString &overdue() const { return m_overdue; }
    [[nodiscard]] const QString &dueNow() const { return m_dueNow; }
    [[nodiscard]] const QString &onTimeText() const { return m_onTimeText; }
    [[nodiscard]] const QString &lateText() const { return m_lateText; }
    [[nodiscard]] const QString &warningText() const { return m_warningText; }
    [[nodiscard]] const QVariantList &reminderLog() const { return m_log; }

    // The reminder for this customer now, as ReminderCenter takes it; empty before the figures are in.
    [[nodiscard]] Q_INVOKABLE QVariantMap reminder() const;

    // The record's two lines in one language.
    [[nodiscard]] static QString onTimeText(const OnTimeRecord &record, bool arabic);
    [[nodiscard]] static QString lateText(const OnTimeRecord &record, bool arabic);

signals:
    void customerIdChanged();
    void reminderLogChanged();

protected:
    [[nodiscard]] Job job() const override;
    // No customer chosen: nobody (the invoice form before a customer is picked).
    [[nodiscard]] std::optional<QString> onlyCustomer() const override { return m_customerId; }
    void apply(CollectionOutcome outcome, std::shared_ptr<const CollectionInput> input) override;

private:
    void reloadLog();

    QString m_customerId;
    QPointer<ReminderCenter> m_reminders;
    std::int64_t m_overdueMinor = 0;
    QString m_overdue;
    QString m_dueNow;
    QString m_onTimeText;
    QString m_lateText;
    QString m_warningText;
    QVariantList m_log;
    std::shared_ptr<const CollectionInput> m_input;
    std::vector<CollectionStatus> m_statuses;
};

} // namespace marqen::collections
