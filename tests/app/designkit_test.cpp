/*
 * Loads the QML design blocks into a real QQuickWindow, backed by a temporary settings store and
 * the locale, theme and notice services, then drives them with keys, clicks and resizes. The
 * fixture builds the service registry and a fresh QQmlEngine for each test. It wraps QML snippets
 * in a root Item whose mirroring follows the language and finds items by objectName. TearDown
 * releases root, window and engine before unhooking the registry. Suites cover leaving a form
 * frame, its button tooltips, the table's switch to stacked rows, stat-card columns, toasts, field
 * accessibility, and a gallery drawn in each language, theme and width.
 */
#include "app/designrules.h"
#include "support/testpaths.h"
#include "app/qmltypes.h"

#include "core/documents/fonts.h"
#include "core/settings/apptheme.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "startup/serviceregistry.h"

#include <QAccessible>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QtMath>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <memory>
#include <set>

namespace marqen::test {
namespace {

// The blocks drawn in a real window, as a screen uses them, with the registered services behind them.
class DesignKitTest : public ::testing::Test
{
protected:
    // gtest calls this once per suite, and each derived fixture class is its own suite; the
    // function-local static makes the style call run only once per process.
    static void SetUpTestSuite()
    {
        // The program's look; it has to be chosen once, before the first control is loaded in this process.
        static const bool styled = [] {
            QQuickStyle::setStyle(QStringLiteral("Material"));
            return true;
        }();
        Q_UNUSED(styled);
        // Text is laid out in the interface font at 14 px, the size the width and truncation
        // checks are measured against.
        documents::loadInterfaceFont();
        QFont font(documents::kInterfaceFontFamily);
        font.setPixelSize(14);
        QGuiApplication::setFont(font);
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Settings go to a file in this test's own temporary folder, and the locale and theme
        // services are built on that store, so each test starts from a new settings file.
        auto &settings =
            m_registry.put(std::make_unique<settings::SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini"))));
        m_registry.put(std::make_unique<settings::LocaleService>(settings));
        m_registry.put(std::make_unique<settings::ThemeService>(settings));
        m_registry.put(std::make_unique<settings::NoticeService>());
        // The registry is handed to the QML side before the engine is created and before any
        // component is loaded.
        app::setQmlServiceRegistry(&m_registry);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(qmlImportDir());
        // Engine warnings are kept, so the gallery test can fail on any of them.
        QObject::connect(m_engine.get(), &QQmlEngine::warnings, [this](const QList<QQmlError> &warnings) {
            for (const QQmlError &w : warnings)
                m_warnings << w.toString();
        });
    }
    void TearDown() override
    {
        // Torn down in reverse order of creation: the root item and window go before the engine
        // that built them. The registry is unhooked and emptied only after that.
        m_root.reset();
        m_window.reset();
        m_engine.reset();
        app::setQmlServiceRegistry(nullptr);
        m_registry.clear();
    }

    // Shows `body` (QML items) in a right-to-left window of that size; the root is an Item named "root".
    QQuickItem *show(const QByteArray &body, QSize size, const QUrl &url = QUrl(QStringLiteral("qrc:/test/Screen.qml")))
    {
        // The snippet becomes the body of an Item with the common imports; LayoutMirroring bound
        // to LocaleService.isArabic mirrors it and all its children in Arabic.
        const QByteArray source = "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport Marqen.App\n"
                                  "Item {\n id: root\n anchors.fill: parent\n"
                                  " LayoutMirroring.enabled: LocaleService.isArabic\n"
                                  " LayoutMirroring.childrenInherit: true\n"
                                  + body + "\n}\n";
        return showComponent(source, url, size);
    }

    // An empty source loads the file at url; otherwise url only serves as the component's base
    // URL.
    QQuickItem *showComponent(const QByteArray &source, const QUrl &url, QSize size)
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(size);
        m_window->setColor(pageColour());
        QQmlComponent component(m_engine.get());
        if (source.isEmpty())
            component.loadUrl(url);
        else
            component.setData(source, url);
        // m_root takes ownership of the created item. A failed load puts the component's errors
        // into the failed expectation and returns nullptr.
        m_root.reset(qobject_cast<QQuickItem *>(component.create()));
        EXPECT_TRUE(m_root) << component.errorString().toStdString();
        if (!m_root)
            return nullptr;
        // setParentItem sets only the visual parent, so the QObject is still owned by m_root.
        m_root->setParentItem(m_window->contentItem());
        m_root->setSize(size);
        m_window->show();
        // Key events such as Escape go to the active window, hence the waits for both exposure and
        // activation.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        settle();
        return m_root.get();
    }

