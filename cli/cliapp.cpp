/*
 * Runs one invocation from start to exit. runCli starts an offscreen GUI application, gathers
 * every area's commands into a name-keyed map, reads the global options that come before the
 * command, and matches one or two command words. It then starts the services with background work
 * off, passes a CommandContext to the matched handler and returns the handler's code.
 * CommandContext turns the handler's own arguments into option values, positional arguments,
 * amounts and dates, and prints either JSON or text. Errors raised after the command is matched
 * are printed to stderr as an exit code, and the service registry is cleared before runCli
 * returns.
 */
#include "cli/cliapp.h"

#include "core/backend/filesecurestore.h"
#include "core/network/connectivityservice.h"
#include "core/network/reachabilitychecker.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgerfault.h"
#include "core/ledger/ledgeropener.h"
#include "startup/bindings.h"
#include "startup/initservices.h"
#include "core/base/errors.h"
#include "core/base/localday.h"
#include "core/base/moneyutils.h"
#include "core/base/strictjson.h"
#include "core/base/waitfor.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTimer>

#include <cstdio>
#include <iostream>

namespace marqen::cli {

namespace {

// The keyring when one answers. Without one, a session that ended with every command made each command sign in
// again, and a script soon met the backend's sign-in limit: the session then lives in an owner-only file of the
// profile, unless MARQEN_NO_SESSION_FILE=1 asks for today's forgetting.
QCoro::Task<std::shared_ptr<backend::SecureStore>> sessionStore(QString dataDirectory)
{
    // The store that is opened is kept when it survives between runs, or when the variable is
    // exactly "1"; otherwise it is replaced by the file store.
    auto opening = backend::openSecureStore(dataDirectory);
    std::shared_ptr<backend::SecureStore> store = co_await std::move(opening);
    if (store->isPersistent() || qEnvironmentVariable("MARQEN_NO_SESSION_FILE") == QLatin1String("1"))
        co_return store;
    // The file sits in the resolved profile folder, so each --data-dir keeps its own session.
    co_return std::make_shared<backend::FileSecureStore>(QDir(dataDirectory).filePath(QStringLiteral("cli-session.json")));
}

// Built fresh on each call from the registered commands, so the help always lists what this build
// actually contains.
QString usage(const Commands &commands)
{
    QString text = QStringLiteral(
        "Usage: marqen-cli [--data-dir DIR] [--account ID] [--backend URL] [--backend-key KEY] [--json] [--verbose]\n"
        "                  COMMAND [ARGS]\n"
        "\n"
        "Global options (before the command):\n"
        "  --data-dir DIR   the profile folder (ledgers, settings); default: the program's data folder\n"
        "  --account ID     the ledger of that account; default: the signed-in account's, else the shared one\n"
        "  --backend URL    the backend; default: MARQEN_BACKEND_URL, then the build's setting\n"
        "  --backend-key KEY  its publishable key; default: MARQEN_BACKEND_KEY, then the build's setting\n"
        "  --json           print one JSON document (amounts in minor units, local dates)\n"
        "  --verbose        also show the diagnostics of Qt, the keyring and the services on stderr\n"
        "\n"
        "Commands:\n");
    // Each line is two spaces, the full command name and its usage text; the map's sorted keys set
    // the order.
    for (const auto &[name, command] : commands)
        text += QStringLiteral("  ") + name + QLatin1Char(' ') + command.usage + QLatin1Char('\n');
    text += QStringLiteral(
        "\nAmounts are typed as on screen (1,234.50 or Arabic digits); errors go to stderr.\n"
        "MARQEN_EMAIL and MARQEN_PASSWORD sign in before a command that needs an account. Without a keyring the\n"
        "session is kept in cli-session.json of the profile folder, readable by you only, until logout\n"
        "(MARQEN_NO_SESSION_FILE=1: forgotten when the command ends).\n");
    return text;
}

// Start-up chatter of Qt, the keyring and the services is for support, not for a script that reads stderr: it is
// shown with --verbose only. Refusals are printed by the commands themselves.
void quietUnlessVerbose(int argc, char **argv)
{
    // Reads the raw argv because the filter must be in place before QGuiApplication is built and
    // before the options are parsed; --verbose anywhere, even after the command, keeps the
    // diagnostics.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--verbose") == 0)
            return;
    // Only debug, info and warning output is turned off in every category; critical messages still
    // reach stderr.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
}

void printUsage(FILE *to, const Commands &commands)
{
    std::fputs(qPrintable(usage(commands)), to);
}

} // namespace

// Looks the service up in the registry on each call instead of holding it.
ledger::DatabaseService &CommandContext::database() const
{
    return m_registry.get<ledger::DatabaseService>();
}

CommandContext::CommandContext(QStringList arguments, GlobalOptions globals, startup::ServiceRegistry &registry)
    : m_arguments(std::move(arguments))
    , m_globals(std::move(globals))
    , m_registry(registry)
{
}

// Can be called again on the same context, as optionalOutputFile does; positional arguments are
// replaced each time.
void CommandContext::parse(const QList<QCommandLineOption> &options, const QStringList &positional,
                           const QStringList &optionalPositional)
{
    QCommandLineParser parser;
    // With this mode "-customer" is read like "--customer".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options);
    // QCommandLineParser treats the first element as the program name, so one is put in front of
    // the command's own arguments; an unknown option or a missing value is a usage error, exit
    // code 2.
    if (!parser.parse(QStringList{QStringLiteral("marqen-cli")} + m_arguments))
        throw CliError(parser.errorText(), 2);
    // Values are keyed by the option's first name, and only for options that were given, which is
    // what isSet tests.
    for (const QCommandLineOption &option : options) {
        const QString name = option.names().constFirst();
        if (parser.isSet(name))
            m_values[name] = parser.values(name);
    }
    m_positional = parser.positionalArguments();
    // With positional {"FILE"} and no arguments this reports "Missing FILE"; with one allowed and
    // two given it reports the second as unexpected.
    if (m_positional.size() < positional.size())
        throw CliError(QStringLiteral("Missing %1").arg(positional.at(m_positional.size())), 2);
    const qsizetype allowed = positional.size() + optionalPositional.size();
    if (m_positional.size() > allowed)
        throw CliError(QStringLiteral("Unexpected argument: %1").arg(m_positional.at(allowed)), 2);
}

bool CommandContext::isSet(const QString &name) const
{
    return m_values.contains(name);
}

// A repeated option keeps every value, and the last one wins: "--months 3 --months 6" gives "6".
QString CommandContext::value(const QString &name) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        throw CliError(QStringLiteral("Missing --%1").arg(name), 2);
    return it->second.constLast();
}

