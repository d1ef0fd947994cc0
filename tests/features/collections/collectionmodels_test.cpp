// The collection pages' models over a real ledger: today's list (computed off the UI thread), the reminder it
// composes and sends through a captured link opener, the customer's record and warning, aging and months.
#include "core/base/localday.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "features/accounts/accountdata.h"
#include "features/collections/agingmodel.h"
#include "features/collections/collectionscontext.h"
#include "features/collections/customercollectionmodel.h"
#include "features/collections/monthlycollectionsmodel.h"
#include "features/collections/remindercenter.h"
#include "features/collections/todaycollectionsmodel.h"
#include "features/collections/urlopener.h"
#include "features/customers/customerrepository.h"
#include "features/invoices/invoicerepository.h"
#include "features/payments/paymentrepository.h"
#include "support/scopedtimezone.h"
#include "support/testsupport.h"

#include <QThread>
#include <QUuid>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using namespace marqen::collections;

// Remembers the links it was asked to open instead of starting a chat program.
class CapturingOpener final : public UrlOpener
{
public:
    // Records the link and reports success, so the reminder center goes on as if a chat program
    // had opened it; the tests then read the host, path and text back from `opened`.
    bool openUrl(const QUrl &url) override
    {
        opened.push_back(url);
        return true;
    }
    // Every link asked for, in order; nothing clears it, so counts add up across a test (it stays
    // at 1 after the landline reminder is refused).
    std::vector<QUrl> opened;
};

QDate d(int y, int m, int day)
{
    return {y, m, day};
}

// Each test gets the held database from HeldLedgerTest and one reminder center that every page
// model reaches through context().
class CollectionModelsTest : public HeldLedgerTest
{
protected:
    // The base SetUp must run first because the settings file lives in its directory (m_dir); the
    // locale reads the store, and the center keeps the store, locale, notices and shared opener.
    // Its last two collaborators are a null pointer and a function that always returns an empty
    // optional.
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
        store = std::make_unique<settings::SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        locale = std::make_unique<settings::LocaleService>(*store);
        opener = std::make_shared<CapturingOpener>();
        center = std::make_unique<ReminderCenter>(ReminderCenter::Collaborators{
            *store, *locale, notices, opener, nullptr, [] { return std::optional<QString>(); }});
    }
    // The reminder center is dropped before the base class tears the ledger down, instead of
    // waiting for member destruction, which would come after it.
    void TearDown() override
    {
        center.reset();
        HeldLedgerTest::TearDown();
    }

    // Writes the customer through the real repository; `run` unwraps the result, and its value is
    // the new customer's id, which the tests use to match rows.
    QString customer(const QString &name, const QString &phone)
    {
        return run(customers::CustomerRepository(database()).create(name, phone, std::nullopt));
    }
    // Dates the sale a month before the first due day, as the fixture's installments() does. With
    // `manualAmount` set, `totalMinor` is the sale's amount, and the invoice and its terms are
    // written together.
    void installments(const QString &customerId, std::int64_t total, int months, QDate firstDue)
    {
        ledger::NewInvoice invoice;
        invoice.customerId = customerId;
        invoice.invoiceDate = base::LocalDay::start(firstDue.addMonths(-1));
        invoice.firstDueDate = base::LocalDay::start(firstDue);
        invoice.manualAmount = true;
        invoice.method = QStringLiteral("installments");
        invoice.months = months;
        invoice.totalMinor = total;
        run(invoices::InvoiceRepository(database()).createWithTerms(invoice));
    }
    // Each payment gets a fresh UUID as its third argument, so two equal payments on the same day
    // still differ there. The payment is stamped at the start of its local day.
    void pay(const QString &customerId, std::int64_t amount, QDate day)
    {
        run(payments::PaymentRepository(database()).addPayment(amount, customerId, QUuid::createUuid().toString(),
                                                                std::nullopt, base::LocalDay::start(day)));
    }
    // Waits for the data to settle after a write, then for the model to show it.
    static bool settled(CollectionsPageModel &model, const std::function<bool()> &shown)
    {
        // The models compute asynchronously, so a model is checked only once it is no longer busy
        // and is ready, and then the test's own condition must hold. This gives up after 15000 ms
        // and returns false, so the ASSERT fails instead of hanging.
        return waitUntil([&] { return !model.busy() && model.ready() && shown(); }, 15000);
    }

    // What the program hands the pages: the reminders (with the capturing opener); no document printing here.
    [[nodiscard]] app::CollectionsContext context() const { return {.screen = {}, .reminders = center.get()}; }

    // All local days are Cairo days, so due days and days late are counted from Cairo midnight.
    ScopedTimeZone zone{"Africa/Cairo"};
    std::unique_ptr<settings::SettingsStore> store;
    std::unique_ptr<settings::LocaleService> locale;
    settings::NoticeService notices;
    // Shared because the reminder center is handed the same pointer; the test keeps its own copy
    // to inspect what was opened.
    std::shared_ptr<CapturingOpener> opener;
    std::unique_ptr<ReminderCenter> center;
};

