/*
 * Checks that QML importing `Marqen.App` reaches the services held in the registry given to
 * `setQmlServiceRegistry`, and that its bindings follow those services' changes. The fixture fills
 * a fresh registry with a settings store on an ini file in a temporary folder, plus locale and
 * theme services built on that store. It publishes the registry before it makes the engine. On
 * teardown it destroys the engine before unpublishing and clearing the registry. Tests compile
 * inline QML through `create()` and read the resulting object's properties, or check that a type
 * refuses to be made from QML.
 */
#include "app/qmltypes.h"
#include "support/testpaths.h"

#include "core/settings/localeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "startup/serviceregistry.h"
#include "support/testsupport.h"

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace marqen::test {
namespace {

// What a screen binds, written as a screen would, against the registered services.
const char *const kBindings = R"(
import QtQml
import Marqen.App

QtObject {
    property string tagline: LocaleService.texts.app_tagline
    property bool rightToLeft: LocaleService.layoutDirection === Qt.RightToLeft
    property string money: Money.formatMinor(123456)
    property var primary: AppTheme.current.primary
    property bool dark: ThemeService.isDark
}
)";

class QmlTypesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The store is put first and its reference kept, because the locale and theme services are
        // built on it.
        auto &settings =
            m_registry.put(std::make_unique<settings::SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini"))));
        m_registry.put(std::make_unique<settings::LocaleService>(settings));
        m_registry.put(std::make_unique<settings::ThemeService>(settings));
        app::setQmlServiceRegistry(&m_registry);
        m_engine = std::make_unique<QQmlEngine>();
        m_engine->addImportPath(qmlImportDir());
    }
    void TearDown() override
    {
        m_engine.reset();
        app::setQmlServiceRegistry(nullptr);
        m_registry.clear();
    }

    // Uses `EXPECT` because gtest's `ASSERT` cannot be used in a function that returns a value; on
    // failure it logs the component's errors and returns null, so callers still `ASSERT` on the
    // pointer.
    std::unique_ptr<QObject> create(const char *source)
    {
        QQmlComponent component(m_engine.get());
        // The URL only names the inline source for error messages and relative lookups; no file is
        // read from it.
        component.setData(source, QUrl(QStringLiteral("qrc:/test/Bindings.qml")));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    QTemporaryDir m_dir;
    startup::ServiceRegistry m_registry;
    std::unique_ptr<QQmlEngine> m_engine;
};

TEST_F(QmlTypesTest, ScreensBindToTheRegisteredServicesAndFollowTheirChanges)
{
    const auto object = create(kBindings);
    ASSERT_TRUE(object);
    // A new settings file gives the Arabic texts, right-to-left layout and the light theme's
    // primary colour; the money string must match the C++ formatter for the same 123456 minor
    // units.
    EXPECT_EQ(object->property("tagline").toString(), QStringLiteral("محاسبة بسيطة وموثوقة"));
    EXPECT_TRUE(object->property("rightToLeft").toBool());
    EXPECT_EQ(object->property("money").toString(), base::MoneyUtils::formatMinor(123456));
    EXPECT_EQ(object->property("primary").value<QColor>(), QColor(0x00, 0x84, 0x5B));

    // A binding re-evaluates when the language changes: no restart, no revision counter.
    m_registry.get<settings::LocaleService>().setEnglish();
    EXPECT_EQ(object->property("tagline").toString(), QStringLiteral("Simple, reliable accounting"));
    EXPECT_FALSE(object->property("rightToLeft").toBool());

    m_registry.get<settings::ThemeService>().setDark();
    EXPECT_TRUE(object->property("dark").toBool());
    // Switching to dark changes both `isDark` and `AppTheme.current`, so the primary colour read
    // through the theme moves to the dark palette's value.
    EXPECT_EQ(object->property("primary").value<QColor>(), QColor(0x2D, 0x85, 0x70));
}

// Importing the type is accepted, but creating it from QML must fail with the type's own message
// naming the route's binding as its maker.
TEST_F(QmlTypesTest, ControllersAreTypedButOnlyBindingsCreateThem)
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQml\nimport Marqen.App\nInvoiceFormController {}\n",
                      QUrl(QStringLiteral("qrc:/test/Create.qml")));
    EXPECT_EQ(component.create(), nullptr);
    EXPECT_TRUE(component.errorString().contains(QStringLiteral("Created by the route's binding")))
        << component.errorString().toStdString();
}

} // namespace
} // namespace marqen::test
