// The C interface of marqenembedder.h over Qt Quick: the engine is the GUI application with the started
// services, the view controller the QML root window. The host owns the message loop, so nothing here runs
// QGuiApplication::exec(); Qt's dispatcher is served by that loop on Windows, and by the caller elsewhere.

#include "app/embedder/marqenembedder.h"

#include "app/approot.h"
#include "core/ledger/databaseservice.h"
#include "startup/bindings.h"
#include "startup/initservices.h"
#include "startup/serviceregistry.h"
#include "core/documents/fonts.h"
#include "core/base/waitfor.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <memory>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

Q_LOGGING_CATEGORY(lcEmbedder, "marqen.embedder")

struct MarqenEngine
{
    // QGuiApplication keeps references to these for its whole life.
    int argc = 1;
    char programName[7] = "marqen";
    char *argv[2] = {programName, nullptr};

    std::unique_ptr<QGuiApplication> application;
    std::unique_ptr<QTimer> deferredDeletes;
    QString assetsPath;
    bool servicesStarted = false;
    std::unique_ptr<QQmlApplicationEngine> qml;
    QPointer<QQuickWindow> window;

    MarqenFrameCallback frameCallback = nullptr;
    void *frameUserData = nullptr;

    ~MarqenEngine()
    {
        deferredDeletes.reset();
        qml.reset();
        if (servicesStarted)
            marqen::startup::ServiceRegistry::global().clear();
        application.reset();
    }

    void runFrameCallback()
    {
        if (MarqenFrameCallback callback = frameCallback) {
            frameCallback = nullptr;
            callback(frameUserData);
        }
    }
};

struct MarqenViewController
{
    std::unique_ptr<MarqenEngine> engine;
};

namespace {

struct ParsedArguments
{
    marqen::startup::StartupOptions startup;
    bool valid = false;
};

// The same options as the launcher's; help and version are answered by the launcher, not inside a window.
ParsedArguments parseArguments(const MarqenProject &project)
{
    QStringList arguments{QStringLiteral("marqen")};
    for (int i = 0; i < project.argument_count; ++i)
        arguments << QString::fromUtf8(project.arguments[i]);

    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("dir"));
    const QCommandLineOption backend(QStringLiteral("backend"), QString(), QStringLiteral("url"));
    const QCommandLineOption backendKey(QStringLiteral("backend-key"), QString(), QStringLiteral("key"));
    QCommandLineParser parser;
    parser.addOptions({dataDir, backend, backendKey});

    ParsedArguments parsed;
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "marqen: %s\n", qPrintable(parser.errorText()));
        return parsed;
    }
    parsed.startup.dataDirectory = parser.value(dataDir);
    if (parser.isSet(backend))
        parsed.startup.backendUrl = parser.value(backend);
    if (parser.isSet(backendKey))
        parsed.startup.backendKey = parser.value(backendKey);
    parsed.valid = true;
    return parsed;
}

} // namespace

