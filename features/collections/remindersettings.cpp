/*
 * Keeps one reminder text per language under its own settings key, and a missing key means the
 * default text. For that reason `setTemplateText` removes the key instead of storing the default,
 * so `isDefault` can simply test for the key.
 */
#include "features/collections/remindersettings.h"

#include "core/settings/settingsstore.h"
#include "features/collections/remindertemplate.h"

namespace marqen::collections {

namespace {

QString keyOf(bool arabic)
{
    return arabic ? QStringLiteral("reminder_template_ar") : QStringLiteral("reminder_template_en");
}

} // namespace

ReminderSettings::ReminderSettings(settings::SettingsStore &store)
    : m_store(store)
{
}

QString ReminderSettings::templateText(bool arabic) const
{
    const auto stored = m_store.text(keyOf(arabic));
    // A stored text that is blank also reads as the default.
    return stored && !stored->trimmed().isEmpty() ? *stored : ReminderTemplate::defaultText(arabic);
}

void ReminderSettings::setTemplateText(bool arabic, const QString &text)
{
    if (text.trimmed().isEmpty() || text == ReminderTemplate::defaultText(arabic))
        m_store.remove(keyOf(arabic));
    else
        m_store.setText(keyOf(arabic), text);
}

void ReminderSettings::restoreDefault(bool arabic)
{
    m_store.remove(keyOf(arabic));
}

bool ReminderSettings::isDefault(bool arabic) const
{
    return !m_store.contains(keyOf(arabic));
}

} // namespace marqen::collections
