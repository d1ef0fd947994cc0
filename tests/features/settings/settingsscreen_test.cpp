// The settings screen's rules (panel arrangement, setting rows, the sync panel's lines, the conflict cards) and
// the screen itself on the program's window.
#include "app/approot.h"
#include "app/qmltypes.h"
#include "features/settings/conflictcards.h"
#include "features/settings/conflictssession.h"
#include "features/settings/settingslayout.h"
#include "features/settings/settingstexts.h"
#include "features/settings/syncpanelstate.h"
#include "app/shell/navigator.h"
#include "core/auth/authservice.h"
#include "core/documents/documentprinter.h"
#include "core/documents/documentsharer.h"
#include "core/ledger/databaseservice.h"
#include "core/network/connectivityservice.h"
#include "core/settings/businessprofile.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/themeservice.h"
#include "core/sync/cloudsnapshot.h"
#include "core/sync/syncservice.h"
#include "core/settings/settingsstore.h"
#include "features/settings/settingscontroller.h"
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
#include <vector>

// A window size in a test's name: Qt's own type, so gtest looks for its printer beside it.
static void PrintTo(const QSize &size, std::ostream *os)
{
    *os << size.width() << 'x' << size.height();
}

namespace marqen::test {
namespace {

using app::SettingsLayout;
using app::SyncPanelState;

// The table walks both layout queries across the switch point. The pair 1099 and 1099.5 shows the
// width is compared as given, not rounded: 1099.5 still gives one column and the backup-first
// order, and only 1100 and wider give two columns with backup moved to third place.
TEST(SettingsLayoutRules, PanelsStandInTwoColumnsFrom1100)
{
    // One row of the table: a width, whether two columns are expected there, and the exact panel
    // order expected at that width.
    struct Case
    {
        double width;
        bool twoColumns;
        QStringList order;
    };
    // In one column the backup panel leads. In two columns business and printing come first, then
    // backup and preferences, which are the two column pairs the on-screen test below finds
    // sharing an x position.
    const QStringList oneColumn{QStringLiteral("backup"), QStringLiteral("business"), QStringLiteral("printing"),
                                QStringLiteral("preferences")};
    const QStringList twoColumns{QStringLiteral("business"), QStringLiteral("printing"), QStringLiteral("backup"),
                                 QStringLiteral("preferences")};
    // A width of 0 is in the table, so the rules must answer an empty width with the ordinary
    // one-column result.
    const std::vector<Case> cases = {
        {0, false, oneColumn},       {600, false, oneColumn},     {1099, false, oneColumn},
        {1099.5, false, oneColumn},  {1100, true, twoColumns},    {1600, true, twoColumns},
    };
    // All rows run inside one test, so SCOPED_TRACE tags any failing expectation with the width
    // that caused it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(SettingsLayout::twoColumns(c.width), c.twoColumns);
        EXPECT_EQ(SettingsLayout::panelOrder(c.width), c.order);
    }
}

// This uses the same threshold pattern as the columns rule: 499.9 keeps the control under its
// label, and 500 is the first width that puts it beside the label.
TEST(SettingsLayoutRules, RowsPutTheControlBesideTheLabelFrom500)
{
    const std::vector<std::pair<double, bool>> cases = {
        {320, false}, {499, false}, {499.9, false}, {500, true}, {800, true}};
    for (const auto &[width, sideBySide] : cases)
        EXPECT_EQ(SettingsLayout::rowSideBySide(width), sideBySide) << width;
}

// The margin is 16 below 600 and 32 from 600 up. Only whole widths are listed, so nothing here
// fixes the margin for a width between 599 and 600.
TEST(SettingsLayoutRules, OuterMarginWidensFrom600)
{
    const std::vector<std::pair<double, int>> cases = {{390, 16}, {599, 16}, {600, 32}, {1280, 32}};
    for (const auto &[width, margin] : cases)
        EXPECT_EQ(SettingsLayout::outerMargin(width), margin) << width;
}

// Each row's inputs go through describe with the language flag set true. The resulting lines are
// then compared field by field. The online flag and the error text are expected to pass through
// unchanged from the inputs.
TEST(SettingsSyncPanel, LinesFollowTheSummaryReachabilityAndBackup)
{
    const QDateTime synced(QDate(2026, 3, 5), QTime(14, 7, 9, 250));
    // The backup time carries 40 milliseconds, and the expected backup line shows them zero-padded
    // to three digits (.040).
    const QDateTime backedUp(QDate(2026, 3, 4), QTime(0, 0, 3, 40));
    // Expected outputs for one row. The last sync time is reduced to a never/not-never flag
    // because no row spells out a real sync time.
    struct Case
    {
        const char *name;
        SyncPanelState::Inputs in;
        QString tag;
        QString pending;
        bool lastSyncIsNever;
        QString button;
        bool enabled;
        QString lastBackup;
        bool conflicts;
    };
    // The inputs of each row, each starting from nothing: no service, offline, nothing pending.
    const auto with = [](auto change) {
        // A default-constructed Inputs is the baseline, so the first row can pass {} and mean
        // exactly the same thing.
        SyncPanelState::Inputs in;
        change(in);
        return in;
    };
    // The rows cover four states. With no service the button is disabled and the time reads as
    // never. Online with 7 pending and a success time, the button is enabled. While syncing, the
    // button text changes and the button is disabled. With an error and 2 conflicts, the button
    // stays enabled, the conflicts show, and the backup line appears.
    const std::vector<Case> cases = {
        {"no sync service, offline", {}, QStringLiteral("يعمل محليًا"), QStringLiteral("العمليات المعلقة: 0"), true,
         QStringLiteral("مزامنة البيانات المحلية مع الكلاود الآن"), false, {}, false},
        {"online with pending work", with([&](SyncPanelState::Inputs &in) {
             in.hasSyncService = true;
             in.online = true;
             in.pendingCount = 7;
             in.lastSyncedAt = synced;
         }),
         QStringLiteral("متصل"), QStringLiteral("العمليات المعلقة: 7"), false,
         QStringLiteral("مزامنة البيانات المحلية مع الكلاود الآن"), true, {}, false},
        {"syncing", with([](SyncPanelState::Inputs &in) {
             in.hasSyncService = true;
             in.online = true;
             in.syncing = true;
         }),
         QStringLiteral("متصل"), QStringLiteral("العمليات المعلقة: 0"), true, QStringLiteral("جارٍ المزامنة…"), false,
         {}, false},
        {"stopped on conflicts, with a backup", with([&](SyncPanelState::Inputs &in) {
             in.hasSyncService = true;
             in.online = true;
             in.syncError = QStringLiteral("x");
             in.conflictCount = 2;
             in.lastBackupAt = backedUp;
         }),
         QStringLiteral("متصل"), QStringLiteral("العمليات المعلقة: 0"), true,
         QStringLiteral("مزامنة البيانات المحلية مع الكلاود الآن"), true,
         QStringLiteral("آخر نسخة: 2026-03-04 00:00:03.040"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument picks the language; true yields the Arabic texts spelled out in the
        // table.
        const auto lines = SyncPanelState::describe(c.in, true);
        EXPECT_EQ(lines.connectionTag, c.tag);
        EXPECT_EQ(lines.online, c.in.online);
        EXPECT_EQ(lines.pendingText, c.pending);
        // Only whether the line is the "not yet" text is compared. The next check then requires
        // every row, with or without a time, to keep the same leading label.
        EXPECT_EQ(lines.lastSyncText == QStringLiteral("آخر مزامنة ناجحة: لم تتم بعد"), c.lastSyncIsNever);
        EXPECT_TRUE(lines.lastSyncText.startsWith(QStringLiteral("آخر مزامنة ناجحة: ")));
        EXPECT_EQ(lines.syncButtonText, c.button);
        EXPECT_EQ(lines.syncEnabled, c.enabled);
        EXPECT_EQ(lines.lastBackupText, c.lastBackup);
        // errorText must equal the raw syncError, so it is empty when the inputs carry no error.
        EXPECT_EQ(lines.errorText, c.in.syncError);
        EXPECT_EQ(lines.showConflicts, c.conflicts);
    }
}

// With no verification time the line is empty and not marked failed. With a time, the date is
// written with slashes after a fixed label. The failing rows also set a time, yet they expect the
// failure text with the error appended, so an error takes precedence over the time in both
// languages.
TEST(SettingsSyncPanel, TheVerifiedBackupLineSaysWhenOrWhyNot)
{
    const QDateTime verified(QDate(2026, 3, 6), QTime(0, 1, 2));
    struct Case
    {
        const char *name;
        // std::nullopt stands for a backup that has never been verified.
        std::optional<QDateTime> at;
        QString error;
        bool arabic;
        QString text;
        bool failed;
    };
    const std::vector<Case> cases = {
        {"never verified", std::nullopt, {}, true, {}, false},
        {"verified, Arabic", verified, {}, true,
         QStringLiteral("آخر نسخة احتياطية تم التحقق منها: 2026/03/06"), false},
        {"verified, English", verified, {}, false,
         QStringLiteral("Last verified backup: 2026/03/06"), false},
        {"failed, Arabic", verified, QStringLiteral("عميل مفقود"), true,
         QStringLiteral("تعذر التحقق من آخر نسخة احتياطية: عميل مفقود"), true},
        {"failed, English", verified, QStringLiteral("عميل مفقود"), false,
         QStringLiteral("The last backup could not be verified: عميل مفقود"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from default inputs, so only the two verification fields differ between
        // rows.
        SyncPanelState::Inputs in;
        in.lastVerifiedAt = c.at;
        in.verifyError = c.error;
        const auto lines = SyncPanelState::describe(in, c.arabic);
        EXPECT_EQ(lines.verifiedText, c.text);
        EXPECT_EQ(lines.verifyFailed, c.failed);
    }
}

// The four rows show that success needs both a completed run and a recorded success time. A
// completed run without a time counts as not done. A given error becomes the message word for
// word, and otherwise the "sync_not_done" text is used.
TEST(SettingsSyncPanel, AfterARunTheNoticeSaysWhatHappened)
{
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4));
    struct Case
    {
        const char *name;
        bool completed;
        std::optional<QDateTime> lastSyncedAt;
        QString error;
        bool success;
        QString message;
    };
    const std::vector<Case> cases = {
        {"completed and recorded", true, at, {}, true, QStringLiteral("تمت مزامنة البيانات الحالية مع الكلاود")},
        {"completed without a success time", true, std::nullopt, {}, false,
         app::SettingsTexts::text(QStringLiteral("sync_not_done"), true)},
        {"failed with a message", false, at, QStringLiteral("انقطع الاتصال"), false, QStringLiteral("انقطع الاتصال")},
        {"did not start", false, std::nullopt, {}, false, app::SettingsTexts::text(QStringLiteral("sync_not_done"), true)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The arguments are, in order: whether the run completed, its last success time, its error
        // text, and the language flag.
        const auto outcome = SyncPanelState::afterSync(c.completed, c.lastSyncedAt, c.error, true);
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.message, c.message);
    }
}

// Of the three JSON rows passed to forRow, the field checks below read the second as "mine" and
// the third as the cloud's. The card id joins the table and the row id with a colon.
TEST(SettingsConflictCards, EachRecordWithItsFieldsSideBySide)
{
    using Json = sync::SyncConflict::Json;
    auto customer = sync::SyncConflict::forRow("customers", "c-1", Json{{"id", "c-1"}, {"name", "Ali"}},
                                               Json{{"id", "c-1"}, {"name", "Ali M"}, {"phone", "0100"}},
                                               Json{{"id", "c-1"}, {"name", "Ali K"}});
    auto payment = sync::SyncConflict::forRow("payments", "p-1", Json{{"id", "p-1"}, {"amount_minor", 100}},
                                              Json{{"id", "p-1"}, {"amount_minor", 150}},
                                              Json{{"id", "p-1"}, {"amount_minor", 200}});
    // The cards come back in the order the conflicts were given, which is why index 0 is the
    // customer and index 1 the payment.
    const QVariantList cards = app::ConflictCards::build({customer, payment}, true);
    ASSERT_EQ(cards.size(), 2);
    const QVariantMap first = cards.at(0).toMap();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("customers:c-1"));
    EXPECT_FALSE(first.value(QStringLiteral("moneyRecord")).toBool());
    EXPECT_TRUE(first.value(QStringLiteral("note")).toString().isEmpty());
    // Fields are collected into a map keyed by name, so the checks do not depend on the order the
    // builder lists them.
    QMap<QString, QPair<QString, QString>> fields;
    for (const QVariant &field : first.value(QStringLiteral("fields")).toList()) {
        const QVariantMap f = field.toMap();
        fields.insert(f.value(QStringLiteral("name")).toString(),
                      {f.value(QStringLiteral("mine")).toString(), f.value(QStringLiteral("cloud")).toString()});
    }
    EXPECT_EQ(fields.value(QStringLiteral("name")), (QPair<QString, QString>{QStringLiteral("Ali M"), QStringLiteral("Ali K")}));
    // The phone exists only on the local side, so the missing cloud value reads as the dash.
    EXPECT_EQ(fields.value(QStringLiteral("phone")), (QPair<QString, QString>{QStringLiteral("0100"), QStringLiteral("—")}));
    const QVariantMap second = cards.at(1).toMap();
    // The payment card is flagged as a money record and carries the "money_record" note; the
    // customer card carries an empty note.
    EXPECT_TRUE(second.value(QStringLiteral("moneyRecord")).toBool());
    EXPECT_EQ(second.value(QStringLiteral("note")).toString(), app::SettingsTexts::text(QStringLiteral("money_record"), true));
}

// The rows establish four outcomes. A customer or a draft invoice offers both choices with no
// note. An invoice that is posted in the cloud offers only the cloud's version and explains why. A
// payment is a money record with the shared note, and its cloudOnly flag stays false.
TEST(SettingsConflictCards, ANoteSaysWhyAChoiceIsMissing)
{
    using Json = sync::SyncConflict::Json;
    struct Case
    {
        const char *name;
        sync::SyncConflict conflict;
        bool moneyRecord;
        bool cloudOnly;
        QString note;
    };
    // Every invoice in this test is a draft on the local side, and only the cloud's status varies,
    // so that status alone decides whether cloudOnly is set.
    const auto invoice = [](const char *cloudStatus) {
        return sync::SyncConflict::forRow("invoices", "i-1", Json{{"id", "i-1"}, {"status", "draft"}},
                                          Json{{"id", "i-1"}, {"status", "draft"}, {"notes", "a"}},
                                          Json{{"id", "i-1"}, {"status", cloudStatus}, {"notes", "b"}});
    };
    const std::vector<Case> cases = {
        {"customer: both choices", sync::SyncConflict::forRow("customers", "c", Json{{"name", "A"}},
                                                              Json{{"name", "B"}}, Json{{"name", "C"}}),
         false, false, {}},
        {"draft invoice: both choices", invoice("draft"), false, false, {}},
        {"invoice posted in the cloud: only the cloud's", invoice("posted"), false, true,
         QStringLiteral("الفاتورة مرحّلة في السحابة ولا يمكن استبدالها؛ اعتمد نسخة السحابة.")},
        {"payment: no choice", sync::SyncConflict::forRow("payments", "p", Json{{"amount_minor", 1}},
                                                          Json{{"amount_minor", 2}}, Json{{"amount_minor", 3}}),
         true, false, app::SettingsTexts::text(QStringLiteral("money_record"), true)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each conflict is built on its own, so constFirst reads the only card produced.
        const QVariantMap card = app::ConflictCards::build({c.conflict}, true).constFirst().toMap();
        EXPECT_EQ(card.value(QStringLiteral("moneyRecord")).toBool(), c.moneyRecord);
        EXPECT_EQ(card.value(QStringLiteral("cloudOnly")).toBool(), c.cloudOnly);
        EXPECT_EQ(card.value(QStringLiteral("note")).toString(), c.note);
    }
}

TEST(SettingsConflictCards, ValuesReadAsAPersonWritesThem)
{
    using Json = sync::SyncConflict::Json;
    // Both null and the empty string read as the dash. Booleans become the Arabic words for yes
    // and no. A 13-digit integer keeps every digit rather than switching to an exponent. An array
    // reads as compact JSON with no spaces.
    const std::vector<std::pair<Json, QString>> cases = {
        {Json(nullptr), QStringLiteral("—")}, {Json(""), QStringLiteral("—")},
        {Json(true), QStringLiteral("نعم")},  {Json(false), QStringLiteral("لا")},
        {Json("نص"), QStringLiteral("نص")},   {Json(1234567890123LL), QStringLiteral("1234567890123")},
        {Json(2.5), QStringLiteral("2.5")},   {Json::array({1, 2}), QStringLiteral("[1,2]")},
    };
    // On a failure, the JSON's dump names the input that produced the wrong text.
    for (const auto &[value, text] : cases)
        EXPECT_EQ(app::ConflictCards::valueText(value, true), text) << value.dump();
}

TEST(SettingsTextsTable, EveryKeyReadsInBothLanguagesAndTheChoicesAreExact)
{
    const QVariantMap arabic = app::SettingsTexts::all(true);
    const QVariantMap english = app::SettingsTexts::all(false);
    // QVariantMap keeps its keys sorted, so comparing the two key lists compares the key sets.
    // Only the English values are then checked for emptiness.
    EXPECT_EQ(arabic.keys(), english.keys());
    for (auto it = english.cbegin(); it != english.cend(); ++it)
        EXPECT_FALSE(it.value().toString().isEmpty()) << it.key().toStdString();
    // The "for all" choices are the per-record ones followed by " للكل".
    EXPECT_EQ(arabic.value(QStringLiteral("keep_mine_all")).toString(),
              arabic.value(QStringLiteral("keep_mine")).toString() + QStringLiteral(" للكل"));
    EXPECT_EQ(arabic.value(QStringLiteral("take_cloud_all")).toString(),
              arabic.value(QStringLiteral("take_cloud")).toString() + QStringLiteral(" للكل"));
}

// The settings tab on the program's window.
class SettingsScreenTest : public WindowFixture
{
protected:
    // Opens the program's window on the settings route at the requested size.
    void open(QSize size) { WindowFixture::open(QStringLiteral("/settings"), {}, size); }
};

// One window width for the parameterised layout test, with the arrangement expected at that width.
struct ColumnsCase
{
    const char *name;
    int windowWidth;
    bool twoColumns;
};

// gtest uses this PrintTo to show the case by its name rather than as raw bytes.
void PrintTo(const ColumnsCase &c, std::ostream *os)
{
    *os << c.name;
}

class SettingsColumnsTest : public SettingsScreenTest, public ::testing::WithParamInterface<ColumnsCase>
{};

// Each case signs up a fresh account before opening the screen. All four panels must be found
// before any position is compared.
TEST_P(SettingsColumnsTest, PanelsStandInColumnsByWidth)
{
    const ColumnsCase &c = GetParam();
    m_app->signUpNew(uniqueEmail(QStringLiteral("settings")));
    open(QSize(c.windowWidth, 900));
    QQuickItem *business = shown(QStringLiteral("businessPanel"));
    QQuickItem *backup = shown(QStringLiteral("backupPanel"));
    QQuickItem *printing = shown(QStringLiteral("printingPanel"));
    QQuickItem *preferences = shown(QStringLiteral("preferencesPanel"));
    ASSERT_TRUE(business && backup && printing && preferences);
    // Two columns: business sits on backup's row to its right, printing is under business, and
    // preferences is under backup. One column: all panels share one x position and stack as
    // backup, business, printing, preferences, matching the order the layout rules give.
    if (c.twoColumns) {
        // In Arabic the start column, business over printing, is on the right.
        EXPECT_GT(business->x(), backup->x());
        EXPECT_EQ(business->y(), backup->y());
        EXPECT_EQ(printing->x(), business->x());
        EXPECT_GT(printing->y(), business->y());
        EXPECT_EQ(preferences->x(), backup->x());
        EXPECT_GT(preferences->y(), backup->y());
    } else {
        EXPECT_EQ(business->x(), backup->x());
        EXPECT_LT(backup->y(), business->y());
        EXPECT_LT(business->y(), printing->y());
        EXPECT_LT(printing->y(), preferences->y());
    }
    // The panels never overlap.
    for (QQuickItem *a : {business, backup, printing, preferences}) {
        for (QQuickItem *b : {business, backup, printing, preferences}) {
            if (a != b) {
                EXPECT_FALSE(QRectF(a->position(), a->size()).intersects(QRectF(b->position(), b->size())));
            }
        }
    }
}

// 1600 is past the 1100 switch, while 800 and 390 are below it. The third lambda turns each case
// name into the test suffix.
INSTANTIATE_TEST_SUITE_P(Widths, SettingsColumnsTest,
                         ::testing::Values(ColumnsCase{"Wide1600", 1600, true}, ColumnsCase{"Medium800", 800, false},
                                           ColumnsCase{"Narrow390", 390, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SettingsScreenTest, SignedInTheLastButtonSignsOut)
{
    // Settings is a guarded route: signed out it is never shown, so only the signed-in label can be seen here.
    m_app->signUpNew(uniqueEmail(QStringLiteral("settings")));
    open(QSize(1280, 800));
    QQuickItem *button = shown(QStringLiteral("accountButton"));
    ASSERT_NE(button, nullptr);
    // Signed in, the account button's label must be the sign-out text.
    EXPECT_EQ(button->property("label").toString(), QStringLiteral("تسجيل الخروج"));
}

// "Sign in on the phone" in the approval dialog opens the sign-in screen where it can be seen: the dialog closes.
TEST_F(SettingsScreenTest, SigningInOnThePhoneClosesTheApprovalDialogFirst)
{
    m_app->signUpNew(uniqueEmail(QStringLiteral("settings")));
    open(QSize(1280, 800));
    QQuickItem *openApproval = shown(QStringLiteral("openDeviceApproval"));
    ASSERT_NE(openApproval, nullptr);
    // Invoking "clicked" emits the item's signal directly, with no simulated press, so the dialog
    // opens without any pointer position being involved.
    QMetaObject::invokeMethod(openApproval, "clicked");
    // The dialog lives in the window's overlay, beside the page: both under the window's root item.
    QQuickItem *top = m_window->contentItem();
    ASSERT_NE(top, nullptr);
    QQuickItem *signInOnPhone = nullptr;
    // The assignment inside the predicate keeps the found item, so it can be used once the wait
    // ends.
    ASSERT_TRUE(waitUntil([&] { return (signInOnPhone = find(top, QStringLiteral("approvalSignInPhone"))) != nullptr; }));
    QMetaObject::invokeMethod(signInOnPhone, "clicked");

    auto &navigator = m_app->registry().get<app::Navigator>();
    // The navigator comes from the same registry the window runs on, so its route reflects the
    // click.
    EXPECT_TRUE(waitUntil([&] { return navigator.currentRoute() == QLatin1String("/auth/login"); }));
    EXPECT_NE(shown(QStringLiteral("signInView")), nullptr);
    // The dialog's absence is waited for rather than checked once, so a close that finishes after
    // the route change still passes.
    EXPECT_TRUE(waitUntil([&] { return find(top, QStringLiteral("deviceApprovalView")) == nullptr; }))
        << "the approval dialog stays open over the sign-in screen";
}

// A printer whose dialog always prints, and a share sheet that takes everything: what the preview hands them.
class PreviewPrinter final : public documents::DocumentPrinter
{
public:
    // Records the name given to each print request, whether it was direct or went through the
    // dialog. No installed printers are reported, and the dialog path always answers Printed.
    QStringList jobs;
    [[nodiscard]] std::vector<documents::InstalledPrinter> installedPrinters() const override { return {}; }
    QCoro::Task<> printDirect(QByteArray, QString name, QString, int) override
    {
        jobs << name;
        co_return;
    }
    QCoro::Task<documents::PrintOutcome> printWithDialog(QByteArray, QString name, QString) override
    {
        jobs << name;
        co_return documents::PrintOutcome::Printed;
    }
};

class PreviewSharer final : public documents::DocumentSharer
{
public:
    // Records the file name of each share request, so the test can read what the preview handed
    // over.
    QStringList files;
    QCoro::Task<> share(QByteArray, QString fileName, QString, QString) override
    {
        files << fileName;
        co_return;
    }
};

// The settings' invoice preview opens inside the program, within 650 by 750 and the window, and its print and share
// reach the printer and the share sheet. With MARQEN_SCREEN_GRABS set, the open preview goes there in both
// languages and looks.
class SettingsPreviewTest : public SettingsScreenTest, public ::testing::WithParamInterface<QSize>
{
protected:
    void prepareRegistry(startup::ServiceRegistry &registry) override
    {
        useDocumentStandIns(registry, m_printer, m_sharer);
    }

    // Opens the preview from the printing panel and returns its dialog, waiting for it.
    QQuickItem *openPreview()
    {
        // Returns null when the preview button is not shown. Otherwise it returns the item named
        // previewPrint, or null if that never appears, since the wait's result is not checked. The
        // test then climbs from that item to the popup.
        QQuickItem *button = shown(QStringLiteral("previewInvoice"));
        if (!button)
            return nullptr;
        QMetaObject::invokeMethod(button, "clicked");
        QQuickItem *dialog = nullptr;
        waitUntil([&] { return (dialog = inOverlay(QStringLiteral("previewPrint"))) != nullptr; });
        return dialog;
    }

    // The dialogs live in the window's overlay, beside the content: the whole scene is searched from its root.
    QQuickItem *inOverlay(const QString &name) const
    {
        // Climbs from the content item to the topmost item, so overlay children beside the page
        // are searched too.
        QQuickItem *root = m_window->contentItem();
        while (root && root->parentItem())
            root = root->parentItem();
        return find(root, name);
    }

    std::shared_ptr<PreviewPrinter> m_printer = std::make_shared<PreviewPrinter>();
    std::shared_ptr<PreviewSharer> m_sharer = std::make_shared<PreviewSharer>();
};

TEST_P(SettingsPreviewTest, ThePreviewOpensInTheProgramWithPrintAndShare)
{
    const QSize size = GetParam();
    m_app->signUpNew(uniqueEmail(QStringLiteral("preview")));
    open(size);
    QQuickItem *button = openPreview();
    ASSERT_NE(button, nullptr) << "the preview did not open in the program";
    // The dialog (the popup named "settingsPreview" that owns the item its buttons stand on) and its actions fit the
    // window.
    QObject *dialog = nullptr;
    // The popup is reached through QObject parents, not item parents: the climb walks up
    // parentItem and stops at the first item whose QObject parent is named "settingsPreview".
    for (QQuickItem *item = button; item && !dialog; item = item->parentItem())
        if (item->parent() && item->parent()->objectName() == u"settingsPreview")
            dialog = item->parent();
    ASSERT_NE(dialog, nullptr);
    EXPECT_LE(dialog->property("width").toDouble(), 650);
    EXPECT_LE(dialog->property("height").toDouble(), 750);
    // A non-empty pdf property shows the preview holds a rendered document for the print and share
    // actions to use.
    EXPECT_FALSE(dialog->property("pdf").toByteArray().isEmpty());
    // (Once the dialog's opening transition and the actions' layout have settled.)
    const auto cut = [&] {
        QStringList names;
        for (const char *name : {"previewShare", "previewPrint", "previewClose"}) {
            QQuickItem *action = inOverlay(QString::fromLatin1(name));
            const QRectF box = action ? action->mapRectToScene(QRectF(0, 0, action->width(), action->height()))
                                      : QRectF();
            if (!action || box.left() < 0 || box.right() > size.width())
                names << QString::fromLatin1(name);
        }
        return names;
    };
    // The wait's own result is ignored; the expectation below reports whichever names are still
    // cut when it ends.
    waitUntil([&] { return cut().isEmpty(); });
    EXPECT_EQ(cut(), QStringList()) << "cut at the window's edge or missing";
    // The grab name carries the window width, for example settings-preview-390.
    grab(QStringLiteral("settings-preview-%1").arg(size.width()));

    QQuickItem *print = inOverlay(QStringLiteral("previewPrint"));
    ASSERT_NE(print, nullptr);
    QMetaObject::invokeMethod(print, "clicked");
    // Exactly one print job is expected, named as the test page. The notice history's last entry
    // must then be the test-page notice.
    ASSERT_TRUE(waitUntil([&] { return m_printer->jobs.size() == 1; }));
    EXPECT_EQ(m_printer->jobs.front(), QStringLiteral("Marqen Print Test"));
    auto &notices = m_app->registry().get<settings::NoticeService>();
    EXPECT_TRUE(waitUntil([&] {
        const auto history = notices.history();
        return !history.empty() && history.back().message == QStringLiteral("أُرسلت صفحة اختبار الطباعة إلى الطابعة");
    }));

    // The preview is opened again before sharing, and the share button is looked up in the new
    // dialog. The shared file name is the print name with ".pdf" appended.
    ASSERT_NE(openPreview(), nullptr);
    QQuickItem *share = inOverlay(QStringLiteral("previewShare"));
    ASSERT_NE(share, nullptr);
    QMetaObject::invokeMethod(share, "clicked");
    ASSERT_TRUE(waitUntil([&] { return m_sharer->files.size() == 1; }));
    EXPECT_EQ(m_sharer->files.front(), QStringLiteral("Marqen Print Test.pdf"));
}

// Tests are named by width alone, for example 390 and 1280.
INSTANTIATE_TEST_SUITE_P(Sizes, SettingsPreviewTest, ::testing::Values(QSize(390, 844), QSize(1280, 800)),
                         [](const auto &info) { return std::to_string(info.param.width()); });

// The conflicts page's choices on a real conflict: two devices of one account on the backend stand-in edit the
// same customer; the second one's page settles it.
struct ChoiceCase
{
    // Whether the choice applies to all records, and which side it keeps.
    const char *name;
    bool forAll;
    bool keepMine;
};

void PrintTo(const ChoiceCase &c, std::ostream *os)
{
    *os << c.name;
}

class ConflictChoiceTest : public ::testing::TestWithParam<ChoiceCase>
{
protected:
    // Each device owns a temporary directory and an AppInstance against the shared backend. dir is
    // declared first, so its path exists when app is built, and app is destroyed before the
    // directory is removed.
    struct Device
    {
        QTemporaryDir dir;
        std::unique_ptr<AppInstance> app{std::make_unique<AppInstance>(dir.path(), BackendEnv::instance().config())};

        // Both accessors look the service up in the device's registry on every call.
        ledger::AppDao &dao() { return app->registry().get<ledger::DatabaseService>().dao(); }
        sync::SyncService &sync() { return app->registry().get<sync::SyncService>(); }
        void waitOnline()
        {
            ASSERT_TRUE(waitUntil(
                [&] { return app->registry().get<network::ConnectivityService>().isOnline(); }, 15000));
        }
        // Exports the local snapshot, normalizes it, and returns the name of the customer row
        // whose id matches. It returns an empty string when no row matches.
        std::string customerName(const QString &id)
        {
            const auto snapshot = sync::CloudSnapshot::normalize(run(dao().exportLocalSnapshot()));
            for (const auto &row : snapshot.at("customers"))
                if (row.at("id") == id.toStdString())
                    return row.at("name").get<std::string>();
            return {};
        }
    };
};

// The sequence matters. A signs up and B signs in to the same account. A creates a customer and
// both devices sync. Each device then renames it differently. A syncs first, so B's sync must fail
// on the conflict that the page then settles.
TEST_P(ConflictChoiceTest, AChoiceSettlesTheRecordRunsAndEmptiesThePage)
{
    const ChoiceCase &c = GetParam();
    Device a;
    Device b;
    const QString email = uniqueEmail(QStringLiteral("conflictpage"));
    a.app->signUpNew(email);
    a.waitOnline();
    ASSERT_TRUE(run(b.app->registry().get<auth::AuthService>().signIn(email, QStringLiteral("secret-pass"))));
    b.waitOnline();
    const QString id = run(a.dao().createCustomer(QStringLiteral("الاسم الأول"), std::nullopt, std::nullopt));
    ASSERT_TRUE(run(a.sync().syncNow()));
    ASSERT_TRUE(run(b.sync().syncNow()));
    run(a.dao().updateCustomer(id, QStringLiteral("من السحابة"), std::nullopt, std::nullopt));
    run(b.dao().updateCustomer(id, QStringLiteral("من هذا الجهاز"), std::nullopt, std::nullopt));
    ASSERT_TRUE(run(a.sync().syncNow()));
    EXPECT_FALSE(run(b.sync().syncNow()));

    // B's registry is prepared as the root first; the session, built with no arguments, then shows
    // B's conflict.
    app::prepareRoot(b.app->registry());
    app::ConflictsSession page;
    ASSERT_TRUE(waitUntil([&] { return page.cards().size() == 1; }));
    const QVariantMap card = page.cards().constFirst().toMap();
    EXPECT_EQ(card.value(QStringLiteral("id")).toString(), QStringLiteral("customers:") + id);
    // The card's label is the local name, the same value its field lists as "mine".
    EXPECT_EQ(card.value(QStringLiteral("label")).toString(), QStringLiteral("من هذا الجهاز"));
    const QVariantMap field = card.value(QStringLiteral("fields")).toList().constFirst().toMap();
    EXPECT_EQ(field.value(QStringLiteral("mine")).toString(), QStringLiteral("من هذا الجهاز"));
    EXPECT_EQ(field.value(QStringLiteral("cloud")).toString(), QStringLiteral("من السحابة"));

    // The four cases cover per-record and all-records choices for each side. The per-record calls
    // take the card's table:id string.
    if (c.forAll)
        c.keepMine ? page.keepMineForAll() : page.takeCloudForAll();
    else
        c.keepMine ? page.keepMine(card.value(QStringLiteral("id")).toString())
                   : page.takeCloud(card.value(QStringLiteral("id")).toString());
    // The session is busy as soon as a choice is made, and the test waits up to 20 seconds for the
    // run to finish.
    EXPECT_TRUE(page.busy());
    ASSERT_TRUE(waitUntil([&] { return !page.busy(); }, 20000));
    EXPECT_TRUE(page.cards().isEmpty());
    // The run after the choice succeeded: the badge reads the summary this leaves.
    EXPECT_FALSE(b.sync().hasError()) << b.sync().error().toStdString();
    // A syncs again to pull B's result, and then both devices must hold the chosen name.
    ASSERT_TRUE(run(a.sync().syncNow()));
    const std::string expected = c.keepMine ? "من هذا الجهاز" : "من السحابة";
    EXPECT_EQ(a.customerName(id), expected);
    EXPECT_EQ(b.customerName(id), expected);
}

// Tests are named after each choice, for example KeepMineForAll.
INSTANTIATE_TEST_SUITE_P(Choices, ConflictChoiceTest,
                         ::testing::Values(ChoiceCase{"KeepMine", false, true}, ChoiceCase{"TakeCloud", false, false},
                                           ChoiceCase{"KeepMineForAll", true, true},
                                           ChoiceCase{"TakeCloudForAll", true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
