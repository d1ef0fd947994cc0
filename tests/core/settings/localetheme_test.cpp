// Language, theme and the shared translation table.

#include "core/settings/apptheme.h"
#include "core/settings/localeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "core/base/apptranslations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QMetaProperty>
#include <QPalette>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>

using marqen::settings::AppTheme;
using marqen::settings::LocaleService;
using marqen::settings::SettingsStore;
using marqen::settings::TextStyle;
using marqen::settings::TextStyles;
using marqen::settings::ThemeLook;
using marqen::settings::ThemeService;
using marqen::base::AppTranslations;

namespace {

// Keys the program's own code looks up; a table without them shows the raw key.
const QStringList kLookedUpKeys = {"customer_created", "customer_updated", "error_generic",
                                   "validation_amount_required"};


// One row of kQuotedTexts: a key and the exact Arabic and English UTF-8 texts that a lookup of
// that key must give.
struct Quoted
{
    const char *key;
    const char *arabic;
    const char *english;
};

// Texts the screens show as they stand.
const Quoted kQuotedTexts[] = {
    {"app_tagline", "محاسبة بسيطة وموثوقة", "Simple, reliable accounting"},
    {"action_print", "طباعة", "Print"},
    {"action_share", "مشاركة", "Share"},
    {"action_refresh", "تحديث", "Refresh"},
    {"customer_outstanding", "المديونية", "Outstanding"},
    {"invoice_title", "الفواتير", "Invoices"},
    {"invoice_date", "التاريخ", "Date"},
    {"invoice_amount", "المبلغ", "Amount"},
    {"invoice_discount", "الخصم", "Discount"},
    {"invoice_items", "البنود", "Items"},
    {"invoice_notes", "ملاحظات", "Notes"},
    {"invoice_status_posted", "مرحلة", "Posted"},
    {"status_empty", "لا توجد بيانات", "No data"},
    {"nav_payments", "المدفوعات", "Payments"},
    {"payment_add", "تسجيل دفعة", "Record payment"},
    {"payment_empty", "لا توجد مدفوعات", "No payments"},
    {"payment_title", "المدفوعات", "Payments"},
    {"status_offline", "غير متصل بالإنترنت", "Offline"},
    {"status_syncing", "جارٍ المزامنة…", "Syncing…"},
    {"status_synced", "تمت المزامنة", "Synced"},
    {"status_sync_pending", "في انتظار المزامنة", "Sync pending"},
    {"status_sync_failed", "فشلت المزامنة", "Sync failed"},
    {"app_name", "مارقن", "Marqen"},
    {"currency_egp", "ج.م", "EGP"},
    {"error_delete_with_balance", "لا يمكن حذف عميل لديه رصيد مالي قائم",
     "Cannot delete a customer with an outstanding balance"},
    {"settings_backup_sync", "النسخ الاحتياطي والمزامنة", "Backup & Sync"},
};

// Arabic-script characters that are not letters, such as Arabic-Indic digits, do not count, so the
// text needs at least one Arabic letter.
bool hasArabicLetter(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Arabic && c.isLetter())
            return true;
    }
    return false;
}

// Null when the tests run under a plain QCoreApplication or under none; callers then skip
// layout-direction and palette work.
QGuiApplication *guiApp()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

// A settings file in a fresh folder; the process-wide locale and direction are restored afterwards
// because the locale service changes them.
class SettingsFixture : public ::testing::Test
{
protected:
    // The default locale, and under a GUI application the layout direction, are saved before any
    // service runs, so TearDown can restore what LocaleService changes for the whole process.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedLocale = QLocale();
        if (guiApp())
            m_savedDirection = QGuiApplication::layoutDirection();
        m_store = openStore();
    }

    // Restores the process-wide locale and direction, so one test's language does not leak into
    // the next.
    void TearDown() override
    {
        QLocale::setDefault(m_savedLocale);
        if (guiApp())
            QGuiApplication::setLayoutDirection(m_savedDirection);
    }

    // Each call gives a new SettingsStore over the same settings.ini in the fixture's folder.
    [[nodiscard]] std::unique_ptr<SettingsStore> openStore() const
    {
        return std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
    }

    // Closes the store and opens a new one over the same file, as a restart does.
    void reopenStore()
    {
        // Resetting first destroys the old store before a new one reads the file.
        m_store.reset();
        m_store = openStore();
    }

    // Lives as long as the test, so every test starts from an empty settings folder.
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;

