/*
 * Tests how the program moves between accounts and the backend. Signing up or in opens that
 * account's own ledger file, and signing out or losing the session goes back to the shared
 * "marqen.db". Each test builds an AppInstance in a temporary data folder against the shared
 * backend configuration, or an extra gateway with changed settings. It then checks the auth
 * service's state and messages, the open ledger file and where the session guard sends the user.
 * Further tests cover where a session is kept: a keyring, or only memory. They also cover
 * refreshing expired tokens, error codes passed up from the backend and routing administrators.
 */
#include "support/authfixture.h"
#include "support/testsupport.h"
#include "support/authtestbackend.h"

#include "core/auth/authservice.h"
#include "core/backend/backenderror.h"
#include "core/ledger/databaseservice.h"
#include "core/backend/keychainsecurestore.h"
#include "core/backend/memorysecurestore.h"
#include "core/auth/sessionguard.h"
#include "core/sync/syncservice.h"
#include "core/backend/supabaseservice.h"
#include "core/base/waitfor.h"
#include "features/customers/customerrepository.h"

#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QEventLoop>
#include <QTest>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using auth::AuthService;
using ledger::DatabaseService;
using backend::SupabaseService;

// m_dir is a new temporary data folder for each test.
class AuthFlowTest : public ::testing::Test
{
protected:
    AuthService &auth(AppInstance &app) { return app.registry().get<AuthService>(); }

    QTemporaryDir m_dir;
};

// Reads the customer list once through the repository's watch. The list may be delivered during
// watchAll itself or later from the event loop. The delivered flag avoids entering a loop whose
// quit has already happened, which would otherwise wait forever. An error also ends the wait,
// leaving the list empty. The stream stays alive until the function returns.
std::vector<QString> customerNames(startup::ServiceRegistry &registry)
{
    customers::CustomerRepository repository(registry.get<DatabaseService>());
    QEventLoop loop;
    std::vector<QString> names;
    bool delivered = false;
    auto stream = repository.watchAll(
        std::nullopt,
        [&](std::vector<ledger::CustomerModel> list) {
            for (const auto &customer : list)
                names.push_back(customer.name);
            delivered = true;
            loop.quit();
        },
        [&](const QString &) {
            delivered = true;
            loop.quit();
        });
    if (!delivered)
        loop.exec();
    return names;
}

