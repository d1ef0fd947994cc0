/*
 * Tests the database side of cloud sync against the ledger fixture. It checks two things: storing
 * the last agreed cloud snapshot with its revision, and writing a merged snapshot back into the
 * local tables. Each test builds an AppDao for local edits and a CloudDao over the same database,
 * so rows made through one are read by the other. Saving a baseline must also move the sync
 * cursor, clear the last error and acknowledge only the outbox operations it is given. Applying
 * must put rows in the default workspace, refuse when the expected snapshot no longer matches the
 * database, and refuse a malformed merged snapshot before writing anything.
 */
#include "core/ledger/appdao.h"
#include "core/sync/clouddao.h"
#include "core/ledger/localquerychanges.h"
#include "core/sync/cloudsnapshot.h"
#include "core/base/errors.h"
#include "support/testsupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using ledger::AppDao;
using sync::CloudDao;
using sync::CloudSnapshot;
using Json = nlohmann::ordered_json;

class CloudDaoTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        // Both DAOs share m_db, so the base SetUp has to run before they are built.
        LedgerTest::SetUp();
        dao = std::make_unique<AppDao>(m_db);
        cloud = std::make_unique<CloudDao>(m_db);
    }

    // Exports through AppDao and normalizes, which gives the form CloudDao compares and stores;
    // tests use it both as the baseline and as the expected local state.
    Json localSnapshot() { return CloudSnapshot::normalize(run(dao->exportLocalSnapshot())); }

    // The local snapshot with one customer added as if another device had made it.
    static Json withForeignCustomer(Json snapshot, const std::string &id, const std::string &name)
    {
        // The workspace_id "elsewhere" differs on purpose from the local one; the apply test
        // expects it to be rewritten to "default".
        snapshot["customers"].push_back(Json{{"id", id},           {"workspace_id", "elsewhere"}, {"name", name},
                                             {"phone", "0100"},    {"notes", nullptr},            {"version", 2},
                                             {"created_at", 5},    {"updated_at", 6},             {"deleted_at", nullptr}});
        return CloudSnapshot::normalize(snapshot);
    }

    std::unique_ptr<AppDao> dao;
    std::unique_ptr<CloudDao> cloud;
};

TEST_F(CloudDaoTest, BaselineIsStoredWithTheCursorAndAcknowledgesOnlyTheGivenRows)
{
    // A fresh database has no baseline yet.
    EXPECT_FALSE(run(cloud->cloudBaseline()).has_value());
    run(dao->createCustomer(QStringLiteral("أحمد"), std::nullopt, std::nullopt));
    run(dao->createCustomer(QStringLiteral("سعيد"), std::nullopt, std::nullopt));
    // Seeds last_error so that the test can see saving a baseline clear it.
    run(dao->updateSyncState({std::nullopt, QStringLiteral("old failure"), std::nullopt}));
    // Oldest outbox entry, with rowid breaking ties in created_at between the two creates; only
    // this id is passed as acknowledged, so the second entry must stay unacknowledged.
    const std::string first = scalar("SELECT operation_id FROM sync_outbox ORDER BY created_at, rowid LIMIT 1");

    const Json snapshot = localSnapshot();
    run(cloud->saveCloudBaseline(snapshot, 7, {QString::fromStdString(first)}));

    const auto baseline = run(cloud->cloudBaseline());
    ASSERT_TRUE(baseline.has_value());
    EXPECT_EQ(baseline->revision, 7);
    EXPECT_EQ(baseline->data.dump(), snapshot.dump());
    EXPECT_EQ(scalar("SELECT count(*) FROM sync_outbox WHERE status = 'acknowledged'"), "1");
    EXPECT_EQ(scalar("SELECT status FROM sync_outbox WHERE operation_id = '" + first + "'"), "acknowledged");
    EXPECT_EQ(scalar("SELECT last_cursor FROM sync_state"), "7");
    EXPECT_EQ(scalar("SELECT last_error IS NULL FROM sync_state"), "1");
    // last_success_at is in epoch milliseconds; a one-minute tolerance allows for a slow test run.
    EXPECT_LE(std::abs(std::stoll(scalar("SELECT last_success_at FROM sync_state")) - QDateTime::currentMSecsSinceEpoch()),
              60000);

    // Saving again replaces the baseline rather than adding one: the table keeps a single row, now
    // at revision 8, and an empty acknowledgement list is accepted.
    run(cloud->saveCloudBaseline(CloudSnapshot::empty(), 8, {}));
    EXPECT_EQ(run(cloud->cloudBaseline())->revision, 8);
    EXPECT_EQ(count("cloud_baseline"), 1);
}