    // The current theme's background, so the window behind the blocks takes the page colour of
    // whichever theme is set.
    QColor pageColour()
    {
        return settings::AppTheme(&m_registry.get<settings::ThemeService>()).current().background;
    }

    // Resizes the window and root together, then lets layouts catch up.
    void resize(QSize size)
    {
        m_window->resize(size);
        m_root->setSize(size);
        settle();
    }

    // Lets bindings, layouts and one frame run.
    void settle()
    {
        QCoreApplication::processEvents();
        // The short wait lets a frame render, and the second processEvents handles whatever that
        // frame queued.
        QTest::qWait(20);
        QCoreApplication::processEvents();
    }

    // Depth-first, parent before children. Returns the first item named name, which can be from
    // itself, or nullptr.
    static QQuickItem *find(QQuickItem *from, const QString &name)
    {
        if (from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems())
            if (QQuickItem *found = find(child, name))
                return found;
        return nullptr;
    }
    // Collects every match in the same depth-first order, appending to out without clearing it.
    static void findAll(QQuickItem *from, const QString &name, QList<QQuickItem *> &out)
    {
        if (from->objectName() == name)
            out << from;
        for (QQuickItem *child : from->childItems())
            findAll(child, name, out);
    }
    // Searches the whole window and records a failure naming the item when it is absent; callers
    // still ASSERT before using the result.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = find(m_window->contentItem(), name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // Centre of the item in window coordinates, where QTest clicks land.
    static QPoint centreOf(const QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    QTemporaryDir m_dir;
    startup::ServiceRegistry m_registry;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    QStringList m_warnings;
};

// A form frame whose busy flag is reachable from the root through the alias, so tests toggle it
// with root->setProperty("busy", ...).
const QByteArray kBusyForm = R"(
    property alias busy: frame.busy
    AccountingFormFrame {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        title: "دفعة جديدة"
        maximumWidth: 560
        TextField { placeholderText: "المبلغ" }
        footer: [ Button { text: "حفظ" } ]
    }
)";

// The five ways a user can try to leave a form frame.
enum class Leave { Escape, SystemBack, CloseButton, BackButton, TapOutside };

struct LeaveCase
{
    const char *name;
    Leave how;
    QSize window;
};

void PrintTo(const LeaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class FormFrameLeaveTest : public DesignKitTest, public ::testing::WithParamInterface<LeaveCase>
{
protected:
    // Sends one leave gesture, then settles so the frame has reacted before signals are counted.
    // TapOutside clicks near the window's top-left corner, which the test takes to be outside the
    // sheet.
    void leave(Leave how)
    {
        switch (how) {
        case Leave::Escape:
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
            break;
        case Leave::SystemBack:
            QTest::keyClick(m_window.get(), Qt::Key_Back);
            break;
        case Leave::CloseButton:
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(item(QStringLiteral("formCloseButton"))));
            break;
        case Leave::BackButton:
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, centreOf(item(QStringLiteral("formBackButton"))));
            break;
        case Leave::TapOutside:
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(8, 8));
            break;
        }
        settle();
    }
};

