/*
 * Checks the rules behind the shell that need no window: the route table in AppPages and how a
 * route with its arguments picks the starting tab, ShellRules' width classes, bottom highlight,
 * sidebar and tile lists and version line, the sync badge from SyncStatus, and SessionSummary's
 * last-backup line. Table-driven suites use gtest parameters named after each case's name member.
 * Text keys pass through keyText, which wraps each key in angle brackets, so the badge cases show
 * which keys were chosen and how they were joined.
 */
#include "app/shell/apppages.h"
#include "app/shell/sessionsummary.h"
#include "app/shell/shellrules.h"
#include "app/shell/syncstatus.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::test {
namespace {

using app::AppPages;
using app::ShellRules;
using app::SyncStatus;

TEST(AppPagesTest, HoldsTheEighteenRoutesInOrderWithTheirGuardsAndTabs)
{
    const QStringList expected{"/",          "/auth/device-login", "/admin",           "/home",
                               "/products",  "/settings",          "/customers",       "/customers/detail",
                               "/customers/create", "/customers/statement", "/invoices", "/invoices/create",
                               "/invoices/detail",  "/invoices/aging", "/collections", "/auth/login",
                               "/payments",         "/payments/create"};
    QStringList names;
    // The table's order is compared in full, so inserting or moving a route changes this list.
    for (const auto &route : AppPages::routes())
        names << route.name;
    EXPECT_EQ(names, expected);

    for (const auto &route : AppPages::routes()) {
        // Only / and the /auth/ routes are open and every other route is guarded; each route
        // ending in /create is the one kind that is not opaque.
        const bool open = route.name == QLatin1String("/") || route.name.startsWith(QLatin1String("/auth/"));
        EXPECT_EQ(route.guarded, !open) << route.name.toStdString();
        const bool form = route.name.endsWith(QLatin1String("/create"));
        EXPECT_EQ(route.opaque(), !form) << route.name.toStdString();
    }
    // /settings maps to shell tab 4 and /products to 5, /payments has no tab, and an unknown route
    // gives null.
    EXPECT_EQ(AppPages::find(QStringLiteral("/settings"))->shellTab, 4);
    EXPECT_EQ(AppPages::find(QStringLiteral("/products"))->shellTab, 5);
    EXPECT_FALSE(AppPages::find(QStringLiteral("/payments"))->shellTab.has_value());
    EXPECT_EQ(AppPages::find(QStringLiteral("/nowhere")), nullptr);
}

// A route, its arguments, and the starting tab expected from them.
struct TabCase
{
    const char *name;
    const char *route;
    QVariantMap args;
    int tab;
};

void PrintTo(const TabCase &c, std::ostream *os)
{
    *os << c.name;
}

class InitialTabTest : public ::testing::TestWithParam<TabCase>
{};

TEST_P(InitialTabTest, TheIntegerTabArgumentWinsOverTheRoute)
{
    const TabCase &c = GetParam();
    // find is dereferenced without a check, so every route named in the cases must exist in the
    // table.
    EXPECT_EQ(AppPages::initialTab(*AppPages::find(QString::fromLatin1(c.route)), c.args), c.tab);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitialTabTest,
    ::testing::Values(TabCase{"HomeWithoutArguments", "/home", {}, 0},
                      TabCase{"HomeOnPayments", "/home", {{"tab", 3}}, 3},
                      TabCase{"SettingsWithoutArguments", "/settings", {}, 4},
                      TabCase{"ProductsRoute", "/products", {}, 5},
                      TabCase{"CustomersAskedForInvoices", "/customers", {{"tab", 2}}, 2},
                      TabCase{"TabFromJsonIsADouble", "/home", {{"tab", 3.0}}, 3},
                      TabCase{"TextIsNotATab", "/invoices", {{"tab", QStringLiteral("3")}}, 2},
                      TabCase{"FractionIsNotATab", "/invoices", {{"tab", 1.5}}, 2},
                      TabCase{"UnknownTabShowsHome", "/home", {{"tab", 9}}, 0},
                      TabCase{"NegativeTabShowsHome", "/settings", {{"tab", -1}}, 0},
                      TabCase{"MoreTab", "/home", {{"tab", 6}}, 6}),
    [](const auto &info) { return std::string(info.param.name); });

// invoice_id is read before id, and no key gives an empty string; flagArgument accepts only a real
// boolean, so the text true does not count.
TEST(AppPagesTest, InvoiceDetailReadsInvoiceIdBeforeId)
{
    EXPECT_EQ(AppPages::invoiceId({{"id", "a"}}), QStringLiteral("a"));
    EXPECT_EQ(AppPages::invoiceId({{"invoice_id", "b"}, {"id", "a"}}), QStringLiteral("b"));
    EXPECT_EQ(AppPages::invoiceId({}), QString());
    EXPECT_TRUE(AppPages::flagArgument({{"installments", true}}, QStringLiteral("installments")));
    EXPECT_FALSE(AppPages::flagArgument({{"installments", "true"}}, QStringLiteral("installments")));
}

TEST(ShellRulesTest, WidthsChooseTheShell)
{
    using enum ShellRules::LayoutClass;
    // 599.5 is still narrow: Medium starts at exactly 600 and Wide at 1024.
    const std::vector<std::pair<qreal, ShellRules::LayoutClass>> cases{
        {360, Narrow}, {599, Narrow}, {599.5, Narrow}, {600, Medium}, {1023, Medium}, {1024, Wide}, {1440, Wide}};
    for (const auto &[width, expected] : cases)
        EXPECT_EQ(ShellRules::layoutClass(width), expected) << width;
}

TEST(ShellRulesTest, BottomBarHighlightsOnlyInvoicesAndMore)
{
    using enum ShellRules::BottomItem;
    // Only tab 2 lights Invoices and tab 6 lights More; every other index, including 7, gives
    // None.
    const std::vector<std::pair<int, ShellRules::BottomItem>> cases{{0, None}, {1, None}, {2, Invoices}, {3, None},
                                                                    {4, None}, {5, None}, {6, More},     {7, None}};
    for (const auto &[tab, expected] : cases)
        EXPECT_EQ(ShellRules::bottomHighlight(tab), expected) << tab;
}

TEST(ShellRulesTest, SidebarOffersSixTabsWithoutTheMorePage)
{
    QList<int> tabs;
    for (const QVariant &entry : ShellRules::sidebarEntries())
        tabs << entry.toMap().value(QStringLiteral("tab")).toInt();
    // The sidebar order puts 5 before 4 and leaves out 6, the More page.
    EXPECT_EQ(tabs, (QList<int>{0, 1, 2, 3, 5, 4}));
    EXPECT_EQ(ShellRules::businessTiles().size(), 6);
    EXPECT_EQ(ShellRules::accountTiles().size(), 3);
    EXPECT_DOUBLE_EQ(ShellRules::moreTileWidth(390), 114);
}

TEST(ShellRulesTest, VersionLine)
{
    // With a version the line is the name, the version and the build in parentheses; with an empty
    // version it is a fixed line without the build.
    EXPECT_EQ(ShellRules::versionLine(QStringLiteral("0.1.0"), QStringLiteral("12")), QStringLiteral("Marqen 0.1.0 (12)"));
    EXPECT_EQ(ShellRules::versionLine(QString(), QStringLiteral("12")), QStringLiteral("Marqen 1.0.5"));
}

// Inputs to SyncStatus::describe and the state, tooltip and count text expected from them.
struct BadgeCase
{
    const char *name;
    SyncStatus::Inputs in;
    SyncStatus::State state;
    const char *tooltip;
    const char *count;
};

void PrintTo(const BadgeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Renders a text key as <key>, so an expected tooltip spells out the keys chosen and how they were
// joined.
QString keyText(const QString &key)
{
    return QLatin1Char('<') + key + QLatin1Char('>');
}

class SyncBadgeTest : public ::testing::TestWithParam<BadgeCase>
{};

TEST_P(SyncBadgeTest, FirstMatchingRowWins)
{
    const BadgeCase &c = GetParam();
    // describe tries its rows in order and the first that matches decides: no service hides the
    // badge, syncing beats an error, and an error beats being offline.
    const SyncStatus::Badge badge = SyncStatus::describe(c.in, keyText);
    EXPECT_EQ(badge.state, c.state);
    EXPECT_EQ(badge.tooltip, QString::fromUtf8(c.tooltip));
    // countText is filled only in the Pending state; OfflinePending puts the count into the
    // tooltip but leaves countText empty, and NotYetSynced has a fixed text that does not go
    // through keyText.
    EXPECT_EQ(badge.countText, QString::fromUtf8(c.count));
}

// hasService, syncing, hasError, error, online, pendingCount, syncedSinceStart
INSTANTIATE_TEST_SUITE_P(
    Cases, SyncBadgeTest,
    ::testing::Values(
        BadgeCase{"NoService", {false, true, true, "x", true, 3, true}, SyncStatus::State::Hidden, "", ""},
        BadgeCase{"SyncingBeatsError", {true, true, true, "boom", true, 3, true}, SyncStatus::State::Syncing,
                  "<status_syncing>", ""},
        BadgeCase{"FailedRun", {true, false, true, "boom", true, 0, true}, SyncStatus::State::Failed,
                  "<status_sync_failed>: boom", ""},
        BadgeCase{"FailedWhileOffline", {true, false, true, "boom", false, 2, false}, SyncStatus::State::Failed,
                  "<status_sync_failed>: boom", ""},
        BadgeCase{"NotYetSynced", {true, false, false, "", true, 0, false}, SyncStatus::State::NotYetSynced,
                  "لم تتم المزامنة بعد", ""},
        BadgeCase{"Synced", {true, false, false, "", true, 0, true}, SyncStatus::State::Synced, "<status_synced>", ""},
        BadgeCase{"PendingOnline", {true, false, false, "", true, 10, true}, SyncStatus::State::Pending,
                  "10 <status_sync_pending>", "10"},
        BadgeCase{"PendingBeforeFirstRun", {true, false, false, "", true, 1, false}, SyncStatus::State::Pending,
                  "1 <status_sync_pending>", "1"},
        BadgeCase{"Offline", {true, false, false, "", false, 0, true}, SyncStatus::State::Offline,
                  "<status_offline>", ""},
        BadgeCase{"TenEditsOffline", {true, false, false, "", false, 10, false}, SyncStatus::State::OfflinePending,
                  "10 <status_sync_pending> (<status_offline>)", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SessionSummaryTest, LastBackupLine)
{
    // An invalid QDateTime means no backup yet. The date is wrapped in the isolate marks U+2066
    // and U+2069 so it keeps its left-to-right order inside Arabic text, the time of day is
    // dropped, and the flag chooses the Arabic (true) or the English (false) line.
    EXPECT_EQ(app::SessionSummary::lastBackupText(QDateTime(), true), QStringLiteral("لم تُرفع نسخة احتياطية"));
    const QDateTime backup(QDate(2025, 3, 7), QTime(23, 30));
    EXPECT_EQ(app::SessionSummary::lastBackupText(backup, true),
              QStringLiteral("آخر نسخة: \u20662025/03/07\u2069"));
    EXPECT_EQ(app::SessionSummary::lastBackupText(backup, false), QStringLiteral("Last backup: \u20662025/03/07\u2069"));
}

} // namespace
} // namespace marqen::test
