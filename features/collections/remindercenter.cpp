/*
 * Serves the reminder screens. It reads and saves the template for the current language, composes
 * reminders with the shop's profile and turns them into maps for QML. It sends them by chat link,
 * clipboard or share sheet. Each recorded send goes into the device's reminder log, and logged()
 * names the customer it was for. Settings, profile and log are read afresh on each call, and a
 * locale change is announced as a template change because the template is kept per language.
 */
#include "features/collections/remindercenter.h"

#include "core/base/moneyutils.h"
#include "core/documents/documentsharer.h"
#include "core/settings/businessprofile.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "features/collections/collectionwords.h"
#include "features/collections/remindersettings.h"
#include "features/collections/remindertemplate.h"
#include "features/collections/urlopener.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <qcoro/qcorotask.h>

namespace marqen::collections {

namespace {
Q_LOGGING_CATEGORY(lcReminders, "marqen.collections")
} // namespace

ReminderCenter::ReminderCenter(Collaborators collaborators, QObject *parent)
    : QObject(parent)
    , m_c(std::move(collaborators))
{
    connect(&m_c.locale, &settings::LocaleService::localeChanged, this, &ReminderCenter::templateChanged);
}

ReminderCenter::~ReminderCenter() = default;

bool ReminderCenter::arabic() const
{
    return m_c.locale.isArabic();
}

ReminderLog ReminderCenter::log() const
{
    // An empty account callback opens the log with no account.
    return ReminderLog(m_c.settings, m_c.account ? m_c.account() : std::nullopt);
}

QString ReminderCenter::templateText() const
{
    return ReminderSettings(m_c.settings).templateText(arabic());
}

bool ReminderCenter::templateIsDefault() const
{
    return ReminderSettings(m_c.settings).isDefault(arabic());
}

QVariantList ReminderCenter::fields() const
{
    QVariantList out;
    // A field named x is listed as "{x}", with its label looked up under "field_" followed by the
    // name.
    for (const QString &name : ReminderTemplate::fieldNames())
        out.append(QVariantMap{{QStringLiteral("name"), QLatin1Char('{') + name + QLatin1Char('}')},
                               {QStringLiteral("label"), collectionText(QStringLiteral("field_") + name, arabic())}});
    return out;
}

void ReminderCenter::saveTemplate(const QString &text)
{
    ReminderSettings(m_c.settings).setTemplateText(arabic(), text);
    // Saving announces success and the change; restoring the default below only announces the
    // change.
    m_c.notices.success(collectionText(QStringLiteral("template_saved"), arabic()));
    emit templateChanged();
}

void ReminderCenter::restoreDefault()
{
    ReminderSettings(m_c.settings).restoreDefault(arabic());
    emit templateChanged();
}

Reminder ReminderCenter::compose(const ledger::CustomerModel &customer, const CollectionStatus &status) const
{
    // Loaded on each compose, so an edited shop name or phone applies to the next reminder; a
    // blank name becomes the default in Reminder::compose.
    const settings::BusinessProfile profile =
        settings::BusinessProfile::load(m_c.settings, m_c.account ? m_c.account() : std::nullopt);
    return Reminder::compose(customer, status, templateText(), profile.name().value_or(QString()), profile.phone());
}

QString ReminderCenter::problemKey(PhoneNumber::Problem problem)
{
    switch (problem) {
    case PhoneNumber::Problem::None:
        return {};
    case PhoneNumber::Problem::Missing:
        return QStringLiteral("phone_missing");
    case PhoneNumber::Problem::NotDigits:
        return QStringLiteral("phone_not_digits");
    case PhoneNumber::Problem::NotMobile:
        return QStringLiteral("phone_not_mobile");
    case PhoneNumber::Problem::WrongLength:
        // WrongLength, and any value not listed above, end at the wrong-length key.
        break;
    }
    return QStringLiteral("phone_wrong_length");
}

QVariantMap ReminderCenter::toMap(const Reminder &reminder) const
{
    // None gives an empty key, so a valid number carries an empty problem text rather than a
    // lookup.
    const QString problem = problemKey(reminder.number.problem);
    return {{QStringLiteral("customerId"), reminder.customerId},
            {QStringLiteral("customerName"), reminder.customerName},
            {QStringLiteral("phone"), reminder.phone},
            {QStringLiteral("number"), reminder.number.international},
            {QStringLiteral("text"), reminder.text},
            {QStringLiteral("link"), reminder.whatsApp.toString(QUrl::FullyEncoded)},
            {QStringLiteral("canWhatsApp"), reminder.number.valid()},
            {QStringLiteral("problem"), problem.isEmpty() ? QString() : collectionText(problem, arabic())},
            {QStringLiteral("dueNow"), static_cast<qlonglong>(reminder.dueNowMinor)},
            {QStringLiteral("overdue"), static_cast<qlonglong>(reminder.overdueMinor)}};
}

void ReminderCenter::record(const QVariantMap &reminder, ReminderLog::Channel channel)
{
    const QString customerId = reminder.value(QStringLiteral("customerId")).toString();
    // A map without a customer id, such as the empty map of a reminder not yet composed, is not
    // logged.
    if (customerId.isEmpty())
        return;
    // The send is stamped with the current time; the amounts are the ones the map carried when it
    // was shown.
    log().record(customerId, {QDateTime::currentMSecsSinceEpoch(), channel,
                              reminder.value(QStringLiteral("dueNow")).toLongLong(),
                              reminder.value(QStringLiteral("overdue")).toLongLong()});
    ++m_logRevision;
    emit logged(customerId);
}

bool ReminderCenter::openWhatsApp(const QVariantMap &reminder)
{
    const QUrl link(reminder.value(QStringLiteral("link")).toString(), QUrl::StrictMode);
    // A reminder with an unusable number shows its own problem text; an empty or unparsable link
    // falls back to the general failure text.
    if (!reminder.value(QStringLiteral("canWhatsApp")).toBool() || !link.isValid() || link.isEmpty()) {
        const QString problem = reminder.value(QStringLiteral("problem")).toString();
        m_c.notices.error(problem.isEmpty() ? collectionText(QStringLiteral("whatsapp_failed"), arabic())
                                            : problem);
        return false;
    }
    // Nothing is logged when no opener is present or it reports failure.
    if (!m_c.opener || !m_c.opener->openUrl(link)) {
        m_c.notices.error(collectionText(QStringLiteral("whatsapp_failed"), arabic()));
        return false;
    }
    record(reminder, ReminderLog::Channel::WhatsApp);
    return true;
}

void ReminderCenter::copyText(const QVariantMap &reminder)
{
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(reminder.value(QStringLiteral("text")).toString());
    record(reminder, ReminderLog::Channel::Copy);
    m_c.notices.success(collectionText(QStringLiteral("copied"), arabic()));
}

void ReminderCenter::shareText(const QVariantMap &reminder)
{
    // Without a sharer, nothing is shared or logged.
    if (!m_c.sharer)
        return;
    const QByteArray bytes = reminder.value(QStringLiteral("text")).toString().toUtf8();
    // Logged once the share sheet (or the save dialog) is done with it.
    QCoro::connect(shareTask(m_c.sharer, bytes), this, [this, reminder](bool shared) {
        if (shared)
            record(reminder, ReminderLog::Channel::Share);
    });
}

QCoro::Task<bool> ReminderCenter::shareTask(std::shared_ptr<documents::DocumentSharer> sharer, QByteArray bytes)
{
    // A share that throws is logged as a warning and reports false, so no log entry is written.
    try {
        co_await sharer->share(std::move(bytes), QStringLiteral("Reminder.txt"), QStringLiteral("text/plain"),
                               QStringLiteral("Marqen Reminder"));
    } catch (const std::exception &error) {
        qCWarning(lcReminders) << "Reminder not shared:" << error.what();
        co_return false;
    }
    co_return true;
}

std::vector<ReminderLog::Entry> ReminderCenter::entriesOf(const QString &customerId) const
{
    return log().entries(customerId);
}

QVariantList ReminderCenter::logOf(const QString &customerId) const
{
    QVariantList out;
    const bool ar = arabic();
    for (const ReminderLog::Entry &entry : entriesOf(customerId)) {
        // Entries are stored as milliseconds since the epoch and shown as the local day, e.g.
        // "5/3/2026".
        const QDate day = QDateTime::fromMSecsSinceEpoch(entry.atMs).date();
        const QString date = QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
        const QString channel =
            collectionText(QStringLiteral("channel_") + ReminderLog::channelKey(entry.channel), ar);
        const QString dueNow = base::MoneyUtils::formatMinor(entry.dueNowMinor);
        const QString overdue = base::MoneyUtils::formatMinor(entry.overdueMinor);
        out.append(QVariantMap{{QStringLiteral("date"), date},
                               {QStringLiteral("channel"), channel},
                               {QStringLiteral("dueNow"), dueNow},
                               {QStringLiteral("overdue"), overdue},
                               {QStringLiteral("line"), collectionText(QStringLiteral("log_line"), ar)
                                                            .arg(date, channel, dueNow, overdue)}});
    }
    return out;
}

} // namespace marqen::collections