TEST_P(FormFrameLeaveTest, StaysOpenWhileBusyAndAsksToGoBackOtherwise)
{
    const LeaveCase &c = GetParam();
    QQuickItem *root = show(kBusyForm, c.window);
    ASSERT_TRUE(root);
    QObject *frame = item(QStringLiteral("frame"));
    ASSERT_TRUE(frame);
    // fullPage is expected below 600 px wide; the cases at 599 and 600 check both sides of that
    // line.
    EXPECT_EQ(frame->property("fullPage").toBool(), c.window.width() < 600);
    // The frame is a QML type, so its signal is watched through the string signature.
    QSignalSpy backRequested(frame, SIGNAL(backRequested()));

    root->setProperty("busy", true);
    settle();
    leave(c.how);
    // While busy, no gesture may emit backRequested; once idle, the same gesture must emit it
    // exactly once.
    EXPECT_EQ(backRequested.count(), 0) << "left a busy form";

    root->setProperty("busy", false);
    settle();
    leave(c.how);
    EXPECT_EQ(backRequested.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(DesignKit, FormFrameLeaveTest,
                         ::testing::Values(LeaveCase{"EscapeOnTheDialog", Leave::Escape, {1024, 700}},
                                           LeaveCase{"SystemBackOnThePage", Leave::SystemBack, {390, 844}},
                                           LeaveCase{"CloseButtonOfTheDialog", Leave::CloseButton, {600, 700}},
                                           LeaveCase{"BackButtonOfThePage", Leave::BackButton, {599, 700}},
                                           LeaveCase{"TapOnTheDimmedPage", Leave::TapOutside, {1024, 700}}),
                         [](const auto &info) { return std::string(info.param.name); });

// Which frame button should show at a given window size, and its tooltip in one language.
struct FrameButtonCase
{
    const char *name;
    bool arabic;
    QSize window;
    const char *button;
    const char *tooltip;
};

void PrintTo(const FrameButtonCase &c, std::ostream *os)
{
    *os << c.name;
}

class FormFrameButtonTest : public DesignKitTest, public ::testing::WithParamInterface<FrameButtonCase>
{};

// The frame's icon buttons are read out by their tooltip, in the language of the moment.
TEST_P(FormFrameButtonTest, NamesItsLeaveButtonInTheCurrentLanguage)
{
    const FrameButtonCase &c = GetParam();
    auto &locale = m_registry.get<settings::LocaleService>();
    // The language is set before show, so the frame is built in it.
    c.arabic ? locale.setArabic() : locale.setEnglish();
    ASSERT_TRUE(show(kBusyForm, c.window));
    QQuickItem *button = item(QString::fromLatin1(c.button));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("toolTipText").toString(), QString::fromUtf8(c.tooltip));
}

INSTANTIATE_TEST_SUITE_P(
    DesignKit, FormFrameButtonTest,
    ::testing::Values(FrameButtonCase{"BackOnThePageInArabic", true, {390, 844}, "formBackButton", "رجوع"},
                      FrameButtonCase{"BackOnThePageInEnglish", false, {390, 844}, "formBackButton", "Back"},
                      FrameButtonCase{"CloseOnTheDialogInArabic", true, {1024, 700}, "formCloseButton", "إغلاق"},
                      FrameButtonCase{"CloseOnTheDialogInEnglish", false, {1024, 700}, "formCloseButton", "Close"}),
    [](const auto &info) { return std::string(info.param.name); });

// A click just inside the sheet's top edge, at its horizontal centre, must not count as a tap
// outside.
TEST_F(DesignKitTest, AFormDialogTapInsideDoesNotLeave)
{
    ASSERT_TRUE(show(kBusyForm, {1024, 700}));
    QSignalSpy backRequested(item(QStringLiteral("frame")), SIGNAL(backRequested()));
    QQuickItem *sheet = item(QStringLiteral("formSheet"));
    ASSERT_TRUE(sheet);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, sheet->mapToScene(QPointF(sheet->width() / 2, 4)).toPoint());
    settle();
    EXPECT_EQ(backRequested.count(), 0);
}

// Expected table layout for a window width: stacked rows or a wide table, and whether the wide one
// scrolls sideways.
struct TableCase
{
    int windowWidth;
    bool stacked;
    bool scrollsSideways;
};

void PrintTo(const TableCase &c, std::ostream *os)
{
    *os << c.windowWidth << " px";
}

class DesignTableTest : public DesignKitTest, public ::testing::WithParamInterface<TableCase>
{};

TEST_P(DesignTableTest, IsATableFrom600WideAndStackedBelow)
{
    const TableCase &c = GetParam();
    ASSERT_TRUE(show(R"(
        DesignTable {
            anchors.left: parent.left
            anchors.right: parent.right
            columns: ["العميل", "الرصيد", ""]
            rows: [["أحمد علي", "1,200.00 ج.م", "فتح"], ["سلمى حسن", "0.00 ج.م", "فتح"]]
            minimumWidth: 700
        }
    )",
                     {c.windowWidth, 600}));
    QQuickItem *wide = item(QStringLiteral("designTableWide"));
    QQuickItem *stacked = item(QStringLiteral("designTableStacked"));
    ASSERT_TRUE(wide && stacked);
    EXPECT_EQ(wide->isVisible(), !c.stacked);
    EXPECT_EQ(stacked->isVisible(), c.stacked);
    if (!c.stacked) {
        // At 600 px the table's 700 px minimum is wider than the window, so its content overflows
        // and scrolls; at 1024 px it fits.
        EXPECT_EQ(wide->property("contentWidth").toReal() > wide->width(), c.scrollsSideways);
    }
}

// 599 and 600 straddle the switch from stacked rows to the wide table.
INSTANTIATE_TEST_SUITE_P(DesignKit, DesignTableTest,
                         ::testing::Values(TableCase{599, true, false}, TableCase{600, false, true},
                                           TableCase{1024, false, false}),
                         [](const auto &info) { return "Window" + std::to_string(info.param.windowWidth); });

