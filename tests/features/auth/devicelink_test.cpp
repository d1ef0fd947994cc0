/*
 * Exercises linking a second device. A browser with no account creates a login request shown as a
 * code, a link and a QR image; a signed-in phone inspects and approves it; the browser's polling
 * then signs it in to the phone's account. Each side is a separate AppInstance over its own
 * temporary data folder, talking to the same backend. Further tests cover the inputs that name a
 * request, refused inspections and approvals, expiry, a stale poll answer, a failing network, a
 * missing backend, and the QR encoder on its own.
 */
#include "core/auth/authservice.h"
#include "core/backend/supabaseservice.h"
#include "support/testsupport.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/noticeservice.h"
#include "core/documents/qrcodeimage.h"
#include "core/base/waitfor.h"
#include "features/auth/deviceapprovalcontroller.h"
#include "features/auth/devicelogincontroller.h"
#include "support/authfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using auth::DeviceApprovalController;
using auth::DeviceLoginController;
using auth::AuthService;
using settings::NoticeService;

// A signed-in phone and a browser that nobody has signed in to yet, as two data folders (two devices).
class DeviceLinkTest : public ::testing::Test
{
protected:
    // The phone signs up a new account before each test runs. Its id is kept to compare with the
    // browser's user after approval.
    void SetUp() override
    {
        m_phone = std::make_unique<AppInstance>(m_phoneDir.path(), BackendEnv::instance().config());
        m_browser = std::make_unique<AppInstance>(m_browserDir.path(), BackendEnv::instance().config());
        m_email = uniqueEmail(QStringLiteral("phone"));
        m_userId = m_phone->signUpNew(m_email);
    }

    // Builds an approval controller on the phone's backend service for the given link or code and
    // runs its inspection. Callers therefore receive it already holding either the request's info
    // or an error.
    std::unique_ptr<DeviceApprovalController> inspect(const QString &input)
    {
        auto approval = std::make_unique<DeviceApprovalController>(m_notices, m_phone->registry().get<backend::SupabaseService>(), input);
        run(approval->inspect());
        return approval;
    }

    QTemporaryDir m_phoneDir;
    QTemporaryDir m_browserDir;
    std::unique_ptr<AppInstance> m_phone;
    std::unique_ptr<AppInstance> m_browser;
    QString m_email;
    QString m_userId;
    NoticeService m_notices;
};

TEST_F(DeviceLinkTest, ApprovedOnThePhoneSignsTheBrowserInToTheSameAccount)
{
    DeviceLoginController code(m_browser->registry().get<backend::SupabaseService>(), m_browser->registry().get<auth::AuthService>());
    QSignalSpy navigations(&code, &DeviceLoginController::navigateReplaceAll);
    run(code.createRequest());
    ASSERT_TRUE(code.hasRequest()) << code.errorText().toStdString();
    EXPECT_TRUE(code.isPollTimerActive());
    // The code shown on both devices has six characters, while the link carries the longer manual
    // code as its challenge parameter.
    EXPECT_EQ(code.code().size(), 6);
    EXPECT_TRUE(code.link().contains(QStringLiteral("challenge=") + code.manualCode()));
    EXPECT_FALSE(code.qrImage().isNull());
    EXPECT_TRUE(code.qrDataUrl().startsWith(QStringLiteral("data:image/png;base64,")));

    // Waiting: a poll keeps the request.
    run(code.poll());
    EXPECT_TRUE(code.hasRequest());

    // The phone reads the same link the browser shows as a QR image, and sees the browser's code
    // and the phone account's e-mail.
    auto approval = inspect(code.link());
    ASSERT_TRUE(approval->hasInfo()) << approval->errorText().toStdString();
    EXPECT_EQ(approval->requestCode(), code.code());
    EXPECT_EQ(approval->requestEmail(), m_email);
    // Not before the user ticked that the codes match.
    EXPECT_FALSE(approval->canApprove());
    EXPECT_FALSE(run(approval->approve()));
    approval->setConfirmed(true);
    EXPECT_TRUE(approval->canApprove());
    QSignalSpy closes(approval.get(), &DeviceApprovalController::closeRequested);
    // A successful approval asks the screen to close once and posts a success notice with a title.
    ASSERT_TRUE(run(approval->approve())) << approval->errorText().toStdString();
    EXPECT_EQ(closes.count(), 1);
    ASSERT_FALSE(m_notices.history().isEmpty());
    EXPECT_EQ(m_notices.history().back().message, QStringLiteral("تمت الموافقة على دخول المتصفح"));
    EXPECT_EQ(m_notices.history().back().title, QStringLiteral("ربط الجهاز"));

    // After approval, a single poll consumes the request, stops the timer, navigates the browser
    // home once and signs it in as the phone's user.
    run(code.poll());
    EXPECT_TRUE(code.errorText().isEmpty()) << code.errorText().toStdString();
    EXPECT_FALSE(code.hasRequest());
    EXPECT_FALSE(code.isPollTimerActive());
    ASSERT_EQ(navigations.count(), 1);
    EXPECT_EQ(navigations.front().front().toString(), "/home");
    auto &browserAuth = m_browser->registry().get<AuthService>();
    EXPECT_EQ(browserAuth.userId(), m_userId);
    // The browser now uses the ledger file named for that user id, the same name DatabaseService
    // derives from it.
    EXPECT_EQ(m_browser->ledgerFileName(), *ledger::DatabaseService::fileNameFor(m_userId));
}

