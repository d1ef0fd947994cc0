/*
 * Runs AppDatabase against a real SQLite file and checks the schema a fresh open creates, that
 * reopening changes nothing and an older file is upgraded, that table constraints refuse bad rows,
 * that a failed transaction rolls back, and that jobs submitted after close fail. It then checks
 * LocalQueryStream watches, which re-run when the database's changes() object is notified, and
 * finally crash safety, using a child process that is killed in the middle of a write. Work goes
 * through m_db from the LedgerTest fixture: it is submitted with run() or transaction() and
 * awaited with waitForFinished() or result().
 */
#include "core/ledger/appdatabase.h"
#include "core/ledger/localquerychanges.h"
#include "core/ledger/localquerystream.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <csignal>
#include <set>

namespace marqen::test {
namespace {

using ledger::AppDatabase;
using ledger::LocalQueryChanges;
using ledger::LocalQueryStream;
using ledger::SqlRows;

// Snapshots every schema object as "type:name:sql", so that comparing two snapshots also catches a
// changed definition and not only an added or removed object. SQLite's own sqlite_ objects are
// filtered out.
std::set<std::string> schemaObjects(AppDatabase &database)
{
    return database
        .run([](SQLite::Database &c) {
            std::set<std::string> names;
            // IFNULL keeps rows whose sql column is NULL, such as automatic indexes; concatenating
            // a NULL would turn the whole text into NULL.
            SQLite::Statement s(c, "SELECT type || ':' || name || ':' || IFNULL(sql, '') FROM sqlite_master "
                                   "WHERE name NOT LIKE 'sqlite_%'");
            while (s.executeStep())
                names.insert(s.getColumn(0).getString());
            return names;
        })
        .result();
}

class AppDatabaseTest : public LedgerTest
{
};

TEST_F(AppDatabaseTest, NewFileHasEveryTableAndIndex)
{
    std::set<std::string> names;
    // Cuts each entry at its second colon, so "index:customers_ws_idx:CREATE INDEX ..." becomes
    // "index:customers_ws_idx" and only type and name are compared.
    for (const std::string &object : schemaObjects(*m_db))
        names.insert(object.substr(0, object.find(':', object.find(':') + 1)));
    const std::set<std::string> expected = {
        "table:import_archives",         "table:product_categories",   "index:category_name_unique",
        "table:catalog_products",        "index:catalog_barcode_unique", "index:catalog_category_idx",
        "table:invoice_terms",           "table:workspaces",           "table:customers",
        "index:customers_ws_idx",        "table:invoices",             "index:invoices_customer_idx",
        "table:invoice_items",           "index:items_invoice_idx",    "table:payments",
        "index:payments_customer_idx",   "table:ledger_entries",       "index:ledger_source_idx",
        "index:ledger_customer_idx",     "table:sync_outbox",          "table:sync_state",
    };
    EXPECT_EQ(names, expected);
    // A fresh file must be at schema version 3, use WAL journaling and have foreign keys enforced.
    EXPECT_EQ(scalar("PRAGMA user_version"), "3");
    EXPECT_EQ(scalar("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(scalar("PRAGMA foreign_keys"), "1");
}

TEST_F(AppDatabaseTest, ReopeningChangesNothing)
{
    const auto before = schemaObjects(*m_db);
    // Closes the database before reopening, so that the second open reads the file exactly as the
    // first one left it.
    m_db->closeBlocking();
    m_db = run(AppDatabase::open(dataDir(), std::nullopt));
    EXPECT_EQ(schemaObjects(*m_db), before);
    EXPECT_EQ(scalar("PRAGMA user_version"), "3");
}

TEST_F(AppDatabaseTest, OlderVersionIsBroughtUpToDate)
{
    // Makes the file look like version 1 by dropping sync_state and lowering user_version; the
    // reopen must recreate the table and raise the version back to 3.
    m_db->run([](SQLite::Database &c) {
          c.exec("DROP TABLE sync_state");
          c.exec("PRAGMA user_version = 1");
      }).waitForFinished();
    m_db->closeBlocking();
    m_db = run(AppDatabase::open(dataDir(), std::nullopt));
    EXPECT_EQ(scalar("PRAGMA user_version"), "3");
    // A count of zero shows that sync_state exists again and is empty.
    EXPECT_EQ(count("sync_state"), 0);
}

TEST_F(AppDatabaseTest, ConstraintsRefuseBadRows)
{
    // Each statement in this table must be rejected by the schema itself; the name is printed when
    // a statement is wrongly accepted.
    const struct
    {
        const char *name;
        const char *sql;
    } refused[] = {
        {"months 0", "INSERT INTO invoice_terms VALUES ('i1','default','c','installments',0,0,0)"},
        {"months 121", "INSERT INTO invoice_terms VALUES ('i1','default','c','installments',0,121,0)"},
        {"negative upfront", "INSERT INTO invoice_terms VALUES ('i1','default','c','credit',-1,1,0)"},
        {"unknown method", "INSERT INTO invoice_terms VALUES ('i1','default','c','barter',0,1,0)"},
        {"second entry of a type for a source",
         "INSERT INTO ledger_entries VALUES ('e2','default','c','src','invoice_charge',5,NULL,0,0)"},
        {"barcode differing only in case",
         "INSERT INTO catalog_products (id, workspace_id, category_id, barcode, name, price_minor, created_at, "
         "updated_at) VALUES ('p2','default','cat','abc','B',1,0,0)"},
        {"category name differing only in case",
         "INSERT INTO product_categories (id, workspace_id, name, created_at, updated_at) "
         "VALUES ('cat2','default','DRINKS',0,0)"},
        {"blank category name",
         "INSERT INTO product_categories (id, workspace_id, name, created_at, updated_at) "
         "VALUES ('cat3','default','   ',0,0)"},
        {"product of a missing category",
         "INSERT INTO catalog_products (id, workspace_id, category_id, barcode, name, price_minor, created_at, "
         "updated_at) VALUES ('p3','default','nope','zzz','C',1,0,0)"},
        {"payment key used twice",
         "INSERT INTO payments (id, workspace_id, customer_id, amount_minor, payment_date, idempotency_key, "
         "created_at, updated_at) VALUES ('pay2','default','c',1,0,'k',0,0)"},
    };
    // Seeds the rows the refused statements collide with: entry e1, category Drinks, barcode ABC
    // and payment key k. The seeding runs before the loop, so each refusal comes from a duplicate
    // or a check and not from an empty table.
    m_db->run([](SQLite::Database &c) {
          c.exec("INSERT INTO ledger_entries VALUES ('e1','default','c','src','invoice_charge',5,NULL,0,0)");
          c.exec("INSERT INTO product_categories (id, workspace_id, name, created_at, updated_at) "
                 "VALUES ('cat','default','Drinks',0,0)");
          c.exec("INSERT INTO catalog_products (id, workspace_id, category_id, barcode, name, price_minor, "
                 "created_at, updated_at) VALUES ('p1','default','cat','ABC','A',1,0,0)");
          c.exec("INSERT INTO payments (id, workspace_id, customer_id, amount_minor, payment_date, idempotency_key, "
                 "created_at, updated_at) VALUES ('pay1','default','c',1,0,'k',0,0)");
      }).waitForFinished();

    for (const auto &c : refused) {
        // The SQL is copied into the lambda, so each job owns its own text. Each statement runs as
        // a separate job, so one refusal cannot hide another.
        auto attempt = m_db->run([sql = std::string(c.sql)](SQLite::Database &conn) { conn.exec(sql); });
        // The SQLite exception is raised on the connection and rethrown by waitForFinished.
        EXPECT_THROW(attempt.waitForFinished(), SQLite::Exception) << c.name;
    }

    // Archived rows leave their name and barcode free again.
    m_db->run([](SQLite::Database &c) {
          // Once deleted_at is set on p1 and cat, the lower-case "drinks" and "abc" are accepted.
          // Uniqueness therefore applies only among rows that are not archived, and it ignores
          // case.
          c.exec("UPDATE catalog_products SET deleted_at = 1 WHERE id = 'p1'");
          c.exec("UPDATE product_categories SET deleted_at = 1 WHERE id = 'cat'");
          c.exec("INSERT INTO product_categories (id, workspace_id, name, created_at, updated_at) "
                 "VALUES ('cat4','default','drinks',0,0)");
          c.exec("INSERT INTO catalog_products (id, workspace_id, category_id, barcode, name, price_minor, "
                 "created_at, updated_at) VALUES ('p4','default','cat4','abc','D',1,0,0)");
      }).waitForFinished();
    // Archived rows still count: the archived p1 plus the new p4 make 2.
    EXPECT_EQ(count("catalog_products"), 2);
}

TEST_F(AppDatabaseTest, FailedJobRollsTheWholeTransactionBack)
{
    // The first insert succeeds and the second breaks the months check (0). The job fails after it
    // has already written a row.
    auto job = m_db->transaction([](SQLite::Database &c) {
        c.exec("INSERT INTO customers (id, workspace_id, name, created_at, updated_at) VALUES ('c1','default','A',0,0)");
        c.exec("INSERT INTO invoice_terms VALUES ('i1','default','c1','installments',0,0,0)");
    });
    EXPECT_THROW(job.waitForFinished(), SQLite::Exception);
    // Zero customers shows that c1 was undone together with the failing statement.
    EXPECT_EQ(count("customers"), 0);
    // The connection is usable afterwards: no transaction was left open.
    m_db->transaction([](SQLite::Database &c) {
          c.exec("INSERT INTO customers (id, workspace_id, name, created_at, updated_at) VALUES ('c2','default','B',0,0)");
      }).waitForFinished();
    EXPECT_EQ(count("customers"), 1);
}

TEST_F(AppDatabaseTest, JobsAfterCloseFailInsteadOfHanging)
{
    // After closeBlocking, a new job still returns a handle, but waiting on it throws
    // std::runtime_error instead of blocking.
    m_db->closeBlocking();
    auto late = m_db->run([](SQLite::Database &) { return 1; });
    EXPECT_THROW(late.waitForFinished(), std::runtime_error);
    m_db.reset();
}

class WatchedQueryTest : public LedgerTest
{
protected:
    // Watches customer names in sorted order. Each run's rows are flattened into one vector in
    // deliveries, and each failure message goes to errors. Both callbacks capture this, so the
    // stream must not outlive the fixture.
    std::unique_ptr<LocalQueryStream> watchNames()
    {
        return LocalQueryStream::watchLocal(
            m_db, "SELECT name FROM customers ORDER BY name", {},
            [this](SqlRows rows) {
                std::vector<std::string> names;
                for (const auto &row : rows)
                    names.push_back(row.text("name"));
                deliveries.push_back(names);
            },
            [this](const QString &message) { errors.push_back(message); });
    }

    void insert(const std::string &name)
    {
        // The name is bound both as id and as name.
        m_db->run([name](SQLite::Database &c) {
              SQLite::Statement s(c, "INSERT INTO customers (id, workspace_id, name, created_at, updated_at) "
                                     "VALUES (?, 'default', ?, 0, 0)");
              s.bind(1, name);
              s.bind(2, name);
              s.exec();
          }).waitForFinished();
        // Notifies only after the write has finished, so the re-run triggered by the notice
        // already sees the new row.
        m_db->changes()->notify();
    }

    std::vector<std::vector<std::string>> deliveries;
    std::vector<QString> errors;
};

TEST_F(WatchedQueryTest, NewListenerGetsRowsAtOnce)
{
    // The row exists before the watch starts; the first delivery must include it without any
    // notice.
    insert("A");
    auto stream = watchNames();
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1; }));
    EXPECT_EQ(deliveries[0], std::vector<std::string>{"A"});
}

TEST_F(WatchedQueryTest, AWriteReRunsOnlyTheQueriesOfItsOwnLedger)
{
    // Another account's ledger open at the same time, with a watched query of its own.
    QTemporaryDir otherDir;
    ASSERT_TRUE(otherDir.isValid());
    // A second database in its own temporary directory stands for a different account's ledger.
    auto other = run(AppDatabase::open(otherDir.path(), std::nullopt));
    int otherRuns = 0;
    auto otherStream = LocalQueryStream::watchLocal(
        other, "SELECT name FROM customers", {}, [&](SqlRows) { ++otherRuns; }, [](const QString &) {});
    auto stream = watchNames();
    // Both watches first deliver their initial run before any write.
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1 && otherRuns == 1; }));

    // insert notifies only m_db's changes(), so otherRuns must stay at 1.
    insert("A");
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 2; }));
    // Give a stray run of the other ledger the time to arrive before looking.
    m_db->run([](SQLite::Database &) {}).waitForFinished();
    other->run([](SQLite::Database &) {}).waitForFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(otherRuns, 1);

    // Notifying the other database re-runs only its own stream, and deliveries stays at 2.
    other->changes()->notify();
    ASSERT_TRUE(waitUntil([&] { return otherRuns == 2; }));
    EXPECT_EQ(deliveries.size(), 2u);
    // Destroys the stream before its database is closed.
    otherStream.reset();
    other->closeBlocking();
}

