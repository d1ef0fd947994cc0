#pragma once

#include <QString>

namespace marqen::settings {
class SettingsStore;
}

namespace marqen::collections {

// The reminder text the shop wrote for each language, kept on this device ("reminder_template_ar",
// "reminder_template_en"); the default text while none is stored.
class ReminderSettings
{
public:
    explicit ReminderSettings(settings::SettingsStore &store);

    [[nodiscard]] QString templateText(bool arabic) const;
    // Stores `text`; an empty or blank text (or the default itself) goes back to the default.
    void setTemplateText(bool arabic, const QString &text);
    void restoreDefault(bool arabic);
    [[nodiscard]] bool isDefault(bool arabic) const;

private:
    settings::SettingsStore &m_store;
};

} // namespace marqen::collections
