#pragma once

#include "core/ledger/appdatabase.h"
#include "core/ledger/databaseservice.h"
#include "core/base/waitfor.h"

#include <QString>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <string>

namespace marqen::test {

// Long enough for a sync run against the local backend on a loaded machine, short of the CTest time-out.
constexpr int kRunTimeoutMs = 120000;

[[noreturn]] void abortStuckTask(int timeoutMs);

// Runs a task to completion on the current thread's event loop, rethrowing its exception. A task still running
// after `timeoutMs` ends the test process with a message instead of hanging the whole run.
template <typename T>
T run(QCoro::Task<T> task, int timeoutMs = kRunTimeoutMs)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [timeoutMs] { abortStuckTask(timeoutMs); });
    deadline.start(timeoutMs);
    return marqen::waitFor(std::move(task));
}

// Sanitized builds run several times slower. A time-out bounds a failure and does not pace a pass, so it
// stretches with the build; a deliberate pause does not.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowdown = 4;
#else
constexpr int kSlowdown = 1;
#endif

// Processes events until `done` holds or the time-out (stretched by kSlowdown) passes; returns whether it held.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

// Processes events for `ms` milliseconds: lets what was started run (a second press that should do nothing).
void settle(int ms);

// A fresh data folder and an open ledger in it, for one test.
class LedgerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] QString dataDir() const { return m_dir.path(); }
    // Runs one SQL statement on the ledger's connection and returns the first column of the first row as text.
    std::string scalar(const std::string &sql);
    std::int64_t count(const std::string &table);

    QTemporaryDir m_dir;
    std::shared_ptr<ledger::AppDatabase> m_db;
};

// A LedgerTest whose ledger is held by a DatabaseService, as repositories and controllers reach it.
class HeldLedgerTest : public LedgerTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] ledger::DatabaseService &database() { return *m_database; }

    std::unique_ptr<ledger::DatabaseService> m_database;
};

int runCrashChild(const char *dataDir);

} // namespace marqen::test

namespace marqen::test {

struct CliResult
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs marqen-cli (built beside the tests) on a data folder, with `input` on its standard input.
CliResult runCli(const QString &dataDir, const QStringList &arguments, const QByteArray &input = {});

} // namespace marqen::test
