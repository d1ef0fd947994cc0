#pragma once

#include <QObject>
#include <QString>

namespace marqen::settings {

class SettingsStore;

// The theme mode: light, dark or following the operating system. Kept under "theme_mode" in the
// settings store as "light", "dark" or "system"; any other stored value, or none, means system.
// `isDark` is the look in effect: in system mode it follows the platform (its colour scheme where the
// Qt version reports one, otherwise the lightness of the application palette's window colour) and
// changes when the platform's theme or palette changes.
class ThemeService final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString modeName READ modeName NOTIFY modeChanged)
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)

public:
    enum class Mode { Light, Dark, System };
    Q_ENUM(Mode)

    explicit ThemeService(SettingsStore &settings, QObject *parent = nullptr);

    [[nodiscard]] Mode mode() const;
    // "light", "dark" or "system", as stored.
    [[nodiscard]] QString modeName() const;
    [[nodiscard]] bool isDark() const;

    Q_INVOKABLE void setLight();
    Q_INVOKABLE void setDark();
    Q_INVOKABLE void setSystem();
    // This run only, nothing stored: a rendered screenshot in a chosen look.
    void showWithoutSaving(Mode mode);

    [[nodiscard]] static QString nameOf(Mode mode);
    // "light" and "dark" name their modes; anything else is system.
    [[nodiscard]] static Mode parseMode(const QString &name);
    // Whether the platform asks for a dark look; false without a QGuiApplication.
    [[nodiscard]] static bool systemPrefersDark();

signals:
    void modeChanged();
    void isDarkChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMode(Mode mode);
    void refreshIsDark();

    SettingsStore &m_settings;
    Mode m_mode = Mode::System;
    bool m_isDark = false;
};

} // namespace marqen::settings