extern "C" {

MarqenEngine *marqen_engine_create(const MarqenProject *project)
{
    if (!project)
        return nullptr;
    ParsedArguments parsed = parseArguments(*project);
    if (!parsed.valid)
        return nullptr;

    auto engine = std::make_unique<MarqenEngine>();
    engine->assetsPath = QString::fromUtf8(project->assets_path ? project->assets_path : "");
    // A process that already has its application (a test) keeps it.
    if (!QCoreApplication::instance())
        engine->application = std::make_unique<QGuiApplication>(engine->argc, engine->argv);
    QCoreApplication::setApplicationName(QStringLiteral("Marqen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Marqen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MARQEN_VERSION));

    if (!marqen::documents::loadInterfaceFont())
        qCWarning(lcEmbedder) << "The Cairo font is missing; the system font is used instead";
    QFont font(marqen::documents::kInterfaceFontFamily);
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);

    // Qt deletes deleteLater()'d objects only when one of its own event loops returns, and the host's loop
    // is none of them: they are asked for explicitly.
    engine->deferredDeletes = std::make_unique<QTimer>();
    engine->deferredDeletes->setInterval(200);
    QObject::connect(engine->deferredDeletes.get(), &QTimer::timeout, [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    engine->deferredDeletes->start();

    try {
        auto &registry = marqen::startup::ServiceRegistry::global();
        const marqen::startup::StartupOptions options = parsed.startup;
        marqen::waitFor(marqen::startup::initServices(registry, options));
        marqen::startup::AppBinding::dependencies(registry, options);
        marqen::app::prepareRoot(registry);
    } catch (const std::exception &e) {
        marqen::startup::ServiceRegistry::global().clear();
        std::fprintf(stderr, "marqen: could not start: %s\n", e.what());
        return nullptr;
    }
    engine->servicesStarted = true;
    return engine.release();
}

MarqenViewController *marqen_view_controller_create(int width, int height, MarqenEngine *engine)
{
    std::unique_ptr<MarqenEngine> owned(engine);
    if (!owned || width <= 0 || height <= 0)
        return nullptr;

    owned->qml = std::make_unique<QQmlApplicationEngine>();
    QQmlApplicationEngine &qml = *owned->qml;
    if (const QString deployed = owned->assetsPath + QStringLiteral("/qml"); QDir(deployed).exists())
        qml.addImportPath(deployed);
    marqen::app::RootOptions root;
    // Hidden until the host has made it its child; a root that shows itself would flash up as a window of its own.
    root.visible = false;
    QQuickWindow *window = marqen::app::loadRoot(qml, marqen::startup::ServiceRegistry::global(), root);
    if (!window)
        return nullptr;

    // The host gives physical pixels; Qt sizes windows in logical ones.
    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    window->setFlag(Qt::FramelessWindowHint, true);
    window->resize(qRound(width / ratio), qRound(height / ratio));
    window->create();
    owned->window = window;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [e = owned.get()] { e->runFrameCallback(); });

    auto *controller = new MarqenViewController;
    controller->engine = std::move(owned);
    return controller;
}

MarqenEngine *marqen_view_controller_get_engine(MarqenViewController *controller)
{
    return controller && controller->engine && controller->engine->window ? controller->engine.get() : nullptr;
}

void *marqen_view_controller_get_view_window(MarqenViewController *controller)
{
    if (!controller || !controller->engine || !controller->engine->window)
        return nullptr;
    return reinterpret_cast<void *>(controller->engine->window->winId());
}

void marqen_engine_set_next_frame_callback(MarqenEngine *engine, MarqenFrameCallback callback, void *userData)
{
    engine->frameCallback = callback;
    engine->frameUserData = userData;
}

void marqen_view_controller_force_redraw(MarqenViewController *controller)
{
    QQuickWindow *window = controller->engine->window;
    if (!window)
        return;
#ifdef Q_OS_WIN
    // The host has made the view its child by now; Qt is told, so that it treats the view as embedded.
    if (HWND parent = GetParent(reinterpret_cast<HWND>(window->winId())); parent && !window->parent())
        window->setParent(QWindow::fromWinId(reinterpret_cast<WId>(parent)));
#endif
    if (!window->isVisible())
        window->show();
    window->update();
    // Qt draws only into a window that the system shows, and the host shows its window after this callback:
    // while nothing is exposed, the loaded scene stands for the first frame.
    if (!window->isExposed())
        QTimer::singleShot(0, window, [e = controller->engine.get()] { e->runFrameCallback(); });
}

int marqen_view_controller_handle_top_level_message(MarqenViewController *, void *, uint32_t, uintptr_t, intptr_t,
                                                   intptr_t *)
{
    // The view is a Qt window of its own and gets its own messages; the host's frame needs none of Qt.
    return 0;
}

void marqen_engine_reload_system_fonts(MarqenEngine *engine)
{
    // Text is laid out again with the fonts as the system has them now.
    if (engine->window) {
        QEvent change(QEvent::FontChange);
        QCoreApplication::sendEvent(engine->window, &change);
        engine->window->update();
    }
}

void marqen_embedder_resync_output_streams(void)
{
#ifdef Q_OS_WIN
    // This library may have a C runtime of its own, whose streams do not follow the host's console.
    if (!std::freopen("CONOUT$", "w", stdout))
        qCWarning(lcEmbedder) << "standard output does not reach the console";
    if (!std::freopen("CONOUT$", "w", stderr))
        qCWarning(lcEmbedder) << "standard error does not reach the console";
#endif
    std::ios::sync_with_stdio(true);
}

void marqen_view_controller_destroy(MarqenViewController *controller)
{
    delete controller;
}

} // extern "C"
