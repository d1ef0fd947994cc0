/*
 * Drives the real program window through its routes to check which shell and pages appear for a
 * given window width, session and locale. Each test signs in or not, opens a route with arguments
 * and a size through the window fixture, then finds items by object name with shown and isShown,
 * polling with waitUntil where a change comes later. The Navigator from the service registry is
 * read for the current route and stack depth, and driven directly to push, go back, replace the
 * stack or sign out. Checks on the registry show that the AuthController lives only as long as the
 * sign-in page that registered it.
 */
#include "app/approot.h"
#include "app/shell/navigator.h"
#include "core/auth/authservice.h"
#include "core/settings/localeservice.h"
#include "features/auth/authcontroller.h"
#include "startup/serviceregistry.h"
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"
#include "support/windowfixture.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>

namespace marqen::test {
namespace {

// The program's window, with the shell's state and the navigator at hand.
class ScreenTest : public WindowFixture
{
protected:
    // The home shell's state object, a child of the shown shell page.
    QObject *shellState()
    {
        // Each pass overwrites state, so when several homeShellView items are shown the last one
        // searched decides; if no child named homeShell turns up before waitUntil stops, the
        // result is null.
        QObject *state = nullptr;
        waitUntil([&] {
            for (QQuickItem *item : shownItems(QStringLiteral("homeShellView")))
                state = item->findChild<QObject *>(QStringLiteral("homeShell"));
            return state != nullptr;
        });
        return state;
    }

    // Looked up through the program's service registry on each call.
    app::Navigator &navigator() { return m_app->registry().get<app::Navigator>(); }