// A stats grid gridWidth wide holding cards cards, and the column count DesignRules should pick
// for it.
struct StatsCase
{
    const char *name;
    QSize window;
    int gridWidth;
    int cards;
    int columns;
};

void PrintTo(const StatsCase &c, std::ostream *os)
{
    *os << c.name;
}

class DesignStatsTest : public DesignKitTest, public ::testing::WithParamInterface<StatsCase>
{};

TEST_P(DesignStatsTest, LaysOutTheColumnsTheRulesChoose)
{
    const StatsCase &c = GetParam();
    // The Repeater inside DesignStats makes the cards, each named "card" so findAll can gather
    // them.
    const QByteArray body = "DesignStats { objectName: \"stats\"; width: " + QByteArray::number(c.gridWidth) +
                            "\n Repeater { model: " + QByteArray::number(c.cards) +
                            "\n DesignStat { objectName: \"card\"; label: \"العملاء\"; value: \"12\"; iconName: "
                            "\"group\" } } }";
    ASSERT_TRUE(show(body, c.window));
    QList<QQuickItem *> cards;
    findAll(m_window->contentItem(), QStringLiteral("card"), cards);
    ASSERT_EQ(cards.size(), c.cards);

    // Cards in one row share a y. Rounding first stops sub-pixel differences from splitting one
    // row into two.
    std::set<int> rows;
    for (const QQuickItem *card : cards) {
        rows.insert(qRound(card->y()));
        // Each card's width must be within 1 px of what DesignRules gives for this grid width and
        // column count.
        EXPECT_NEAR(card->width(), app::DesignRules::statsCardWidth(c.gridWidth, c.columns), 1.0);
    }
    // The expected row count is cards divided by columns, rounded up: 6 cards in 3 columns make 2
    // rows, 4 cards in 1 column make 4 rows.
    EXPECT_EQ(int(rows.size()), (c.cards + c.columns - 1) / c.columns);
}

