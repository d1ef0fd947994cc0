// The warning before the window closes or the account signs out with changes the cloud has not got: its words
// and counts in both languages, and the real window answering it by syncing or by signing out.
#include "app/shell/closewarning.h"
#include "core/auth/authservice.h"
#include "core/ledger/databaseservice.h"
#include "core/network/connectivityservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/themeservice.h"
#include "support/testsupport.h"
#include "support/windowfixture.h"

#include <QGuiApplication>
#include <QQmlEngine>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::test {
namespace {

using app::CloseWarning;
using Reason = CloseWarning::Reason;

// One row of the describe table: its inputs, its language, and the expected warn flag, text and
// button labels; the name also names the generated test.
struct WordsCase
{
    const char *name;
    CloseWarning::Inputs in;
    bool arabic;
    bool warn;
    const char *text;
    const char *sync;
    const char *proceed;
};

// GoogleTest calls this to show a failing parameter, so the output shows the row's name instead of
// raw bytes.
void PrintTo(const WordsCase &c, std::ostream *os)
{
    *os << c.name;
}

// Rows that do not warn expect empty text and labels: the first has four changes but a false first
// field, the second has nothing pending. Offline rows expect an empty sync label and a proceed
// label without "without syncing", and signing-out rows say the change waits in that account's
// ledger.
const WordsCase kWords[] = {
    {"NobodySignedIn", {false, 4, true, Reason::Close}, true, false, "", "", ""},
    {"NothingPending", {true, 0, true, Reason::Close}, true, false, "", "", ""},
    {"OneOnlineClosingArabic", {true, 1, true, Reason::Close}, true, true,
     "التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: تغيير واحد. زامنها الآن حتى تظهر على أجهزتك الأخرى.",
     "مزامنة الآن", "إغلاق دون مزامنة"},
    {"ThreeOfflineClosingArabic", {true, 3, false, Reason::Close}, true, true,
     "التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: 3 تغييرات. لا يوجد اتصال الآن؛ تبقى محفوظة على هذا الجهاز "
     "وتُزامَن تلقائيًا عند الاتصال.",
     "", "إغلاق"},
    {"TwoOfflineSigningOutArabic", {true, 2, false, Reason::SignOut}, true, true,
     "التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: تغييران. لا يوجد اتصال الآن؛ تبقى محفوظة في دفتر هذا "
     "الحساب على هذا الجهاز وتُزامَن عند تسجيل الدخول مرة أخرى مع الاتصال.",
     "", "تسجيل الخروج"},
    {"ElevenOnlineSigningOutArabic", {true, 11, true, Reason::SignOut}, true, true,
     "التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: 11 تغييرًا. زامنها الآن حتى تظهر على أجهزتك الأخرى.",
     "مزامنة الآن", "تسجيل الخروج دون مزامنة"},
    {"OneOnlineClosingEnglish", {true, 1, true, Reason::Close}, false, true,
     "1 change on this device has not reached the cloud yet. Sync now so it appears on your other devices.",
     "Sync now", "Close without syncing"},
    {"OneOfflineClosingEnglish", {true, 1, false, Reason::Close}, false, true,
     "1 change on this device has not been synced, and there is no connection now. It stays saved on this device "
     "and syncs by itself once online.",
     "", "Close"},
    {"FiveOfflineSigningOutEnglish", {true, 5, false, Reason::SignOut}, false, true,
     "5 changes on this device have not been synced, and there is no connection now. They stay saved in this "
     "account's ledger on this device and sync when you sign in again online.",
     "", "Sign out"},
};

class CloseWarningWords : public ::testing::TestWithParam<WordsCase>
{
};

TEST_P(CloseWarningWords, SayHowManyAndWhatBecomesOfThem)
{
    const WordsCase &c = GetParam();
    // describe is static, so these cases need no window, engine or registry.
    const auto words = CloseWarning::describe(c.in, c.arabic);
    EXPECT_EQ(words.warn, c.warn);
    EXPECT_EQ(words.text, QString::fromUtf8(c.text));
    EXPECT_EQ(words.syncLabel, QString::fromUtf8(c.sync));
    EXPECT_EQ(words.proceedLabel, QString::fromUtf8(c.proceed));
    // The cancel label is checked only for warning rows, since rows that do not warn say nothing
    // about it.
    if (c.warn) {
        EXPECT_EQ(words.cancelLabel, c.arabic ? QStringLiteral("إلغاء") : QStringLiteral("Cancel"));
    }
}

// Each row's name becomes the test name, so names must be unique and consist of letters only, as
// they do here.
INSTANTIATE_TEST_SUITE_P(Cases, CloseWarningWords, ::testing::ValuesIn(kWords),
                         [](const ::testing::TestParamInfo<WordsCase> &info) { return std::string(info.param.name); });

// Arabic takes its own word without a digit for 1 and 2, one plural for 3–10 and another for
// 11–99. Hundreds follow their last two digits: 101 reads like 100, 103 like 3 and 111 like 11.
// English is singular only at 1.
TEST(CloseWarningCounts, ArabicCountsTakeTheirOwnForms)
{
    const struct
    {
        qint64 count;
        const char *arabic;
        const char *english;
    } cases[] = {
        {1, "تغيير واحد", "1 change"},       {2, "تغييران", "2 changes"},        {3, "3 تغييرات", "3 changes"},
        {10, "10 تغييرات", "10 changes"},    {11, "11 تغييرًا", "11 changes"},   {99, "99 تغييرًا", "99 changes"},
        {100, "100 تغيير", "100 changes"},   {101, "101 تغيير", "101 changes"}, {103, "103 تغييرات", "103 changes"}, {111, "111 تغييرًا", "111 changes"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CloseWarning::changes(c.count, true), QString::fromUtf8(c.arabic)) << c.count;
        EXPECT_EQ(CloseWarning::changes(c.count, false), QString::fromUtf8(c.english)) << c.count;
    }
}

// A given reason is appended after the Arabic prefix, and an empty reason gives a fixed English
// sentence saying the changes stay on this device.
TEST(CloseWarningFailure, AFailedSyncSaysWhyInEitherLanguage)
{
    EXPECT_EQ(CloseWarning::syncFailure(QStringLiteral("وصل تحديث أثناء المزامنة"), true),
              QStringLiteral("لم تتم المزامنة: وصل تحديث أثناء المزامنة"));
    EXPECT_EQ(CloseWarning::syncFailure(QString(), false),
              QStringLiteral("The sync did not go through; the changes stay saved on this device."));
}

class CloseWarningWindowTest : public WindowFixture
{
protected:
    // The QML singleton of module Marqen.App 1.0, fetched through the engine so the test sees the
    // instance the window's QML uses.
    CloseWarning *warning()
    {
        return m_engine->singletonInstance<CloseWarning *>(qmlTypeId("Marqen.App", 1, 0, "CloseWarning"));
    }
    // Opens the ledger file read-only on its own connection and counts outbox rows still to send,
    // either pending or sending.
    std::int64_t pendingIn(const QString &ledgerPath)
    {
        SQLite::Database c(ledgerPath.toStdString(), SQLite::OPEN_READONLY);
        return c.execAndGet("SELECT COUNT(*) FROM sync_outbox WHERE status IN ('pending', 'sending')").getInt64();
    }
    // Emits the button's clicked signal directly instead of simulating a pointer press.
    static void press(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }

};

TEST_F(CloseWarningWindowTest, ClosingWithAChangeOffersASyncFirstAndClosesAfterIt)
{
    m_app->signUpNew(uniqueEmail(QStringLiteral("closewarn")));
    auto &database = m_app->registry().get<ledger::DatabaseService>();
    // One new customer gives the single pending change that the warning below must count as one.
    run(database.dao().createCustomer(QStringLiteral("لم يُزامَن"), std::nullopt, std::nullopt));
    // The sync button is offered only online, so the test waits up to 15 s for connectivity before
    // opening the window.
    ASSERT_TRUE(waitUntil([&] { return m_app->registry().get<network::ConnectivityService>().isOnline(); }, 15000));
    open(QStringLiteral("/home"), {}, QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return warning()->text().contains(QStringLiteral("تغيير واحد")); }));

    // The test's other windows live on: the last one closing must not end the application.
    const bool quits = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // With a change pending, the close is held back and the window stays up until the prompt is
    // answered.
    m_window->close();
    EXPECT_TRUE(m_window->isVisible()) << "the window waits for the owner's answer";
    QQuickItem *sync = shown(QStringLiteral("closeWarningSync"));
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->property("label").toString(), QStringLiteral("مزامنة الآن"));
    grab(QStringLiteral("close-warning-wide"));
    press(sync);
    // The window closes only after the sync has finished, so this waits up to 30 s, after which
    // the outbox must be empty.
    EXPECT_TRUE(waitUntil([&] { return !m_window->isVisible(); }, 30000));
    QGuiApplication::setQuitOnLastWindowClosed(quits);
    EXPECT_EQ(pendingIn(database.db()->path()), 0);
}

