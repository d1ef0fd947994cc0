/*
 * Gives tests polling helpers, ledger fixtures over a temporary data folder, a crash child and a
 * runner for the command-line tool. LedgerTest opens the database in SetUp and closes it in
 * TearDown. HeldLedgerTest puts a DatabaseService over that same connection and releases it first.
 * runCrashChild and runCli each talk to the other process through its standard streams.
 */
#include "support/testsupport.h"

#include "core/ledger/appdao.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace marqen::test {

void abortStuckTask(int timeoutMs)
{
    // Records the failure for gtest and prints it, flushed, to stderr before abort() ends the
    // whole process.
    ADD_FAILURE() << "A task did not finish within " << timeoutMs << " ms";
    std::fprintf(stderr, "A task did not finish within %d ms: stopping this test\n", timeoutMs);
    std::fflush(stderr);
    std::abort();
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    // The timeout is scaled by kSlowdown. The condition is checked before the deadline, so one
    // that is already true returns true even with a timeout of 0; the 1 ms sleep keeps the loop
    // from spinning.
    QDeadlineTimer deadline(qint64(timeoutMs) * kSlowdown);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

void settle(int ms)
{
    // Unlike waitUntil, the duration is not scaled.
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}

void LedgerTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_db = run(ledger::AppDatabase::open(m_dir.path(), std::nullopt));
}

void LedgerTest::TearDown()
{
    // The database is closed, waiting until that finishes, before the pointer is dropped.
    if (m_db)
        m_db->closeBlocking();
    m_db.reset();
}

void HeldLedgerTest::SetUp()
{
    LedgerTest::SetUp();
    m_database = std::make_unique<ledger::DatabaseService>(dataDir());
    m_database->attach(m_db, std::nullopt);
}

void HeldLedgerTest::TearDown()
{
    m_database.reset(); // closes the ledger
    LedgerTest::TearDown();
}

std::string LedgerTest::scalar(const std::string &sql)
{
    return m_db
        ->run([sql](SQLite::Database &c) {
            SQLite::Statement s(c, sql);
            // No row and a NULL first column both give "<null>"; otherwise the result is the first
            // row's first column as text.
            if (!s.executeStep() || s.getColumn(0).isNull())
                return std::string("<null>");
            return s.getColumn(0).getString();
        })
        .result();
}

std::int64_t LedgerTest::count(const std::string &table)
{
    // COUNT(*) always returns one non-NULL row, so stoll receives digits.
    return std::stoll(scalar("SELECT COUNT(*) FROM " + table));
}

// Creates an invoice with an upfront payment and many lines, announcing on stdout the moment its transaction has
// written the terms row, then waits to be killed.
int runCrashChild(const char *dataDir)
{
    auto database = ledger::AppDatabase::openBlocking(QString::fromLocal8Bit(dataDir), std::nullopt);
    ledger::AppDao dao(database);
    const QString customer = marqen::waitFor(dao.createCustomer(QStringLiteral("عميل"), std::nullopt, std::nullopt));

    database
        ->run([](SQLite::Database &c) {
            // The hook fires inside the write transaction. On the first invoice_terms insert it
            // prints "inside" and pauses forever, so the transaction stays unfinished until the
            // parent kills the process.
            sqlite3_update_hook(
                c.getHandle(),
                [](void *, int op, const char *, const char *table, sqlite3_int64) {
                    if (op == SQLITE_INSERT && std::strcmp(table, "invoice_terms") == 0) {
                        std::fputs("inside\n", stdout);
                        std::fflush(stdout);
                        for (;;)
                            pause();
                    }
                },
                nullptr);
        })
        .waitForFinished();

    ledger::NewInvoice invoice;
    invoice.customerId = customer;
    invoice.totalMinor = 100000;
    invoice.discountMinor = 0;
    invoice.invoiceDate = QDateTime::currentDateTime();
    invoice.firstDueDate = invoice.invoiceDate.addMonths(1);
    invoice.method = QStringLiteral("installments");
    invoice.months = 10;
    invoice.upfrontMinor = 10000;
    for (int i = 0; i < 2000; ++i)
        invoice.items.push_back({QStringLiteral("بند %1").arg(i), 1, 50, std::nullopt, std::nullopt});
    marqen::waitFor(dao.createInvoiceWithTerms(invoice));
    std::fputs("finished\n", stdout); // the parent treats this as a failure to stop inside the write
    return 2;
}

} // namespace marqen::test

namespace marqen::test {

CliResult runCli(const QString &dataDir, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/marqen-cli"));
    process.setArguments(QStringList{QStringLiteral("--data-dir"), dataDir} + arguments);
    // The ledger commands need no backend: keep the tool from reaching one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MARQEN_BACKEND_URL"));
    env.remove(QStringLiteral("MARQEN_BACKEND_KEY"));
    process.setProcessEnvironment(env);
    process.start();
    CliResult result;
    // A tool that does not start, or that runs past 60 s and is killed, gives a default CliResult.
    if (!process.waitForStarted(10000))
        return result;
    process.write(input);
    // Closing stdin after writing gives the tool the end of its input.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // A crash reports -1 instead of an exit code.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace marqen::test