TEST_F(CloudDaoTest, ApplyUpsertsEveryRowInTheDefaultWorkspaceAndNotifies)
{
    const QString id = run(dao->createCustomer(QStringLiteral("قديم"), std::nullopt, std::nullopt));
    const Json local = localSnapshot();
    Json merged = withForeignCustomer(local, "remote-1", "من جهاز آخر");
    // After normalize the local customer sorts before "remote-1", so index 0 is the local row
    // being renamed.
    merged["customers"][0]["name"] = "جديد";

    int notices = 0;
    // Counts change notifications raised while applying; disconnecting right after stops later
    // writes from adding to the count.
    const auto connection = QObject::connect(m_db->changes().get(), &ledger::LocalQueryChanges::changed,
                                             [&] { ++notices; });
    run(cloud->applyCloudSnapshot(local, merged));
    QObject::disconnect(connection);

    // At least one, not exactly one, so how many notices a single apply raises is not fixed by the
    // test.
    EXPECT_GE(notices, 1);
    EXPECT_EQ(count("customers"), 2);
    EXPECT_EQ(scalar("SELECT name FROM customers WHERE id = '" + id.toStdString() + "'"), "جديد");
    // The foreign workspace_id is replaced by "default", while phone and version arrive as sent.
    EXPECT_EQ(scalar("SELECT workspace_id || '|' || phone || '|' || version FROM customers WHERE id = 'remote-1'"),
              "default|0100|2");
    // Applying writes rows but no outbox entries: they came from the cloud.
    EXPECT_EQ(count("sync_outbox"), 1);
}

TEST_F(CloudDaoTest, ApplyAfterALocalChangeWritesNothing)
{
    run(dao->createCustomer(QStringLiteral("أول"), std::nullopt, std::nullopt));
    const Json expected = localSnapshot();
    const Json merged = withForeignCustomer(expected, "remote-1", "بعيد");
    // Edited while the sync run waited for the network.
    run(dao->createCustomer(QStringLiteral("أثناء المزامنة"), std::nullopt, std::nullopt));

    // The expected snapshot is stale after the second create, so apply must throw a StateError
    // with the text LOCAL_CHANGED_RETRY.
    try {
        run(cloud->applyCloudSnapshot(expected, merged));
        FAIL() << "applied over a local change";
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), "LOCAL_CHANGED_RETRY");
    }
    // Still only the two local customers: the remote row was not written.
    EXPECT_EQ(count("customers"), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM customers WHERE id = 'remote-1'"), "0");

    // A profile that differs is not a ledger change.
    Json expectedWithProfile = localSnapshot();
    // Only the profile differs from the database here, and apply still goes ahead, so the profile
    // is left out of the check for local changes.
    expectedWithProfile["business_profile"] = {{"name", "محل"}};
    run(cloud->applyCloudSnapshot(expectedWithProfile, withForeignCustomer(expectedWithProfile, "remote-1", "بعيد")));
    // The two local customers plus the one from the cloud.
    EXPECT_EQ(count("customers"), 3);
}

TEST_F(CloudDaoTest, AnInvalidMergedSnapshotIsRefusedBeforeAnyWrite)
{
    const Json local = localSnapshot();
    Json merged = withForeignCustomer(local, "remote-1", "بعيد");
    // An unknown column makes the merged snapshot invalid; the only customer in it is the remote
    // one, so a count of 0 shows that nothing was written before validation failed.
    merged["customers"][0]["colour"] = "red";
    EXPECT_THROW(run(cloud->applyCloudSnapshot(local, merged)), FormatError);
    EXPECT_EQ(count("customers"), 0);
}

} // namespace
} // namespace marqen::test
