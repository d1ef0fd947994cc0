// marqen-cli without a keyring keeps its session in an owner-only file, so a script signs in once.
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace marqen::test {
namespace {

using Json = nlohmann::ordered_json;

// Sets environment variables for the test's commands and puts back what was there.
class ScopedEnvironment
{
public:
    // The previous value is recorded before the change, so the destructor can restore what was
    // there before the test.
    void set(const char *name, const QByteArray &value)
    {
        remember(name);
        qputenv(name, value);
    }
    void unset(const char *name)
    {
        remember(name);
        qunsetenv(name);
    }
    // A name that had no value before the test is unset again, not set to an empty value.
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    // Only the first touch of a name is recorded. For example, MARQEN_PASSWORD might be unset at
    // first, set in SetUp and unset in a test. The map keeps nullopt from the first touch, so the
    // destructor unsets it.
    void remember(const char *name)
    {
        if (!m_saved.contains(name))
            m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }

    // nullopt marks a variable that was not set at all, which is different from one set to an
    // empty value.
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

// Each test gets its own pair of temporary folders. The device folder is used only to create the
// account. The CLI folder is where the session file is written, so every test starts with a CLI
// that holds no session.
class SessionFileCliTest : public ::testing::Test
{
protected:
    // Every variable is changed through the environment member, so it is put back after the test.
    // MARQEN_EMAIL is unset so the CLI does not sign in from the environment unless a test sets
    // it. MARQEN_NO_SESSION_FILE is unset so the session file is used by default. The password is
    // set so that `login` and the sign-up below can succeed.
    void SetUp() override
    {
        // No keyring answers on a bus that is not there.
        environment.set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/marqen-test-bus");
        environment.unset("MARQEN_EMAIL");
        environment.unset("MARQEN_NO_SESSION_FILE");
        environment.set("MARQEN_PASSWORD", "secret-pass");
        // The app instance is destroyed when SetUp returns. Only the account it signs up on the
        // backend is used by the tests.
        AppInstance device(deviceDir.path(), backend);
        device.signUpNew(email);
    }

    // The global options go before the subcommand. `--json` makes stdout parseable, and cliDir is
    // the folder where the session file is expected.
    CliResult cli(const QStringList &arguments)
    {
        return runCli(cliDir.path(), QStringList{QStringLiteral("--backend"), backend.url, QStringLiteral("--backend-key"),
                                                 backend.key, QStringLiteral("--json")} + arguments);
    }

    // The exit code is checked against the reported state: 0 when signed in, 1 when not. A
    // mismatch is reported without stopping the test.
    bool signedIn()
    {
        // whoami fails when nobody is signed in, and says so on stdout all the same.
        const CliResult who = cli({QStringLiteral("whoami")});
        // Throws if stdout is not JSON or lacks `signed_in`, so an unexpected answer fails the
        // test.
        const bool in = Json::parse(who.out.toStdString()).at("signed_in").get<bool>();
        EXPECT_EQ(who.exitCode, in ? 0 : 1) << who.err.toStdString();
        return in;
    }

    // The same path is checked for existence, mode and removal in every test.
    [[nodiscard]] QString sessionFile() const { return QDir(cliDir.path()).filePath(QStringLiteral("cli-session.json")); }

    ScopedEnvironment environment;
    const backend::BackendConfig backend = BackendEnv::instance().config();
    QTemporaryDir deviceDir;
    QTemporaryDir cliDir;
    // A fresh address per fixture keeps tests from meeting each other's accounts on the shared
    // backend.
    const QString email = uniqueEmail(QStringLiteral("sessionfile"));
};

TEST_F(SessionFileCliTest, ASignInLastsUntilLogoutInAFileOnlyItsOwnerReads)
{
    // `login` reads the password from MARQEN_PASSWORD, which SetUp set.
    const CliResult login = cli({QStringLiteral("login"), email});
    ASSERT_EQ(login.exitCode, 0) << login.err.toStdString();
    ASSERT_TRUE(QFile::exists(sessionFile()));
    struct stat info{};
    ASSERT_EQ(::stat(QFile::encodeName(sessionFile()).constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits. 0600 means read and write for the owner
    // and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The path is named on stderr exactly once, when the file is first written.
    EXPECT_EQ(login.err.count(QStringLiteral("cli-session.json")), 1) << login.err.toStdString();

    // Later commands need no password, and are not told again.
    environment.unset("MARQEN_PASSWORD");
    // The password is gone from the environment, so this can only succeed through the session
    // file.
    EXPECT_TRUE(signedIn());
    const CliResult again = cli({QStringLiteral("customer"), QStringLiteral("list")});
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    // Once the file exists, the notice about it is not repeated.
    EXPECT_FALSE(again.err.contains(QStringLiteral("cli-session.json"))) << again.err.toStdString();

    // `logout` must delete the file, so a later command finds no session.
    const CliResult logout = cli({QStringLiteral("logout")});
    ASSERT_EQ(logout.exitCode, 0) << logout.err.toStdString();
    EXPECT_FALSE(QFile::exists(sessionFile()));
    EXPECT_FALSE(signedIn());
}

TEST_F(SessionFileCliTest, TheEnvironmentSignsInOnceAndLaterCommandsUseTheKeptSession)
{
    // With both e-mail and password in the environment, the first command signs in by itself and
    // keeps the session in the file.
    environment.set("MARQEN_EMAIL", email.toUtf8());
    const CliResult first = cli({QStringLiteral("customer"), QStringLiteral("list")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // As with `login`, the file is announced once on stderr.
    EXPECT_EQ(first.err.count(QStringLiteral("cli-session.json")), 1) << first.err.toStdString();

    // A wrong password in the environment is not even tried: the kept session serves.
    environment.set("MARQEN_PASSWORD", "not-the-password");
    const CliResult second = cli({QStringLiteral("whoami")});
    ASSERT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(Json::parse(second.out.toStdString()).at("email"), email.toStdString());
    // An empty stderr shows that no sign-in notice or error was printed. The command ran on the
    // stored session alone.
    EXPECT_TRUE(second.err.isEmpty()) << second.err.toStdString();
}

TEST_F(SessionFileCliTest, WithoutTheSessionFileTheSessionEndsWithTheCommand)
{
    // Any set value turns the file off here. The login succeeds, but nothing is kept for the next
    // command.
    environment.set("MARQEN_NO_SESSION_FILE", "1");
    const CliResult login = cli({QStringLiteral("login"), email});
    ASSERT_EQ(login.exitCode, 0) << login.err.toStdString();
    EXPECT_TRUE(login.err.contains(QStringLiteral("the session ends with this command"))) << login.err.toStdString();
    EXPECT_FALSE(QFile::exists(sessionFile()));
    // The next process starts without a session because no file was written.
    EXPECT_FALSE(signedIn());
}

} // namespace
} // namespace marqen::test