// Six cards drop from 6 to 3 to 2 columns as the grid narrows from 1200 to 800 to 500 px. At 350
// px, three cards share one row while four take two rows of two.
INSTANTIATE_TEST_SUITE_P(DesignKit, DesignStatsTest,
                         ::testing::Values(StatsCase{"SixCards1200Wide", {1280, 800}, 1200, 6, 6},
                                           StatsCase{"SixCards800Wide", {1280, 800}, 800, 6, 3},
                                           StatsCase{"SixCards500Wide", {1280, 800}, 500, 6, 2},
                                           StatsCase{"NarrowThreeCards350Wide", {390, 800}, 350, 3, 3},
                                           StatsCase{"NarrowFourCards350Wide", {390, 800}, 350, 4, 2},
                                           StatsCase{"Narrow250Wide", {390, 800}, 250, 4, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// A success notice shows one toast with the success title, the message, and the light look's
// success colour.
TEST_F(DesignKitTest, ToastShowsEachNoticeWithItsTitleAndColour)
{
    ASSERT_TRUE(show("AppToast { anchors.fill: parent }", {390, 844}));
    auto &notices = m_registry.get<settings::NoticeService>();
    const settings::ThemeLook look = settings::AppTheme::lightLook();

    notices.showSuccessSnack(QStringLiteral("تم حفظ الفاتورة"));
    settle();
    QQuickItem *toast = item(QStringLiteral("toast"));
    ASSERT_TRUE(toast);
    EXPECT_EQ(item(QStringLiteral("toastTitle"))->property("text").toString(), QStringLiteral("تم بنجاح"));
    EXPECT_EQ(item(QStringLiteral("toastMessage"))->property("text").toString(), QStringLiteral("تم حفظ الفاتورة"));
    EXPECT_EQ(toast->property("color").value<QColor>(), look.toastSuccess);

    notices.showErrorSnack(QStringLiteral("تعذر الحفظ"));
    notices.showInfo(QStringLiteral("جارٍ الطباعة"));
    notices.showInfo(QStringLiteral("اكتمل الاستيراد"));
    settle();
    // Three at most: the oldest gives way, the newest stands last.
    QList<QQuickItem *> toasts;
    findAll(m_window->contentItem(), QStringLiteral("toast"), toasts);
    ASSERT_EQ(toasts.size(), 3);
    // Sorted top to bottom: with the success toast gone, the error toast comes first and the
    // second info toast comes last, carrying the info title.
    std::sort(toasts.begin(), toasts.end(), [](auto *a, auto *b) { return a->y() < b->y(); });
    EXPECT_EQ(toasts[0]->property("color").value<QColor>(), look.toastError);
    EXPECT_EQ(toasts[2]->property("color").value<QColor>(), look.toastInfo);
    EXPECT_EQ(find(toasts[2], QStringLiteral("toastTitle"))->property("text").toString(), QStringLiteral("تنبيه"));
}

// LabeledField gives its field the LabeledField's own 300 px width and passes the label to the
// field's accessible name, with the editable-text role.
TEST_F(DesignKitTest, LabeledFieldNamesItsFieldForScreenReaders)
{
    ASSERT_TRUE(show(R"(
        LabeledField {
            width: 300
            label: "اسم العميل"
            TextField { objectName: "field" }
        }
    )",
                     {390, 300}));
    QQuickItem *field = item(QStringLiteral("field"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->width(), 300);
    // What a screen reader is told about the field.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("اسم العميل"));
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
}

// One gallery picture: language, theme and window width.
struct GalleryCase
{
    const char *name;
    bool arabic;
    bool dark;
    int width;
};

void PrintTo(const GalleryCase &c, std::ostream *os)
{
    *os << c.name;
}

class DesignKitGalleryTest : public DesignKitTest, public ::testing::WithParamInterface<GalleryCase>
{
protected:
    // Texts that are cut off where they stand: elided, or wider than the block that holds them.
    static void collectCutTexts(QQuickItem *item, QStringList &out)
    {
        // A hidden item's whole subtree is skipped, so only text a user could see is counted.
        if (!item->isVisible())
            return;
        // Items without a truncated property read as false and are not collected.
        if (item->property("truncated").toBool())
            out << item->property("text").toString();
        for (QQuickItem *child : item->childItems())
            collectCutTexts(child, out);
    }
};

// Draws every block and, when MARQEN_GALLERY_DIR names a folder, saves the picture there to be looked at.
TEST_P(DesignKitGalleryTest, DrawsEveryBlockWithoutWarningsOrCutTexts)
{
    const GalleryCase &c = GetParam();
    auto &locale = m_registry.get<settings::LocaleService>();
    auto &theme = m_registry.get<settings::ThemeService>();
    c.arabic ? locale.setArabic() : locale.setEnglish();
    c.dark ? theme.setDark() : theme.setLight();

    // The gallery is a QML file loaded from disk; the language and theme were set just before, so
    // it opens in them.
    QQuickItem *root = showComponent({}, QUrl::fromLocalFile(galleryQml()), {c.width, 800});
    ASSERT_TRUE(root);
    auto &notices = m_registry.get<settings::NoticeService>();
    // Three notices put a toast of each kind on screen alongside the other blocks.
    notices.showSuccessSnack(c.arabic ? QStringLiteral("تم حفظ الفاتورة") : QStringLiteral("Invoice saved"));
    notices.showErrorSnack(c.arabic ? QStringLiteral("تعذر الاتصال بالخادم") : QStringLiteral("Server unreachable"));
    notices.showInfo(c.arabic ? QStringLiteral("جارٍ تجهيز الطباعة") : QStringLiteral("Preparing to print"));
    // Grows the window to the gallery's full implicit height, rounded up, so every block is laid
    // out and ends up in the picture.
    resize({c.width, qCeil(root->implicitHeight())});

    EXPECT_TRUE(m_warnings.isEmpty()) << m_warnings.join(QLatin1Char('\n')).toStdString();
    QStringList cut;
    collectCutTexts(root, cut);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(" | ")).toStdString();

    // Without the variable nothing is written. With it, the folder is created as needed and each
    // case saves a PNG under its own name.
    const QString dir = qEnvironmentVariable("MARQEN_GALLERY_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QImage picture = m_window->grabWindow();
        EXPECT_TRUE(picture.save(QDir(dir).filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"))));
    }
}

// Both languages and both themes at widths of 390 and 1280 px.
INSTANTIATE_TEST_SUITE_P(DesignKit, DesignKitGalleryTest,
                         ::testing::Values(GalleryCase{"ar_light_390", true, false, 390},
                                           GalleryCase{"ar_dark_390", true, true, 390},
                                           GalleryCase{"en_light_390", false, false, 390},
                                           GalleryCase{"en_dark_390", false, true, 390},
                                           GalleryCase{"ar_light_1280", true, false, 1280},
                                           GalleryCase{"ar_dark_1280", true, true, 1280},
                                           GalleryCase{"en_light_1280", false, false, 1280},
                                           GalleryCase{"en_dark_1280", false, true, 1280}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
