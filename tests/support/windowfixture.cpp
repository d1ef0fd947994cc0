/*
 * Builds the program's window for one test. SetUp creates an AppInstance over the fixture's
 * temporary folder with the test backend's config, lets a subclass swap services through
 * prepareRegistry, and then prepares the root. open loads that root into a fresh QML engine at a
 * route and records the engine's warnings. The lookup helpers walk the visual item tree from the
 * window's content item, pruning invisible subtrees, and shown repeats that walk through
 * waitUntil. grab saves screenshots only when an environment variable names a folder.
 */
#include "support/windowfixture.h"

#include "app/approot.h"
#include "core/documents/documentprinter.h"
#include "core/documents/documentsharer.h"
#include "core/documents/pdfservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "startup/bindings.h"
#include "startup/serviceregistry.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"

namespace marqen::test {

void WindowFixture::SetUp()
{
    // ASSERT returns from SetUp at once, so an invalid folder leaves m_app null and the root
    // unprepared.
    ASSERT_TRUE(m_dir.isValid());
    m_app = std::make_unique<AppInstance>(m_dir.path(), BackendEnv::instance().config());
    prepareRegistry(m_app->registry());
    app::prepareRoot(m_app->registry());
}

void WindowFixture::TearDown()
{
    m_engine.reset();
    m_app.reset();
}

void WindowFixture::useDocumentStandIns(startup::ServiceRegistry &registry,
                                        std::shared_ptr<documents::DocumentPrinter> printer,
                                        std::shared_ptr<documents::DocumentSharer> sharer)
{
    registry.remove<documents::PdfService>();
    registry.remove<documents::DocumentPlatform>();
    registry.put(std::make_unique<documents::DocumentPlatform>(documents::DocumentPlatform{printer, sharer}));
    registry.put(std::make_unique<documents::PdfService>(registry.get<settings::SettingsStore>(),
                                                         [] { return std::optional<QString>(); }, printer, sharer));
}

void WindowFixture::open(const QString &route, const QVariantMap &args, QSize size, bool guard)
{
    app::RootOptions options;
    options.initialRoute = route;
    options.initialArgs = args;
    options.size = size;
    options.guard = guard;
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The connection is made before loadRoot, so warnings raised while the root itself loads are
    // captured too.
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, m_engine.get(), [this](const QList<QQmlError> &warnings) {
        for (const QQmlError &warning : warnings)
            m_qmlWarnings << warning.toString();
    });
    m_window = app::loadRoot(*m_engine, m_app->registry(), options);
    // A fatal assertion only returns from open; the test body goes on with m_window null.
    ASSERT_NE(m_window, nullptr);
}

void WindowFixture::collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    // An invisible item ends the walk down that branch, so its children are never matched even if
    // they are themselves set visible.
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        found << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, found);
}

QQuickItem *WindowFixture::find(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    collect(item, name, found);
    // value(0) yields null on an empty list, which is the "none" result.
    return found.value(0);
}

QList<QQuickItem *> WindowFixture::shownItems(const QString &name) const
{
    QList<QQuickItem *> found;
    collect(m_window->contentItem(), name, found);
    return found;
}

QQuickItem *WindowFixture::shown(const QString &name, int timeoutMs)
{
    QQuickItem *found = nullptr;
    // The boolean from waitUntil is ignored: found keeps the last poll's result, which stays null
    // when time runs out. Each poll walks the whole scene again.
    waitUntil(
        [&] {
            found = shownItems(name).value(0);
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

void WindowFixture::grab(const QString &name)
{
    const QString folder = qEnvironmentVariable("MARQEN_SCREEN_GRABS");
    if (folder.isEmpty())
        return;
    auto &locale = m_app->registry().get<settings::LocaleService>();
    auto &theme = m_app->registry().get<settings::ThemeService>();
    // Four images in the order ar-light, ar-dark, en-light, en-dark. Each waits 400 ms of events,
    // so the new language and look are drawn before the grab.
    for (const bool arabic : {true, false}) {
        arabic ? locale.setArabic() : locale.setEnglish();
        for (const bool dark : {false, true}) {
            dark ? theme.setDark() : theme.setLight();
            settle(400);
            m_window->grabWindow().save(QStringLiteral("%1/%2-%3-%4.png")
                                            .arg(folder, name, arabic ? QStringLiteral("ar") : QStringLiteral("en"),
                                                 dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
    // This restores the Arabic, light state that later steps of the test expect.
    locale.setArabic();
    theme.setLight();
    settle(200);
}

} // namespace marqen::test
