#pragma once

#include "startup/serviceregistry.h"

namespace marqen::ledger {
class DatabaseService;
class LedgerFault;
}
namespace marqen::accounts {
class AccountData;
}

#include <QByteArray>
#include <QCommandLineOption>
#include <QDate>
#include <QEventLoop>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace marqen::cli {

// A refusal the user must read: printed to stderr as it stands, with its exit code.
class CliError : public std::runtime_error
{
public:
    explicit CliError(const QString &message, int exitCode = 1)
        : std::runtime_error(message.toStdString()), m_exitCode(exitCode)
    {
    }
    [[nodiscard]] int exitCode() const { return m_exitCode; }

private:
    int m_exitCode;
};

struct GlobalOptions
{
    QString dataDirectory;
    std::optional<QString> account;
    std::optional<QString> backendUrl;
    std::optional<QString> backendKey;
    bool json = false;
};

// What a command gets: its own arguments, the global options, the started services and the output.
class CommandContext
{
public:
    CommandContext(QStringList arguments, GlobalOptions globals, startup::ServiceRegistry &registry);

    [[nodiscard]] const GlobalOptions &globals() const { return m_globals; }
    [[nodiscard]] startup::ServiceRegistry &registry() const { return m_registry; }
    // The holder of the ledger the command works on.
    [[nodiscard]] ledger::DatabaseService &database() const;
    [[nodiscard]] bool json() const { return m_globals.json; }

    // Parses the command's arguments against `options`; `positional` names the required positional arguments.
    void parse(const QList<QCommandLineOption> &options, const QStringList &positional = {},
               const QStringList &optionalPositional = {});
    [[nodiscard]] bool isSet(const QString &name) const;
    [[nodiscard]] QString value(const QString &name) const;
    [[nodiscard]] std::optional<QString> optValue(const QString &name) const;
    [[nodiscard]] QString positional(int index) const;
    [[nodiscard]] int positionalCount() const { return int(m_positional.size()); }
    // A typed amount (Western or Arabic digits), refused with a clear message when it is not an amount.
    [[nodiscard]] std::int64_t amount(const QString &name) const;
    [[nodiscard]] std::optional<std::int64_t> optAmount(const QString &name) const;
    // "YYYY-MM-DD", refused with a clear message otherwise.
    [[nodiscard]] std::optional<QDate> optDate(const QString &name) const;
    [[nodiscard]] QDate date(const QString &name) const;

    // Prints the JSON document (with --json) or the text.
    void print(const nlohmann::ordered_json &json, const QString &text) const;

private:
    QStringList m_arguments;
    GlobalOptions m_globals;
    startup::ServiceRegistry &m_registry;
    std::map<QString, QStringList> m_values;
    QStringList m_positional;
};

struct Command
{
    // The arguments after the command words, as the usage text shows them.
    QString usage;
    std::function<int(CommandContext &)> run;
};
using Commands = std::map<QString, Command>;

// Each area adds its commands ("customer add" → command).
void addLedgerCommands(Commands &commands);
void addCorrectionCommands(Commands &commands);
void addCatalogCommands(Commands &commands);
void addDocumentCommands(Commands &commands);
void addAccountCommands(Commands &commands);
void addSyncCommands(Commands &commands);
void addBackupNowCommands(Commands &commands);
void addBackupCommands(Commands &commands);
void addDemoCommands(Commands &commands);
void addRecoverCommands(Commands &commands);
// A ledger that could not be opened: for "check" its report (exit 1), for the others the fault in words.
int reportLedgerFault(const QString &command, bool json, const ledger::LedgerFault &fault);
void addCollectionCommands(Commands &commands);
// Without a keyring nothing is remembered between runs: signs in from MARQEN_EMAIL and MARQEN_PASSWORD, when they
// are set, before a command that works on an account's data.
void signInFromEnvironment(startup::ServiceRegistry &registry, const QString &command);

// The first delivery of a watched read, for a tool that reads once. `start(onData, onError)` returns the stream.
template <typename T, typename Start>
T firstDelivery(Start start)
{
    QEventLoop loop;
    std::optional<T> value;
    QString error;
    auto stream = start(
        [&](T delivered) {
            value.emplace(std::move(delivered));
            loop.quit();
        },
        [&](const QString &message) {
            error = message;
            loop.quit();
        });
    if (!value && error.isEmpty())
        loop.exec();
    if (!value)
        throw CliError(error);
    return std::move(*value);
}

// Waits until every query the bundle started has delivered its first result; refuses a bundle that failed.
void settle(CommandContext &ctx, const accounts::AccountData &data);

// Files and the backend for the commands that move whole ledgers.
// FILE given as the command's only, optional positional argument; none (standard output) when absent.
[[nodiscard]] std::optional<QString> optionalOutputFile(CommandContext &ctx);
// Writes `bytes` to FILE whole or not at all (an existing file is replaced only by complete content) and prints
// where; without FILE, or for "-", to standard output followed by `stdoutSuffix`.
int writeOutput(CommandContext &ctx, const std::optional<QString> &file, const QByteArray &bytes,
                const char *stdoutSuffix = "");
// A file of outside JSON, refused before reading when it is larger than the strict parser accepts.
[[nodiscard]] QByteArray readInputFile(const QString &path, int exitCode = 1);
// The connectivity service answers in the background after start-up; a one-shot command waits for that answer
// (or the checker's own time-out). Gives whether the backend is reachable.
bool awaitConnectivity(startup::ServiceRegistry &registry);

// Shared output helpers.
[[nodiscard]] std::string localDate(std::int64_t ms);
[[nodiscard]] std::string localDateTime(std::int64_t ms);
[[nodiscard]] nlohmann::ordered_json textOrNull(const std::optional<QString> &value);

int runCli(int argc, char **argv);

} // namespace marqen::cli
