/*
 * Starts the program from its command line and runs it until the window's event loop ends. Help
 * and version are answered without a GUI, and on Linux the program stops with code 2 when no
 * display can be reached. Otherwise it parses the options, starts the services through the global
 * registry, and turns on screenshot or benchmark mode if asked. It then loads the QML root and
 * runs the loop. On the paths after the services have started, the registry is cleared before
 * returning.
 */
#include "app/appmain.h"

#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgerfault.h"
#include "app/approot.h"
#include "app/shell/apppages.h"
#include "app/shell/navigator.h"
#include "core/settings/localeservice.h"
#include "core/settings/themeservice.h"
#include "startup/bindings.h"
#include "startup/initservices.h"
#include "startup/serviceregistry.h"
#include "core/documents/fonts.h"
#include "core/base/waitfor.h"

#include <QCommandLineParser>
#include <QFont>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>
#include <memory>
#include <variant>

// Start-up messages use the "marqen.start" category, so QT_LOGGING_RULES can show or hide them.
Q_LOGGING_CATEGORY(lcStart, "marqen.start")

namespace {

// Saves what the window shows once it has been drawn and settled (the splash's animation, the first answers of
// the watched queries), then quits: a way to look at the program without a display.
void grabWhenDrawn(QQuickWindow *window, const QString &file)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, file] {
        // Only the first swapped frame starts the timer and later frames return at once; the flag
        // lives for the whole program.
        static bool taken = false;
        if (taken)
            return;
        taken = true;
        // The grab happens one second after the first frame. The exit code, 0 when the PNG was
        // written and 1 otherwise, becomes the value returned by QGuiApplication::exec in
        // marqen_app_main.
        QTimer::singleShot(1000, window, [window, file] {
            const bool saved = window->grabWindow().save(file);
            if (!saved)
                std::fprintf(stderr, "marqen: could not write %s\n", qPrintable(file));
            QCoreApplication::exit(saved ? 0 : 1);
        });
    });
}

// Holds the command-line options. describe registers them with a parser, and marqen_app_main and
// screenshotOptions read them back through the same objects.
struct Options
{
    // Options built with a third argument take a value; that argument is the value's name shown in
    // the help text.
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
                                  QStringLiteral("Render a screen offscreen to the PNG <file> and quit."),
                                  QStringLiteral("file")};
    QCommandLineOption route{QStringLiteral("route"),
                             QStringLiteral("With --screenshot: the <route> to render (default: the start screen)."),
                             QStringLiteral("route")};
    QCommandLineOption args{QStringLiteral("args"),
                            QStringLiteral("With --screenshot: the route's arguments as a JSON object."),
                            QStringLiteral("json")};
    QCommandLineOption size{QStringLiteral("size"),
                            QStringLiteral("With --screenshot: the window's size in logical pixels (default 1280x800)."),
                            QStringLiteral("WxH")};
    QCommandLineOption lang{QStringLiteral("lang"),
                            QStringLiteral("With --screenshot: the language, ar or en (nothing is stored)."),
                            QStringLiteral("ar|en")};
    // For the start-up benchmark: open --route (default "/home") as --screenshot does, print "first-frame" once
    // its page has been drawn, and quit; with --empty-window, an empty window instead of the program's.
    QCommandLineOption firstFrame{QStringLiteral("first-frame"), QStringLiteral("For benchmarks.")};
    QCommandLineOption emptyWindow{QStringLiteral("empty-window"), QStringLiteral("For benchmarks.")};
    QCommandLineOption theme{QStringLiteral("theme"),
                             QStringLiteral("With --screenshot: the look, light or dark (nothing is stored)."),
                             QStringLiteral("light|dark")};
};

// Used by both the text-only path and the GUI path, so help lists the same options either way.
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
    parser.addOption(options.route);
    parser.addOption(options.args);
    parser.addOption(options.size);
    parser.addOption(options.lang);
    parser.addOption(options.theme);
    // Each option is copied and the flag is set on the copy that is added. Later isSet calls with
    // the original objects still match, because the parser compares options by name.
    for (QCommandLineOption hidden : {options.firstFrame, options.emptyWindow}) {
        hidden.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(hidden);
    }
}

