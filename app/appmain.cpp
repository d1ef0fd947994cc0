#include "app/appmain.h"

#include "core/ledger/databaseservice.h"
#include "app/qmltypes.h"
#include "startup/bindings.h"
#include "startup/initservices.h"
#include "startup/serviceregistry.h"
#include "core/documents/fonts.h"
#include "core/base/waitfor.h"

#include <QCommandLineParser>
#include <QFont>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

Q_LOGGING_CATEGORY(lcStart, "marqen.start")

namespace {

// Saves what the window shows once it has been drawn, then quits: a way to look at the program without a display.
void grabWhenDrawn(QQuickWindow *window, const QString &file)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, file] {
        static bool taken = false;
        if (taken)
            return;
        taken = true;
        QTimer::singleShot(200, window, [window, file] {
            const bool saved = window->grabWindow().save(file);
            if (!saved)
                std::fprintf(stderr, "marqen: could not write %s\n", qPrintable(file));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
}

struct Options
{
    QCommandLineOption dataDir{QStringLiteral("data-dir"),
                               QStringLiteral("Keep ledgers and settings in <dir> instead of the default."),
                               QStringLiteral("dir")};
    QCommandLineOption backend{QStringLiteral("backend"),
                               QStringLiteral("Talk to the backend at <url> (default: MARQEN_BACKEND_URL, then the "
                                              "build's setting)."),
                               QStringLiteral("url")};
    QCommandLineOption backendKey{QStringLiteral("backend-key"),
                                  QStringLiteral("The backend's publishable <key> (default: MARQEN_BACKEND_KEY, then "
                                                 "the build's setting)."),
                                  QStringLiteral("key")};
    QCommandLineOption screenshot{QStringLiteral("screenshot"),
                                  QStringLiteral("Render the first screen to the PNG <file> and quit."),
                                  QStringLiteral("file")};
};

void describe(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(QStringLiteral("Marqen: customer accounts for shops that sell for cash, "
                                                    "on credit and on monthly installments."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(options.dataDir);
    parser.addOption(options.backend);
    parser.addOption(options.backendKey);
    parser.addOption(options.screenshot);
}

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Marqen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Marqen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MARQEN_VERSION));
}

bool asksForTextOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "-v" || arg == "--version" || arg == "--help-all")
            return true;
    }
    return false;
}

} // namespace

int marqen_app_main(int argc, char **argv)
{
    Options options;
    // Help and version need no window system, so they are answered before the GUI starts.
    if (asksForTextOnly(argc, argv)) {
        QCoreApplication core(argc, argv);
        nameApplication();
        QCommandLineParser parser;
        describe(parser, options);
        parser.process(core);
        return 0;
    }
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "marqen: no display found. Run it inside a desktop session, under a virtual display "
                             "(xvfb-run marqen), or render the first screen with "
                             "QT_QPA_PLATFORM=offscreen marqen --screenshot screen.png\n");
        return 2;
    }
#endif

    QGuiApplication app(argc, argv);
    nameApplication();
    QCommandLineParser parser;
    describe(parser, options);
    parser.process(app);
    const QCommandLineOption &dataDir = options.dataDir;
    const QCommandLineOption &screenshot = options.screenshot;

    if (!marqen::documents::loadInterfaceFont())
        qCWarning(lcStart) << "The Cairo font is missing; the system font is used instead";
    QFont font(marqen::documents::kInterfaceFontFamily);
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);

    auto &registry = marqen::startup::ServiceRegistry::global();
    marqen::startup::StartupOptions startup;
    startup.dataDirectory = parser.value(dataDir);
    if (parser.isSet(options.backend))
        startup.backendUrl = parser.value(options.backend);
    if (parser.isSet(options.backendKey))
        startup.backendKey = parser.value(options.backendKey);
    try {
        marqen::waitFor(marqen::startup::initServices(registry, startup));
        marqen::startup::AppBinding::dependencies(registry, startup);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "marqen: could not start: %s\n", e.what());
        return 1;
    }

    int code = 0;
    {
        marqen::app::setQmlServiceRegistry(&registry);
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QObject::connect(
            &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
            Qt::QueuedConnection);
        const auto &database = registry.get<marqen::ledger::DatabaseService>();
        engine.setInitialProperties({{QStringLiteral("ledgerPath"), database.db()->path()}});
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Marqen/App/qml/Main.qml")));
        if (engine.rootObjects().isEmpty())
            return 1;

        if (parser.isSet(screenshot)) {
            if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst()))
                grabWhenDrawn(window, parser.value(screenshot));
        }
        code = QGuiApplication::exec();
    }
    registry.clear();
    return code;
}
