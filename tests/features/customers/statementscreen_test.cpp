// The statement screen: its period panel, what its table and figures write, and the page in the window over a real
// ledger (live movements, the unknown customer, printing once and a failed print). The printer is a stand-in behind
// the document platform; everything else is the program's own.
#include "app/approot.h"
#include "features/customers/statementmodel.h"
#include "features/customers/statementperiod.h"
#include "features/customers/statementtable.h"
#include "core/documents/documentprinter.h"
#include "core/documents/documentsharer.h"
#include "core/documents/pdfservice.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "features/customers/customerrepository.h"
#include "startup/bindings.h"
#include "startup/serviceregistry.h"
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"
#include "support/windowfixture.h"

#include <qcoro/qcorotimer.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace marqen::test {
namespace {

using app::screens::StatementPeriod;
using app::screens::StatementTable;
using customers::AccountStatement;
using customers::StatementMovement;

// Hour and minute default to midnight, the start of the day, which is how the period stores its
// bounds.
QDateTime at(int y, int m, int d, int hh = 0, int mm = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm));
}

// "chosen" is what the pickers hold and "applied" is the period the statement shows. The case runs
// steps on a period built for today, then compares both pairs and canApply.
struct PeriodCase
{
    const char *name;
    QDate today;
    std::function<void(StatementPeriod &)> steps;
    QDate chosenStart;
    QDate chosenEnd;
    QDate appliedFrom;
    QDate appliedTo;
    bool canApply;
};

void PrintTo(const PeriodCase &c, std::ostream *os)
{
    *os << c.name;
}

class StatementPeriodTest : public ::testing::TestWithParam<PeriodCase>
{};

TEST_P(StatementPeriodTest, ChoosesAndAppliesThePeriod)
{
    const PeriodCase &c = GetParam();
    // All four dates are compared as start-of-day values, so the period holds midnights even for
    // an end day.
    StatementPeriod period(c.today);
    c.steps(period);
    EXPECT_EQ(period.chosenStart(), c.chosenStart.startOfDay());
    EXPECT_EQ(period.chosenEnd(), c.chosenEnd.startOfDay());
    EXPECT_EQ(period.appliedFrom(), c.appliedFrom.startOfDay());
    EXPECT_EQ(period.appliedTo(), c.appliedTo.startOfDay());
    EXPECT_EQ(period.canApply(), c.canApply);
}