private:
    QLocale m_savedLocale;
    // Used only when a GUI application exists; otherwise no direction is saved or restored.
    Qt::LayoutDirection m_savedDirection = Qt::LeftToRight;
};

// ---------------------------------------------------------------------------------------------------
// Translation table

TEST(AppTranslationsTest, EveryTableHasTheSameKeysOnceAndTheLookedUpOnes)
{
    // The locale names are checked in this exact order.
    EXPECT_EQ(AppTranslations::localeNames(), (QStringList{"ar_EG", "ar", "en_US", "en"}));
    // The English key list is the reference; a set smaller than the list means a key appears
    // twice.
    const QStringList keys = AppTranslations::keys(QStringLiteral("en"));
    ASSERT_FALSE(keys.isEmpty());
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << "a key appears twice";
    for (const QString &name : AppTranslations::localeNames())
        EXPECT_EQ(AppTranslations::keys(name), keys) << name.toStdString();
    for (const QString &key : kLookedUpKeys)
        EXPECT_TRUE(keys.contains(key)) << key.toStdString();
    // An unknown locale has no table at all, not a copy of another.
    EXPECT_TRUE(AppTranslations::keys(QStringLiteral("fr")).isEmpty());
}

TEST(AppTranslationsTest, QuotedTextsStandAsTheyAre)
{
    // Each quoted row is checked against both Arabic tables and both English tables; SCOPED_TRACE
    // names the key on failure.
    for (const Quoted &row : kQuotedTexts) {
        const QString key = QString::fromUtf8(row.key);
        SCOPED_TRACE(row.key);
        for (const char *name : {"ar_EG", "ar"})
            EXPECT_EQ(AppTranslations::find(name, key), QString::fromUtf8(row.arabic)) << name;
        for (const char *name : {"en_US", "en"})
            EXPECT_EQ(AppTranslations::find(name, key), QString::fromUtf8(row.english)) << name;
    }
}

TEST(AppTranslationsTest, EveryKeyHasAnArabicAndAnEnglishText)
{
    // For every English key: the Arabic text has an Arabic letter, the English text is not empty,
    // has none, and differs from the key, so a placeholder left as the key fails.
    for (const QString &key : AppTranslations::keys(QStringLiteral("en"))) {
        SCOPED_TRACE(key.toStdString());
        // value_or turns a missing entry into an empty text, which then fails the checks below.
        const QString arabic = AppTranslations::find(QStringLiteral("ar"), key).value_or(QString());
        const QString english = AppTranslations::find(QStringLiteral("en"), key).value_or(QString());
        EXPECT_TRUE(hasArabicLetter(arabic)) << arabic.toStdString();
        EXPECT_FALSE(english.isEmpty());
        EXPECT_FALSE(hasArabicLetter(english)) << english.toStdString();
        EXPECT_NE(english, key);
    }
}