// Prints "first-frame" at the first frame drawn once `shown` is set (the route's page created; at once for the
// empty window), then quits.
void reportFirstFrame(QQuickWindow *window, std::shared_ptr<bool> shown)
{
    // `shown` is shared with the navigator's pageShown handler in marqen_app_main. Frames swapped
    // before the page exists are ignored.
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [shown] {
        static bool reported = false;
        if (reported || !*shown)
            return;
        reported = true;
        std::printf("first-frame\n");
        std::fflush(stdout);
        // The exit is queued with a zero timer, so it runs from the event loop after this handler
        // returns.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    });
}

// The screenshot's settings, or an error text.
std::variant<marqen::app::RootOptions, QString> screenshotOptions(const QCommandLineParser &parser,
                                                                 const Options &options)
{
    // Screenshots and benchmarks turn the navigator's guard off and default to 1280×800 logical
    // pixels.
    marqen::app::RootOptions root;
    root.guard = false;
    root.size = QSize(1280, 800);
    if (parser.isSet(options.route)) {
        root.initialRoute = parser.value(options.route);
        // A route that AppPages does not know is an error, not a fallback to the start screen.
        if (!marqen::app::AppPages::find(root.initialRoute))
            return QStringLiteral("unknown route %1").arg(root.initialRoute);
    }
    if (parser.isSet(options.args)) {
        QJsonParseError error;
        // The text must parse as a JSON object. For example, '{"id": 3}' gives a map with "id" set
        // to 3; an array or malformed text is refused.
        const QJsonDocument json = QJsonDocument::fromJson(parser.value(options.args).toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !json.isObject())
            return QStringLiteral("--args must be a JSON object");
        root.initialArgs = json.object().toVariantMap();
    }
    if (parser.isSet(options.size)) {
        // Each side takes 2 to 5 digits. "390x844" gives QSize(390, 844), while "9x9" or "390 x
        // 844" is refused.
        static const QRegularExpression pattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
        const auto match = pattern.match(parser.value(options.size));
        if (!match.hasMatch())
            return QStringLiteral("--size must read WxH, for example 390x844");
        root.size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    // --lang and --theme are only checked here; marqen_app_main applies them after the services
    // have started.
    if (parser.isSet(options.lang) && parser.value(options.lang) != QLatin1String("ar")
        && parser.value(options.lang) != QLatin1String("en"))
        return QStringLiteral("--lang must be ar or en");
    if (parser.isSet(options.theme) && parser.value(options.theme) != QLatin1String("light")
        && parser.value(options.theme) != QLatin1String("dark"))
        return QStringLiteral("--theme must be light or dark");
    return root;
}

// Called right after each application object is created and before parser.process, so --version
// prints MARQEN_VERSION.
void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Marqen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Marqen"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MARQEN_VERSION));
}

// Scans the raw arguments, skipping the program name, for exact help or version flags. Spellings
// such as "-hv" are not matched and go on to the GUI path, where the parser handles them.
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
        // A QCoreApplication is enough here. QCommandLineParser::process prints the help or
        // version text and ends the process itself, so the return below is reached only if it does
        // not.
        QCoreApplication core(argc, argv);
        nameApplication();
        QCommandLineParser parser;
        describe(parser, options);
        parser.process(core);
        return 0;
    }