    // Signs up a new account under a unique address prefixed screens, which leaves a signed-in
    // session for the guarded routes.
    void signIn() { m_app->signUpNew(uniqueEmail(QStringLiteral("screens"))); }
};

// One window width, the shell object name expected at it, and the other shell that must then be
// absent.
struct ShellCase
{
    // Used by PrintTo and by the suite's name generator as the instance's name.
    const char *name;
    int width;
    const char *shell;
    const char *otherShell;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const ShellCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShellWidthTest : public ScreenTest, public ::testing::WithParamInterface<ShellCase>
{};

TEST_P(ShellWidthTest, WidthChoosesTheShell)
{
    const ShellCase &c = GetParam();
    signIn();
    // The height stays at 800 so only the width decides: 599 must give mobileShell, while 600 and
    // 1024 give railShell.
    open(QStringLiteral("/home"), {}, QSize(c.width, 800));
    ASSERT_NE(shown(QString::fromLatin1(c.shell)), nullptr);
    EXPECT_FALSE(isShown(QString::fromLatin1(c.otherShell)));
}

// The first two cases sit on either side of the 600 edge; the lambda names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(Widths, ShellWidthTest,
                         ::testing::Values(ShellCase{"Narrow599", 599, "mobileShell", "railShell"},
                                           ShellCase{"Medium600", 600, "railShell", "mobileShell"},
                                           ShellCase{"Wide1024", 1024, "railShell", "mobileShell"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ScreenTest, GuardSendsASignedOutUserToSignIn)
{
    // No signIn here, so the guarded /customers route is refused and /auth/login becomes the only
    // page on the stack.
    open(QStringLiteral("/customers"), {}, QSize(1024, 768));
    EXPECT_NE(shown(QStringLiteral("signInView")), nullptr);
    EXPECT_EQ(navigator().currentRoute(), QStringLiteral("/auth/login"));
    EXPECT_EQ(navigator().depth(), 1);
    // Nothing of the refused page was registered.
    EXPECT_FALSE(isShown(QStringLiteral("railShell")));
}

TEST_F(ScreenTest, HomeWithTabThreeShowsThePaymentsBody)
{
    signIn();
    // The integer tab argument 3 selects the payments body, and the shell state must report the
    // same selectedIndex.
    open(QStringLiteral("/home"), {{QStringLiteral("tab"), 3}}, QSize(1280, 800));
    ASSERT_NE(shown(QStringLiteral("allPayments")), nullptr);
    QObject *state = shellState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->property("selectedIndex").toInt(), 3);
}

TEST_F(ScreenTest, NarrowWindowOnTheHomeTabHighlightsNoBottomItem)
{
    signIn();
    // 390 is below 600, so the mobile shell with its bottom items is shown; on the home tab
    // neither Invoices nor More is highlighted.
    open(QStringLiteral("/home"), {}, QSize(390, 844));
    QQuickItem *invoices = shown(QStringLiteral("bottomInvoices"));
    QQuickItem *more = shown(QStringLiteral("bottomMore"));
    ASSERT_TRUE(invoices && more);
    EXPECT_FALSE(invoices->property("highlighted").toBool());
    EXPECT_FALSE(more->property("highlighted").toBool());

    // The clicked signal is invoked directly; the highlight follows later, so it is awaited before
    // the More view and the unhighlighted Invoices item are checked.
    QMetaObject::invokeMethod(more, "clicked");
    EXPECT_TRUE(waitUntil([&] { return more->property("highlighted").toBool(); }));
    EXPECT_NE(shown(QStringLiteral("mobileMoreView")), nullptr);
    EXPECT_FALSE(invoices->property("highlighted").toBool());
}

TEST_F(ScreenTest, SwitchingToEnglishTurnsTheLayoutLeftToRightAtOnce)
{
    signIn();
    open(QStringLiteral("/home"), {}, QSize(1280, 800));
    QQuickItem *sidebar = shown(QStringLiteral("designSidebar"));
    ASSERT_NE(sidebar, nullptr);
    // Measured in scene coordinates, so a mirrored layout shows as a change of x while the item
    // itself stays the same.
    const auto sidebarX = [&] { return sidebar->mapToScene(QPointF(0, 0)).x(); };
    // Arabic: the sidebar stands at the right edge.
    EXPECT_GT(sidebarX(), 1000);

    // The locale changes while the page stays open; the layout must mirror without reopening, and
    // x below 1 means the sidebar has reached the left edge.
    m_app->registry().get<settings::LocaleService>().setEnglish();
    EXPECT_TRUE(waitUntil([&] { return sidebarX() < 1; }));
    // The home tab's page header carries the tab's title.
    QQuickItem *title = shown(QStringLiteral("tabTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("title").toString(), QStringLiteral("Home"));
}

TEST_F(ScreenTest, ReplacingTheStackEndsWhatTheOldPagesRegistered)
{
    signIn();
    open(QStringLiteral("/customers"), {}, QSize(1280, 800));
    ASSERT_NE(shown(QStringLiteral("railShell")), nullptr);
    auto &registry = m_app->registry();
    // No sign-in page is open yet.
    ASSERT_FALSE(registry.isRegistered<auth::AuthController>());

    // Both keys are given so the detail page must choose: invoice_id wins, and recordId comes out
    // as b, not a.
    navigator().push(QStringLiteral("/invoices/detail"), {{QStringLiteral("invoice_id"), QStringLiteral("b")},
                                                          {QStringLiteral("id"), QStringLiteral("a")}});
    QQuickItem *detail = shown(QStringLiteral("invoiceDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->property("recordId").toString(), QStringLiteral("b"));
    EXPECT_EQ(navigator().depth(), 2);

    // back pops to depth 1; the detail page leaves later, so its going is awaited before the route
    // is checked.
    navigator().back();
    EXPECT_TRUE(waitUntil([&] { return !isShown(QStringLiteral("invoiceDetail")); }));
    EXPECT_EQ(navigator().currentRoute(), QStringLiteral("/customers"));

    // Signing out starts over at the sign-in screen, and the sign-in controller is that page's.
    navigator().signOut();
    ASSERT_NE(shown(QStringLiteral("signInView")), nullptr);
    EXPECT_EQ(navigator().depth(), 1);
    EXPECT_TRUE(registry.isRegistered<auth::AuthController>());
    // Replacing the whole stack with the device sign-in route must end the sign-in page and with
    // it the AuthController it registered; the removal is awaited.
    navigator().replaceAll(QStringLiteral("/auth/device-login"));
    ASSERT_NE(shown(QStringLiteral("deviceLoginView")), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !registry.isRegistered<auth::AuthController>(); }));
}

TEST_F(ScreenTest, ASessionThatEndsUnderALedgerPageLeadsToSignIn)
{
    signIn();
    open(QStringLiteral("/home"), {}, QSize(1280, 800));
    ASSERT_NE(shown(QStringLiteral("railShell")), nullptr);
    // The session is ended in the auth service itself rather than through the navigator, and the
    // window must follow on its own to /auth/login.
    run(m_app->registry().get<auth::AuthService>().signOut());
    EXPECT_NE(shown(QStringLiteral("signInView")), nullptr);
    EXPECT_EQ(navigator().currentRoute(), QStringLiteral("/auth/login"));
}

TEST_F(ScreenTest, SplashGoesToSignInWithoutASession)
{
    open(QStringLiteral("/"), {}, QSize(390, 844));
    // The splash route is still current right after opening and moves on by itself, so the wait
    // allows up to 6000 ms.
    EXPECT_EQ(navigator().currentRoute(), QStringLiteral("/"));
    EXPECT_TRUE(waitUntil([&] { return navigator().currentRoute() == QLatin1String("/auth/login"); }, 6000));
}

TEST_F(ScreenTest, SplashTakesASignedInUserHome)
{
    signIn();
    open(QStringLiteral("/"), {}, QSize(1280, 800));
    // With a session the splash leads to /home, and at 1280 wide the rail shell shows it.
    EXPECT_TRUE(waitUntil([&] { return navigator().currentRoute() == QLatin1String("/home"); }, 6000));
    EXPECT_NE(shown(QStringLiteral("railShell")), nullptr);
}

// The administrators' page leads to the ledger, and back to where it was opened from.
struct AdminCase
{
    // Used by PrintTo and by the suite's name generator as the instance's name.
    const char *name;
    // Opened over the settings (true) or landed on after signing in (false).
    bool fromSettings;
};

void PrintTo(const AdminCase &c, std::ostream *os)
{
    *os << c.name;
}

class AdminPageTest : public ScreenTest, public ::testing::WithParamInterface<AdminCase>
{};

TEST_P(AdminPageTest, LeadsToTheLedgerAndBackToWhereItWasOpened)
{
    const AdminCase &c = GetParam();
    signIn();
    // From the settings, the admin page is pushed over an open shell, leaving a page to go back
    // to; otherwise /admin is the first and only page.
    open(c.fromSettings ? QStringLiteral("/settings") : QStringLiteral("/admin"), {}, QSize(1280, 800));
    if (c.fromSettings) {
        ASSERT_NE(shown(QStringLiteral("railShell")), nullptr);
        navigator().push(QStringLiteral("/admin"));
    }
    ASSERT_NE(shown(QStringLiteral("adminPlaceholder")), nullptr);
    QQuickItem *ledger = shown(QStringLiteral("adminOpenLedger"));
    ASSERT_NE(ledger, nullptr);
    // The back button shows only when the admin page was opened over the settings.
    EXPECT_EQ(isShown(QStringLiteral("adminBack")), c.fromSettings);

    if (c.fromSettings) {
        // Back must return to /settings and take the admin page away; this case ends here.
        QMetaObject::invokeMethod(shown(QStringLiteral("adminBack")), "clicked");
        EXPECT_TRUE(waitUntil([&] { return navigator().currentRoute() == QLatin1String("/settings"); }));
        EXPECT_TRUE(waitUntil([&] { return !isShown(QStringLiteral("adminPlaceholder")); }));
        return;
    }
    // Opened first after signing in, the ledger button leads to /home as the single page on the
    // stack, shown in the rail shell.
    QMetaObject::invokeMethod(ledger, "clicked");
    EXPECT_TRUE(waitUntil([&] { return navigator().currentRoute() == QLatin1String("/home"); }));
    EXPECT_EQ(navigator().depth(), 1);
    EXPECT_NE(shown(QStringLiteral("railShell")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Admin, AdminPageTest,
                         ::testing::Values(AdminCase{"LandedOnAfterSigningIn", false},
                                           AdminCase{"OpenedFromTheSettings", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Signing in on the sign-in page ends that page and its controller without one QML warning: no binding of the
// leaving page may read the controller after it is gone.
TEST_F(ScreenTest, SigningInLeavesTheSignInPageWithoutAWarning)
{
    // An account is signed up and signed out again, so the sign-in page can be used with that
    // address and the password secret-pass.
    const QString email = uniqueEmail(QStringLiteral("screens"));
    m_app->signUpNew(email);
    run(m_app->registry().get<auth::AuthService>().signOut());
    open(QStringLiteral("/auth/login"), {}, QSize(1280, 800));
    ASSERT_NE(shown(QStringLiteral("signInView")), nullptr);
    auto &registry = m_app->registry();
    // Taken from the registry, where the opened sign-in page registered it.
    auto &controller = registry.get<auth::AuthController>();
    controller.setEmail(email);
    controller.setPassword(QStringLiteral("secret-pass"));
    controller.startSubmit();

    // A real sign-in is allowed up to 15000 ms; only after the route reaches /home must the
    // controller leave the registry and the view disappear.
    ASSERT_TRUE(waitUntil([&] { return navigator().currentRoute() == QLatin1String("/home"); }, 15000));
    ASSERT_TRUE(waitUntil([&] { return !registry.isRegistered<auth::AuthController>(); }));
    EXPECT_TRUE(waitUntil([&] { return !isShown(QStringLiteral("signInView")); }));
    // What the leaving page's bindings would have said arrives with the next turns of the event loop.
    settle(300);
    // Any QML warning collected while the page left fails the test and is printed in full.
    EXPECT_TRUE(m_qmlWarnings.isEmpty()) << m_qmlWarnings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace marqen::test
