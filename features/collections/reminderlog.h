#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace marqen::settings {
class SettingsStore;
}

namespace marqen::collections {

// The reminders sent to one customer from this device, newest first. Kept on the device, per account and customer
// ("reminder_log:<account>:<customer id>"), at most kKept of them: a note of what the shop did, not a ledger record,
// so it does not travel with the synchronised ledger or its backups.
class ReminderLog
{
public:
    static constexpr int kKept = 20;

    enum class Channel { WhatsApp, Copy, Share };

    struct Entry
    {
        std::int64_t atMs = 0;
        Channel channel = Channel::WhatsApp;
        std::int64_t dueNowMinor = 0; // the amounts the reminder named
        std::int64_t overdueMinor = 0;
    };

    // `account`: the signed-in user's id, or none for the shared ledger.
    ReminderLog(settings::SettingsStore &store, std::optional<QString> account);

    [[nodiscard]] std::vector<Entry> entries(const QString &customerId) const;
    void record(const QString &customerId, const Entry &entry);

    [[nodiscard]] static QString channelKey(Channel channel);

private:
    [[nodiscard]] QString keyOf(const QString &customerId) const;

    settings::SettingsStore &m_store;
    std::optional<QString> m_account;
};

} // namespace marqen::collections