TEST_F(DeviceLinkTest, TheWholeLinkAndTheCopiedIdentifierInspectTheSameRequest)
{
    DeviceLoginController code(m_browser->registry().get<backend::SupabaseService>(), m_browser->registry().get<auth::AuthService>());
    run(code.createRequest());
    ASSERT_TRUE(code.hasRequest());
    // The full link, the bare manual code, and that code padded with spaces and a newline must all
    // parse to the same request id.
    const QString inputs[] = {code.link(), code.manualCode(), QStringLiteral("  ") + code.manualCode() + QStringLiteral("\n")};
    for (const QString &input : inputs) {
        SCOPED_TRACE(input.toStdString());
        EXPECT_EQ(DeviceApprovalController::requestIdFrom(input), code.manualCode());
        auto approval = inspect(input);
        ASSERT_TRUE(approval->hasInfo()) << approval->errorText().toStdString();
        EXPECT_EQ(approval->requestCode(), code.code());
        EXPECT_EQ(approval->inspectedId(), code.manualCode());
    }
}

TEST_F(DeviceLinkTest, RefusedInspectionsAndApprovalsShowTheirErrors)
{
    // An identifier that no request was created under is refused with the inspection error.
    auto unknown = inspect(QStringLiteral("00000000-0000-4000-8000-000000000000"));
    EXPECT_FALSE(unknown->hasInfo());
    EXPECT_EQ(unknown->errorText(), QStringLiteral("تعذر فحص الرمز. تأكد أنك مسجل الدخول على هذا الهاتف وأن الرمز لم تنتهِ صلاحيته."));

    // A signed-out device may not inspect.
    DeviceLoginController code(m_browser->registry().get<backend::SupabaseService>(), m_browser->registry().get<auth::AuthService>());
    run(code.createRequest());
    ASSERT_TRUE(code.hasRequest());
    // The browser is not signed in, so its inspection of a real request fails with the same
    // message as an unknown one.
    DeviceApprovalController signedOut(m_notices, m_browser->registry().get<backend::SupabaseService>(), code.link());
    run(signedOut.inspect());
    EXPECT_FALSE(signedOut.hasInfo());
    EXPECT_EQ(signedOut.errorText(), QStringLiteral("تعذر فحص الرمز. تأكد أنك مسجل الدخول على هذا الهاتف وأن الرمز لم تنتهِ صلاحيته."));

    // The phone signed out between inspecting and approving: the approval is refused and the screen stays.
    auto approval = inspect(code.manualCode());
    ASSERT_TRUE(approval->hasInfo());
    approval->setConfirmed(true);
    // Signing the phone out after a successful inspection makes the approval fail; busy is cleared
    // and the screen is not closed.
    run(m_phone->registry().get<AuthService>().signOut());
    QSignalSpy closes(approval.get(), &DeviceApprovalController::closeRequested);
    EXPECT_FALSE(run(approval->approve()));
    EXPECT_EQ(approval->errorText(), QStringLiteral("تعذرت الموافقة. جرّب رمزًا جديدًا."));
    EXPECT_FALSE(approval->busy());
    EXPECT_EQ(closes.count(), 0);
}

