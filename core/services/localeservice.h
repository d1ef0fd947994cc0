#pragma once

#include <QObject>
#include <QString>

namespace marqen::services {

class SettingsStore;

// The interface language. Kept under "locale" in the settings store; Arabic until the user changes it.
// Every change is applied to the running application at once: the default QLocale and, when a
// QGuiApplication runs, its layout direction (right to left for Arabic).
//
// QML reads texts with `text(key)`; a binding that also reads `revision` is re-evaluated when the
// language changes, e.g. `text: LocaleService.revision, LocaleService.text("app_tagline")`.
class LocaleService final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY localeChanged)
    Q_PROPERTY(bool isArabic READ isArabic NOTIFY localeChanged)
    Q_PROPERTY(Qt::LayoutDirection layoutDirection READ layoutDirection NOTIFY localeChanged)
    Q_PROPERTY(int revision READ revision NOTIFY localeChanged)

public:
    explicit LocaleService(SettingsStore &settings, QObject *parent = nullptr);

    // The current locale: a language code without country ("ar", "en").
    [[nodiscard]] QString locale() const;
    [[nodiscard]] bool isArabic() const;
    [[nodiscard]] Qt::LayoutDirection layoutDirection() const;
    // Grows by one on every change of language.
    [[nodiscard]] int revision() const;

    // The translated text of a key in the current language, with the table's fallbacks.
    [[nodiscard]] Q_INVOKABLE QString text(const QString &key) const;

    Q_INVOKABLE void setArabic();
    Q_INVOKABLE void setEnglish();
    // English when Arabic, otherwise Arabic.
    Q_INVOKABLE void toggleLocale();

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
    int m_revision = 0;
};

} // namespace marqen::services
