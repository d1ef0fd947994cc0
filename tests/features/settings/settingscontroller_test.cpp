// The business profile as the settings screen edits it: what loads, what saving writes or refuses, the logo's
// size limit and the printer drop-down's selection.
#include "features/settings/settingscontroller.h"

#include "core/documents/documentprinter.h"
#include "core/documents/documentsharer.h"
#include "core/documents/pdfservice.h"
#include "core/settings/businessprofile.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace marqen::test {
namespace {

using settings::BusinessProfile;
using settings::NoticeService;
using settings::SettingsController;

// Fake printer. It lists whatever printers the test sets, records each direct job as
// "printerId:name", throws PrintError when refuse is set, and answers the print dialog with
// answer.
class ListedPrinters final : public documents::DocumentPrinter
{
public:
    std::vector<documents::InstalledPrinter> printers;
    [[nodiscard]] std::vector<documents::InstalledPrinter> installedPrinters() const override { return printers; }
    // What the dialog answers; a printer that refuses every job.
    documents::PrintOutcome answer = documents::PrintOutcome::Cancelled;
    bool refuse = false;
    QStringList direct;

    // The trailing int argument is ignored. Only the printer id and the job name are recorded.
    QCoro::Task<> printDirect(QByteArray, QString name, QString printerId, int) override
    {
        if (refuse)
            throw documents::PrintError(QStringLiteral("Counter"), QStringLiteral("not accepting jobs"));
        direct << printerId + QLatin1Char(':') + name;
        co_return;
    }
    QCoro::Task<documents::PrintOutcome> printWithDialog(QByteArray, QString, QString) override
    {
        co_return answer;
    }
};

// Each test gets a fresh temporary folder holding settings.ini, with locale and theme services
// built on that store.
class SettingsControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        store = std::make_unique<settings::SettingsStore>(dir.filePath(QStringLiteral("settings.ini")));
        locale = std::make_unique<settings::LocaleService>(*store);
        theme = std::make_unique<settings::ThemeService>(*store);
        // The printer is shared, not owned, because the controller's Collaborators take a
        // shared_ptr. The test keeps its own handle so it can change the printer list and refuse
        // between cases.
        printer = std::make_shared<ListedPrinters>();
    }

    // Every call builds a new controller, which reads the store as it is at that moment. pdf is
    // left null here; only TestPrintAlwaysAnswers builds a controller with a PdfService.
    std::unique_ptr<SettingsController> make()
    {
        return std::make_unique<SettingsController>(SettingsController::Collaborators{
            .store = *store,
            .notices = notices,
            .locale = *locale,
            .theme = theme.get(),
            .printer = printer,
            .pdf = nullptr,
            .currentUser = [this] { return user; },
            .workspaceName = [this] { return workspace; },
        });
    }

    // Reads the profile stored under the user who is current at the time of the call.
    [[nodiscard]] QVariantMap stored() const { return BusinessProfile::values(*store, user); }

    [[nodiscard]] std::optional<NoticeService::Notice> lastNotice() const
    {
        if (notices.history().isEmpty())
            return std::nullopt;
        return notices.history().constLast();
    }

    // Fills the file with size copies of one byte. Only the length matters, because the logo limit
    // is on size.
    QString writeFile(const QString &name, qsizetype size)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, '\x42'));
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<settings::SettingsStore> store;
    std::unique_ptr<settings::LocaleService> locale;
    std::unique_ptr<settings::ThemeService> theme;
    std::shared_ptr<ListedPrinters> printer;
    NoticeService notices;
    std::optional<QString> user = QStringLiteral("user-1");
    QString workspace;
};

