// The searchable customer list: live deliveries, the typing pause before a search, errors.

#include "features/customers/customerlistcontroller.h"

#include "core/ledger/localquerychanges.h"
#include "core/ledger/databaseservice.h"
#include "support/testsupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace marqen::customers {
namespace {

using test::run;
using test::waitUntil;

// Four customers are seeded, in mixed case and in two scripts, so that the order by code unit
// shows. QAbstractItemModelTester in Fatal mode checks every row change the controller emits
// against the item-model contract.
class CustomerListControllerTest : public test::HeldLedgerTest
{
protected:
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
        CustomerRepository repository(database());
        for (const char *name : {"Omar", "نادية", "amal", "Karim"})
            run(repository.create(QString::fromUtf8(name), std::nullopt, std::nullopt));
        m_list = std::make_unique<CustomerListController>(repository);
        m_tester = std::make_unique<QAbstractItemModelTester>(m_list.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // Teardown runs in the reverse order of dependence. The tester observes the list, so it goes
    // first. The list's watches run over the ledger, so the list goes before m_db and the base
    // teardown.
    void TearDown() override
    {
        m_tester.reset();
        m_list.reset();
        m_db.reset();
        HeldLedgerTest::TearDown();
    }

    // Reads NameRole row by row, so the order checked is the order the model exposes.
    [[nodiscard]] QStringList names() const
    {
        QStringList out;
        for (int row = 0; row < m_list->rowCount(); ++row)
            out << m_list->data(m_list->index(row), CustomerListController::NameRole).toString();
        return out;
    }

    std::unique_ptr<CustomerListController> m_list;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(CustomerListControllerTest, StartsLoadingAndDeliversEveryCustomerByName)
{
    // The controller reports loading before start() is called, so a view shows it as loading until
    // the first delivery.
    EXPECT_TRUE(m_list->loading());
    m_list->start();
    ASSERT_TRUE(waitUntil([&] { return !m_list->loading(); }));
    // Uppercase Latin comes before lowercase, and lowercase before Arabic, so the order follows
    // code units and not a locale collation.
    EXPECT_EQ(names(), (QStringList{"Karim", "Omar", "amal", "نادية"}));
    EXPECT_EQ(m_list->count(), 4);

    // Live: a new customer arrives without asking again.
    run(CustomerRepository(database()).create(QStringLiteral("Badr"), std::nullopt, std::nullopt));
    // No call is made on the controller here. The new row comes only from the live watch reacting
    // to the write.
    ASSERT_TRUE(waitUntil([&] { return m_list->count() == 5; }));
    // "Badr" sorts before "Karim" by code unit, so it becomes the first row.
    EXPECT_EQ(names().first(), QStringLiteral("Badr"));
}

TEST_F(CustomerListControllerTest, SearchWaitsForATypingPauseThenListensOnce)
{
    m_list->start();
    ASSERT_TRUE(waitUntil([&] { return !m_list->loading(); }));
    QSignalSpy loading(m_list.get(), &CustomerListController::loadingChanged);

    // Three keystrokes without the event loop running in between: nothing may happen before the pause.
    m_list->setSearchText(QStringLiteral("a"));
    m_list->setSearchText(QStringLiteral("am"));
    m_list->setSearchText(QStringLiteral("AM"));
    EXPECT_EQ(m_list->count(), 4);
    EXPECT_FALSE(m_list->loading());
    EXPECT_EQ(loading.count(), 0);

    // waitUntil runs the event loop, which lets the pause end and the single search run.
    ASSERT_TRUE(waitUntil([&] { return m_list->count() == 1 && !m_list->loading(); }));
    EXPECT_EQ(names(), QStringList{"amal"}); // "AM" lowered matches the lower-cased name
    // One re-listen for the three keystrokes: loading went on once and off once.
    ASSERT_EQ(loading.count(), 2);

    m_list->setSearchText(QString());
    // An empty search returns to the full list of four.
    ASSERT_TRUE(waitUntil([&] { return m_list->count() == 4 && !m_list->loading(); }));
}

TEST_F(CustomerListControllerTest, AFailedDeliveryClearsLoadingAndKeepsTheLastList)
{
    m_list->start();
    ASSERT_TRUE(waitUntil([&] { return !m_list->loading(); }));
    ASSERT_EQ(m_list->count(), 4);

    // Renaming the table makes the controller's query fail on its next run. notify() forces that
    // run without any row being written.
    scalar("ALTER TABLE customers RENAME TO customers_gone");
    m_db->changes()->notify();
    ASSERT_TRUE(waitUntil([&] { return !m_list->errorText().isEmpty(); }));
    EXPECT_FALSE(m_list->loading());
    // On failure the loading flag is cleared, but the rows already shown stay as they were.
    EXPECT_EQ(m_list->count(), 4);
}

TEST_F(CustomerListControllerTest, ClosingStopsAPendingSearch)
{
    m_list->start();
    ASSERT_TRUE(waitUntil([&] { return !m_list->loading(); }));
    QSignalSpy loading(m_list.get(), &CustomerListController::loadingChanged);
    m_list->setSearchText(QStringLiteral("Omar"));
    m_list->close();
    // The wait is the debounce pause plus a margin, long enough for the timer to have fired had
    // close() not stopped it.
    QTest::qWait(CustomerListController::kSearchDebounceMs + 100);
    EXPECT_EQ(loading.count(), 0);
    EXPECT_EQ(m_list->count(), 4);
}

} // namespace
} // namespace marqen::customers
