// The print dialog's rules and its view model answering the window's print prompt.
#include "app/qmltypes.h"
#include "app/shell/printdialogmodel.h"

#include "core/documents/fonts.h"
#include "core/documents/printwords.h"
#include "core/documents/windowprintprompt.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "startup/serviceregistry.h"
#include "support/testpaths.h"
#include "support/testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::test {
namespace {

using app::PrintDialogModel;
namespace Rules = app::PrintDialogRules;
using documents::InstalledPrinter;
using documents::PrintAnswer;

// Reduces a printer list to its ids, so ordering results can be compared as plain string lists.
QStringList ids(const std::vector<InstalledPrinter> &printers)
{
    QStringList out;
    for (const auto &p : printers)
        out << p.id;
    return out;
}

// The default moves to the front while the others keep their relative order. An empty list and a
// list with no default come back as they were.
TEST(PrintDialogRules, PutsTheSystemDefaultFirstAndKeepsTheRestInOrder)
{
    struct Case
    {
        const char *name;
        std::vector<InstalledPrinter> printers;
        QStringList ordered;
    };
    // Each printer is written as id, description and whether it is the system default.
    const std::vector<Case> cases{
        {"none", {}, {}},
        {"no default", {{"a", "A", false}, {"b", "B", false}}, {"a", "b"}},
        {"default last", {{"a", "A", false}, {"b", "B", false}, {"c", "C", true}}, {"c", "a", "b"}},
        {"default in the middle", {{"a", "A", false}, {"b", "B", true}, {"c", "C", false}}, {"b", "a", "c"}},
        {"default already first", {{"a", "A", true}, {"b", "B", false}}, {"a", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(Rules::ordered(c.printers)), c.ordered) << c.name;
}

TEST(PrintDialogRules, KeepsCopiesBetweenOneAndNinetyNine)
{
    // Typed values below 1 become 1, and values above 99 become 99, however far out they are.
    const std::vector<std::pair<int, int>> cases{{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {99, 99}, {100, 99}, {100000, 99}};
    for (const auto &[typed, kept] : cases)
        EXPECT_EQ(Rules::clampCopies(typed), kept) << typed;
}

TEST(PrintDialogRules, CopiesAreWrittenInWesternDigitsAndReadInEither)
{
    EXPECT_EQ(Rules::copiesText(1), QStringLiteral("1"));
    EXPECT_EQ(Rules::copiesText(12), QStringLiteral("12"));
    // The reader trims spaces and accepts Arabic-Indic digits: "١٢" reads as 12. It clamps like
    // clampCopies, so "0" becomes 1 and "150" becomes 99. Empty or non-digit text gives no value,
    // not a copy count.
    const std::vector<std::pair<QString, std::optional<int>>> typed{
        {QStringLiteral("3"), 3},           {QStringLiteral(" 12 "), 12},      {QStringLiteral("٣"), 3},
        {QStringLiteral("١٢"), 12},         {QStringLiteral("0"), 1},          {QStringLiteral("٠"), 1},
        {QStringLiteral("150"), 99},        {QStringLiteral(""), std::nullopt}, {QStringLiteral("x"), std::nullopt},
    };
    for (const auto &[text, copies] : typed)
        EXPECT_EQ(Rules::copiesFromText(text), copies) << text.toStdString();
}

TEST(PrintDialogRules, LabelsAndPaperInBothLanguages)
{
    struct Case
    {
        const char *name;
        QString got;
        QString expected;
    };
    const InstalledPrinter office{"office", "Office Laser", true};
    // A printer with an empty description, used to show that its label falls back to the id.
    const InstalledPrinter bare{"ipp-thermal", "", false};
    // The 58 and 80 mm rolls are named by width alone, whatever their length. A sheet of 210 by
    // 297 mm is named A4. Any other size is written as width × height, each rounded to whole
    // millimetres: 100.2 × 149.6 becomes 100 × 150.
    const std::vector<Case> cases{
        {"default, Arabic", Rules::label(office, true), QStringLiteral("Office Laser (افتراضية)")},
        {"default, English", Rules::label(office, false), QStringLiteral("Office Laser (default)")},
        {"no description: its id", Rules::label(bare, true), QStringLiteral("ipp-thermal")},
        {"58 mm roll", documents::PrintWords::paper({58, 216}, true), QStringLiteral("58 مم")},
        {"80 mm roll, English", documents::PrintWords::paper({80, 420}, false), QStringLiteral("80 mm")},
        {"A4", documents::PrintWords::paper({210, 297}, true), QStringLiteral("A4")},
        {"another size", documents::PrintWords::paper({100.2, 149.6}, true), QStringLiteral("100 × 150 مم")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
}

// The members are built in declaration order: the temporary folder before the settings file inside
// it, the settings before the locale, and the prompt and locale before the model that takes both.
// Reordering them would hand the model, locale or settings an object that is not yet built.
class PrintDialogModelTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    settings::SettingsStore m_settings{m_dir.filePath(QStringLiteral("settings.ini"))};
    settings::LocaleService m_locale{m_settings};
    documents::WindowPrintPrompt m_prompt;
    PrintDialogModel m_model{m_prompt, m_locale};

    // Asks the prompt; `act` plays the user once the dialog has loaded the question.
    PrintAnswer ask(documents::PrintQuestion question, std::function<void()> act)
    {
        // Loads the model as the question is asked. It then queues `act` on the event loop instead
        // of calling it inside the signal, so the user's moves happen after the prompt has
        // finished asking.
        auto connection = QObject::connect(&m_prompt, &documents::WindowPrintPrompt::printAsked, &m_prompt, [&] {
            m_model.load();
            QTimer::singleShot(0, &m_prompt, act);
        });
        // When `act` ends without accepting, cancelling or saving, the ask never gets an answer.
        PrintAnswer answer = run(m_prompt.ask(std::move(question)));
        // The lambda holds `act` by reference, and `act` ends with this call. Without the
        // disconnect, the next question's signal would reach this stale lambda.
        QObject::disconnect(connection);
        return answer;
    }
};

TEST_F(PrintDialogModelTest, ChoosesTheDefaultAndAnswersWithTheChosenPrinterAndCopies)
{
    m_locale.setArabic();
    documents::PrintQuestion question;
    // Counter is the default, so it is listed first and preselected.
    question.printers = {{"a", "Kitchen", false}, {"b", "Counter", true}, {"c", "Office", false}};
    question.pageMillimetres = {80, 204};
    // A saved printer that is no longer installed adds a warning naming it.
    question.unavailablePrinter = QStringLiteral("old-thermal");
    QSignalSpy copies(&m_model, &PrintDialogModel::copiesChanged);

    const PrintAnswer answer = ask(question, [&] {
        EXPECT_EQ(m_model.printerLabels(),
                  (QStringList{QStringLiteral("Counter (افتراضية)"), QStringLiteral("Kitchen"), QStringLiteral("Office")}));
        EXPECT_EQ(m_model.printerIndex(), 0);
        EXPECT_EQ(m_model.copies(), 1);
        EXPECT_TRUE(m_model.hasPrinters());
        EXPECT_EQ(m_model.paperText(), QStringLiteral("80 مم"));
        // The printer name sits between the Unicode isolate marks U+2068 and U+2069, so a Latin
        // name keeps its own direction inside the Arabic sentence.
        EXPECT_EQ(m_model.unavailableText(),
                  QStringLiteral("الطابعة المحفوظة «\u2068old-thermal\u2069» لم تعد مثبتة على هذا الجهاز. اختر طابعة أخرى."));
        // 150 is clamped to 99 as soon as it is set.
        m_model.setCopies(150);
        EXPECT_EQ(m_model.copies(), 99);
        m_model.setCopies(2);
        // The list order is Counter, Kitchen, Office, so the clamped index 2 is Office, whose id
        // is "c".
        m_model.setPrinterIndex(7); // past the end: the last one
        EXPECT_EQ(m_model.printerIndex(), 2);
        m_model.accept();
    });
    EXPECT_EQ(answer.kind, PrintAnswer::Kind::Print);
    EXPECT_EQ(answer.printerId, QStringLiteral("c"));
    EXPECT_EQ(answer.copies, 2);

    // The next question starts afresh, in the language now shown.
    m_locale.setEnglish();
    question.unavailablePrinter.clear();
    // The earlier choice of Office and two copies does not carry over: the default and one copy
    // come back.
    const PrintAnswer cancelled = ask(question, [&] {
        EXPECT_EQ(m_model.copies(), 1);
        EXPECT_EQ(m_model.printerIndex(), 0);
        EXPECT_EQ(m_model.printerLabels().first(), QStringLiteral("Counter (default)"));
        // The dialog's words come as a map keyed by name, here in English after the switch.
        EXPECT_EQ(m_model.texts().value(QStringLiteral("print")).toString(), QStringLiteral("Print"));
        EXPECT_TRUE(m_model.unavailableText().isEmpty());
        m_model.cancel();
    });
    EXPECT_EQ(cancelled.kind, PrintAnswer::Kind::Cancel);
}

TEST_F(PrintDialogModelTest, WithoutPrintersOffersOnlySavingThePdf)
{
    m_locale.setArabic();
    documents::PrintQuestion question;
    question.pageMillimetres = {210, 297};
    struct Case
    {
        const char *name;
        std::function<void()> act;
        PrintAnswer::Kind kind;
    };
    // Without printers, only saving the PDF gives an answer other than Cancel.
    const std::vector<Case> cases{
        {"save the PDF", [&] { m_model.saveInstead(); }, PrintAnswer::Kind::SaveInstead},
        // Enter on the dialog with nothing to print on prints nothing.
        {"print pressed anyway", [&] { m_model.accept(); }, PrintAnswer::Kind::Cancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PrintAnswer answer = ask(question, [&] {
            EXPECT_FALSE(m_model.hasPrinters());
            // With no printers, the index is -1 and the id is empty, not a stale earlier choice.
            EXPECT_EQ(m_model.printerIndex(), -1);
            EXPECT_TRUE(m_model.printerId().isEmpty());
            EXPECT_EQ(m_model.texts().value(QStringLiteral("no_printer")).toString(),
                      QStringLiteral("لا توجد طابعة مثبتة"));
            c.act();
        });
        EXPECT_EQ(answer.kind, c.kind);
    }
}

// The dialog itself, in a window: in the program's look and language, answered by keyboard alone.
struct ScreenCase
{
    const char *name;
    bool arabic;
    bool dark;
    int width;
    bool printers;
};

void PrintTo(const ScreenCase &c, std::ostream *os)
{
    *os << c.name;
}

class PrintDialogScreenTest : public ::testing::TestWithParam<ScreenCase>
{
protected:
    // The Controls style must be chosen before any QML control is created. The static flag makes
    // it run once per process, however many times the suite is set up.
    static void SetUpTestSuite()
    {
        // The interface font at 14 pixels becomes the application font, so the dialog is laid out
        // in the program's own type.
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Material"));
            return true;
        }();
        Q_UNUSED(styled);
        documents::loadInterfaceFont();
        QFont font(documents::kInterfaceFontFamily);
        font.setPixelSize(14);
        QGuiApplication::setFont(font);
    }

    // The QML side reaches these services through the registry, so every service and the registry
    // hookup must exist before the engine creates any item.
    void SetUp() override
    {
        // The settings store goes in first, because the locale and theme services are built on it.
        auto &store = m_registry.put(std::make_unique<settings::SettingsStore>(m_dir.filePath(QStringLiteral("s.ini"))));
        m_registry.put(std::make_unique<settings::LocaleService>(store));
        m_registry.put(std::make_unique<settings::ThemeService>(store));
        m_registry.put(std::make_unique<settings::NoticeService>());
        m_registry.put(std::make_unique<documents::WindowPrintPrompt>());
        app::setQmlServiceRegistry(&m_registry);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(qmlImportDir());
    }

    // Tears down in reverse: the items first, then the window and the engine, and only then the
    // registry they read from.
    void TearDown() override
    {
        m_root.reset();
        m_window.reset();
        m_engine.reset();
        app::setQmlServiceRegistry(nullptr);
        m_registry.clear();
    }

    void show(QSize size)
    {
        // The root mirrors its layout in Arabic and paints the theme's background, so both the
        // keyboard checks and the saved pictures see the real direction and colours.
        const QByteArray source = "import QtQuick\nimport Marqen.App\nItem {\n anchors.fill: parent\n"
                                  " LayoutMirroring.enabled: LocaleService.isArabic\n"
                                  " LayoutMirroring.childrenInherit: true\n"
                                  " Rectangle { anchors.fill: parent; color: AppTheme.current.background }\n"
                                  " PrintDialog {}\n}\n";
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        QQmlComponent component(m_engine.get());
        // The URL only names the inline source for error messages and relative imports.
        component.setData(source, QUrl(QStringLiteral("qrc:/test/PrintScreen.qml")));
        m_root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(m_root) << component.errorString().toStdString();
        // The root is created without a parent, so it is attached to the window and sized by hand.
        m_root->setParentItem(m_window->contentItem());
        m_root->setSize(size);
        m_window->show();
        // The window must be shown and active, or the key clicks below would not reach the dialog.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    // A depth-first search by object name that returns only a visible item. A hidden control
    // therefore counts as absent, which the no-printer case uses for the print button.
    static QQuickItem *find(QQuickItem *from, const QString &name)
    {
        if (!from)
            return nullptr;
        if (from->objectName() == name && from->isVisible())
            return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = find(child, name))
                return found;
        return nullptr;
    }

    // Whether the dialog has finished opening (its transition ended and its first control focused).
    bool dialogOpened() const
    {
        // The dialog's "opened" property is read through the object found by name.
        const QObject *dialog = m_root ? m_root->findChild<QObject *>(QStringLiteral("printDialog")) : nullptr;
        return dialog && dialog->property("opened").toBool();
    }

    // Waits for the named item to become visible. If it never does, found stays null and the
    // caller's assertion fails.
    QQuickItem *shown(const QString &name)
    {
        QQuickItem *found = nullptr;
        waitUntil([&] { return (found = find(m_window->contentItem(), name)) != nullptr; });
        return found;
    }

    QTemporaryDir m_dir;
    startup::ServiceRegistry m_registry;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
};

TEST_P(PrintDialogScreenTest, AsksInTheProgramsLookAndAnswersByKeyboard)
{
    const ScreenCase c = GetParam();
    auto &locale = m_registry.get<settings::LocaleService>();
    c.arabic ? locale.setArabic() : locale.setEnglish();
    auto &theme = m_registry.get<settings::ThemeService>();
    c.dark ? theme.setDark() : theme.setLight();
    show({c.width, 844});
    auto &prompt = m_registry.get<documents::WindowPrintPrompt>();

    documents::PrintQuestion question;
    if (c.printers)
        question.printers = {{"office", "Office Laser", false}, {"MarqenPDF", "MarqenPDF", true}};
    question.pageMillimetres = {80, 204};
    question.unavailablePrinter = c.printers ? QStringLiteral("old-thermal") : QString();
    // The question is asked but not yet waited on. The dialog opens while the checks below wait.
    auto asking = prompt.ask(question);

    if (c.printers) {
        QQuickItem *choice = shown(QStringLiteral("printerChoice"));
        ASSERT_TRUE(choice);
        // MarqenPDF is the default, so it is listed first and shown as the selected printer.
        EXPECT_EQ(choice->property("displayText").toString(),
                  c.arabic ? QStringLiteral("MarqenPDF (افتراضية)") : QStringLiteral("MarqenPDF (default)"));
        QQuickItem *paper = shown(QStringLiteral("printPaper"));
        ASSERT_TRUE(paper);
        EXPECT_EQ(paper->property("text").toString(), c.arabic ? QStringLiteral("80 مم") : QStringLiteral("80 mm"));
        EXPECT_TRUE(shown(QStringLiteral("printUnavailable")));
    } else {
        QQuickItem *none = shown(QStringLiteral("noPrinter"));
        ASSERT_TRUE(none);
        EXPECT_EQ(none->property("text").toString(),
                  c.arabic ? QStringLiteral("لا توجد طابعة مثبتة") : QStringLiteral("No printer is installed"));
        EXPECT_TRUE(shown(QStringLiteral("printSavePdf")));
        // Without printers, no visible print button exists at all.
        EXPECT_FALSE(find(m_window->contentItem(), QStringLiteral("printAccept")));
    }
    // Keys go where the focus is once the opening transition has ended: the printer, or "save PDF" without one.
    ASSERT_TRUE(waitUntil([&] { return dialogOpened(); }));
    QQuickItem *first = shown(c.printers ? QStringLiteral("printerChoice") : QStringLiteral("printSavePdf"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return first->hasActiveFocus(); }));
    if (c.printers) {
        // The drop-down's arrow sits at the end of the field: on the left in Arabic, on the right in English.
        auto *arrow = first->property("indicator").value<QQuickItem *>();
        ASSERT_TRUE(arrow);
        // Only a field wider than two arrows leaves the arrow wholly in one half, so the side
        // check below means something.
        ASSERT_GT(first->width(), 2 * arrow->width());
        const qreal arrowMiddle = arrow->x() + arrow->width() / 2;
        // The arrow's middle lies in the left half only in Arabic.
        EXPECT_EQ(arrowMiddle < first->width() / 2, c.arabic) << "arrow at " << arrowMiddle << " of " << first->width();
    }
    // When the environment names a folder, each case saves a picture of its window there under the
    // case name.
    const QString dir = qEnvironmentVariable("MARQEN_GALLERY_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(m_window->grabWindow().save(
            QDir(dir).filePath(QStringLiteral("print-dialog-%1.png").arg(QLatin1String(c.name)))));
    }

    if (!c.printers) {
        // Enter on the focused "حفظ PDF".
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        EXPECT_EQ(run(std::move(asking)).kind, PrintAnswer::Kind::SaveInstead);
        return;
    }
    // Keyboard alone: from the printer to the copies (one more), to "cancel", to "print", Enter.
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    // Up raises the copies from 1 to 2.
    QTest::keyClick(m_window.get(), Qt::Key_Up);
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    const PrintAnswer printed = run(std::move(asking));
    EXPECT_EQ(printed.kind, PrintAnswer::Kind::Print);
    EXPECT_EQ(printed.printerId, QStringLiteral("MarqenPDF"));
    EXPECT_EQ(printed.copies, 2);

    // Escape cancels.
    ASSERT_TRUE(waitUntil([&] { return !dialogOpened(); }));
    auto again = prompt.ask(question);
    ASSERT_TRUE(waitUntil([&] { return dialogOpened(); }));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_EQ(run(std::move(again)).kind, PrintAnswer::Kind::Cancel);
}

// These names already use only letters, digits and underscores, so they serve as test names as
// they stand.
INSTANTIATE_TEST_SUITE_P(PrintDialog, PrintDialogScreenTest,
                         ::testing::Values(ScreenCase{"ar_light_390", true, false, 390, true},
                                           ScreenCase{"en_dark_1280", false, true, 1280, true},
                                           ScreenCase{"ar_dark_1280", true, true, 1280, true},
                                           ScreenCase{"en_light_390", false, false, 390, true},
                                           ScreenCase{"ar_dark_no_printer_390", true, true, 390, false},
                                           ScreenCase{"en_light_no_printer_1280", false, false, 1280, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