// Every file under the folder, searched for the text.
bool anyFileContains(const QString &folder, const QByteArray &text)
{
    // Hidden files and subfolders are included, so a token in a dotfile or nested folder is found
    // too.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be opened counts as not containing the text.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

TEST_F(AuthFlowTest, SignUpWithoutConfirmationSignsInToTheAccountsOwnLedger)
{
    AppInstance app(m_dir.path(), BackendEnv::instance().config());
    // Before anyone signs in, the shared ledger file is open.
    EXPECT_EQ(app.ledgerFileName(), "marqen.db");
    const QString email = uniqueEmail(QStringLiteral("Owner"));

    // Typed with spaces and capitals: sent trimmed and lower-cased.
    ASSERT_TRUE(run(auth(app).signUp(QStringLiteral("  ") + email.toUpper() + QStringLiteral(" "),
                                         QStringLiteral("secret-pass"), QStringLiteral("Shop A"))))
        << auth(app).errorText().toStdString();
    // The stored address is the lower-cased, trimmed form.
    EXPECT_EQ(auth(app).email(), email.toLower());
    EXPECT_EQ(auth(app).workspaceName(), "Shop A");
    EXPECT_FALSE(auth(app).errorMessage().has_value());
    EXPECT_FALSE(auth(app).isLoading());
    const QString userId = auth(app).userId();
    // The database service now belongs to the new user, and the ledger file name is derived from
    // that user's id.
    EXPECT_EQ(app.registry().get<DatabaseService>().currentAccount(), userId);
    EXPECT_EQ(app.ledgerFileName(), *DatabaseService::fileNameFor(userId));
    // Signed in, the guard sends the user nowhere.
    EXPECT_EQ(auth::SessionGuard(app.registry().get<SupabaseService>(), app.registry().get<AuthService>()).redirect(), std::nullopt);
}

TEST_F(AuthFlowTest, SignInSwitchesLedgersAndSignOutReturnsToTheSharedOne)
{
    AppInstance app(m_dir.path(), BackendEnv::instance().config());
    const QString emailA = uniqueEmail(QStringLiteral("a"));
    const QString emailB = uniqueEmail(QStringLiteral("b"));
    const QString userA = app.signUpNew(emailA);
    customers::CustomerRepository customers(app.registry().get<DatabaseService>());
    // This customer is written to A's ledger and must still be there after switching away and
    // back.
    const QString customerOfA = run(customers.create(QStringLiteral("Customer of A"), std::nullopt, std::nullopt));
    run(auth(app).signOut());
    EXPECT_FALSE(auth(app).isAuthenticated());
    // Signing out clears the current account and reopens the shared file. The guard then sends the
    // user to the login route.
    EXPECT_EQ(app.registry().get<DatabaseService>().currentAccount(), std::nullopt);
    EXPECT_EQ(app.ledgerFileName(), "marqen.db");
    EXPECT_EQ(auth::SessionGuard(app.registry().get<SupabaseService>(), app.registry().get<AuthService>()).redirect(), QStringLiteral("/auth/login"));

    const QString userB = app.signUpNew(emailB);
    EXPECT_NE(userA, userB);
    EXPECT_EQ(app.ledgerFileName(), *DatabaseService::fileNameFor(userB));
    run(auth(app).signOut());

    // Signing in as A again reopens A's file, with A's customer in it.
    ASSERT_TRUE(run(auth(app).signIn(emailA, QStringLiteral("secret-pass")))) << auth(app).errorText().toStdString();
    EXPECT_EQ(auth(app).userId(), userA);
    EXPECT_EQ(app.ledgerFileName(), *DatabaseService::fileNameFor(userA));
    EXPECT_EQ(customerNames(app.registry()), std::vector<QString>{QStringLiteral("Customer of A")});
    // The id is only kept; the check above compares by name.
    Q_UNUSED(customerOfA);
}

TEST_F(AuthFlowTest, SwitchingAccountsAnnouncesWhereTheSyncServiceIsReplaced)
{
    AppInstance app(m_dir.path(), BackendEnv::instance().config());
    std::vector<std::string> events;
    // accountSwitching fires while the old account is still current, and accountSwitched fires
    // after the new one is. value_or("-") records no account as "-".
    QObject::connect(&auth(app), &AuthService::accountSwitching, [&] {
        events.push_back("switching:" + app.registry().get<DatabaseService>().currentAccount().value_or("-").toStdString());
    });
    QObject::connect(&auth(app), &AuthService::accountSwitched, [&] {
        events.push_back("switched:" + app.registry().get<DatabaseService>().currentAccount().value_or("-").toStdString());
    });
    const QString user = app.signUpNew(uniqueEmail());
    run(auth(app).signOut());
    // A sign-up gives "-" then the user, and a sign-out gives the user then "-". That makes four
    // events in this order.
    const std::vector<std::string> expected{"switching:-", "switched:" + user.toStdString(),
                                            "switching:" + user.toStdString(), "switched:-"};
    EXPECT_EQ(events, expected);
}

// One refused attempt. signUp chooses between signUp and signIn, and expected is the exact error
// text required.
struct Refusal
{
    const char *name;
    bool signUp;
    const char *expected;
};

TEST_F(AuthFlowTest, RefusalsEndInTheirMessages)
{
    AppInstance app(m_dir.path(), BackendEnv::instance().config());
    const QString existing = uniqueEmail(QStringLiteral("taken"));
    // The account exists but is signed out, so each refusal starts from the signed-out state.
    app.signUpNew(existing);
    run(auth(app).signOut());

    const Refusal cases[] = {
        {"wrong password", false, "البريد أو كلمة المرور غير صحيحة"},
        {"unknown e-mail", false, "البريد أو كلمة المرور غير صحيحة"},
        {"e-mail already registered", true, "هذا البريد مسجل بالفعل. استخدم تسجيل الدخول."},
    };
    for (const Refusal &refusal : cases) {
        SCOPED_TRACE(refusal.name);
        // Only the unknown e-mail case uses a fresh address. The other two use the registered one.
        const QString email = QString::fromUtf8(refusal.name) == u"unknown e-mail" ? uniqueEmail() : existing;
        const bool accepted = refusal.signUp
                                  ? run(auth(app).signUp(email, QStringLiteral("secret-pass"), QStringLiteral("X")))
                                  : run(auth(app).signIn(email, QStringLiteral("wrong-pass")));
        EXPECT_FALSE(accepted);
        // A wrong password and an unknown address get the same text.
        EXPECT_EQ(auth(app).errorText(), QString::fromUtf8(refusal.expected));
        EXPECT_FALSE(auth(app).isAuthenticated());
        EXPECT_FALSE(auth(app).isLoading());
        // A refused attempt never leaves the shared ledger.
        EXPECT_EQ(app.ledgerFileName(), "marqen.db");
    }
}

TEST_F(AuthFlowTest, NoBackendOrNoAnswerEndsInTheirMessages)
{
    struct Case
    {
        const char *name;
        backend::BackendConfig config;
        QString expected;
    };
    // A port nothing listens on: the gateway is started and stopped to find one.
    QString deadUrl;
    {
        ExtraGateway gateway;
        deadUrl = gateway.url();
    }
    // Only the key is taken from the working configuration. The URL differs per case.
    const QString key = BackendEnv::instance().config().key;
    const Case cases[] = {
        {"no key configured", {BackendEnv::instance().config().url, QString()}, AuthService::kInitFailedMessage},
        {"backend not answering", {deadUrl, key}, AuthService::kConnectionMessage},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir dir;
        AppInstance app(dir.path(), test.config);
        // Both sign-in and sign-up end with the same message for each cause.
        EXPECT_FALSE(run(auth(app).signIn(uniqueEmail(), QStringLiteral("secret-pass"))));
        EXPECT_EQ(auth(app).errorText(), test.expected);
        EXPECT_FALSE(run(auth(app).signUp(uniqueEmail(), QStringLiteral("secret-pass"), QStringLiteral("X"))));
        EXPECT_EQ(auth(app).errorText(), test.expected);
        // With no session the guard still sends the user to login.
        EXPECT_EQ(auth::SessionGuard(app.registry().get<SupabaseService>(), app.registry().get<AuthService>()).redirect(), QStringLiteral("/auth/login"));
    }
}

TEST_F(AuthFlowTest, SignUpNeedingConfirmationAsksToConfirmAndStaysSignedOut)
{
    // This gateway requires e-mail confirmation before an account can sign in.
    ExtraGateway confirming({QStringLiteral("--confirm-email"), QStringLiteral("true")});
    AppInstance app(m_dir.path(), confirming.config());
    const QString email = uniqueEmail(QStringLiteral("confirm"));
    // The account is created, yet signUp reports false and gives a message that starts with the
    // confirmation request.
    EXPECT_FALSE(run(auth(app).signUp(email, QStringLiteral("secret-pass"), QStringLiteral("Shop"))));
    EXPECT_TRUE(auth(app).errorText().startsWith(QStringLiteral("تم إنشاء الحساب. أكّد بريدك الإلكتروني ثم سجّل الدخول"))) << auth(app).errorText().toStdString();
    EXPECT_FALSE(auth(app).isAuthenticated());
    EXPECT_EQ(app.ledgerFileName(), "marqen.db");

    // Until the e-mail is confirmed, signing in says so.
    EXPECT_FALSE(run(auth(app).signIn(email, QStringLiteral("secret-pass"))));
    // Sign-in on the unconfirmed account gets its own message, not the wrong-password one.
    EXPECT_EQ(auth(app).errorText(), "أكد البريد الإلكتروني قبل تسجيل الدخول");
}

TEST_F(AuthFlowTest, WithoutKeyringTheSessionEndsWithTheProcessAndNoFileHoldsIt)
{
    AppInstance app(m_dir.path(), BackendEnv::instance().config());
    const QString user = app.signUpNew(uniqueEmail());
    // The tokens are copied out while the session exists, so they can be searched for after stop.
    const auto *session = app.registry().get<SupabaseService>().client()->currentSession().operator->();
    const QByteArray refreshToken = session->refreshToken.toUtf8();
    const QByteArray accessToken = session->accessToken.toUtf8();
    // Without the keyring, the secure store is not persistent.
    EXPECT_FALSE(app.registry().get<SupabaseService>().secureStore()->isPersistent());

    app.stop();
    // Neither token may appear in any file under the data folder after the app stops.
    EXPECT_FALSE(anyFileContains(m_dir.path(), refreshToken));
    EXPECT_FALSE(anyFileContains(m_dir.path(), accessToken));
    app.start();
    // After a restart nothing is restored, so the shared ledger is open again.
    EXPECT_FALSE(auth(app).isAuthenticated());
    EXPECT_EQ(app.ledgerFileName(), "marqen.db");
    Q_UNUSED(user);
}

TEST_F(AuthFlowTest, AnExpiredAccessTokenIsRefreshedBeforeTheCall)
{
    // Tokens that live two seconds: after three, a call needs a fresh one.
    ExtraGateway shortLived({QStringLiteral("--jwt-expiry"), QStringLiteral("2")});
    AppInstance app(m_dir.path(), shortLived.config());
    app.signUpNew(uniqueEmail());
    auto *client = app.registry().get<SupabaseService>().client();
    const QString firstToken = client->currentSession()->accessToken;
    // Three seconds outlast the two-second token lifetime.
    QTest::qWait(3000);
    // A boolean answer shows the call succeeded after the token was replaced.
    const auto answer = run(client->rpc(QStringLiteral("marqen_is_admin"), nlohmann::ordered_json::object()));
    EXPECT_TRUE(answer.is_boolean());
    ASSERT_TRUE(client->currentSession().has_value());
    EXPECT_NE(client->currentSession()->accessToken, firstToken);
}

// The backend ends the session (a sign-out elsewhere, an administrator): the next refresh is refused and the
// client drops the session; the program follows at once instead of going on as a user the backend no longer knows.
TEST_F(AuthFlowTest, ARefusedRefreshSignsTheProgramOut)
{
    AppInstance app(m_dir.path(), BackendEnv::instance().config());
    app.signUpNew(uniqueEmail(QStringLiteral("ended")));
    auto *client = app.registry().get<SupabaseService>().client();
    QSignalSpy expired(&auth(app), &AuthService::sessionExpired);

    QNetworkAccessManager network;
    // This request ends the current session on the backend, so the refresh token the client holds
    // is no longer accepted.
    QNetworkRequest request(QUrl(BackendEnv::instance().config().url + QStringLiteral("/auth/v1/logout?scope=local")));
    request.setRawHeader("apikey", BackendEnv::instance().config().key.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + client->currentSession()->accessToken.toUtf8());
    QNetworkReply *reply = network.post(request, QByteArray());
    // Waits up to 10 s for the reply. A status below 300 confirms the backend ended the session.
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }, 10000));
    ASSERT_LT(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 300);
    reply->deleteLater();

    // The client's refresh is refused with an AuthError. Reacting to that refusal is what leads to
    // sessionExpired.
    EXPECT_THROW(run(client->refreshSession()), backend::AuthError);
    // The signal arrives once, after which the program is signed out, has no session and has the
    // shared ledger open.
    ASSERT_TRUE(waitUntil([&] { return expired.count() == 1; }, 10000));
    EXPECT_FALSE(auth(app).isAuthenticated());
    EXPECT_FALSE(client->currentSession().has_value());
    EXPECT_EQ(app.ledgerFileName(), "marqen.db");
    EXPECT_EQ(auth::SessionGuard(app.registry().get<SupabaseService>(), auth(app)).redirect(),
              QStringLiteral("/auth/login"));
    // Nothing goes out as the old user any more: the new sync service has nobody to sync for.
    EXPECT_FALSE(run(app.registry().get<sync::SyncService>().syncNow()));
    // The failed syncNow above does not emit sessionExpired a second time.
    EXPECT_EQ(expired.count(), 1);
}