// text takes the key first and the locale second, the reverse of find.
TEST(AppTranslationsTest, LookupFallsBackToEnglishThenToTheKey)
{
    const QString arabicTagline = QStringLiteral("محاسبة بسيطة وموثوقة");
    const QString englishTagline = QStringLiteral("Simple, reliable accounting");
    struct Case
    {
        const char *locale;
        const char *key;
        QString expected;
    };
    // en_GB falls back to en and ar_SA to ar; fr and an empty locale fall back to English; an
    // unknown key comes back as the key in any locale, and an empty key as an empty text.
    const Case cases[] = {
        {"en", "app_tagline", englishTagline},
        {"en_US", "app_tagline", englishTagline},
        {"en_GB", "app_tagline", englishTagline},
        {"ar", "app_tagline", arabicTagline},
        {"ar_EG", "app_tagline", arabicTagline},
        {"ar_SA", "app_tagline", arabicTagline},
        {"fr", "app_tagline", englishTagline},
        {"", "app_tagline", englishTagline},
        {"ar", "no_such_key", QStringLiteral("no_such_key")},
        {"en", "no_such_key", QStringLiteral("no_such_key")},
        {"fr", "no_such_key", QStringLiteral("no_such_key")},
        {"ar", "", QString()},
        {"ar", "error_generic", QStringLiteral("حدث خطأ")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AppTranslations::text(QString::fromUtf8(c.key), QString::fromUtf8(c.locale)), c.expected)
            << c.locale << " / " << c.key;
    }
}

// ---------------------------------------------------------------------------------------------------
// Language

using LocaleServiceTest = SettingsFixture;