TEST_F(CollectionModelsTest, TodaysListSortsRemindsAndLosesTheCustomerWhoPaid)
{
    // The phone is written in Arabic-Indic digits with spaces. The link below expects path
    // /201001234567, so the number is read as 01001234567, the leading 0 is dropped and 20 is put
    // in front.
    const QString ahmed = customer(QStringLiteral("أحمد"), QStringLiteral("٠١٠٠ ١٢٣ ٤٥٦٧"));
    const QString mona = customer(QStringLiteral("منى"), QStringLiteral("0223456789"));
    // Ziyad has no sale, so he owes nothing and never appears; this is why the list holds 2 rows.
    customer(QStringLiteral("زياد"), QStringLiteral("01112223334"));
    installments(ahmed, 30000, 3, d(2026, 4, 15)); // 100.00 on 15 April, May and June
    installments(mona, 50000, 1, d(2026, 6, 10));

    accounts::AccountData data(database());
    TodayCollectionsModel model(context(), nullptr);
    // At 15 June 10:00, Ahmed's 15 April and 15 May dues are overdue and June's is due today. Days
    // late run from 15 April: 30 + 31 = 61.
    model.setNow(base::LocalDay::instant(d(2026, 6, 15), QTime(10, 0)));
    model.setAccountData(&data);
    ASSERT_TRUE(settled(model, [&] { return model.count() == 2; })) << model.count();

    // Mona: 500 five days late; Ahmed: 200 overdue (two months) and 100 due today.
    EXPECT_EQ(model.rows()[0].toMap()[QStringLiteral("customerId")].toString(), mona);
    // Under the default order Mona comes first: her 500 overdue is more than Ahmed's 200.
    EXPECT_EQ(model.rows()[1].toMap()[QStringLiteral("customerId")].toString(), ahmed);
    EXPECT_EQ(model.rows()[1].toMap()[QStringLiteral("dueNow")].toString(), QStringLiteral("300.00 ج.م"));
    EXPECT_EQ(model.rows()[1].toMap()[QStringLiteral("daysLate")].toString(), QStringLiteral("61 يوم"));
    // After setSort(1), Ahmed's 61 days put him ahead of Mona's 5. A re-sort is asynchronous too,
    // so the test waits for it.
    model.setSort(1); // by days late
    ASSERT_TRUE(settled(model, [&] {
        return model.rows()[0].toMap()[QStringLiteral("customerId")].toString() == ahmed;
    }));

    // After the re-sort, row 0 is Ahmed's, and the reminder's amounts are his.
    const QVariantMap reminder = model.reminderAt(0);
    EXPECT_TRUE(reminder[QStringLiteral("canWhatsApp")].toBool());
    ASSERT_TRUE(center->openWhatsApp(reminder));
    ASSERT_EQ(opener->opened.size(), 1U);
    const QUrl link = opener->opened.front();
    EXPECT_EQ(link.host(), QStringLiteral("wa.me"));
    EXPECT_EQ(link.path(), QStringLiteral("/201001234567"));
    const QString text = QUrlQuery(link).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    EXPECT_TRUE(text.contains(QStringLiteral("300.00 ج.م"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("200.00 ج.م"))) << text.toStdString();
    // Sending logs one reminder entry for Ahmed, carrying his overdue amount in minor units
    // (200.00 → 20000).
    ASSERT_EQ(center->entriesOf(ahmed).size(), 1U);
    EXPECT_EQ(center->entriesOf(ahmed).front().overdueMinor, 20000);

    // A landline gets no link, and saying so opens nothing.
    const QVariantMap landline = model.reminderAt(1);
    EXPECT_FALSE(landline[QStringLiteral("canWhatsApp")].toBool());
    EXPECT_EQ(landline[QStringLiteral("problem")].toString(),
              QStringLiteral("رقم الهاتف ليس رقم موبايل؛ لا يمكن فتح واتساب له"));
    // The refusal is a false return, and nothing reaches the opener, so the count stays at 1.
    EXPECT_FALSE(center->openWhatsApp(landline));
    EXPECT_EQ(opener->opened.size(), 1U);

    // 30000 covers April, May and June, so Ahmed owes nothing now. The model refreshes after the
    // write without being asked, and the list drops to Mona alone.
    pay(ahmed, 30000, d(2026, 6, 15));
    ASSERT_TRUE(settled(model, [&] { return model.count() == 1; }));
    EXPECT_EQ(model.rows()[0].toMap()[QStringLiteral("customerId")].toString(), mona);
    // The wide table follows the list.
    ASSERT_EQ(model.table()->count(), 1);
    EXPECT_EQ(model.table()->rows()[0][0].toMap()[QStringLiteral("customerId")].toString(), mona);
}

TEST_F(CollectionModelsTest, TheWorkRunsOffTheUiThread)
{
    const QString ahmed = customer(QStringLiteral("أحمد"), QStringLiteral("01001234567"));
    installments(ahmed, 30000, 3, d(2026, 4, 15));
    accounts::AccountData data(database());

    // A page model whose job notes the thread it ran on.
    class Probe final : public TodayCollectionsModel
    {
    public:
        using TodayCollectionsModel::TodayCollectionsModel;
        QThread *ranOn = nullptr;

    protected:
        Job job() const override
        {
            auto inner = TodayCollectionsModel::job();
            // job() is const, but the wrapper must write `ranOn`, so it captures a non-const
            // pointer to the probe. It copies `inner`, so the wrapper does not depend on a local
            // that goes out of scope.
            return [inner, self = const_cast<Probe *>(this)](const CollectionInput &in) {
                self->ranOn = QThread::currentThread();
                return inner(in);
            };
        }
    } probe(context(), nullptr);
    probe.setNow(base::LocalDay::instant(d(2026, 6, 15), QTime(10, 0)));
    probe.setAccountData(&data);
    // Waiting for the one row ensures the job has run, so `ranOn` has been set before it is read.
    ASSERT_TRUE(settled(probe, [&] { return probe.count() == 1; }));
    ASSERT_NE(probe.ranOn, nullptr);
    // The thread the job ran on must differ from the test's own thread, which is the one the model
    // lives on.
    EXPECT_NE(probe.ranOn, QThread::currentThread());
}

TEST_F(CollectionModelsTest, CustomerRecordWarningAgingAndMonths)
{
    const QString ahmed = customer(QStringLiteral("أحمد"), QStringLiteral("01001234567"));
    installments(ahmed, 40000, 4, d(2026, 3, 1)); // 100.00 on 1 March, April, May, June
    pay(ahmed, 10000, d(2026, 3, 1)); // March on time
    pay(ahmed, 10000, d(2026, 4, 11)); // April ten days late
    accounts::AccountData data(database());
    const QDateTime now = base::LocalDay::instant(d(2026, 6, 15), QTime(9, 0));

    CustomerCollectionModel record(context(), nullptr);
    record.setNow(now);
    record.setCustomerId(ahmed);
    record.setAccountData(&data);
    // The record is built asynchronously; hasOverdue() turning true marks the point where its
    // figures are in.
    ASSERT_TRUE(settled(record, [&] { return record.hasOverdue(); }));
    EXPECT_EQ(record.overdue(), QStringLiteral("200.00 ج.م"));
    // March on time, April 10 days late, May and June still open 45 and 14 days: 1 of 4 on time, 69 / 3 late.
    EXPECT_EQ(record.onTimeText(), QStringLiteral("25% من أقساط آخر 12 شهرًا سُددت في موعدها"));
    EXPECT_EQ(record.lateText(), QStringLiteral("متوسط التأخير 23 يوم"));
    EXPECT_EQ(record.warningText(),
              QStringLiteral("المتأخر 200.00 ج.م · 25% من أقساط آخر 12 شهرًا سُددت في موعدها"));
    // Copying the reminder text logs an entry too. The page's log updates asynchronously, so the
    // test waits for it before sending more.
    center->copyText(record.reminder());
    EXPECT_TRUE(waitUntil([&] { return record.reminderLog().size() == 1; }));
    // Six more copies bring the center's log to 7 entries; the page's log shows only the newest
    // five of them.
    for (int i = 0; i < 6; ++i)
        center->copyText(record.reminder());
    EXPECT_EQ(center->entriesOf(ahmed).size(), 7U);
    EXPECT_EQ(record.reminderLog().size(), 5) << "the page shows the newest five";

    AgingModel aging(context(), nullptr);
    aging.setNow(now);
    aging.setAccountData(&data);
    // Ahmed is the only customer with anything late, so the report has one row; fully paid
    // customers get none.
    ASSERT_TRUE(settled(aging, [&] { return aging.rows().size() == 1; }));
    const QVariantMap row = aging.rows().front().toMap();
    EXPECT_EQ(row[QStringLiteral("b1")].toString(), QStringLiteral("100.00 ج.م")); // 1 June, 14 days
    EXPECT_EQ(row[QStringLiteral("b2")].toString(), QStringLiteral("100.00 ج.م")); // 1 May, 45 days
    // No amount in the 61–90 days bucket, so it shows the dash placeholder, not "0.00".
    EXPECT_EQ(row[QStringLiteral("b3")].toString(), QStringLiteral("—"));
    EXPECT_EQ(aging.totals()[QStringLiteral("total")].toString(), QStringLiteral("200.00 ج.م"));
    // The table: the customer's row, then the totals.
    ASSERT_EQ(aging.table()->count(), 2);
    EXPECT_EQ(aging.table()->rows()[0][0].toMap()[QStringLiteral("customerId")].toString(), ahmed);
    EXPECT_EQ(aging.table()->rows()[1][5].toMap()[QStringLiteral("text")].toString(), QStringLiteral("200.00 ج.م"));

    // Default-constructed, without the collections context the other models get; it needs only the
    // ledger data and a clock.
    MonthlyCollectionsModel months;
    months.setNow(now);
    // Four months ending at now's month: March through June 2026, oldest first in rows().
    months.setMonths(4);
    months.setAccountData(&data);
    ASSERT_TRUE(settled(months, [&] { return months.rows().size() == 4; }));
    const QVariantMap march = months.rows()[0].toMap();
    EXPECT_EQ(march[QStringLiteral("label")].toString(), QStringLiteral("3/2026"));
    // March: 100 expected and 100 paid on its due day, so 100%. June: 100 expected and nothing
    // paid, so 0%.
    EXPECT_EQ(march[QStringLiteral("rate")].toString(), QStringLiteral("100%"));
    EXPECT_EQ(months.rows()[3].toMap()[QStringLiteral("rate")].toString(), QStringLiteral("0%"));
    // The table reads newest first.
    ASSERT_EQ(months.tableRows().size(), 4);
    EXPECT_EQ(months.tableRows()[0].toList()[0].toString(), QStringLiteral("6/2026"));
    // In the newest-first table, row 3 is March, and its column 3 is the rate.
    EXPECT_EQ(months.tableRows()[3].toList()[3].toString(), QStringLiteral("100%"));
}

// The tables' cells from the lists' rows: which amount takes the overdue tone, what is bold, where the totals go.
struct CollectionTableCase
{
    const char *name;
    // The table as built by a model's static tableRows().
    QList<app::TableRows::Row> rows;
    // Which cell to check, as a row and column index into `rows`.
    int row;
    int column;
    // The whole expected cell map. Keys that must be absent are left out of it, so extra keys such
    // as an unwanted tone fail too.
    QVariantMap cell;
    // The number of table rows expected, counting the aging totals row.
    int rowCount;
};

// googletest prints a failing parameter through this; printing the case's name keeps messages
// short.
void PrintTo(const CollectionTableCase &c, std::ostream *os)
{
    *os << c.name;
}

using CollectionTableTest = ::testing::TestWithParam<CollectionTableCase>;

TEST_P(CollectionTableTest, CellsFollowTheRowsValues)
{
    const CollectionTableCase &c = GetParam();
    // The size and index checks come first, so a short table fails the assertion instead of
    // indexing out of range.
    ASSERT_EQ(c.rows.size(), c.rowCount);
    ASSERT_LT(c.row, c.rows.size());
    ASSERT_LT(c.column, c.rows[c.row].size());
    EXPECT_EQ(c.rows[c.row][c.column].toMap(), c.cell);
}

// The name, b2 and the total are fixed; only the id and buckets b1, b3 and b4 vary between cases.
QVariantMap agingRow(const char *id, const char *b1, const char *b3, const char *b4)
{
    return {{QStringLiteral("customerId"), QString::fromUtf8(id)}, {QStringLiteral("name"), QStringLiteral("منى")},
            {QStringLiteral("b1"), QString::fromUtf8(b1)},         {QStringLiteral("b2"), QStringLiteral("—")},
            {QStringLiteral("b3"), QString::fromUtf8(b3)},         {QStringLiteral("b4"), QString::fromUtf8(b4)},
            {QStringLiteral("total"), QStringLiteral("90.00 ج.م")}};
}

// The totals passed to AgingModel::tableRows. They come out as a last, bold row, keeping each
// bucket's column.
const QVariantMap kAgingTotals{{QStringLiteral("name"), QStringLiteral("الإجمالي")},
                               {QStringLiteral("b1"), QStringLiteral("10.00 ج.م")},
                               {QStringLiteral("b2"), QStringLiteral("—")},
                               {QStringLiteral("b3"), QStringLiteral("30.00 ج.م")},
                               {QStringLiteral("b4"), QStringLiteral("50.00 ج.م")},
                               {QStringLiteral("total"), QStringLiteral("90.00 ج.م")}};

// `overdueValue` is the raw amount, apart from the formatted `overdue`. The cases show that the
// overdue tone follows this number: with 0, the same "200.00" text stays plain.
QVariantMap todayRow(qlonglong overdueMinor)
{
    return {{QStringLiteral("customerId"), QStringLiteral("c-7")}, {QStringLiteral("name"), QStringLiteral("أحمد")},
            {QStringLiteral("phone"), QStringLiteral("01001234567")},   {QStringLiteral("dueNow"), QStringLiteral("300.00 ج.م")},
            {QStringLiteral("overdue"), QStringLiteral("200.00 ج.م")},  {QStringLiteral("overdueValue"), overdueMinor},
            {QStringLiteral("daysLate"), QStringLiteral("61 يوم")},     {QStringLiteral("lastPayment"), QStringLiteral("1/6/2026")},
            {QStringLiteral("tone"), QStringLiteral("overdue")}};
}

// `bold` and `tone` are added only when asked for, so a plain cell is a map with `text` alone.
QVariantMap textCell(const char *value, bool bold = false, const char *tone = nullptr)
{
    QVariantMap cell{{QStringLiteral("text"), QString::fromUtf8(value)}};
    if (bold)
        cell.insert(QStringLiteral("bold"), true);
    if (tone)
        cell.insert(QStringLiteral("tone"), QString::fromUtf8(tone));
    return cell;
}

// The cases fix the column layout. Aging: person, b1, b2, b3, b4, total. Today: person with the
// phone as `sub`, due now, overdue, days late as a pill, and an actions cell at 5 that carries its
// row index.
INSTANTIATE_TEST_SUITE_P(
    Cells, CollectionTableTest,
    ::testing::Values(
        CollectionTableCase{"AgingCustomerOpensTheAccount",
                            AgingModel::tableRows({agingRow("c-1", "10.00 ج.م", "30.00 ج.م", "—")}, kAgingTotals), 0, 0,
                            {{QStringLiteral("person"), QStringLiteral("منى")}, {QStringLiteral("customerId"), QStringLiteral("c-1")}},
                            2},
        CollectionTableCase{"AgingRecentBucketIsNeverOverdueToned",
                            AgingModel::tableRows({agingRow("c-1", "10.00 ج.م", "30.00 ج.م", "—")}, kAgingTotals), 0, 1,
                            textCell("10.00 ج.م"), 2},
        CollectionTableCase{"AgingLateBucketWithAnAmountIsOverdue",
                            AgingModel::tableRows({agingRow("c-1", "10.00 ج.م", "30.00 ج.م", "—")}, kAgingTotals), 0, 3,
                            textCell("30.00 ج.م", false, "overdue"), 2},
        CollectionTableCase{"AgingLateBucketWithNothingIsPlain",
                            AgingModel::tableRows({agingRow("c-1", "10.00 ج.م", "30.00 ج.م", "—")}, kAgingTotals), 0, 4,
                            textCell("—"), 2},
        CollectionTableCase{"AgingTotalIsBold",
                            AgingModel::tableRows({agingRow("c-1", "10.00 ج.م", "30.00 ج.م", "—")}, kAgingTotals), 0, 5,
                            textCell("90.00 ج.م", true), 2},
        CollectionTableCase{"AgingTotalsRowComesLastAllBold",
                            AgingModel::tableRows({agingRow("c-1", "—", "—", "50.00 ج.م"), agingRow("c-2", "10.00 ج.م", "30.00 ج.م", "—")},
                                                  kAgingTotals),
                            2, 0, textCell("الإجمالي", true), 3},
        CollectionTableCase{"AgingTotalsKeepTheirBuckets",
                            AgingModel::tableRows({agingRow("c-1", "—", "—", "50.00 ج.م")}, kAgingTotals), 1, 4,
                            textCell("50.00 ج.م", true), 2},
        CollectionTableCase{"TodayCustomerWithPhone", TodayCollectionsModel::tableRows({todayRow(20000)}), 0, 0,
                            {{QStringLiteral("person"), QStringLiteral("أحمد")}, {QStringLiteral("customerId"), QStringLiteral("c-7")},
                             {QStringLiteral("sub"), QStringLiteral("01001234567")}},
                            1},
        CollectionTableCase{"TodayDueNowIsBold", TodayCollectionsModel::tableRows({todayRow(20000)}), 0, 1,
                            textCell("300.00 ج.م", true), 1},
        CollectionTableCase{"TodayOverdueAmountIsOverdueToned", TodayCollectionsModel::tableRows({todayRow(20000)}), 0, 2,
                            textCell("200.00 ج.م", true, "overdue"), 1},
        CollectionTableCase{"TodayNothingOverdueIsPlainBold", TodayCollectionsModel::tableRows({todayRow(0)}), 0, 2,
                            textCell("200.00 ج.م", true), 1},
        CollectionTableCase{"TodayDaysLateIsAPillInTheRowsTone", TodayCollectionsModel::tableRows({todayRow(20000)}), 0, 3,
                            {{QStringLiteral("pill"), QStringLiteral("61 يوم")}, {QStringLiteral("tone"), QStringLiteral("overdue")}},
                            1},
        CollectionTableCase{"TodayActionsKnowTheirRow",
                            TodayCollectionsModel::tableRows({todayRow(0), todayRow(20000)}), 1, 5,
                            {{QStringLiteral("actions"), 1}, {QStringLiteral("customerId"), QStringLiteral("c-7")}}, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// With no customers there is no table at all: the aging totals row is not produced on its own.
TEST(CollectionTableTest, NoCustomersNoTotalsRow)
{
    EXPECT_TRUE(AgingModel::tableRows({}, kAgingTotals).isEmpty());
    EXPECT_TRUE(TodayCollectionsModel::tableRows({}).isEmpty());
}

} // namespace
} // namespace marqen::test