TEST_F(WatchedQueryTest, EachWriteLeadsToOneRunInOrder)
{
    auto stream = watchNames();
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1; }));
    insert("A");
    insert("B");
    // One initial run plus one run per insert notice makes three deliveries.
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 3; }));
    // Both runs happen after both writes were queued or in between; either way, one per notice and in order.
    EXPECT_EQ(deliveries.back(), (std::vector<std::string>{"A", "B"}));
    // The middle delivery is either {"A"} or {"A","B"}, depending on timing, and is never longer
    // than the last one.
    EXPECT_LE(deliveries[1].size(), deliveries[2].size());
    // Extra event processing must not bring a fourth delivery; completedRuns agrees with the three
    // deliveries.
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries.size(), 3u);
    EXPECT_EQ(stream->completedRuns(), 3);
}

TEST_F(WatchedQueryTest, ErrorIsReportedAndTheStreamStaysOpen)
{
    // The watched table does not exist yet, so the first run fails and reports through the error
    // callback.
    auto stream = LocalQueryStream::watchLocal(
        m_db, "SELECT name FROM later_table", {}, [this](SqlRows rows) { deliveries.push_back({std::to_string(rows.size())}); },
        [this](const QString &message) { errors.push_back(message); });
    ASSERT_TRUE(waitUntil([&] { return errors.size() == 1; }));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("later_table")));
    // After the table is created and a notice is sent, the same stream runs again successfully and
    // delivers zero rows, recorded as "0".
    m_db->run([](SQLite::Database &c) { c.exec("CREATE TABLE later_table (name TEXT)"); }).waitForFinished();
    m_db->changes()->notify();
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1; }));
    EXPECT_EQ(deliveries[0], std::vector<std::string>{"0"});
}