// A mid-month "today", so the default period (the first of the month up to today) has more than
// one day.
const QDate kMid(2026, 3, 17);

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementPeriodTest,
    ::testing::Values(
        PeriodCase{"OpensOnTheCurrentMonthUpToToday", kMid, [](StatementPeriod &) {}, {2026, 3, 1}, kMid,
                   {2026, 3, 1}, kMid, true},
        PeriodCase{"OpenedOnTheFirstIsOneDay", {2026, 3, 1}, [](StatementPeriod &) {}, {2026, 3, 1}, {2026, 3, 1},
                   {2026, 3, 1}, {2026, 3, 1}, true},
        PeriodCase{"OpenedOnNewYearsDay", {2027, 1, 1}, [](StatementPeriod &) {}, {2027, 1, 1}, {2027, 1, 1},
                   {2027, 1, 1}, {2027, 1, 1}, true},
        PeriodCase{"PickingChangesNothingShown", kMid,
                   [](StatementPeriod &p) {
                       // Picking only moves the chosen pair; the applied period stays on the
                       // default month until apply().
                       p.pickStart({2025, 12, 5});
                       p.pickEnd({2026, 1, 20});
                   },
                   {2025, 12, 5}, {2026, 1, 20}, {2026, 3, 1}, kMid, true},
        PeriodCase{"ApplyTakesTheChoice", kMid,
                   [](StatementPeriod &p) {
                       p.pickStart({2025, 12, 5});
                       p.pickEnd({2026, 1, 20});
                       EXPECT_TRUE(p.apply());
                   },
                   {2025, 12, 5}, {2026, 1, 20}, {2025, 12, 5}, {2026, 1, 20}, true},
        PeriodCase{"EndBeforeStartCannotBeApplied", kMid,
                   [](StatementPeriod &p) {
                       // An end before the chosen start makes apply() return false and canApply
                       // false. The applied period is left unchanged.
                       p.pickEnd({2026, 2, 28});
                       EXPECT_FALSE(p.apply());
                   },
                   {2026, 3, 1}, {2026, 2, 28}, {2026, 3, 1}, kMid, false},
        PeriodCase{"EndBeforeStartKeepsTheLastAppliedPeriod", kMid,
                   [](StatementPeriod &p) {
                       // After a valid apply(), a later bad choice keeps the last applied January
                       // period, not the default month.
                       p.pickStart({2026, 1, 1});
                       p.pickEnd({2026, 1, 31});
                       p.apply();
                       p.pickStart({2026, 2, 10});
                       EXPECT_FALSE(p.apply());
                   },
                   {2026, 2, 10}, {2026, 1, 31}, {2026, 1, 1}, {2026, 1, 31}, false},
        PeriodCase{"SameDayIsAllowed", kMid,
                   [](StatementPeriod &p) {
                       p.pickStart({2026, 2, 14});
                       p.pickEnd({2026, 2, 14});
                       EXPECT_TRUE(p.apply());
                   },
                   {2026, 2, 14}, {2026, 2, 14}, {2026, 2, 14}, {2026, 2, 14}, true},
        PeriodCase{"ThisMonthChoosesAndAppliesAtOnce", kMid,
                   [](StatementPeriod &p) {
                       // thisMonth(date) sets the first of that month through the given date and
                       // applies it at once, replacing an earlier invalid choice.
                       p.pickStart({2025, 1, 1});
                       p.pickEnd({2024, 1, 1});
                       p.thisMonth({2026, 4, 9});
                   },
                   {2026, 4, 1}, {2026, 4, 9}, {2026, 4, 1}, {2026, 4, 9}, true},
        PeriodCase{"DaysOutsideThePickersLimitsAreRefused", kMid,
                   [](StatementPeriod &p) {
                       // Days before 1 January 2000, after 1 January 2100 and the invalid QDate
                       // are refused with false and leave the choice as it was. That is why
                       // chosenEnd is still kMid.
                       EXPECT_FALSE(p.pickStart({1999, 12, 31}));
                       EXPECT_FALSE(p.pickEnd({2100, 1, 2}));
                       EXPECT_FALSE(p.pickEnd(QDate()));
                       EXPECT_TRUE(p.pickStart({2000, 1, 1}));
                   },
                   {2000, 1, 1}, kMid, {2026, 3, 1}, kMid, true}),
    [](const ::testing::TestParamInfo<PeriodCase> &info) { return std::string(info.param.name); });

// Builds the movement by aggregate order. The fields after the amount are left as an empty string,
// false and std::nullopt.
StatementMovement movement(const char *id, QDateTime when, std::int64_t amount, const char *label = "فاتورة بيع")
{
    return {QString::fromLatin1(id), QStringLiteral("REF-") + QString::fromLatin1(id), std::move(when),
            QString::fromUtf8(label), amount, QString(), false, std::nullopt};
}

// Movement "a" falls in February, so it becomes the opening 100.00 and has no row. Then +50 gives
// 150.00, -200 gives -50.00 shown as "(50.00 ج.م)" with the favour note, and +50 gives 0.00.
TEST(StatementTableTest, EachLineWritesOneSideAndTheRunningBalance)
{
    struct Expected
    {
        const char *debit;
        const char *credit;
        const char *balance;
        bool inFavour;
    };
    // Opening 100.00 from February; then a charge, a payment larger than what is owed, a charge back to zero.
    const AccountStatement statement(
        at(2026, 3, 1),
        {movement("a", at(2026, 2, 10), 10000), movement("b", at(2026, 3, 2), 5000),
         movement("c", at(2026, 3, 3), -20000, "دفعة نقدية"), movement("d", at(2026, 3, 4), 5000)},
        at(2026, 3, 31));
    const std::vector<Expected> expected = {
        {"50.00 ج.م", "—", "150.00 ج.م", false},
        {"—", "200.00 ج.م", "(50.00 ج.م)", true},
        {"50.00 ج.م", "—", "0.00 ج.م", false},
    };
    // Rows cover only the period's movements: three here, in date order.
    const QVariantList rows = StatementTable::rows(statement, true);
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariantMap row = rows[static_cast<qsizetype>(i)].toMap();
        EXPECT_EQ(row.value(QStringLiteral("debit")).toString(), QString::fromUtf8(expected[i].debit));
        EXPECT_EQ(row.value(QStringLiteral("credit")).toString(), QString::fromUtf8(expected[i].credit));
        EXPECT_EQ(row.value(QStringLiteral("balance")).toString(), QString::fromUtf8(expected[i].balance));
        EXPECT_EQ(row.value(QStringLiteral("inFavour")).toBool(), expected[i].inFavour);
        EXPECT_EQ(row.value(QStringLiteral("note")).toString(),
                  expected[i].inFavour ? QStringLiteral("رصيد لصالح العميل") : QString());
    }
    const QVariantMap first = rows[0].toMap();
    // Row dates are written as yyyy/MM/dd.
    EXPECT_EQ(first.value(QStringLiteral("date")).toString(), QStringLiteral("2026/03/02"));
    EXPECT_EQ(first.value(QStringLiteral("reference")).toString(), QStringLiteral("REF-b"));
    EXPECT_EQ(StatementTable::countText(rows.size(), true), QStringLiteral("3 حركات"));
}

