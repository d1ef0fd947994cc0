/*
 * Keeps the theme mode in the settings store and works out whether the dark look is in effect.
 * setMode stores the mode name and passes it to showWithoutSaving, which updates the mode and then
 * recomputes the look. Platform changes reach refreshIsDark through the event filter and, on newer
 * Qt versions, through the colour scheme signal. refreshIsDark compares against the cached
 * m_isDark, so isDarkChanged fires only when the look really flips.
 */
#include "core/settings/themeservice.h"

#include "core/settings/settingsstore.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

namespace marqen::settings {

namespace {

const QString kThemeModeKey = QStringLiteral("theme_mode");

QGuiApplication *guiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

} // namespace

ThemeService::ThemeService(SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_mode(parseMode(settings.text(kThemeModeKey).value_or(QString())))
{
    // Seeds the cache so that the first refresh emits only on a real change.
    m_isDark = isDark();
    if (QGuiApplication *app = guiApplication()) {
        // A platform theme change reaches the application as a palette change and the windows as a
        // theme change; both pass through an application-wide event filter.
        app->installEventFilter(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        connect(app->styleHints(), &QStyleHints::colorSchemeChanged, this, &ThemeService::refreshIsDark);
#endif
    }
}

ThemeService::Mode ThemeService::mode() const
{
    return m_mode;
}

QString ThemeService::modeName() const
{
    return nameOf(m_mode);
}

bool ThemeService::isDark() const
{
    switch (m_mode) {
    case Mode::Light:
        return false;
    case Mode::Dark:
        return true;
    case Mode::System:
        break;
    }
    return systemPrefersDark();
}

void ThemeService::setLight()
{
    setMode(Mode::Light);
}

void ThemeService::setDark()
{
    setMode(Mode::Dark);
}

void ThemeService::setSystem()
{
    setMode(Mode::System);
}

QString ThemeService::nameOf(Mode mode)
{
    switch (mode) {
    case Mode::Light:
        return QStringLiteral("light");
    case Mode::Dark:
        return QStringLiteral("dark");
    case Mode::System:
        break;
    }
    return QStringLiteral("system");
}

ThemeService::Mode ThemeService::parseMode(const QString &name)
{
    if (name == QLatin1String("light"))
        return Mode::Light;
    if (name == QLatin1String("dark"))
        return Mode::Dark;
    return Mode::System;
}

bool ThemeService::systemPrefersDark()
{
    const QGuiApplication *app = guiApplication();
    if (!app)
        return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // A scheme the platform does not report falls through to the palette test below.
    switch (app->styleHints()->colorScheme()) {
    case Qt::ColorScheme::Dark:
        return true;
    case Qt::ColorScheme::Light:
        return false;
    case Qt::ColorScheme::Unknown:
        break;
    }
#endif
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // Lightness runs from 0 to 255; a window colour of #303030 has lightness 48 and counts as
    // dark.
    return window.lightness() < 128;
}

bool ThemeService::eventFilter(QObject *watched, QEvent *event)
{
    // Light and Dark ignore the platform, so only System mode refreshes here.
    if (m_mode == Mode::System
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        refreshIsDark();
    }
    // The base result is returned, so the filter never swallows an event.
    return QObject::eventFilter(watched, event);
}

void ThemeService::showWithoutSaving(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // modeChanged comes first; isDarkChanged follows only when the look changes, so going from
    // Light to System on a light platform emits just modeChanged.
    emit modeChanged();
    refreshIsDark();
}

void ThemeService::setMode(Mode mode)
{
    m_settings.setText(kThemeModeKey, nameOf(mode));
    showWithoutSaving(mode);
}

void ThemeService::refreshIsDark()
{
    const bool dark = isDark();
    if (dark == m_isDark)
        return;
    m_isDark = dark;
    emit isDarkChanged();
}

} // namespace marqen::settings