TEST_F(DeviceLinkTest, AnExpiredRequestStopsPollingAndAsksForANewCode)
{
    DeviceLoginController code(m_browser->registry().get<backend::SupabaseService>(), m_browser->registry().get<auth::AuthService>());
    run(code.createRequest());
    ASSERT_TRUE(code.hasRequest());
    // The injected clock runs an hour ahead, which the test expects to be past the request's
    // expiry on the next poll.
    code.setClock([] { return QDateTime::currentDateTimeUtc().addSecs(3600); });
    run(code.poll());
    EXPECT_FALSE(code.hasRequest());
    EXPECT_FALSE(code.isPollTimerActive());
    EXPECT_EQ(code.errorText(), QStringLiteral("انتهت صلاحية الرمز. أنشئ رمزًا جديدًا."));
}

TEST_F(DeviceLinkTest, ALateAnswerForAReplacedRequestIsIgnored)
{
    DeviceLoginController code(m_browser->registry().get<backend::SupabaseService>(), m_browser->registry().get<auth::AuthService>());
    run(code.createRequest());
    ASSERT_TRUE(code.hasRequest());
    const QString first = code.manualCode();
    // A poll is started but not yet driven; a new request then replaces the first one before the
    // old poll's answer is delivered.
    auto polling = code.poll(); // in flight
    run(code.createRequest()); // "رمز جديد"
    run(std::move(polling));
    // The old answer must leave the new request, its timer and the empty error untouched.
    ASSERT_TRUE(code.hasRequest());
    EXPECT_NE(code.manualCode(), first);
    EXPECT_TRUE(code.errorText().isEmpty());
    EXPECT_TRUE(code.isPollTimerActive());
}

TEST(DeviceLinkOfflineTest, ANetworkFailureWhileWaitingKeepsPolling)
{
    ExtraGateway gateway;
    QTemporaryDir dir;
    AppInstance browser(dir.path(), gateway.config());
    DeviceLoginController code(browser.registry().get<backend::SupabaseService>(), browser.registry().get<auth::AuthService>());
    run(code.createRequest());
    ASSERT_TRUE(code.hasRequest()) << code.errorText().toStdString();
    // Stopping the gateway after the request exists makes the next poll fail at the network level.
    // Waiting goes on with no error shown, and the poll is no longer running.
    gateway.stop();
    run(code.poll());
    EXPECT_TRUE(code.hasRequest());
    EXPECT_TRUE(code.isPollTimerActive());
    EXPECT_TRUE(code.errorText().isEmpty());
    EXPECT_FALSE(code.polling());
}

TEST(DeviceLinkOfflineTest, WithoutBackendCreatingSaysLinkingIsUnavailable)
{
    QTemporaryDir dir;
    // An address the test expects nothing to answer at, with an empty key, so creating a request
    // fails.
    AppInstance browser(dir.path(), {QStringLiteral("http://127.0.0.1:1"), QString()});
    DeviceLoginController code(browser.registry().get<backend::SupabaseService>(), browser.registry().get<auth::AuthService>());
    run(code.createRequest());
    EXPECT_FALSE(code.hasRequest());
    // The creating flag is cleared even though the request failed.
    EXPECT_FALSE(code.creating());
    EXPECT_EQ(code.errorText(), QStringLiteral("ربط الأجهزة غير متاح الآن. تأكد من اتصال الإنترنت وإعداد الخدمة."));
}

TEST(QrCodeImageTest, EncodesALinkAsASquareWithAQuietZone)
{
    const QImage image = documents::QrCodeImage::encode(QStringLiteral("marqen://device-login?challenge=abc"), 4);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), image.height());
    // The quiet zone is white, the finder pattern's corner black.
    EXPECT_EQ(qGray(image.pixel(0, 0)), 255);
    // With 4 pixels per module, as the test takes the second argument to mean, a four-module quiet
    // zone ends at pixel 16. That is where the dark corner of the top-left finder pattern starts.
    EXPECT_EQ(qGray(image.pixel(4 * 4, 4 * 4)), 0);
    // Empty text gives a null image rather than a code.
    EXPECT_TRUE(documents::QrCodeImage::encode(QString()).isNull());
}

} // namespace
} // namespace marqen::test