// With nothing stored, the service starts in Arabic and right-to-left, sets the default QLocale to
// Arabic, and writes no "locale" entry.
TEST_F(LocaleServiceTest, FirstStartIsArabicRightToLeftAndWritesNothing)
{
    LocaleService service(*m_store);
    EXPECT_EQ(service.locale(), "ar");
    EXPECT_TRUE(service.isArabic());
    EXPECT_EQ(service.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(QLocale().language(), QLocale::Arabic);
    EXPECT_EQ(service.text(QStringLiteral("app_tagline")), QStringLiteral("محاسبة بسيطة وموثوقة"));
    EXPECT_FALSE(m_store->contains(QStringLiteral("locale")));
}

// Each toggle stores its result at once and emits localeChanged, so two toggles give two signals
// and leave "ar" stored.
TEST_F(LocaleServiceTest, TogglingTwiceReturnsToArabicAndLeavesArStored)
{
    LocaleService service(*m_store);
    QSignalSpy changed(&service, &LocaleService::localeChanged);

    service.toggleLocale();
    EXPECT_EQ(service.locale(), "en");
    EXPECT_FALSE(service.isArabic());
    EXPECT_EQ(service.layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_EQ(m_store->text(QStringLiteral("locale")), "en");
    EXPECT_EQ(service.text(QStringLiteral("app_tagline")), QStringLiteral("Simple, reliable accounting"));
    // textMap is what QML binds, so it must hold the texts of the current language.
    EXPECT_EQ(service.textMap().value(QStringLiteral("app_tagline")).toString(), QStringLiteral("Simple, reliable accounting"));

    service.toggleLocale();
    EXPECT_EQ(service.locale(), "ar");
    EXPECT_TRUE(service.isArabic());
    EXPECT_EQ(service.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(QLocale().language(), QLocale::Arabic);
    EXPECT_EQ(m_store->text(QStringLiteral("locale")), "ar");

    EXPECT_EQ(changed.count(), 2);
    // What QML binds follows the language.
    EXPECT_EQ(service.textMap().value(QStringLiteral("app_tagline")).toString(), QStringLiteral("محاسبة بسيطة وموثوقة"));
}

// Choosing Arabic while already Arabic stores "ar" but emits no localeChanged.
TEST_F(LocaleServiceTest, ChoosingTheCurrentLanguageStoresItWithoutAChange)
{
    LocaleService service(*m_store);
    QSignalSpy changed(&service, &LocaleService::localeChanged);
    service.setArabic();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(m_store->text(QStringLiteral("locale")), "ar");
}

// The inner block destroys the service before the store is reopened, as a restart does.
TEST_F(LocaleServiceTest, ChoiceSurvivesARestart)
{
    {
        LocaleService service(*m_store);
        service.setEnglish();
    }
    reopenStore();
    // The default is forced to Arabic, so English after the restart can only come from the stored
    // value.
    QLocale::setDefault(QLocale(QLocale::Arabic));
    LocaleService restarted(*m_store);
    EXPECT_EQ(restarted.locale(), "en");
    EXPECT_FALSE(restarted.isArabic());
    EXPECT_EQ(restarted.layoutDirection(), Qt::LeftToRight);
    // A stored value is applied at start, not only on change.
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_EQ(restarted.text(QStringLiteral("nav_home")), "Home");
}

// locale() returns the stored code as it stands, such as "ar_EG" or "fr", while Arabic or not is
// decided by its language part.
TEST_F(LocaleServiceTest, StoredCodesDecideLanguageAndDirection)
{
    struct Case
    {
        const char *stored;
        bool arabic;
        const char *tagline;
    };
    const Case cases[] = {
        {"ar", true, "محاسبة بسيطة وموثوقة"},
        {"en", false, "Simple, reliable accounting"},
        {"ar_EG", true, "محاسبة بسيطة وموثوقة"},
        {"fr", false, "Simple, reliable accounting"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // The same store is reused; each row overwrites the entry that the previous row's toggle
        // wrote.
        m_store->setText(QStringLiteral("locale"), QString::fromUtf8(c.stored));
        LocaleService service(*m_store);
        EXPECT_EQ(service.locale(), c.stored);
        EXPECT_EQ(service.isArabic(), c.arabic);
        EXPECT_EQ(service.layoutDirection(), c.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(service.text(QStringLiteral("app_tagline")), QString::fromUtf8(c.tagline));
        // Toggling from any non-Arabic language goes to Arabic.
        service.toggleLocale();
        // Arabic toggles to "en", and any other stored code toggles to "ar".
        EXPECT_EQ(service.locale(), c.arabic ? "en" : "ar");
    }
}

// languageCode drops the country part and maps old codes to their current ones, so "in_ID" becomes
// "id" and "ar_EG" becomes "ar".
TEST(LocaleLanguageCodeTest, DeprecatedCodesAreReplacedBeforeComparing)
{
    const std::pair<const char *, const char *> cases[] = {
        {"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"},
        {"no", "nb"}, {"ar", "ar"}, {"ar_EG", "ar"}, {"en", "en"}, {"in_ID", "id"},
    };
    for (const auto &[code, expected] : cases)
        EXPECT_EQ(LocaleService::languageCode(QString::fromUtf8(code)), expected) << code;
}

// The application direction turns on each switch itself, with no event loop run in between.
TEST_F(LocaleServiceTest, SwitchingTurnsTheApplicationDirectionAtOnce)
{
    if (!guiApp())
        GTEST_SKIP() << "needs a QGuiApplication";
    LocaleService service(*m_store);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    service.setEnglish();
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    service.setArabic();
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
}

// ---------------------------------------------------------------------------------------------------
// Theme mode

using ThemeServiceTest = SettingsFixture;

// With nothing stored, the mode is System, darkness follows systemPrefersDark, and no "theme_mode"
// entry is written.
TEST_F(ThemeServiceTest, FirstStartFollowsTheSystemAndWritesNothing)
{
    ThemeService service(*m_store);
    EXPECT_EQ(service.mode(), ThemeService::Mode::System);
    EXPECT_EQ(service.modeName(), "system");
    EXPECT_EQ(service.isDark(), ThemeService::systemPrefersDark());
    EXPECT_FALSE(m_store->contains(QStringLiteral("theme_mode")));
}

// Only the exact lowercase names "light", "dark" and "system" match; "Dark", "blue" and an empty
// value all give System.
TEST_F(ThemeServiceTest, StoredValuesGiveTheirModeAndAnythingElseSystem)
{
    const std::pair<const char *, ThemeService::Mode> cases[] = {
        {"light", ThemeService::Mode::Light}, {"dark", ThemeService::Mode::Dark},
        {"system", ThemeService::Mode::System}, {"blue", ThemeService::Mode::System},
        {"", ThemeService::Mode::System}, {"Dark", ThemeService::Mode::System},
    };
    for (const auto &[stored, mode] : cases) {
        m_store->setText(QStringLiteral("theme_mode"), QString::fromUtf8(stored));
        ThemeService service(*m_store);
        EXPECT_EQ(service.mode(), mode) << stored;
    }
}

// Setters are taken as member-function pointers so one loop covers every mode; the store is
// shared, so each row starts from the mode the previous row stored.
TEST_F(ThemeServiceTest, EveryChoiceIsStoredAndSurvivesARestart)
{
    using Setter = void (ThemeService::*)();
    const std::tuple<Setter, const char *, ThemeService::Mode> cases[] = {
        {&ThemeService::setDark, "dark", ThemeService::Mode::Dark},
        {&ThemeService::setLight, "light", ThemeService::Mode::Light},
        {&ThemeService::setSystem, "system", ThemeService::Mode::System},
    };
    for (const auto &[setter, name, mode] : cases) {
        SCOPED_TRACE(name);
        {
            ThemeService service(*m_store);
            (service.*setter)();
            EXPECT_EQ(service.mode(), mode);
            EXPECT_EQ(m_store->text(QStringLiteral("theme_mode")), name);
        }
        reopenStore();
        ThemeService restarted(*m_store);
        EXPECT_EQ(restarted.mode(), mode);
    }
}

// Each real change emits modeChanged and isDarkChanged once; a second setDark changes nothing and
// emits nothing.
TEST_F(ThemeServiceTest, ExplicitModesDecideDarknessAndSignalOnlyChanges)
{
    m_store->setText(QStringLiteral("theme_mode"), QStringLiteral("light"));
    ThemeService service(*m_store);
    QSignalSpy modeChanged(&service, &ThemeService::modeChanged);
    QSignalSpy darkChanged(&service, &ThemeService::isDarkChanged);
    ASSERT_FALSE(service.isDark());

    service.setDark();
    EXPECT_TRUE(service.isDark());
    EXPECT_EQ(modeChanged.count(), 1);
    EXPECT_EQ(darkChanged.count(), 1);

    service.setDark();
    EXPECT_EQ(modeChanged.count(), 1);
    EXPECT_EQ(darkChanged.count(), 1);

    service.setLight();
    EXPECT_FALSE(service.isDark());
    EXPECT_EQ(modeChanged.count(), 2);
    EXPECT_EQ(darkChanged.count(), 2);
}

// In System mode darkness follows the Window colour of the application palette, and it is updated
// as soon as setPalette is called.
TEST_F(ThemeServiceTest, SystemModeFollowsThePlatformPalette)
{
    if (!guiApp())
        GTEST_SKIP() << "needs a QGuiApplication";
    const QPalette saved = QGuiApplication::palette();
    QPalette lightPalette = saved;
    lightPalette.setColor(QPalette::Window, Qt::white);
    QPalette darkPalette = saved;
    darkPalette.setColor(QPalette::Window, QColor(0x12, 0x16, 0x19));
    QGuiApplication::setPalette(lightPalette);

    ThemeService service(*m_store);
    ASSERT_EQ(service.mode(), ThemeService::Mode::System);
    ASSERT_FALSE(service.isDark());
    QSignalSpy darkChanged(&service, &ThemeService::isDarkChanged);

    QGuiApplication::setPalette(darkPalette);
    EXPECT_TRUE(service.isDark());
    EXPECT_EQ(darkChanged.count(), 1);

    // An explicit light mode ignores the platform.
    service.setLight();
    EXPECT_FALSE(service.isDark());
    EXPECT_EQ(darkChanged.count(), 2);

    // Puts back the palette taken at the start of the test.
    QGuiApplication::setPalette(saved);
}

// ---------------------------------------------------------------------------------------------------
// Looks

// WCAG 2 contrast of two opaque colours: 1 (the same) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    // Each sRGB channel is made linear, divided by 12.92 at or below 0.03928 and raised to 2.4
    // above it, and the results are weighted 0.2126, 0.7152 and 0.0722 into relative luminance.
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance plus 0.05 over the darker plus 0.05: black on white gives (1 + 0.05) /
    // (0 + 0.05) = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text colour on every surface it is drawn on reads at AA level (4.5:1 for text below 18 points), and
// field outlines and the brand green as a control colour reach the 3:1 of interface components.
TEST(AppThemeTest, TextOnEverySurfaceMeetsAaContrast)
{
    // Pointers to ThemeLook colour members let one table check both looks.
    struct Pair
    {
        const char *name;
        QColor ThemeLook::*foreground;
        QColor ThemeLook::*background;
        double minimum;
    };
    const Pair pairs[] = {
        {"text on background", &ThemeLook::text, &ThemeLook::background, 4.5},
        {"text on surface", &ThemeLook::text, &ThemeLook::surface, 4.5},
        {"text on input fill", &ThemeLook::text, &ThemeLook::inputFill, 4.5},
        {"muted text on background", &ThemeLook::mutedText, &ThemeLook::background, 4.5},
        {"muted text on surface", &ThemeLook::mutedText, &ThemeLook::surface, 4.5},
        {"muted text on input fill", &ThemeLook::mutedText, &ThemeLook::inputFill, 4.5},
        {"text on primary", &ThemeLook::onPrimary, &ThemeLook::primary, 4.5},
        {"error on background", &ThemeLook::error, &ThemeLook::background, 4.5},
        {"error on surface", &ThemeLook::error, &ThemeLook::surface, 4.5},
        {"primary control on background", &ThemeLook::primary, &ThemeLook::background, 3.0},
        {"primary control on surface", &ThemeLook::primary, &ThemeLook::surface, 3.0},
    };
    // Both the light and the dark look must pass every pair.
    for (const ThemeLook &look : {AppTheme::lightLook(), AppTheme::darkLook()}) {
        for (const Pair &pair : pairs) {
            const double ratio = contrast(look.*pair.foreground, look.*pair.background);
            EXPECT_GE(ratio, pair.minimum) << pair.name << (look.isDark ? " (dark): " : " (light): ") << ratio;
        }
    }
    EXPECT_FALSE(AppTheme::lightLook().isDark);
    EXPECT_TRUE(AppTheme::darkLook().isDark);
    // The brand green of the light look stays the one the shop knows.
    EXPECT_EQ(AppTheme::lightLook().primary, QColor(0x00, 0x84, 0x5B));
}

TEST(AppThemeTest, TextStylesShapesAndFont)
{
    // muted picks the expected colour: mutedText when set, text otherwise.
    struct Style
    {
        const char *name;
        TextStyle TextStyles::*member;
        int size;
        int weight;
        qreal lineHeight;
        qreal letterSpacing;
        bool muted;
    };
    const Style styles[] = {
        {"displayLarge", &TextStyles::displayLarge, 24, 700, 1.3, 0, false},
        {"displayMedium", &TextStyles::displayMedium, 22, 700, 1.3, 0, false},
        {"displaySmall", &TextStyles::displaySmall, 20, 600, 1.35, 0, false},
        {"headlineLarge", &TextStyles::headlineLarge, 20, 600, 1.35, 0, false},
        {"headlineMedium", &TextStyles::headlineMedium, 16, 600, 1.4, 0, false},
        {"headlineSmall", &TextStyles::headlineSmall, 15, 600, 1.4, 0, false},
        {"titleLarge", &TextStyles::titleLarge, 16, 600, 1.4, 0, false},
        {"titleMedium", &TextStyles::titleMedium, 14, 500, 1.5, 0, false},
        {"titleSmall", &TextStyles::titleSmall, 13, 500, 1.5, 0, false},
        {"bodyLarge", &TextStyles::bodyLarge, 16, 400, 1.5, 0, false},
        {"bodyMedium", &TextStyles::bodyMedium, 14, 400, 1.5, 0, false},
        {"bodySmall", &TextStyles::bodySmall, 12, 400, 1.4, 0, true},
        {"labelLarge", &TextStyles::labelLarge, 14, 500, 1.3, 0.3, false},
        {"labelMedium", &TextStyles::labelMedium, 12, 500, 1.3, 0.3, true},
        {"labelSmall", &TextStyles::labelSmall, 10, 500, 1.3, 0.3, true},
    };
    // Font family, radii and focus border width must match in both looks.
    for (const ThemeLook &look : {AppTheme::lightLook(), AppTheme::darkLook()}) {
        EXPECT_EQ(look.fontFamily, "Cairo");
        EXPECT_EQ(look.controlRadius, 8);
        EXPECT_EQ(look.cardRadius, 10);
        EXPECT_DOUBLE_EQ(look.focusedBorderWidth, 1.5);
        for (const Style &expected : styles) {
            SCOPED_TRACE(std::string(expected.name) + (look.isDark ? " dark" : " light"));
            const TextStyle &s = look.textStyles.*expected.member;
            EXPECT_EQ(s.size, expected.size);
            EXPECT_EQ(s.weight, expected.weight);
            EXPECT_DOUBLE_EQ(s.lineHeight, expected.lineHeight);
            EXPECT_DOUBLE_EQ(s.letterSpacing, expected.letterSpacing);
            EXPECT_EQ(s.muted, expected.muted);
            EXPECT_EQ(s.color, expected.muted ? look.mutedText : look.text);
            const QFont font = s.font();
            EXPECT_EQ(font.family(), "Cairo");
            EXPECT_EQ(font.pixelSize(), expected.size);
            // QFont weights are the same numbers as the table's weights (400, 500, 600, 700), so
            // they are compared as integers.
            EXPECT_EQ(static_cast<int>(font.weight()), expected.weight);
        }
    }
}

// QML reads the looks through the meta-object system; a property missing there is invisible to it.
TEST(AppThemeTest, CurrentLookIsReadableThroughPropertiesAndFollowsTheMode)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SettingsStore store(dir.filePath(QStringLiteral("settings.ini")));
    store.setText(QStringLiteral("theme_mode"), QStringLiteral("light"));
    ThemeService themeService(store);
    AppTheme theme(&themeService);
    QSignalSpy currentChanged(&theme, &AppTheme::currentChanged);

    // Walks a property path: the first step reads a QObject property of the theme, later steps
    // read gadget properties through the value's meta-object. A missing meta-object or property
    // gives an invalid QVariant, so the comparison fails instead of crashing. For example
    // {"current", "textStyles", "bodyMedium", "size"} goes through the current look, then its text
    // styles, then bodyMedium, to 14.
    const auto readPath = [&theme](const QList<QByteArray> &path) {
        QVariant value = theme.property(path.first());
        for (qsizetype i = 1; i < path.size() && value.isValid(); ++i) {
            const QMetaObject *meta = value.metaType().metaObject();
            if (!meta)
                return QVariant();
            const int index = meta->indexOfProperty(path[i]);
            if (index < 0)
                return QVariant();
            value = meta->property(index).readOnGadget(value.constData());
        }
        return value;
    };

    EXPECT_EQ(readPath({"current", "primary"}).value<QColor>(), QColor(0x00, 0x84, 0x5B));
    EXPECT_EQ(readPath({"current", "textStyles", "bodyMedium", "size"}).toInt(), 14);
    EXPECT_EQ(readPath({"current", "textStyles", "labelSmall", "color"}).value<QColor>(), QColor(0x59, 0x69, 0x8D));
    // The "dark" property gives the dark look even while the mode is light.
    EXPECT_EQ(readPath({"dark", "background"}).value<QColor>(), QColor(0x12, 0x16, 0x19));
    EXPECT_EQ(readPath({"current", "cardRadius"}).toInt(), 10);
    EXPECT_EQ(readPath({"fontFamily"}).toString(), "Cairo");

    // Switching to dark emits currentChanged once, and current then reads the dark look's values.
    themeService.setDark();
    EXPECT_EQ(currentChanged.count(), 1);
    EXPECT_TRUE(readPath({"current", "isDark"}).toBool());
    EXPECT_EQ(readPath({"current", "primary"}).value<QColor>(), QColor(0x2D, 0x85, 0x70));
}

} // namespace