std::optional<QString> CommandContext::optValue(const QString &name) const
{
    auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second.constLast();
}

// The index must be below positionalCount().
QString CommandContext::positional(int index) const
{
    return m_positional.at(index);
}

// Absent gives nullopt; present but not parseable by MoneyUtils::parseToMinor is a usage error,
// exit code 2.
std::optional<std::int64_t> CommandContext::optAmount(const QString &name) const
{
    const auto text = optValue(name);
    if (!text)
        return std::nullopt;
    const auto minor = base::MoneyUtils::parseToMinor(*text);
    if (!minor)
        throw CliError(QStringLiteral("--%1: \"%2\" is not an amount").arg(name, *text), 2);
    return minor;
}

std::int64_t CommandContext::amount(const QString &name) const
{
    (void)value(name); // a clear message when it is missing
    return *optAmount(name);
}

std::optional<QDate> CommandContext::optDate(const QString &name) const
{
    const auto text = optValue(name);
    if (!text)
        return std::nullopt;
    // The format is strict: a day that does not exist in its month gives an invalid date and is
    // refused.
    const QDate date = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw CliError(QStringLiteral("--%1: \"%2\" is not a date (YYYY-MM-DD)").arg(name, *text), 2);
    return date;
}

QDate CommandContext::date(const QString &name) const
{
    (void)value(name);
    return *optDate(name);
}

// In JSON mode the document is always printed; in text mode an empty text prints nothing, and a
// newline is added only when the text lacks one.
void CommandContext::print(const nlohmann::ordered_json &json, const QString &text) const
{
    if (m_globals.json)
        std::cout << json.dump(2) << '\n';
    else if (!text.isEmpty())
        std::cout << text.toStdString() << (text.endsWith(QLatin1Char('\n')) ? "" : "\n");
    std::cout.flush();
}

