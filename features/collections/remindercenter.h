#pragma once

#include "features/collections/reminder.h"
#include "features/collections/reminderlog.h"

#include <QObject>
#include <QByteArray>

#include <qcoro/qcorotask.h>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace marqen::documents {
class DocumentSharer;
}
namespace marqen::settings {
class LocaleService;
class NoticeService;
class SettingsStore;
}

namespace marqen::collections {

class UrlOpener;

// Sends reminders and keeps what goes with them: the editable text per language, the shop's name and phone from
// the business profile of the signed-in user, the platform's link opener and share sheet, and the device's log of
// reminders sent. One for the program; the screens reach it as the QML singleton Reminders.
class ReminderCenter : public QObject
{
    Q_OBJECT
    // The text of the interface's language as it is stored (or the default).
    Q_PROPERTY(QString templateText READ templateText NOTIFY templateChanged)
    Q_PROPERTY(bool templateIsDefault READ templateIsDefault NOTIFY templateChanged)
    // The named fields a text may use, as maps of "name" ("{customer_name}") and "label".
    Q_PROPERTY(QVariantList fields READ fields NOTIFY templateChanged)
    // Counts the reminders logged, so that a page showing the log redraws.
    Q_PROPERTY(int logRevision READ logRevision NOTIFY logged)

public:
    struct Collaborators
    {
        settings::SettingsStore &settings;
        settings::LocaleService &locale;
        settings::NoticeService &notices;
        std::shared_ptr<UrlOpener> opener;
        std::shared_ptr<documents::DocumentSharer> sharer;
        // The signed-in user's id, or none: the business profile and the log follow it.
        std::function<std::optional<QString>()> account;
    };

    explicit ReminderCenter(Collaborators collaborators, QObject *parent = nullptr);
    ~ReminderCenter() override;

    [[nodiscard]] QString templateText() const;
    [[nodiscard]] bool templateIsDefault() const;
    [[nodiscard]] QVariantList fields() const;
    [[nodiscard]] int logRevision() const { return m_logRevision; }

    Q_INVOKABLE void saveTemplate(const QString &text);
    Q_INVOKABLE void restoreDefault();

    // A reminder for one customer's standing, in the interface's language.
    [[nodiscard]] Reminder compose(const ledger::CustomerModel &customer, const CollectionStatus &status) const;
    // The same as QML takes it: customerId, customerName, phone, text, link, canWhatsApp, problem (the words saying
    // why there is no link), dueNow, overdue (minor units).
    [[nodiscard]] QVariantMap toMap(const Reminder &reminder) const;

    // Opens the chat link through the platform; false (and a notice) when there is none or nothing opened it.
    Q_INVOKABLE bool openWhatsApp(const QVariantMap &reminder);
    Q_INVOKABLE void copyText(const QVariantMap &reminder);
    Q_INVOKABLE void shareText(const QVariantMap &reminder);

    // The customer's reminders sent from this device, newest first: maps of "date", "channel", "dueNow", "overdue"
    // (formatted) and "line" (one line in the current language).
    [[nodiscard]] Q_INVOKABLE QVariantList logOf(const QString &customerId) const;
    [[nodiscard]] std::vector<ReminderLog::Entry> entriesOf(const QString &customerId) const;

    [[nodiscard]] static QString problemKey(PhoneNumber::Problem problem);

signals:
    void templateChanged();
    void logged(const QString &customerId);

private:
    [[nodiscard]] static QCoro::Task<bool> shareTask(std::shared_ptr<documents::DocumentSharer> sharer, QByteArray bytes);
    void record(const QVariantMap &reminder, ReminderLog::Channel channel);
    [[nodiscard]] bool arabic() const;
    [[nodiscard]] ReminderLog log() const;

    Collaborators m_c;
    int m_logRevision = 0;
};

} // namespace marqen::collections
