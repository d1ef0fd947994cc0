/*
 * Keeps a map of one table's texts in the current language for QML, rebuilt on every locale change
 * and announced only when something differs.
 */
#include "features/accounts/bilingualtexts.h"

#include "core/settings/localeservice.h"

namespace marqen::app {

LiveTexts::LiveTexts(settings::LocaleService &locale, std::span<const BilingualText> table, QObject *parent)
    : QObject(parent)
    , m_locale(locale)
    , m_table(table)
{
    connect(&m_locale, &settings::LocaleService::localeChanged, this, &LiveTexts::rebuild);
    // Filled at construction, so the texts can be read before any locale change.
    rebuild();
}

bool LiveTexts::arabic() const
{
    return m_locale.isArabic();
}

void LiveTexts::rebuild()
{
    const bool arabic = m_locale.isArabic();
    QVariantMap texts = bilingualTexts(m_table, arabic);
    // Emits only when the map or the language differs. Because m_shownArabic starts true, a first
    // Arabic build that yields an empty map emits nothing.
    if (texts == m_texts && arabic == m_shownArabic)
        return;
    m_shownArabic = arabic;
    m_texts = std::move(texts);
    emit textsChanged();
}

} // namespace marqen::app