// Tries first with no positional arguments at all. If that is refused, it parses again with one
// FILE allowed, so a second refusal, such as two files or an unknown option, reaches the user.
std::optional<QString> optionalOutputFile(CommandContext &ctx)
{
    try {
        ctx.parse({});
        return std::nullopt;
    } catch (const CliError &) {
        ctx.parse({}, {QStringLiteral("FILE")});
        return ctx.positional(0);
    }
}

int writeOutput(CommandContext &ctx, const std::optional<QString> &file, const QByteArray &bytes,
                const char *stdoutSuffix)
{
    // "-" is treated like no file, so a script can name standard output on purpose.
    if (!file || *file == u"-") {
        std::cout.write(bytes.constData(), bytes.size());
        std::cout << stdoutSuffix;
        std::cout.flush();
        return 0;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(); when it is
    // destroyed without a commit, the target is left as it was.
    QSaveFile out(*file);
    // The checks stop at the first failure, so a short write never reaches commit().
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw CliError(QStringLiteral("Cannot write %1: %2").arg(*file, out.errorString()));
    // The absolute path is printed, so the line stays useful whatever the working directory.
    const QString written = QFileInfo(*file).absoluteFilePath();
    ctx.print({{"file", written.toStdString()}, {"bytes", bytes.size()}}, written);
    return 0;
}

QByteArray readInputFile(const QString &path, int exitCode)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw CliError(QStringLiteral("Cannot read %1: %2").arg(path, in.errorString()), exitCode);
    // Refused before reading: the parser would refuse it anyway, after holding it all in memory.
    if (in.size() > static_cast<qint64>(kStrictJsonMaxBytes))
        throw FormatError("ملف النسخة غير صالح");
    const QByteArray text = in.readAll();
    // readAll() can stop part way on a device error, so the error state is checked before the
    // bytes are trusted as whole.
    if (in.error() != QFileDevice::NoError)
        throw CliError(QStringLiteral("Cannot read %1: %2").arg(path, in.errorString()), exitCode);
    return text;
}

bool awaitConnectivity(startup::ServiceRegistry &registry)
{
    auto *connectivity = registry.find<network::ConnectivityService>();
    // Without the service, the answer is "not reachable".
    if (!connectivity)
        return false;
    if (connectivity->isOnline())
        return true;
    QEventLoop loop;
    // The guard lasts one second longer than the checker's own time-out, so a slow check can still
    // report before the loop gives up.
    QTimer::singleShot(network::ReachabilityChecker::kDefaultTimeoutMs + 1000, &loop, &QEventLoop::quit);
    QObject::connect(connectivity, &network::ConnectivityService::isOnlineChanged, &loop, &QEventLoop::quit);
    loop.exec();
    // The state is read again because the change signal can also report going offline, and the
    // timer only ends the wait.
    return connectivity->isOnline();
}

std::string localDate(std::int64_t ms)
{
    // Milliseconds become the local calendar day, in ISO form.
    return base::LocalDay::ofMs(ms).toString(Qt::ISODate).toStdString();
}

std::string localDateTime(std::int64_t ms)
{
    // Local time with milliseconds and no zone offset.
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
}

nlohmann::ordered_json textOrNull(const std::optional<QString> &value)
{
    // An absent value becomes JSON null; a present one, even an empty string, becomes a string.
    return value ? nlohmann::ordered_json(value->toStdString()) : nlohmann::ordered_json(nullptr);
}