TEST_F(AuthFlowTest, TableReadsAndProcedureRefusalsCarryTheBackendsCodes)
{
    AppInstance app(m_dir.path(), BackendEnv::instance().config());
    const QString user = app.signUpNew(uniqueEmail());
    auto *client = app.registry().get<SupabaseService>().client();
    using Rows = backend::BackendClient::Rows;

    // No row exists yet for the new user. MaybeSingle returns null for that instead of failing.
    const auto none = run(client->select(QStringLiteral("marqen_v2_cloud"), QStringLiteral("revision"),
                                             {{QStringLiteral("user_id"), user}}, Rows::MaybeSingle));
    EXPECT_TRUE(none.is_null());
    try {
        run(client->select(QStringLiteral("marqen_v2_cloud"), QStringLiteral("revision,data"),
                               {{QStringLiteral("user_id"), user}}, Rows::Single));
        ADD_FAILURE() << "a missing row must be refused";
    } catch (const backend::BackendError &e) {
        // Single refuses a missing row, and the backend's own code is passed on in the error.
        EXPECT_EQ(e.code(), "PGRST116");
    }
    try {
        // Revision 5 does not match a new user's stored state. The commit procedure refuses it,
        // and its error text is passed on.
        run(client->rpc(QStringLiteral("marqen_v2_commit"),
                            {{"expected_user", user.toStdString()},
                             {"expected_revision", 5},
                             {"payload", {{"schema_version", 3}}}},
                            backend::BackendClient::kWriteTimeoutMs));
        ADD_FAILURE() << "a commit against the wrong revision must be refused";
    } catch (const backend::BackendError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("REVISION_CONFLICT"))) << e.what();
    }
}