// Figures use the same format as the rows: a balance below zero is shown in parentheses and
// flagged closingInFavour.
TEST(StatementTableTest, FiguresShowACreditInParentheses)
{
    struct Case
    {
        const char *name;
        std::vector<StatementMovement> movements;
        const char *opening;
        const char *debit;
        const char *credit;
        const char *closing;
        bool inFavour;
    };
    // Movements before the period only move the opening balance. A movement after 31 March is left
    // out of every figure, even though `to` is 31 March at midnight.
    const std::vector<Case> cases = {
        {"no movements", {}, "0.00 ج.م", "0.00 ج.م", "0.00 ج.م", "0.00 ج.م", false},
        {"only before the period", {movement("a", at(2026, 2, 1), 12345)}, "123.45 ج.م", "0.00 ج.م", "0.00 ج.م",
         "123.45 ج.م", false},
        {"overpaid", {movement("a", at(2026, 3, 5), 1000), movement("b", at(2026, 3, 6), -3000, "دفعة نقدية")},
         "0.00 ج.م", "10.00 ج.م", "30.00 ج.م", "(20.00 ج.م)", true},
        {"after the period ignored", {movement("a", at(2026, 4, 1), 1000)}, "0.00 ج.م", "0.00 ج.م", "0.00 ج.م",
         "0.00 ج.م", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap figures = StatementTable::figures(AccountStatement(at(2026, 3, 1), c.movements, at(2026, 3, 31)));
        EXPECT_EQ(figures.value(QStringLiteral("opening")).toString(), QString::fromUtf8(c.opening));
        EXPECT_EQ(figures.value(QStringLiteral("debit")).toString(), QString::fromUtf8(c.debit));
        EXPECT_EQ(figures.value(QStringLiteral("credit")).toString(), QString::fromUtf8(c.credit));
        EXPECT_EQ(figures.value(QStringLiteral("closing")).toString(), QString::fromUtf8(c.closing));
        EXPECT_EQ(figures.value(QStringLiteral("closingInFavour")).toBool(), c.inFavour);
    }
}

TEST(StatementTableTest, EnglishPageTranslatesTheLedgerLabels)
{
    struct Case
    {
        const char *ledger;
        const char *english;
    };
    // Known ledger labels translate to English; an unknown label passes through unchanged.
    const std::vector<Case> cases = {
        {"فاتورة بيع", "Sales invoice"}, {"دفعة نقدية", "Cash payment"},   {"خصم", "Discount"},
        {"استرداد", "Refund"},           {"عكس قيد", "Reversal"},           {"تسوية حساب", "Account adjustment"},
        {"شيء آخر", "شيء آخر"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.english);
        EXPECT_EQ(StatementTable::description(QString::fromUtf8(c.ledger), false), QString::fromUtf8(c.english));
        // With true, description always returns the ledger label as stored.
        EXPECT_EQ(StatementTable::description(QString::fromUtf8(c.ledger), true), QString::fromUtf8(c.ledger));
    }
    const QVariantMap ar = StatementTable::texts(true);
    const QVariantMap en = StatementTable::texts(false);
    // Both text maps have the same keys and no English text is empty or equal to its Arabic one,
    // so a key added to one language only fails here.
    EXPECT_EQ(ar.keys(), en.keys());
    for (const QString &key : ar.keys()) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(en.value(key).toString().isEmpty());
        EXPECT_NE(ar.value(key).toString(), en.value(key).toString());
    }
}