int runCli(int argc, char **argv)
{
    // Documents need fonts, and fonts a GUI application; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must run before the application object exists, so that Qt's own start-up messages are
    // filtered as well.
    quietUnlessVerbose(argc, argv);
    QGuiApplication app(argc, argv);
    // Set before any service starts, since Qt derives its standard per-user folders from these
    // names.
    QCoreApplication::setApplicationName(QStringLiteral("Marqen"));
    QCoreApplication::setOrganizationName(QStringLiteral("Marqen"));

    // Commands are stored by operator[] assignment, so an area added later would replace an
    // earlier command of the same name.
    Commands commands;
    addLedgerCommands(commands);
    addCorrectionCommands(commands);
    addCatalogCommands(commands);
    addDocumentCommands(commands);
    addAccountCommands(commands);
    addSyncCommands(commands);
    addBackupNowCommands(commands);
    addBackupCommands(commands);
    addDemoCommands(commands);
    addRecoverCommands(commands);
    addCollectionCommands(commands);

    QStringList args = QCoreApplication::arguments().mid(1);
    GlobalOptions globals;
    // Global options end at the first word that does not start with '-'; in "marqen-cli balance
    // --json" the --json belongs to the command's parser.
    while (!args.isEmpty() && args.constFirst().startsWith(QLatin1Char('-'))) {
        const QString option = args.takeFirst();
        auto needValue = [&]() {
            if (args.isEmpty()) {
                std::fprintf(stderr, "marqen-cli: %s needs a value\n", qPrintable(option));
                // Exits directly: nothing has been started yet that needs clearing.
                std::exit(2);
            }
            return args.takeFirst();
        };
        if (option == u"--data-dir")
            globals.dataDirectory = needValue();
        else if (option == u"--account")
            globals.account = needValue();
        else if (option == u"--backend")
            globals.backendUrl = needValue();
        else if (option == u"--backend-key")
            globals.backendKey = needValue();
        else if (option == u"--json")
            globals.json = true;
        else if (option == u"--verbose")
            continue; // applied before the application started
        else if (option == u"--help" || option == u"-h") {
            printUsage(stdout, commands);
            return 0;
        } else if (option == u"--version") {
            std::printf("marqen-cli %s\n", MARQEN_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "marqen-cli: unknown option %s\n\n", qPrintable(option));
            printUsage(stderr, commands);
            return 2;
        }
    }

    // Commands are one or two words ("balance", "customer add").
    std::function<int(CommandContext &)> handler;
    QString commandName;
    // Two words are tried before one, so "customer add" is found even when a one-word "customer"
    // also exists.
    for (int words = 2; words >= 1 && !handler; --words) {
        if (args.size() < words)
            continue;
        auto it = commands.find(args.mid(0, words).join(QLatin1Char(' ')));
        if (it != commands.end()) {
            handler = it->second.run;
            commandName = it->first;
            // The handler sees only the words after its command name.
            args = args.mid(words);
        }
    }
    if (!handler) {
        // A bare call prints the usage; an unmatched word also names what was typed. Both exit
        // with code 2.
        if (args.isEmpty())
            printUsage(stderr, commands);
        else
            std::fprintf(stderr, "marqen-cli: unknown command \"%s\"\n\n%s", qPrintable(args.join(QLatin1Char(' '))),
                         qPrintable(usage(commands)));
        return 2;
    }

    auto &registry = startup::ServiceRegistry::global();
    int code = 0;
    try {
        startup::StartupOptions startup;
        startup.dataDirectory = globals.dataDirectory;
        startup.backendUrl = globals.backendUrl;
        startup.backendKey = globals.backendKey;
        // One command, then exit: no background sync runs or backups behind the command's back.
        startup.startBackgroundWork = false;
        // The session store has to be ready before initServices, which takes it through the
        // options.
        startup.secureStore = marqen::waitFor(sessionStore(startup::dataDirectoryOf(startup)));
        // Only the recovery moves a damaged ledger aside; every other command reports it and changes nothing.
        ledger::LedgerOpener::setKeepDamagedAside(commandName == u"recover");
        marqen::waitFor(startup::initServices(registry, startup));
        startup::AppBinding::dependencies(registry, startup);
        // Runs after the services and bindings exist and before any account switch, so the switch
        // and the handler see the signed-in state.
        signInFromEnvironment(registry, commandName);
        if (globals.account)
            marqen::waitFor(registry.get<ledger::DatabaseService>().switchAccount(globals.account));
        CommandContext context(args, globals, registry);
        // The handler's return value becomes the process's exit code.
        code = handler(context);
    } catch (const CliError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        code = e.exitCode();
    } catch (const ledger::LedgerFault &fault) {
        // Caught apart so a ledger that could not be opened gets its command-specific report and
        // code.
        code = reportLedgerFault(commandName, globals.json, fault);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        code = 1;
    }
    // Services are released here, while the application object still exists.
    registry.clear();
    return code;
}

} // namespace marqen::cli