TEST_F(AuthFlowTest, AdministratorsLandOnTheAdminAreaOthersOnHome)
{
    AppInstance app(m_dir.path(), BackendEnv::instance().config());
    const QString user = app.signUpNew(uniqueEmail());
    // A plain user lands on the home route.
    EXPECT_EQ(run(auth(app).landingRoute()), "/home");

    QProcess psql;
    // ON_ERROR_STOP=1 makes psql exit non-zero when the insert fails, so the exit-code check
    // catches it.
    psql.start(QStringLiteral("psql"), {BackendEnv::instance().value(QStringLiteral("MARQEN_BACKEND_ADMIN_DB_URL")),
                                        QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"),
                                        QStringLiteral("insert into public.marqen_admins (user_id) values ('%1')").arg(user)});
    ASSERT_TRUE(psql.waitForFinished(20000));
    ASSERT_EQ(psql.exitCode(), 0) << psql.readAllStandardError().toStdString();
    // landingRoute asks again on each call, so the new administrator row changes the answer.
    EXPECT_EQ(run(auth(app).landingRoute()), "/admin");

    // Without a session there is no call and no administrator.
    run(auth(app).signOut());
    EXPECT_EQ(run(auth(app).landingRoute()), "/home");
}

// One private keyring for the whole process: GLib ends a process whose session bus goes away, so the bus lives
// until the process exits.
PrivateKeyring &processKeyring()
{
    // A function-local static is built on the first call and destroyed only at process exit.
    static PrivateKeyring keyring;
    return keyring;
}

