/*
 * Builds the light and dark looks once and hands out the one matching the theme service. Both go
 * through buildLook, which fills the shared fields and the fifteen text styles from a
 * ColourScheme. Each look then sets its own meaning colours and finally the notice colours common
 * to both. current follows the theme service's isDark and re-emits its change as currentChanged;
 * TextStyle::font turns a style into a QFont.
 */
#include "core/settings/apptheme.h"

#include "core/settings/themeservice.h"

namespace marqen::settings {

namespace {

// The colours that differ between the looks, grouped so that buildLook takes them in one argument.
struct ColourScheme
{
    bool isDark;
    QColor primary;
    QColor onPrimary;
    QColor surface;
    QColor inputFill;
    QColor outline;
    QColor error;
};

// Colour and font family are left empty here; textStyles fills them for every style afterwards.
TextStyle style(int size, int weight, qreal lineHeight, bool muted = false, qreal letterSpacing = 0)
{
    TextStyle s;
    s.size = size;
    s.weight = weight;
    s.lineHeight = lineHeight;
    s.letterSpacing = letterSpacing;
    s.muted = muted;
    return s;
}

TextStyles textStyles(const QColor &text, const QColor &muted, const QString &family)
{
    // labelLarge passes !kMuted explicitly because its letter-spacing argument comes after the
    // muted one.
    constexpr bool kMuted = true;
    constexpr qreal kLabelSpacing = 0.3;
    TextStyles t;
    t.displayLarge = style(24, 700, 1.3);
    t.displayMedium = style(22, 700, 1.3);
    t.displaySmall = style(20, 600, 1.35);
    t.headlineLarge = style(20, 600, 1.35);
    t.headlineMedium = style(16, 600, 1.4);
    t.headlineSmall = style(15, 600, 1.4);
    t.titleLarge = style(16, 600, 1.4);
    t.titleMedium = style(14, 500, 1.5);
    t.titleSmall = style(13, 500, 1.5);
    t.bodyLarge = style(16, 400, 1.5);
    t.bodyMedium = style(14, 400, 1.5);
    t.bodySmall = style(12, 400, 1.4, kMuted);
    t.labelLarge = style(14, 500, 1.3, !kMuted, kLabelSpacing);
    t.labelMedium = style(12, 500, 1.3, kMuted, kLabelSpacing);
    t.labelSmall = style(10, 500, 1.3, kMuted, kLabelSpacing);
    for (TextStyle *s : {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge,
                         &t.headlineMedium, &t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall,
                         &t.bodyLarge, &t.bodyMedium, &t.bodySmall, &t.labelLarge, &t.labelMedium,
                         &t.labelSmall}) {
        // Muted styles, here bodySmall, labelMedium and labelSmall, take the muted colour; all
        // others take the text colour.
        s->color = s->muted ? muted : text;
        s->fontFamily = family;
    }
    return t;
}

// Both looks come from here, so they differ only in their colours.
ThemeLook buildLook(const ColourScheme &scheme, const QColor &text, const QColor &background,
                    const QColor &mutedText)
{
    ThemeLook look;
    look.isDark = scheme.isDark;
    look.primary = scheme.primary;
    look.onPrimary = scheme.onPrimary;
    look.text = text;
    look.mutedText = mutedText;
    look.background = background;
    look.surface = scheme.surface;
    look.inputFill = scheme.inputFill;
    look.outline = scheme.outline;
    look.error = scheme.error;
    // The family is the same for both looks, so only the colours set them apart.
    look.fontFamily = AppTheme::fontFamily();
    look.textStyles = textStyles(text, mutedText, look.fontFamily);
    return look;
}

// The notices keep their own dark backgrounds with white text in both looks.
void withCommonColours(ThemeLook &look)
{
    look.toastSuccess = QColor(0x1B, 0x5E, 0x20);
    look.toastError = QColor(0xB7, 0x1C, 0x1C);
    look.toastInfo = QColor(0x0D, 0x47, 0xA1);
    look.onToast = QColor(Qt::white);
    look.scrim = QColor(0, 0, 0, 107); // black at 42 %
}

} // namespace

QFont TextStyle::font() const
{
    QFont f(fontFamily);
    f.setPixelSize(size);
    // The numeric weights given in textStyles, 400 to 700, are cast straight to QFont::Weight.
    f.setWeight(static_cast<QFont::Weight>(weight));
    // Absolute spacing adds that many pixels between characters; 0 leaves the font's spacing
    // unchanged.
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

// Both looks are built once here; a null theme service makes current always light.
AppTheme::AppTheme(const ThemeService *themeService, QObject *parent)
    : QObject(parent)
    , m_themeService(themeService)
    , m_light(lightLook())
    , m_dark(darkLook())
{
    // Re-emits the theme change as currentChanged so that bindings on current read it again.
    if (m_themeService)
        connect(m_themeService, &ThemeService::isDarkChanged, this, &AppTheme::currentChanged);
}

ThemeLook AppTheme::light() const
{
    return m_light;
}

ThemeLook AppTheme::dark() const
{
    return m_dark;
}

ThemeLook AppTheme::current() const
{
    // Example: without a theme service, or with isDark false, the light look is returned.
    return m_themeService && m_themeService->isDark() ? m_dark : m_light;
}

QString AppTheme::fontFamily()
{
    return QStringLiteral("Cairo");
}

ThemeLook AppTheme::lightLook()
{
    const ColourScheme scheme{
        .isDark = false,
        .primary = QColor(0x00, 0x84, 0x5B),
        .onPrimary = QColor(Qt::white),
        .surface = QColor(Qt::white),
        .inputFill = QColor(0xF6, 0xF8, 0xFB),
        .outline = QColor(0xE4, 0xE9, 0xF2),
        // #EF1111 reads at 4.4:1 on white, short of the 4.5:1 small error texts need.
        .error = QColor(0xE6, 0x10, 0x10),
    };
    // The arguments after the scheme are the text, background and muted text colours, in that
    // order.
    ThemeLook look = buildLook(scheme, QColor(0x10, 0x13, 0x26), QColor(Qt::white), QColor(0x59, 0x69, 0x8D));
    look.primaryText = QColor(0x00, 0x84, 0x5B);
    look.settled = QColor(0x00, 0x84, 0x5B);
    // Red and orange dark enough for 4.5:1 on white at the small sizes of pills and captions.
    look.overdue = QColor(0xD3, 0x2F, 0x2F);
    look.dueSoon = QColor(0xC2, 0x51, 0x00);
    look.secondary = QColor(0x59, 0x69, 0x8D);
    look.info = QColor(0x15, 0x65, 0xC0);
    look.overdueLabel = QColor(0x91, 0x2B, 0x2B);
    look.strongValue = QColor(0x10, 0x13, 0x26);
    look.recordHighlight = QColor(0xF2, 0xFA, 0xF7);
    look.avatarFill = QColor(0xE3, 0xEE, 0xFF);
    look.avatarText = QColor(0x1E, 0x4F, 0xA3);
    look.tableHeader = QColor(0xE1, 0xE3, 0xE0, 115);
    // Applied last, so the notice and scrim colours are the same in both looks.
    withCommonColours(look);
    return look;
}

ThemeLook AppTheme::darkLook()
{
    const ColourScheme scheme{
        .isDark = true,
        .primary = QColor(0x2D, 0x85, 0x70),
        // #003729 on the dark green reads at 3:1; black is the one text colour that reaches 4.5:1 there.
        .onPrimary = QColor(Qt::black),
        .surface = QColor(0x1C, 0x22, 0x26),
        .inputFill = QColor(0x24, 0x2B, 0x30),
        .outline = QColor(0x30, 0x38, 0x3C),
        .error = QColor(0xFF, 0xB4, 0xAB),
    };
    // Same argument order as in the light look: text, background, then muted text.
    ThemeLook look = buildLook(scheme, QColor(0xF3, 0xF5, 0xF4), QColor(0x12, 0x16, 0x19), QColor(0x8F, 0xA4, 0xAE));
    // The light look's meaning colours, lightened until they read on the dark surfaces.
    // The dark primary reads at 3.6:1 on the dark surfaces; its text form is lighter.
    look.primaryText = QColor(0x5B, 0xC5, 0x9A);
    look.settled = QColor(0x5B, 0xC5, 0x9A);
    look.overdue = QColor(0xFF, 0x8A, 0x80);
    look.dueSoon = QColor(0xFF, 0xB7, 0x4D);
    look.secondary = QColor(0x8F, 0xA4, 0xAE);
    look.info = QColor(0x90, 0xCA, 0xF9);
    look.overdueLabel = QColor(0xFF, 0xB4, 0xAB);
    look.strongValue = QColor(0xF3, 0xF5, 0xF4);
    look.recordHighlight = QColor(0x1A, 0x2C, 0x27);
    look.avatarFill = QColor(0x23, 0x33, 0x4A);
    look.avatarText = QColor(0xA9, 0xC7, 0xFF);
    look.tableHeader = QColor(0x33, 0x39, 0x3D, 115);
    withCommonColours(look);
    return look;
}

} // namespace marqen::settings
