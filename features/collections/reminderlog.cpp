/*
 * Keeps the reminders sent to each customer as a compact JSON array of objects, stored as text in
 * the settings store under a key made of the account and the customer id. `entries` parses that
 * text back into `Entry` values, newest first, skipping any element whose channel it cannot read.
 * `record` reads the current list, puts the new entry in front, trims to `kKept` and writes the
 * whole array back. `channelKey` and `channelOf` translate channels to and from their stored keys.
 */
#include "features/collections/reminderlog.h"

#include "core/settings/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace marqen::collections {

namespace {

// Inverse of `channelKey`. Any other text, including the empty string that a missing field reads
// as, gives nullopt, so `entries` skips that element.
std::optional<ReminderLog::Channel> channelOf(const QString &key)
{
    if (key == u"whatsapp")
        return ReminderLog::Channel::WhatsApp;
    if (key == u"copy")
        return ReminderLog::Channel::Copy;
    if (key == u"share")
        return ReminderLog::Channel::Share;
    return std::nullopt;
}

} // namespace

ReminderLog::ReminderLog(settings::SettingsStore &store, std::optional<QString> account)
    : m_store(store)
    , m_account(std::move(account))
{
}

QString ReminderLog::channelKey(Channel channel)
{
    switch (channel) {
    case Channel::WhatsApp:
        return QStringLiteral("whatsapp");
    case Channel::Copy:
        return QStringLiteral("copy");
    case Channel::Share:
        // Share falls through to the return after the switch, so a value outside the enum also
        // gets a key.
        break;
    }
    return QStringLiteral("share");
}

QString ReminderLog::keyOf(const QString &customerId) const
{
    // Without an account the key uses "local", e.g. customer "c7" gives "reminder_log:local:c7".
    return QStringLiteral("reminder_log:%1:%2").arg(m_account.value_or(QStringLiteral("local")), customerId);
}

std::vector<ReminderLog::Entry> ReminderLog::entries(const QString &customerId) const
{
    std::vector<Entry> out;
    const auto stored = m_store.text(keyOf(customerId));
    if (!stored)
        return out;
    // A damaged note is dropped, never shown half read.
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    // A document that is not an array yields an empty array; elements that are not objects read as
    // empty objects and fail the channel check.
    for (const QJsonValue &value : document.array()) {
        const QJsonObject object = value.toObject();
        const auto channel = channelOf(object.value(QStringLiteral("channel")).toString());
        if (!channel)
            continue;
        // Amounts and times are kept as JSON doubles, so they come back exact only up to 2^53.
        out.push_back({static_cast<std::int64_t>(object.value(QStringLiteral("at_ms")).toDouble()), *channel,
                       static_cast<std::int64_t>(object.value(QStringLiteral("due_now_minor")).toDouble()),
                       static_cast<std::int64_t>(object.value(QStringLiteral("overdue_minor")).toDouble())});
    }
    return out;
}

void ReminderLog::record(const QString &customerId, const Entry &entry)
{
    // Each call rewrites the whole list; whatever `entries` could not read is lost at this point.
    std::vector<Entry> kept = entries(customerId);
    kept.insert(kept.begin(), entry);
    // With 20 stored, the new one makes 21 and the oldest, now last, is cut.
    if (kept.size() > static_cast<std::size_t>(kKept))
        kept.resize(kKept);
    QJsonArray array;
    for (const Entry &e : kept)
        array.append(QJsonObject{{QStringLiteral("at_ms"), static_cast<double>(e.atMs)},
                                 {QStringLiteral("channel"), channelKey(e.channel)},
                                 {QStringLiteral("due_now_minor"), static_cast<double>(e.dueNowMinor)},
                                 {QStringLiteral("overdue_minor"), static_cast<double>(e.overdueMinor)}});
    m_store.setText(keyOf(customerId), QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

} // namespace marqen::collections
