#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace marqen::settings {

class SettingsStore;

// The interface language. Kept under "locale" in the settings store; Arabic until the user changes it.
// Every change is applied to the running application at once: the default QLocale and, when a
// QGuiApplication runs, its layout direction (right to left for Arabic).
//
// QML binds texts through the notifying map `texts` (`text: LocaleService.texts.app_tagline`), so every such
// binding follows a change of language.
class LocaleService final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(bool isArabic READ isArabic NOTIFY localeChanged)
    Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection NOTIFY localeChanged)
    // A map from every key of the translation table to its text (a plain JavaScript object in QML).
    Q_PROPERTY(QVariant texts READ texts NOTIFY localeChanged)

public:
    explicit LocaleService(SettingsStore &settings, QObject *parent = nullptr);

    // The current locale: a language code without country ("ar", "en").
    [[nodiscard]] QString locale() const;
    [[nodiscard]] bool isArabic() const;
    [[nodiscard]] Qt::LayoutDirection layoutDirection() const;
    // Every key of the translation table with its text in the current language.
    [[nodiscard]] const QVariantMap &textMap() const { return m_texts; }
    [[nodiscard]] QVariant texts() const { return m_texts; }

    // The translated text of a key in the current language, with the table's fallbacks.
    [[nodiscard]] Q_INVOKABLE QString text(const QString &key) const;

    Q_INVOKABLE void setArabic();
    Q_INVOKABLE void setEnglish();
    // English when Arabic, otherwise Arabic.
    Q_INVOKABLE void toggleLocale();
    // This run only, nothing stored: a rendered screenshot in a chosen language.
    void showWithoutSaving(const QString &code);

    // The language part of a locale name ("ar_EG" → "ar") with deprecated codes replaced by their
    // current ones ("iw" → "he", "in" → "id", …).
    [[nodiscard]] static QString languageCode(const QString &locale);

signals:
    void localeChanged();

private:
    void setLocale(const QString &code);
    void applyToApplication() const;

    SettingsStore &m_settings;
    QString m_locale;
    QVariantMap m_texts;
};

} // namespace marqen::settings