// printDirect goes through printWithDialog, so both paths honour the same flags and record into
// the same job list.
class StandInPrinter final : public documents::DocumentPrinter
{
public:
    bool fail = false;
    // While held, a document stays out at the printer: a second press arrives while the first is still printing.
    bool held = false;
    std::vector<QString> jobs;

    [[nodiscard]] std::vector<documents::InstalledPrinter> installedPrinters() const override { return {}; }
    QCoro::Task<> printDirect(QByteArray pdf, QString name, QString, int) override
    {
        co_await printWithDialog(std::move(pdf), std::move(name), QString());
    }
    QCoro::Task<documents::PrintOutcome> printWithDialog(QByteArray, QString name, QString) override
    {
        // The first sleep keeps even an unheld print asynchronous, so the screen's busy state
        // exists for at least one turn of the event loop.
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        while (held)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        // The throw comes after the wait, so the failure reaches the screen while it is already in
        // its busy state.
        if (fail)
            throw std::runtime_error("printer offline");
        jobs.push_back(std::move(name));
        co_return documents::PrintOutcome::Printed;
    }
};

class StandInSharer final : public documents::DocumentSharer
{
public:
    std::vector<QString> files;
    QCoro::Task<> share(QByteArray, QString fileName, QString, QString) override
    {
        files.push_back(std::move(fileName));
        co_return;
    }
};

class StatementScreenTest : public WindowFixture
{
protected:
    void prepareRegistry(startup::ServiceRegistry &registry) override
    {
        // Installs the printer and sharer through useDocumentStandIns, so the screen's print and
        // export reach these objects instead of the platform.
        useDocumentStandIns(registry, m_printer, m_sharer);
    }

    // Stops after a fatal failure in the base setup so nothing touches an app that never started.
    // Each test signs up a fresh unique account, then creates one customer through the real
    // repository.
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_app->signUpNew(uniqueEmail(QStringLiteral("statement")));
        m_customer = run(customers::CustomerRepository(database()).create(QStringLiteral("هالة"), std::nullopt,
                                                                           std::nullopt));
    }

    ledger::DatabaseService &database() { return m_app->registry().get<ledger::DatabaseService>(); }

    void open(const QString &customerId)
    {
        WindowFixture::open(QStringLiteral("/customers/statement"), {{QStringLiteral("id"), customerId}},
                            QSize(1280, 800));
    }

    // Returns null while the page is not shown, so callers assert on it before use.
    app::screens::StatementModel *model()
    {
        QQuickItem *page = shown(QStringLiteral("customerStatementView"));
        return page ? page->property("statement").value<app::screens::StatementModel *>() : nullptr;
    }

    // Emits clicked directly instead of sending mouse events, so even a disabled or hidden button
    // gets it. The screen itself must refuse presses it should ignore.
    static void press(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }

    std::shared_ptr<StandInPrinter> m_printer = std::make_shared<StandInPrinter>();
    std::shared_ptr<StandInSharer> m_sharer = std::make_shared<StandInSharer>();
    QString m_customer;
};

TEST_F(StatementScreenTest, APaymentRecordedElsewhereShowsAtOnce)
{
    open(m_customer);
    QQuickItem *table = shown(QStringLiteral("statementTable"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(shown(QStringLiteral("statementNoLines")) != nullptr);
    // The payment goes straight to the ledger DAO, not through the screen. The screen must pick it
    // up from its live feed, hence the waitUntil on the row count.
    run(database().dao().addPayment(4000, m_customer, QStringLiteral("key-1"), std::nullopt,
                                    QDateTime::currentDateTime()));
    const auto *rows = qobject_cast<QAbstractItemModel *>(table->property("rows").value<QObject *>());
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rows->rowCount() == 1; }));
    QQuickItem *credit = shown(QStringLiteral("statementCredit"));
    QQuickItem *closing = shown(QStringLiteral("statementClosing"));
    ASSERT_NE(credit, nullptr);
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(credit->property("value").toString(), QStringLiteral("40.00 ج.م"));
    // A payment of 4000 with nothing owed gives credit 40.00 and a closing of -40.00, written in
    // parentheses.
    EXPECT_EQ(closing->property("value").toString(), QStringLiteral("(40.00 ج.م)"));
    const QVariantMap row = model()->rows().constFirst().toMap();
    EXPECT_EQ(row.value(QStringLiteral("note")).toString(), QStringLiteral("رصيد لصالح العميل"));
    EXPECT_EQ(shown(QStringLiteral("statementCount"))->property("text").toString(), QStringLiteral("1 حركات"));
}