#ifdef Q_OS_LINUX
    // The check fails only when all three variables are empty. Setting QT_QPA_PLATFORM, for
    // example to offscreen, lets the program go on.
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
    // process also prints an error and ends the process for unknown options or missing option
    // values.
    parser.process(app);
    const QCommandLineOption &dataDir = options.dataDir;
    const QCommandLineOption &screenshot = options.screenshot;

    // A missing font is only a warning; the family is set below either way.
    if (!marqen::documents::loadInterfaceFont())
        qCWarning(lcStart) << "The Cairo font is missing; the system font is used instead";
    QFont font(marqen::documents::kInterfaceFontFamily);
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    // The whole interface is laid out right to left by default.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);

    auto &registry = marqen::startup::ServiceRegistry::global();
    marqen::startup::StartupOptions startup;
    // Without --data-dir this is an empty string. The backend URL and key below are overwritten
    // only when given, otherwise StartupOptions keeps its own values.
    startup.dataDirectory = parser.value(dataDir);
    if (parser.isSet(options.backend))
        startup.backendUrl = parser.value(options.backend);
    if (parser.isSet(options.backendKey))
        startup.backendKey = parser.value(options.backendKey);
    try {
        // waitFor blocks until the initServices task finishes, so every service exists before
        // AppBinding wires their dependencies. A throw from either call ends start-up with code 1.
        marqen::waitFor(marqen::startup::initServices(registry, startup));
        marqen::startup::AppBinding::dependencies(registry, startup);
    } catch (const marqen::ledger::LedgerFault &fault) {
        // A damaged ledger opens the recovery page instead; what is left is the storage itself.
        std::fprintf(stderr, "marqen: could not start: %s\n%s\n(%s: %s)\n",
                     qPrintable(marqen::ledger::LedgerFault::arabicText(fault.kind())),
                     qPrintable(marqen::ledger::LedgerFault::englishText(fault.kind())), qPrintable(fault.path()),
                     qPrintable(fault.detail()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "marqen: could not start: %s\n", e.what());
        return 1;
    }

    marqen::app::RootOptions root;
    // The benchmark reuses the screenshot parsing, so --route, --args, --size, --lang and --theme
    // work for it too. With neither mode set, root keeps its defaults: guard on, visible, and the
    // window's own size.
    const bool benchmark = parser.isSet(options.firstFrame);
    if (parser.isSet(screenshot) || benchmark) {
        auto chosen = screenshotOptions(parser, options);
        if (const QString *error = std::get_if<QString>(&chosen)) {
            std::fprintf(stderr, "marqen: %s\n", qPrintable(*error));
            registry.clear();
            return 2;
        }
        root = std::get<marqen::app::RootOptions>(chosen);
        if (benchmark && !parser.isSet(options.route))
            root.initialRoute = QStringLiteral("/home");
        // --empty-window has effect only together with --first-frame.
        root.emptyWindow = benchmark && parser.isSet(options.emptyWindow);
        // Shown in the chosen language and look without changing what the user chose.
        auto &locale = registry.get<marqen::settings::LocaleService>();
        // showWithoutSaving changes only what is shown, so the stored language and look stay as
        // the user chose them.
        if (parser.isSet(options.lang))
            locale.showWithoutSaving(parser.value(options.lang));
        auto &theme = registry.get<marqen::settings::ThemeService>();
        if (parser.isSet(options.theme)) {
            theme.showWithoutSaving(parser.value(options.theme) == QLatin1String("dark")
                                        ? marqen::settings::ThemeService::Mode::Dark
                                        : marqen::settings::ThemeService::Mode::Light);
        }
    }

    // Keeps exec's result past the block below, whose end destroys the engine before
    // registry.clear() runs.
    int code = 0;
    {
        // The navigator must be registered before anything below looks it up and before QML loads.
        marqen::app::prepareRoot(registry);
        QQmlApplicationEngine engine;
        // The queued connection delivers the exit from the event loop once exec runs.
        QObject::connect(
            &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
            Qt::QueuedConnection);
        // The page may be created while the root loads, so this listens before it.
        auto pageShown = std::make_shared<bool>(root.emptyWindow);
        if (benchmark && !root.emptyWindow) {
            QObject::connect(&registry.get<marqen::app::Navigator>(), &marqen::app::Navigator::pageShown, &app,
                             [pageShown] { *pageShown = true; });
        }
        // A null window means the root could not be created; the program exits with 1 after
        // clearing the registry.
        QQuickWindow *window = marqen::app::loadRoot(engine, registry, root);
        if (!window) {
            registry.clear();
            return 1;
        }
        if (benchmark)
            reportFirstFrame(window, pageShown);
        else if (parser.isSet(screenshot))
            grabWhenDrawn(window, parser.value(screenshot));
        // Returns the code passed to QCoreApplication::exit by whichever handler ended the loop.
        code = QGuiApplication::exec();
    }
    registry.clear();
    return code;
}