TEST_F(SettingsControllerTest, FieldsLoadFromTheProfileTheSessionOrTheDefaults)
{
    struct Case
    {
        const char *name;
        QVariantMap profile;
        QString workspace;
        QString businessName;
        QString paper;
        bool showLogo;
        QString printer;
    };
    // Defaults are an empty name, A4 paper, logo shown and no printer. With nothing stored the
    // workspace name fills the business name, but a stored name takes precedence over it.
    const std::vector<Case> cases = {
        {"nothing stored, no workspace", {}, {}, {}, QStringLiteral("A4"), true, {}},
        {"nothing stored: the workspace's name", {}, QStringLiteral("Shop W"), QStringLiteral("Shop W"),
         QStringLiteral("A4"), true, {}},
        {"stored name wins over the workspace",
         {{BusinessProfile::kName, QStringLiteral("Stored")}, {BusinessProfile::kPaper, QStringLiteral("58")},
          {BusinessProfile::kShowLogo, false}, {BusinessProfile::kPrinter, QStringLiteral("p-2")}},
         QStringLiteral("Shop W"), QStringLiteral("Stored"), QStringLiteral("58"), false, QStringLiteral("p-2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The profile must be saved before make(), because the controller loads its fields when it
        // is constructed.
        BusinessProfile::save(*store, user, c.profile);
        workspace = c.workspace;
        const auto controller = make();
        EXPECT_EQ(controller->businessName(), c.businessName);
        EXPECT_EQ(controller->paper(), c.paper);
        EXPECT_EQ(controller->showLogo(), c.showLogo);
        EXPECT_EQ(controller->printerText(), c.printer);
    }
}

TEST_F(SettingsControllerTest, SaveWritesAllSevenEntriesTrimmedOrRefusesAnEmptyName)
{
    struct Case
    {
        const char *name;
        QString businessName;
        QString phone;
        QString address;
        bool saved;
        QString storedName; // when saved
        QString storedPhone;
        QString storedAddress;
    };
    const std::vector<Case> cases = {
        {"plain", QStringLiteral("Shop"), QStringLiteral("0100"), QStringLiteral("Cairo"), true,
         QStringLiteral("Shop"), QStringLiteral("0100"), QStringLiteral("Cairo")},
        {"surrounding spaces are trimmed", QStringLiteral("  Shop A \t"), QStringLiteral(" 0100 "),
         QStringLiteral("\nGiza "), true, QStringLiteral("Shop A"), QStringLiteral("0100"), QStringLiteral("Giza")},
        {"empty name", QString(), QStringLiteral("0100"), QString(), false, {}, {}, {}},
        {"name of spaces only", QStringLiteral("   "), QString(), QString(), false, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BusinessProfile::save(*store, user, {{BusinessProfile::kName, QStringLiteral("Before")}});
        // Cleared so that lastNotice belongs to this round, not an earlier one.
        notices.clearHistory();
        const auto controller = make();
        controller->setBusinessName(c.businessName);
        controller->setPhone(c.phone);
        controller->setAddress(c.address);
        controller->setPaper(QStringLiteral("80"));
        controller->setShowLogo(false);
        EXPECT_EQ(controller->save(), c.saved);
        EXPECT_FALSE(controller->saving());
        const QVariantMap written = stored();
        const auto notice = lastNotice();
        ASSERT_TRUE(notice);
        if (c.saved) {
            // The saved map has eight keys. Printer and logo are among them even though both read
            // back as empty below.
            EXPECT_EQ(written.size(), 8);
            EXPECT_EQ(written.value(BusinessProfile::kDocumentLanguage).toString(), QStringLiteral("en"))
                << "a profile stored before the choice existed keeps printing in English";
            EXPECT_EQ(written.value(BusinessProfile::kName).toString(), c.storedName);
            EXPECT_EQ(written.value(BusinessProfile::kPhone).toString(), c.storedPhone);
            EXPECT_EQ(written.value(BusinessProfile::kAddress).toString(), c.storedAddress);
            EXPECT_EQ(written.value(BusinessProfile::kPaper).toString(), QStringLiteral("80"));
            EXPECT_FALSE(BusinessProfile(written).showLogo());
            EXPECT_FALSE(BusinessProfile(written).printer());
            EXPECT_FALSE(BusinessProfile(written).logoBase64());
            EXPECT_EQ(notice->kind, NoticeService::Kind::Success);
            EXPECT_EQ(notice->message, QStringLiteral("تم حفظ التغييرات على هذا الجهاز"));
        } else {
            EXPECT_EQ(written, (QVariantMap{{BusinessProfile::kName, QStringLiteral("Before")}}));
            EXPECT_EQ(notice->kind, NoticeService::Kind::Error);
            EXPECT_EQ(notice->message, QStringLiteral("اكتب اسم النشاط"));
            EXPECT_EQ(notice->title, QStringLiteral("بيانات النشاط"));
        }
    }
}

// Saving works whether or not someone is signed in; the entry goes under key(who), including the
// key for nobody.
TEST_F(SettingsControllerTest, SaveGoesUnderTheSignedInUsersKey)
{
    for (const std::optional<QString> &who : {std::optional<QString>(), std::optional(QStringLiteral("user-7"))}) {
        SCOPED_TRACE(who.value_or(QStringLiteral("nobody")).toStdString());
        user = who;
        const auto controller = make();
        controller->setBusinessName(QStringLiteral("Mine"));
        ASSERT_TRUE(controller->save());
        EXPECT_EQ(store->map(BusinessProfile::key(who)).value(BusinessProfile::kName).toString(),
                  QStringLiteral("Mine"));
    }
}

TEST_F(SettingsControllerTest, AFailedWriteSaysSoAndKeepsTheFields)
{
    // The store's file is a folder: nothing can be written there.
    const QString blocked = dir.filePath(QStringLiteral("blocked.ini"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    // The locale service is rebuilt on the new store, since the one from SetUp was built on the
    // store being replaced.
    store = std::make_unique<settings::SettingsStore>(blocked);
    locale = std::make_unique<settings::LocaleService>(*store);
    const auto controller = make();
    controller->setBusinessName(QStringLiteral(" Shop "));
    EXPECT_FALSE(controller->save());
    EXPECT_FALSE(controller->saving());
    // A failed write keeps the field exactly as typed, untrimmed spaces included.
    EXPECT_EQ(controller->businessName(), QStringLiteral(" Shop "));
    const auto notice = lastNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->kind, NoticeService::Kind::Error);
    EXPECT_EQ(notice->message, QStringLiteral("تعذر حفظ الإعدادات"));
}

TEST_F(SettingsControllerTest, LogoUpToTwoMebibytesIsTakenLargerIsRefused)
{
    struct Case
    {
        const char *name;
        qsizetype size;
        bool taken;
    };
    // Boundary cases: exactly kMaxLogoBytes is accepted, and one byte more is refused.
    const std::vector<Case> cases = {
        {"small", 1000, true},
        {"exactly 2 MiB", BusinessProfile::kMaxLogoBytes, true},
        {"one byte more", BusinessProfile::kMaxLogoBytes + 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notices.clearHistory();
        const auto controller = make();
        const QString path = writeFile(QStringLiteral("logo.png"), c.size);
        // pickLogo takes the file as a URL string, not a plain path.
        controller->pickLogo(QUrl::fromLocalFile(path).toString());
        if (c.taken) {
            // logoText is the picked file in base64, so decoding it gives back the original byte
            // count.
            EXPECT_EQ(QByteArray::fromBase64(controller->logoText().toLatin1()).size(), c.size);
            EXPECT_TRUE(notices.history().isEmpty());
        } else {
            // A refused picture leaves the controller with no logo.
            EXPECT_FALSE(controller->logo());
            const auto notice = lastNotice();
            ASSERT_TRUE(notice);
            EXPECT_EQ(notice->message, QStringLiteral("اختر صورة أصغر من 2 ميجابايت"));
            EXPECT_EQ(notice->title, QStringLiteral("الشعار"));
        }
        // Only saving stores it: printing keeps the old logo until then.
        EXPECT_FALSE(BusinessProfile(stored()).logoBase64());
    }
}

TEST_F(SettingsControllerTest, NoPickedFileKeepsThePreviousLogo)
{
    BusinessProfile::save(*store, user, {{BusinessProfile::kLogo, QStringLiteral("QUJD")}});
    const auto controller = make();
    // An empty path means no file was picked, so the logo loaded from the store is kept.
    controller->pickLogo(QString());
    EXPECT_EQ(controller->logoText(), QStringLiteral("QUJD"));
}

TEST_F(SettingsControllerTest, StoredPrinterIsSelectedOnlyWhenItIsListed)
{
    struct Case
    {
        const char *name;
        std::optional<QString> stored;
        int index;
    };
    // Two printers are listed. printerIndex is a position in this list, or -1 when the stored id
    // is absent or not listed.
    printer->printers = {{QStringLiteral("p-1"), QStringLiteral("Office"), true},
                         {QStringLiteral("p-2"), QStringLiteral("Counter"), false}};
    const std::vector<Case> cases = {
        {"none stored", std::nullopt, -1},
        {"the second listed", QStringLiteral("p-2"), 1},
        {"no longer installed", QStringLiteral("gone"), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVariantMap profile{{BusinessProfile::kName, QStringLiteral("Shop")}};
        if (c.stored)
            profile.insert(BusinessProfile::kPrinter, *c.stored);
        BusinessProfile::save(*store, user, profile);
        const auto controller = make();
        EXPECT_EQ(controller->printers().size(), 2);
        EXPECT_EQ(controller->printerIndex(), c.index);
        // A printer that is gone is still the one saved back: printing keeps addressing it directly.
        ASSERT_TRUE(controller->save());
        // Saving writes the stored printer back unchanged, including an id that is no longer
        // listed and none at all.
        EXPECT_EQ(BusinessProfile(stored()).printer(), c.stored);
    }
}

TEST_F(SettingsControllerTest, ChoicesChangeOnlyToKnownValues)
{
    const auto controller = make();
    struct Case
    {
        QString paper;
        QString expected;
    };
    // A5 is not an accepted paper size, so the setter leaves 58 in place.
    for (const Case &c : std::vector<Case>{{QStringLiteral("58"), QStringLiteral("58")},
                                           {QStringLiteral("A5"), QStringLiteral("58")},
                                           {QStringLiteral("80"), QStringLiteral("80")},
                                           {QStringLiteral("A4"), QStringLiteral("A4")}}) {
        controller->setPaper(c.paper);
        EXPECT_EQ(controller->paper(), c.expected) << c.paper.toStdString();
    }
    controller->setPrinter(QStringLiteral("p-9"));
    // An empty printer id is ignored and the earlier choice stays.
    controller->setPrinter(QString());
    EXPECT_EQ(controller->printerText(), QStringLiteral("p-9"));
}

TEST(SettingsControllerRules, DocumentsLanguageStartsAsBefore)
{
    struct Case
    {
        const char *name;
        QVariantMap stored;
        bool arabicInterface;
        const char *language;
    };
    // An empty map counts as a new profile and follows the interface language. Any stored map
    // without a language key, or with an unknown value, gives "en".
    const std::vector<Case> cases{
        {"new profile, Arabic interface", {}, true, "ar"},
        {"new profile, English interface", {}, false, "en"},
        {"stored before the choice existed", {{BusinessProfile::kName, QStringLiteral("Shop")}}, true, "en"},
        {"chosen Arabic", {{BusinessProfile::kDocumentLanguage, QStringLiteral("ar")}}, false, "ar"},
        {"chosen English", {{BusinessProfile::kDocumentLanguage, QStringLiteral("en")}}, true, "en"},
        {"unknown value", {{BusinessProfile::kDocumentLanguage, QStringLiteral("fr")}}, true, "en"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SettingsController::initialDocumentLanguage(c.stored, c.arabicInterface), QLatin1String(c.language))
            << c.name;
}

TEST_F(SettingsControllerTest, DocumentsLanguageIsSavedWithTheProfile)
{
    // Arabic is set before make(), so a new profile starts with Arabic documents. The unknown "de"
    // is then ignored.
    locale->setArabic();
    const auto controller = make();
    EXPECT_EQ(controller->documentLanguage(), QStringLiteral("ar"));
    controller->setDocumentLanguage(QStringLiteral("de"));
    EXPECT_EQ(controller->documentLanguage(), QStringLiteral("ar"));
    controller->setDocumentLanguage(QStringLiteral("en"));
    controller->setBusinessName(QStringLiteral("Shop"));
    ASSERT_TRUE(controller->save());
    EXPECT_EQ(BusinessProfile(stored()).documentLanguage(), QStringLiteral("en"));
    // A controller built afterwards loads the saved "en" instead of following the Arabic
    // interface.
    EXPECT_EQ(make()->documentLanguage(), QStringLiteral("en"));
}

// "اختبار الطباعة" always answers: sent, refused with the printer's name, or why the page could not be made; a
// cancelled dialog says nothing.
TEST_F(SettingsControllerTest, TestPrintAlwaysAnswers)
{
    class NoSharer final : public documents::DocumentSharer
    {
    public:
        QCoro::Task<> share(QByteArray, QString, QString, QString) override { co_return; }
    };
    // The PdfService reads the same store and user and prints through the fake printer. Its sharer
    // does nothing.
    documents::PdfService pdf(*store, [this] { return user; }, printer, std::make_shared<NoSharer>());
    printer->printers = {{QStringLiteral("p-1"), QStringLiteral("Counter"), true}};
    struct Case
    {
        const char *name;
        QVariantMap profile;
        bool refuse;
        bool ok;
        std::optional<NoticeService::Kind> kind;
        QString message;
        bool arabic = true;
    };
    // A stored printer sends the test page directly. Without one, the dialog is used, and its
    // default answer Cancelled produces no notice.
    const QVariantMap direct{{BusinessProfile::kName, QStringLiteral("Shop")}, {BusinessProfile::kPrinter, QStringLiteral("p-1")}};
    QVariantMap damaged = direct;
    // A logo that is not valid base64 makes preparing the page fail before anything reaches the
    // printer.
    damaged.insert(BusinessProfile::kLogo, QStringLiteral("not base64 at all!"));
    const std::vector<Case> cases{
        {"printed on the stored printer", direct, false, true, NoticeService::Kind::Success,
         QStringLiteral("أُرسلت صفحة اختبار الطباعة إلى الطابعة")},
        {"the dialog cancelled", {{BusinessProfile::kName, QStringLiteral("Shop")}}, false, true, std::nullopt, {}},
        {"the printer refuses", direct, true, false, NoticeService::Kind::Error,
         QStringLiteral("تعذرت الطباعة على «\u2068Counter\u2069»: \u2068not accepting jobs\u2069")},
        {"a damaged logo", damaged, false, false, NoticeService::Kind::Error,
         QStringLiteral("تعذر تجهيز صفحة الاختبار: Invalid business logo")},
        {"printed, English", direct, false, true, NoticeService::Kind::Success,
         QStringLiteral("The test page was sent to the printer"), false},
        {"the printer refuses, English", direct, true, false, NoticeService::Kind::Error,
         QStringLiteral("Could not print on “Counter”: not accepting jobs"), false},
        {"a damaged logo, English", damaged, false, false, NoticeService::Kind::Error,
         QStringLiteral("Could not prepare the test page: Invalid business logo"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arabic)
            locale->setArabic();
        else
            locale->setEnglish();
        BusinessProfile::save(*store, user, c.profile);
        printer->refuse = c.refuse;
        printer->direct.clear();
        notices.clearHistory();
        auto controller = std::make_unique<SettingsController>(SettingsController::Collaborators{
            .store = *store, .notices = notices, .locale = *locale, .theme = theme.get(), .printer = printer,
            .pdf = &pdf, .currentUser = [this] { return user; }, .workspaceName = [this] { return workspace; }});
        // test::run drives the coroutine to completion and returns its result, which is false only
        // when printing or preparing the page failed.
        EXPECT_EQ(test::run(controller->printTest()), c.ok);
        // A direct job is recorded only when the print succeeded with a notice, which is the
        // stored-printer case; the cancelled dialog records nothing.
        EXPECT_EQ(printer->direct, c.ok && c.kind ? QStringList{QStringLiteral("p-1:Marqen Print Test")} : QStringList());
        if (!c.kind) {
            EXPECT_TRUE(notices.history().isEmpty());
            continue;
        }
        ASSERT_TRUE(lastNotice());
        EXPECT_EQ(lastNotice()->kind, *c.kind);
        EXPECT_EQ(lastNotice()->message, c.message);
    }
}

TEST_F(SettingsControllerTest, LanguageLabelAndNoticesFollowTheLanguage)
{
    // The controller is built before the language is set, so its label and notices follow the
    // locale at the time they are produced.
    const auto controller = make();
    locale->setArabic();
    EXPECT_EQ(controller->localeLabel(), QStringLiteral("العربية"));
    // Toggling switches from Arabic to English, so the notices below come out in English.
    controller->onLanguageToggled();
    EXPECT_FALSE(locale->isArabic());
    EXPECT_EQ(controller->localeLabel(), QStringLiteral("English"));
    controller->setBusinessName(QString());
    controller->save();
    ASSERT_TRUE(lastNotice());
    EXPECT_EQ(lastNotice()->message, QStringLiteral("Enter the business name"));
    EXPECT_EQ(lastNotice()->title, QStringLiteral("Business details"));
    controller->setBusinessName(QStringLiteral("Shop"));
    controller->save();
    ASSERT_TRUE(lastNotice());
    EXPECT_EQ(lastNotice()->message, QStringLiteral("Changes saved on this device"));
    controller->pickLogo(QUrl::fromLocalFile(writeFile(QStringLiteral("big.png"), BusinessProfile::kMaxLogoBytes + 1))
                             .toString());
    ASSERT_TRUE(lastNotice());
    EXPECT_EQ(lastNotice()->message, QStringLiteral("Choose a picture smaller than 2 MB"));
    EXPECT_EQ(lastNotice()->title, QStringLiteral("Logo"));
}

TEST_F(SettingsControllerTest, ThemeButtonsSetTheMode)
{
    const auto controller = make();
    using Mode = settings::ThemeService::Mode;
    const std::vector<std::pair<void (SettingsController::*)(), Mode>> cases = {
        {&SettingsController::onThemeDarkTapped, Mode::Dark},
        {&SettingsController::onThemeSystemTapped, Mode::System},
        {&SettingsController::onThemeLightTapped, Mode::Light},
    };
    // Each button member is called through a member pointer, and the mode it sets is read back
    // from the ThemeService passed in as theme.
    for (const auto &[tap, mode] : cases) {
        (controller.get()->*tap)();
        EXPECT_EQ(theme->mode(), mode);
    }
}

} // namespace
} // namespace marqen::test