TEST_F(StatementScreenTest, AnUnknownCustomerShowsOnlyThatText)
{
    open(QStringLiteral("no-such-customer"));
    QQuickItem *text = shown(QStringLiteral("statementNotFound"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("text").toString(), QStringLiteral("العميل غير موجود"));
    // Waits 300 ms so a print button shown late, after loading, would still be caught.
    settle(300);
    EXPECT_FALSE(isShown(QStringLiteral("statementPrint")));
}

TEST_F(StatementScreenTest, AnEndBeforeTheStartDisablesShowAndKeepsTheStatement)
{
    open(m_customer);
    QQuickItem *apply = shown(QStringLiteral("statementApply"));
    ASSERT_NE(apply, nullptr);
    app::screens::StatementModel *statement = model();
    ASSERT_NE(statement, nullptr);
    const QDateTime appliedFrom = statement->statement()->from();
    // An end one day before the applied start disables the apply button. The press below must
    // leave the statement's from unchanged.
    statement->pickEnd(appliedFrom.addDays(-1));
    EXPECT_FALSE(apply->isEnabled());
    press(apply);
    EXPECT_EQ(statement->statement()->from(), appliedFrom);
    // An end equal to the start re-enables apply, and the applied period becomes a single day.
    statement->pickEnd(appliedFrom);
    EXPECT_TRUE(apply->isEnabled());
    press(apply);
    EXPECT_EQ(statement->statement()->to(), appliedFrom);
}

TEST_F(StatementScreenTest, PrintingTwiceQuicklyPrintsOnce)
{
    open(m_customer);
    QQuickItem *print = shown(QStringLiteral("statementPrint"));
    ASSERT_NE(print, nullptr);
    // Holding the printer keeps the first job out, so the second press arrives while the screen is
    // busy. Only one job named "Marqen Statement" may result.
    m_printer->held = true;
    press(print);
    // While busy, print is hidden, the busy indicator is shown and export is hidden, so neither
    // action can start twice.
    EXPECT_FALSE(print->isVisible());
    EXPECT_NE(shown(QStringLiteral("statementBusy")), nullptr);
    EXPECT_FALSE(isShown(QStringLiteral("statementExport")));
    press(print);
    m_printer->held = false;
    ASSERT_TRUE(waitUntil([&] { return print->isVisible(); }));
    settle(300);
    EXPECT_EQ(m_printer->jobs, std::vector<QString>{QStringLiteral("Marqen Statement")});
    // Printing must not go through the sharer. Export afterwards shares exactly one file,
    // "Marqen_Statement.pdf".
    EXPECT_TRUE(m_sharer->files.empty());
    press(shown(QStringLiteral("statementExport")));
    ASSERT_TRUE(waitUntil([&] { return m_sharer->files.size() == 1; }));
    EXPECT_EQ(m_sharer->files.front(), QStringLiteral("Marqen_Statement.pdf"));
}

TEST_F(StatementScreenTest, AFailedPrintSaysSoAndGivesTheActionsBack)
{
    m_printer->fail = true;
    open(m_customer);
    QQuickItem *print = shown(QStringLiteral("statementPrint"));
    ASSERT_NE(print, nullptr);
    auto &notices = m_app->registry().get<settings::NoticeService>();
    // History is cleared so the first notice that appears comes from this press.
    notices.clearHistory();
    press(print);
    ASSERT_TRUE(waitUntil([&] { return !notices.history().isEmpty(); }));
    EXPECT_EQ(notices.history().constLast().message, QStringLiteral("تعذر تجهيز كشف الحساب"));
    // The failure is shown with the error notice duration, and the print button comes back once
    // the failed job ends.
    EXPECT_EQ(notices.history().constLast().durationMs, settings::NoticeService::kErrorDurationMs);
    EXPECT_TRUE(waitUntil([&] { return print->isVisible(); }));
}

} // namespace
} // namespace marqen::test