// If the private keyring is not ready, each test here fails with the reason instead of running.
class KeyringTest : public AuthFlowTest
{
protected:
    void SetUp() override
    {
        if (!processKeyring().isReady())
            FAIL() << "the private keyring could not be started: " << processKeyring().failure().toStdString();
    }
};

TEST_F(KeyringTest, TheSessionSurvivesARestartInItsOwnDataFolderOnly)
{
    const QString email = uniqueEmail(QStringLiteral("keyring"));
    QString user;
    {
        // The third argument makes the app use the keyring, whose store reports itself persistent.
        AppInstance app(m_dir.path(), BackendEnv::instance().config(), true);
        ASSERT_TRUE(app.registry().get<SupabaseService>().secureStore()->isPersistent());
        user = app.signUpNew(email);
        customers::CustomerRepository customers(app.registry().get<DatabaseService>());
        run(customers.create(QStringLiteral("Kept"), std::nullopt, std::nullopt));
        const QByteArray refreshToken =
            app.registry().get<SupabaseService>().client()->currentSession()->refreshToken.toUtf8();
        // The app is stopped before the folder is searched. The refresh token must live only in
        // the keyring, not in any file.
        app.stop();
        EXPECT_FALSE(anyFileContains(m_dir.path(), refreshToken));
    }
    {
        AppInstance restarted(m_dir.path(), BackendEnv::instance().config(), true);
        // A new instance in the same folder finds the session in the keyring and reopens the
        // user's own ledger with its customer.
        EXPECT_TRUE(auth(restarted).isAuthenticated());
        EXPECT_EQ(auth(restarted).userId(), user);
        EXPECT_EQ(auth(restarted).email(), email);
        EXPECT_EQ(restarted.ledgerFileName(), *DatabaseService::fileNameFor(user));
        EXPECT_EQ(customerNames(restarted.registry()), std::vector<QString>{QStringLiteral("Kept")});
        EXPECT_EQ(auth::SessionGuard(restarted.registry().get<SupabaseService>(), restarted.registry().get<AuthService>()).redirect(), std::nullopt);

        // Another data folder on the same machine is another device: nobody is signed in there.
        QTemporaryDir other;
        // Different data folders give different keyring entries, so this instance finds no
        // session.
        AppInstance otherDevice(other.path(), BackendEnv::instance().config(), true);
        EXPECT_FALSE(auth(otherDevice).isAuthenticated());
        EXPECT_EQ(otherDevice.ledgerFileName(), "marqen.db");

        // Signing out removes the keyring entry, so the next start in this folder is signed out.
        run(auth(restarted).signOut());
    }
    AppInstance afterSignOut(m_dir.path(), BackendEnv::instance().config(), true);
    EXPECT_FALSE(auth(afterSignOut).isAuthenticated());
    EXPECT_EQ(afterSignOut.ledgerFileName(), "marqen.db");
}

TEST_F(KeyringTest, TwoDataFoldersKeepApartKeyringEntries)
{
    QTemporaryDir other;
    backend::KeychainSecureStore first(m_dir.path());
    backend::KeychainSecureStore second(other.path());
    // The service name is derived from the data folder, so two folders never share an entry.
    EXPECT_NE(first.serviceName(), second.serviceName());
    run(first.write(QStringLiteral("supabase_session"), QStringLiteral("one")));
    EXPECT_EQ(run(first.read(QStringLiteral("supabase_session"))), QStringLiteral("one"));
    // The second store does not see the first store's value.
    EXPECT_EQ(run(second.read(QStringLiteral("supabase_session"))), std::nullopt);
    run(first.remove(QStringLiteral("supabase_session")));
    // After remove, a read gives nullopt, not an empty string.
    EXPECT_EQ(run(first.read(QStringLiteral("supabase_session"))), std::nullopt);
}

} // namespace
} // namespace marqen::test