TEST_F(CloseWarningWindowTest, SigningOutWithoutSyncKeepsTheChangeInThatAccountsLedger)
{
    m_app->signUpNew(uniqueEmail(QStringLiteral("closewarn")));
    auto &database = m_app->registry().get<ledger::DatabaseService>();
    // The path is taken while this account's ledger is attached, because the file is checked again
    // after signing out.
    const QString ledger = database.db()->path();
    run(database.dao().createCustomer(QStringLiteral("يبقى هنا"), std::nullopt, std::nullopt));
    open(QStringLiteral("/home"), {}, QSize(390, 844));
    ASSERT_TRUE(waitUntil([&] { return warning()->text().contains(QStringLiteral("تغيير واحد")); }));

    // This only shows the prompt; the session stays until a button is pressed.
    warning()->requestSignOut();
    QQuickItem *proceed = shown(QStringLiteral("closeWarningProceed"));
    ASSERT_NE(proceed, nullptr);
    EXPECT_TRUE(m_app->registry().get<auth::AuthService>().isAuthenticated()) << "nothing happens before the answer";
    grab(QStringLiteral("sign-out-warning-narrow"));
    QQuickItem *cancel = shown(QStringLiteral("closeWarningCancel"));
    ASSERT_NE(cancel, nullptr);
    // Cancelling hides the prompt and leaves the account signed in.
    press(cancel);
    EXPECT_TRUE(waitUntil([&] { return !isShown(QStringLiteral("closeWarningProceed")); }));
    EXPECT_TRUE(m_app->registry().get<auth::AuthService>().isAuthenticated());

    warning()->requestSignOut();
    proceed = shown(QStringLiteral("closeWarningProceed"));
    ASSERT_NE(proceed, nullptr);
    // Proceeding signs out without syncing, so the one change stays pending in the file captured
    // above.
    press(proceed);
    EXPECT_TRUE(waitUntil([&] { return !m_app->registry().get<auth::AuthService>().isAuthenticated(); }, 15000));
    EXPECT_EQ(pendingIn(ledger), 1);
}

} // namespace
} // namespace marqen::test