TEST_F(WatchedQueryTest, CancelledListenerGetsNothingMore)
{
    auto stream = watchNames();
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 1; }));
    // Queues a run and then destroys the stream at once. The later insert notifies again. The
    // empty job and processEvents flush anything still pending, and no further delivery may reach
    // the callback.
    m_db->changes()->notify();
    stream.reset(); // cancelled while its run may still be on the connection thread
    insert("A");
    m_db->run([](SQLite::Database &) {}).waitForFinished();
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries.size(), 1u);
}

// A process killed inside the invoice transaction leaves the ledger as it was before that write.
TEST(CrashSafety, KilledInsideInvoiceTransactionLeavesNoTrace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess child;
    // Relaunches this test executable with --crash-child and the directory. The test requires the
    // child to print exactly "inside" and a newline, and it then kills the child.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--crash-child"), dir.path()});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    // Reads until a full line has arrived or the child has exited, waiting up to 10 seconds per
    // read.
    while (!said.contains("\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(10000);
        said += child.readAllStandardOutput();
    }
    // On a mismatch the child's stderr is printed, to show why it failed.
    ASSERT_EQ(said, "inside\n") << child.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Reopens the same directory in this process, as the next start of the app would.
    auto database = run(AppDatabase::open(dir.path(), std::nullopt));
    const auto counts = database
                            ->run([](SQLite::Database &c) {
                                std::vector<std::int64_t> n;
                                for (const char *table : {"customers", "invoices", "invoice_items", "invoice_terms",
                                                          "payments", "ledger_entries", "sync_outbox"})
                                    n.push_back(c.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt64());
                                n.push_back(c.execAndGet("PRAGMA integrity_check").getString() == "ok" ? 1 : 0);
                                return n;
                            })
                            .result();
    // Only the customer written before the invoice survives, with its one outbox row.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 0, 0, 0, 0, 0, 1, 1}));
    database->closeBlocking();
}

} // namespace
} // namespace marqen::test
