/*
 * Checks that reminder templates and the reminder log live on in a settings file. Each test gets
 * its own temporary directory, and open() hands out a new SettingsStore on the same ini file
 * there, so a later open reads back what an earlier one stored. The template test expects one text
 * per language and treats blank text as the default. The log tests expect per-account,
 * per-customer trimming to the newest entries and unreadable stored data to read as empty.
 */
#include "core/settings/settingsstore.h"
#include "features/collections/reminderlog.h"
#include "features/collections/remindersettings.h"
#include "features/collections/remindertemplate.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace marqen::test {
namespace {

using collections::ReminderLog;
using collections::ReminderSettings;

class ReminderStoreTest : public ::testing::Test
{
protected:
    std::unique_ptr<settings::SettingsStore> open()
    {
        return std::make_unique<settings::SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    }

    // QTemporaryDir removes the directory and its contents when the fixture is destroyed, so no
    // two tests share a settings file.
    QTemporaryDir m_dir;
};

TEST_F(ReminderStoreTest, TemplateIsKeptPerLanguageAndRestored)
{
    {
        // The first store and its ReminderSettings are destroyed at the closing brace, before the
        // second open reads the file.
        auto store = open();
        ReminderSettings reminders(*store);
        EXPECT_TRUE(reminders.isDefault(true));
        reminders.setTemplateText(true, QStringLiteral("يا {customer_name} عليك {amount_due}"));
        EXPECT_EQ(reminders.templateText(false), collections::ReminderTemplate::defaultText(false));
    }
    auto store = open(); // read back from the file
    ReminderSettings reminders(*store);
    EXPECT_EQ(reminders.templateText(true), QStringLiteral("يا {customer_name} عليك {amount_due}"));
    EXPECT_FALSE(reminders.isDefault(true));
    // A text of only whitespace counts as no template, so the Arabic side goes back to being the
    // default.
    reminders.setTemplateText(true, QStringLiteral("   \n"));
    EXPECT_TRUE(reminders.isDefault(true)) << "a blank text is no template";
    reminders.setTemplateText(false, QStringLiteral("Pay {amount_due}"));
    reminders.restoreDefault(false);
    EXPECT_EQ(reminders.templateText(false), collections::ReminderTemplate::defaultText(false));
}

TEST_F(ReminderStoreTest, LogKeepsTheNewestPerAccountAndCustomer)
{
    auto store = open();
    ReminderLog mine(*store, QStringLiteral("user-1"));
    ReminderLog shared(*store, std::nullopt);
    // Records kKept + 3 entries for c1, so the three oldest (atMs 1000 to 1002) must be dropped.
    // Read back through a new store, they are expected newest first, from 1000 + kKept + 2 down to
    // 1003.
    for (int i = 0; i < ReminderLog::kKept + 3; ++i)
        mine.record(QStringLiteral("c1"), {1000 + i, ReminderLog::Channel::WhatsApp, 500 + i, 200});
    mine.record(QStringLiteral("c2"), {42, ReminderLog::Channel::Copy, 10, 0});
    // The account-less log keeps its own entry for c1, apart from user-1's entries for the same
    // customer.
    shared.record(QStringLiteral("c1"), {7, ReminderLog::Channel::Share, 1, 1});

    const auto entries = ReminderLog(*open(), QStringLiteral("user-1")).entries(QStringLiteral("c1"));
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(ReminderLog::kKept));
    EXPECT_EQ(entries.front().atMs, 1000 + ReminderLog::kKept + 2);
    EXPECT_EQ(entries.front().dueNowMinor, 500 + ReminderLog::kKept + 2);
    EXPECT_EQ(entries.back().atMs, 1003);
    ASSERT_EQ(mine.entries(QStringLiteral("c2")).size(), 1U);
    EXPECT_EQ(mine.entries(QStringLiteral("c2")).front().channel, ReminderLog::Channel::Copy);
    ASSERT_EQ(shared.entries(QStringLiteral("c1")).size(), 1U);
    EXPECT_EQ(shared.entries(QStringLiteral("c1")).front().channel, ReminderLog::Channel::Share);
}

TEST_F(ReminderStoreTest, DamagedLogReadsEmpty)
{
    auto store = open();
    // Writes broken JSON under the key the account-less log for c1 is expected to read. Reading
    // must then give nothing, and the next record must leave exactly one entry rather than fail or
    // append to the damaged text.
    store->setText(QStringLiteral("reminder_log:local:c1"), QStringLiteral("{not json"));
    EXPECT_TRUE(ReminderLog(*store, std::nullopt).entries(QStringLiteral("c1")).empty());
    ReminderLog(*store, std::nullopt).record(QStringLiteral("c1"), {5, ReminderLog::Channel::Copy, 1, 0});
    EXPECT_EQ(ReminderLog(*store, std::nullopt).entries(QStringLiteral("c1")).size(), 1U);
}

} // namespace
} // namespace marqen::test
