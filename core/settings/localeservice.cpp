/*
 * Holds the interface language, loads it from the settings store, rebuilds the translated text map
 * for it and pushes it into the running application. setLocale stores a code and hands it to
 * showWithoutSaving, which alone changes the state, updates the application and emits
 * localeChanged. The constructor makes the same updates without a signal.
 */
#include "core/settings/localeservice.h"

#include "core/settings/settingsstore.h"
#include "core/base/apptranslations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>

namespace marqen::settings {

namespace {

const QString kLocaleKey = QStringLiteral("locale");
const QString kArabic = QStringLiteral("ar");
const QString kEnglish = QStringLiteral("en");

// Language subtags the registry deprecated in favour of newer ones; stored or system codes may still
// carry the old forms.
QString replaceDeprecated(const QString &code)
{
    // Built once on first use; a code not in the table is returned unchanged, so "ar" stays "ar".
    static const QHash<QString, QString> replacements{
        {QStringLiteral("in"), QStringLiteral("id")},
        {QStringLiteral("iw"), QStringLiteral("he")},
        {QStringLiteral("ji"), QStringLiteral("yi")},
        {QStringLiteral("jw"), QStringLiteral("jv")},
        {QStringLiteral("mo"), QStringLiteral("ro")},
        {QStringLiteral("no"), QStringLiteral("nb")},
    };
    return replacements.value(code, code);
}

} // namespace

namespace {

QVariantMap textsOf(const QString &locale)
{
    QVariantMap texts;
    // The keys come from the fallback locale's table, so the map has the same keys in every
    // language; each text is looked up in the requested locale.
    for (const QString &key : base::AppTranslations::keys(base::AppTranslations::fallbackLocale()))
        texts.insert(key, base::AppTranslations::text(key, locale));
    return texts;
}

} // namespace

LocaleService::LocaleService(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_locale(kArabic)
{
    // A stored value replaces the Arabic default.
    if (const auto stored = m_settings.text(kLocaleKey))
        m_locale = *stored;
    m_texts = textsOf(m_locale);
    // Arabic is applied too when nothing is stored: the process default may be another language.
    applyToApplication();
}

QString LocaleService::locale() const
{
    return m_locale;
}

bool LocaleService::isArabic() const
{
    // Only the language part is compared, so "ar_EG" counts as Arabic as well.
    return languageCode(m_locale) == kArabic;
}

Qt::LayoutDirection LocaleService::layoutDirection() const
{
    return isArabic() ? Qt::RightToLeft : Qt::LeftToRight;
}

QString LocaleService::text(const QString &key) const
{
    return base::AppTranslations::text(key, m_locale);
}

void LocaleService::setArabic()
{
    setLocale(kArabic);
}

void LocaleService::setEnglish()
{
    setLocale(kEnglish);
}

void LocaleService::toggleLocale()
{
    setLocale(isArabic() ? kEnglish : kArabic);
}

QString LocaleService::languageCode(const QString &locale)
{
    // Takes the text before the first underscore, so "iw_IL" gives "iw" and then "he".
    return replaceDeprecated(locale.section(QLatin1Char('_'), 0, 0));
}

void LocaleService::showWithoutSaving(const QString &code)
{
    // An unchanged code returns before anything is rebuilt or signalled.
    if (code == m_locale)
        return;
    m_locale = code;
    // The texts are rebuilt before localeChanged is emitted, so bindings re-read the new map.
    m_texts = textsOf(m_locale);
    applyToApplication();
    emit localeChanged();
}

void LocaleService::setLocale(const QString &code)
{
    // Written even when unchanged, so that an explicit choice survives a change of the default.
    m_settings.setText(kLocaleKey, code);
    showWithoutSaving(code);
}

void LocaleService::applyToApplication() const
{
    QLocale::setDefault(QLocale(m_locale));
    // The layout direction is set only when the process runs a QGuiApplication; a core-only
    // application gets the default locale alone.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(layoutDirection());
}

} // namespace marqen::settings
