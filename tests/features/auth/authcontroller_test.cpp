/*
 * Drives AuthController against a real AuthService in a fresh app instance for each test. It
 * checks the form rules, navigation after a successful sign-up, and the notices posted on failure
 * or on a sign-up that awaits e-mail confirmation. The fixture builds the app from backend(),
 * which a subclass overrides to point at a gateway that demands confirmation. Every controller
 * posts to the fixture's NoticeService, whose history the tests read.
 */
#include "core/auth/authservice.h"
#include "support/testsupport.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/noticeservice.h"
#include "core/base/waitfor.h"
#include "features/auth/authcontroller.h"
#include "support/authfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using auth::AuthController;
using auth::AuthService;
using settings::NoticeService;

class AuthControllerTest : public ::testing::Test
{
protected:
    // SetUp runs after the fixture is fully constructed, so the virtual backend() call reaches a
    // subclass override; called from the constructor, it would always use the base config.
    void SetUp() override { m_app = std::make_unique<AppInstance>(m_dir.path(), backend()); }
    virtual backend::BackendConfig backend() { return BackendEnv::instance().config(); }

    AuthService &authService() { return m_app->registry().get<AuthService>(); }

    QTemporaryDir m_dir;
    std::unique_ptr<AppInstance> m_app;
    // Shared by every controller in a test, so the loop below clears its history before each
    // submission.
    NoticeService m_notices;
};

TEST_F(AuthControllerTest, FormChecksRefuseBeforeAnyBackendCall)
{
    struct Case
    {
        const char *name;
        QString email;
        QString password;
        QString expected;
    };
    // The third case has both a bad e-mail and a too-short password and expects only the e-mail
    // error, so the e-mail is checked before the password. Five characters is refused, while the
    // next test shows six accepted.
    const Case cases[] = {
        {"empty e-mail", QStringLiteral("   "), QStringLiteral("secret-pass"), AuthController::kInvalidEmail},
        {"no at sign", QStringLiteral("owner.example.com"), QStringLiteral("secret-pass"), AuthController::kInvalidEmail},
        {"e-mail tested first", QStringLiteral("bad"), QStringLiteral("123"), AuthController::kInvalidEmail},
        {"five characters", QStringLiteral("owner@example.com"), QStringLiteral("12345"), AuthController::kShortPassword},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        AuthController controller(authService(), m_notices);
        // The service's loading flag never changing shows that the form checks stopped the
        // submission before any backend call.
        QSignalSpy loading(&authService(), &AuthService::isLoadingChanged);
        controller.setEmail(test.email);
        controller.setPassword(test.password);
        // Cleared after the setters, so the single expected notice is the one from this submit.
        m_notices.clearHistory();
        EXPECT_FALSE(run(controller.submit()));
        ASSERT_EQ(m_notices.history().size(), 1);
        EXPECT_EQ(m_notices.history().front().kind, NoticeService::Kind::Error);
        EXPECT_EQ(m_notices.history().front().message, test.expected);
        EXPECT_EQ(loading.count(), 0);
    }
}

TEST_F(AuthControllerTest, SixCharactersAndAnEmptyBusinessNameSignUpAsMyShop)
{
    AuthController controller(authService(), m_notices);
    QSignalSpy navigations(&controller, &AuthController::navigateReplaceAll);
    controller.setSignUp(true);
    // Spaces around the address must be trimmed, since the sign-up succeeds with them. The blank
    // business name falls back to the default workspace name checked below.
    controller.setEmail(QStringLiteral(" ") + uniqueEmail(QStringLiteral("Form")) + QStringLiteral(" "));
    controller.setPassword(QStringLiteral("123456"));
    controller.setBusinessName(QStringLiteral("   "));
    ASSERT_TRUE(run(controller.submit())) << authService().errorText().toStdString();
    EXPECT_EQ(authService().workspaceName(), QStringLiteral("متجري"));
    ASSERT_EQ(navigations.count(), 1);
    EXPECT_EQ(navigations.front().front().toString(), "/home");
}

TEST_F(AuthControllerTest, FailedSignInShowsTheServicesMessage)
{
    AuthController controller(authService(), m_notices);
    controller.setEmail(uniqueEmail());
    controller.setPassword(QStringLiteral("secret-pass"));
    // Signing in with an address that has no account fails, and the last notice carries the
    // service's own message.
    EXPECT_FALSE(run(controller.submit()));
    ASSERT_FALSE(m_notices.history().isEmpty());
    EXPECT_EQ(m_notices.history().back().kind, NoticeService::Kind::Error);
    EXPECT_EQ(m_notices.history().back().message, "البريد أو كلمة المرور غير صحيحة");
}

TEST_F(AuthControllerTest, ClosedControllerDoesNotNavigate)
{
    AuthController controller(authService(), m_notices);
    QSignalSpy navigations(&controller, &AuthController::navigateReplaceAll);
    controller.setSignUp(true);
    controller.setEmail(uniqueEmail());
    controller.setPassword(QStringLiteral("secret-pass"));
    // The submission is started, the controller closed, and only then is the submission driven to
    // completion; it still succeeds but emits no navigation.
    auto submitting = controller.submit();
    controller.close();
    EXPECT_TRUE(run(std::move(submitting)));
    EXPECT_EQ(navigations.count(), 0);
}

class ConfirmingAuthControllerTest : public AuthControllerTest
{
protected:
    backend::BackendConfig backend() override { return m_gateway.config(); }
    // Starts the gateway with e-mail confirmation required, so a sign-up returns without opening a
    // session.
    ExtraGateway m_gateway{{QStringLiteral("--confirm-email"), QStringLiteral("true")}};
};

TEST_F(ConfirmingAuthControllerTest, SignUpNeedingConfirmationShowsSuccessAndSwitchesToSignIn)
{
    AuthController controller(authService(), m_notices);
    controller.setSignUp(true);
    controller.setEmail(uniqueEmail());
    controller.setPassword(QStringLiteral("secret-pass"));
    // Submit reports false because no session was opened, yet the notice is a success and the form
    // switches back to sign-in.
    EXPECT_FALSE(run(controller.submit()));
    ASSERT_FALSE(m_notices.history().isEmpty());
    EXPECT_EQ(m_notices.history().back().kind, NoticeService::Kind::Success);
    EXPECT_TRUE(m_notices.history().back().message.startsWith(QStringLiteral("تم إنشاء الحساب. أكّد بريدك الإلكتروني ثم سجّل الدخول")));
    EXPECT_FALSE(controller.isSignUp());
    EXPECT_FALSE(authService().isAuthenticated());
}

} // namespace
} // namespace marqen::test
