/*
 * Prepares and loads the root QML window. prepareRoot registers the navigator and gives QML the
 * service registry, and must run before loadRoot. loadRoot sets the navigator's guard, installs
 * ToolkitTexts and passes the initial properties. It then loads either MarqenApp.qml or
 * EmptyWindow.qml. ToolkitTexts is a child of the engine, so its translators are removed when the
 * engine is destroyed.
 */
#include "app/approot.h"

#include "app/qmltypes.h"
#include "app/shell/navigator.h"
#include "core/settings/localeservice.h"
#include "startup/serviceregistry.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTranslator>

#include <memory>

Q_LOGGING_CATEGORY(lcRoot, "marqen.start")

namespace marqen::app {

namespace {

// Qt's own words (dialog buttons, date pickers, text field menus) in the program's language, switched live.
class ToolkitTexts final : public QObject
{
public:
    // Parented to the engine, which deletes it; the destructor then removes the translators it
    // installed.
    ToolkitTexts(settings::LocaleService &locale, QQmlApplicationEngine &engine)
        : QObject(&engine)
        , m_locale(locale)
        , m_engine(engine)
    {
        connect(&m_locale, &settings::LocaleService::localeChanged, this, &ToolkitTexts::apply);
        // Applied once at construction for the current language, then again on every
        // localeChanged.
        apply();
    }

    ~ToolkitTexts() override { unload(); }

private:
    // Each translator is removed from the application before the vector's unique_ptrs delete it.
    void unload()
    {
        for (auto &translator : m_translators)
            QCoreApplication::removeTranslator(translator.get());
        m_translators.clear();
    }

    // Drops the previous catalogs first, so switching back to English leaves only Qt's built-in
    // texts.
    void apply()
    {
        unload();
        const QString language = settings::LocaleService::languageCode(m_locale.locale());
        // Qt speaks English by itself.
        if (language != QLatin1String("en")) {
            const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
            for (const char *catalog : {"qtbase", "qtdeclarative"}) {
                auto translator = std::make_unique<QTranslator>();
                // Loads, for example, "qtbase_ar" from Qt's translations folder. A missing catalog
                // is only logged at info level, and the other catalog is still tried.
                if (translator->load(QString::fromLatin1(catalog) + QLatin1Char('_') + language, folder)) {
                    QCoreApplication::installTranslator(translator.get());
                    m_translators.push_back(std::move(translator));
                } else {
                    qCInfo(lcRoot) << "No Qt texts for" << language << "in" << folder;
                }
            }
        }
        // Called for English too, so texts already shown are refreshed after any switch.
        m_engine.retranslate();
    }

    settings::LocaleService &m_locale;
    QQmlApplicationEngine &m_engine;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};

} // namespace

void prepareRoot(startup::ServiceRegistry &registry)
{
    // putIfAbsent keeps an already registered navigator, so a second call does not replace it.
    registry.putIfAbsent<Navigator>([&registry] { return std::make_unique<Navigator>(registry); });
    setQmlServiceRegistry(&registry);
}

QQuickWindow *loadRoot(QQmlApplicationEngine &engine, startup::ServiceRegistry &registry, const RootOptions &options)
{
    registry.get<Navigator>().setGuardEnabled(options.guard);
    // Owned by the engine through its parent pointer.
    new ToolkitTexts(registry.get<settings::LocaleService>(), engine);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QVariantMap properties{{QStringLiteral("initialRoute"), options.initialRoute},
                           {QStringLiteral("initialArgs"), options.initialArgs},
                           {QStringLiteral("visible"), options.visible}};
    // A default-constructed size is empty, so no width or height is passed and the QML window
    // keeps its own size.
    if (!options.size.isEmpty()) {
        properties.insert(QStringLiteral("width"), options.size.width());
        properties.insert(QStringLiteral("height"), options.size.height());
    }
    // The empty window gets only the visible flag and the size.
    if (options.emptyWindow) {
        properties.remove(QStringLiteral("initialRoute"));
        properties.remove(QStringLiteral("initialArgs"));
    }
    // Must come before load, because initial properties apply to the root object as it is created.
    engine.setInitialProperties(properties);
    engine.load(QUrl(options.emptyWindow ? QStringLiteral("qrc:/qt/qml/Marqen/App/qml/EmptyWindow.qml")
                                         : QStringLiteral("qrc:/qt/qml/Marqen/App/qml/MarqenApp.qml")));
    if (engine.rootObjects().isEmpty())
        return nullptr;
    // The first root object, or nullptr when it is not a QQuickWindow.
    return qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
}

} // namespace marqen::app
