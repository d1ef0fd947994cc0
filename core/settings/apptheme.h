#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

namespace marqen::settings {

class ThemeService;

// One text style of a look. Sizes and letter spacing in logical pixels; weight on the 100–900 scale
// (QML `font.weight`); line height as a multiple of the size (QML `Text.ProportionalHeight`).
class TextStyle
{
    Q_GADGET
    Q_PROPERTY(int size MEMBER size)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(qreal lineHeight MEMBER lineHeight)
    Q_PROPERTY(qreal letterSpacing MEMBER letterSpacing)
    // Muted styles are drawn in the look's muted text colour, the others in its main text colour.
    Q_PROPERTY(bool muted MEMBER muted)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(QFont font READ font)

public:
    int size = 14;
    int weight = 400;
    qreal lineHeight = 1.5;
    qreal letterSpacing = 0;
    bool muted = false;
    QColor color;
    QString fontFamily;

    // Family, pixel size, weight and letter spacing; line height and colour are set on the text item.
    [[nodiscard]] QFont font() const;

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

class TextStyles
{
    Q_GADGET
    Q_PROPERTY(marqen::settings::TextStyle displayLarge MEMBER displayLarge)
    Q_PROPERTY(marqen::settings::TextStyle displayMedium MEMBER displayMedium)
    Q_PROPERTY(marqen::settings::TextStyle displaySmall MEMBER displaySmall)
    Q_PROPERTY(marqen::settings::TextStyle headlineLarge MEMBER headlineLarge)
    Q_PROPERTY(marqen::settings::TextStyle headlineMedium MEMBER headlineMedium)
    Q_PROPERTY(marqen::settings::TextStyle headlineSmall MEMBER headlineSmall)
    Q_PROPERTY(marqen::settings::TextStyle titleLarge MEMBER titleLarge)
    Q_PROPERTY(marqen::settings::TextStyle titleMedium MEMBER titleMedium)
    Q_PROPERTY(marqen::settings::TextStyle titleSmall MEMBER titleSmall)
    Q_PROPERTY(marqen::settings::TextStyle bodyLarge MEMBER bodyLarge)
    Q_PROPERTY(marqen::settings::TextStyle bodyMedium MEMBER bodyMedium)
    Q_PROPERTY(marqen::settings::TextStyle bodySmall MEMBER bodySmall)
    Q_PROPERTY(marqen::settings::TextStyle labelLarge MEMBER labelLarge)
    Q_PROPERTY(marqen::settings::TextStyle labelMedium MEMBER labelMedium)
    Q_PROPERTY(marqen::settings::TextStyle labelSmall MEMBER labelSmall)

public:
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle displaySmall;
    TextStyle headlineLarge;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
    TextStyle labelSmall;

    friend bool operator==(const TextStyles &, const TextStyles &) = default;
};

// One look (light or dark): colour roles, text styles, corner radii and the font family.
class ThemeLook
{
    Q_GADGET
    Q_PROPERTY(bool isDark MEMBER isDark)
    // Brand colour: selected items, buttons, focused field borders.
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    // The brand colour as text or icon on a surface (outlined and text buttons); readable at 4.5:1.
    Q_PROPERTY(QColor primaryText MEMBER primaryText)
    Q_PROPERTY(QColor text MEMBER text)
    // Hints, captions, small labels.
    Q_PROPERTY(QColor mutedText MEMBER mutedText)
    Q_PROPERTY(QColor background MEMBER background)
    // Cards, app bars, dialogs, sheets.
    Q_PROPERTY(QColor surface MEMBER surface)
    // Background of filled input fields.
    Q_PROPERTY(QColor inputFill MEMBER inputFill)
    // Outlines and dividers.
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor error MEMBER error)
    // Colours that carry a meaning on every screen, never used for decoration: settled, paid, positive;
    // overdue, debt, delete; due soon, draft, outstanding; secondary text; neutral information.
    Q_PROPERTY(QColor settled MEMBER settled)
    Q_PROPERTY(QColor overdue MEMBER overdue)
    Q_PROPERTY(QColor dueSoon MEMBER dueSoon)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor info MEMBER info)
    // Label of a red figure tile, and the value of a small blue one.
    Q_PROPERTY(QColor overdueLabel MEMBER overdueLabel)
    Q_PROPERTY(QColor strongValue MEMBER strongValue)
    // Floating notices: backgrounds per kind and the text on them.
    Q_PROPERTY(QColor toastSuccess MEMBER toastSuccess)
    Q_PROPERTY(QColor toastError MEMBER toastError)
    Q_PROPERTY(QColor toastInfo MEMBER toastInfo)
    Q_PROPERTY(QColor onToast MEMBER onToast)
    // Background of a highlighted record card.
    Q_PROPERTY(QColor recordHighlight MEMBER recordHighlight)
    Q_PROPERTY(QColor avatarFill MEMBER avatarFill)
    Q_PROPERTY(QColor avatarText MEMBER avatarText)
    // Dimmed page behind a dialog.
    Q_PROPERTY(QColor scrim MEMBER scrim)
    // Header row of a data table: the highest surface container, partly transparent.
    Q_PROPERTY(QColor tableHeader MEMBER tableHeader)
    Q_PROPERTY(marqen::settings::TextStyles textStyles MEMBER textStyles)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily)
    // Corner radius of buttons and input fields, in logical pixels.
    Q_PROPERTY(int controlRadius MEMBER controlRadius)
    Q_PROPERTY(int cardRadius MEMBER cardRadius)
    // Border of a focused input field (primary colour) and of a field in error (error colour).
    Q_PROPERTY(qreal focusedBorderWidth MEMBER focusedBorderWidth)

public:
    bool isDark = false;
    QColor primary;
    QColor onPrimary;
    QColor primaryText;
    QColor text;
    QColor mutedText;
    QColor background;
    QColor surface;
    QColor inputFill;
    QColor outline;
    QColor error;
    QColor settled;
    QColor overdue;
    QColor dueSoon;
    QColor secondary;
    QColor info;
    QColor overdueLabel;
    QColor strongValue;
    QColor toastSuccess;
    QColor toastError;
    QColor toastInfo;
    QColor onToast;
    QColor recordHighlight;
    QColor avatarFill;
    QColor avatarText;
    QColor scrim;
    QColor tableHeader;
    TextStyles textStyles;
    QString fontFamily;
    int controlRadius = 8;
    int cardRadius = 10;
    qreal focusedBorderWidth = 1.5;

    friend bool operator==(const ThemeLook &, const ThemeLook &) = default;
};

// The light and dark looks, and the one in effect for the theme service's current mode.
// QML binds e.g. `theme.current.primary` or `theme.current.textStyles.bodyMedium.size`.
class AppTheme final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(marqen::settings::ThemeLook light READ light CONSTANT)
    Q_PROPERTY(marqen::settings::ThemeLook dark READ dark CONSTANT)
    Q_PROPERTY(marqen::settings::ThemeLook current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    // Without a theme service the current look is the light one.
    explicit AppTheme(const ThemeService *themeService = nullptr, QObject *parent = nullptr);

    [[nodiscard]] ThemeLook light() const;
    [[nodiscard]] ThemeLook dark() const;
    [[nodiscard]] ThemeLook current() const;

    [[nodiscard]] static QString fontFamily();
    [[nodiscard]] static ThemeLook lightLook();
    [[nodiscard]] static ThemeLook darkLook();

signals:
    void currentChanged();

private:
    QPointer<const ThemeService> m_themeService;
    ThemeLook m_light;
    ThemeLook m_dark;
};

} // namespace marqen::settings
