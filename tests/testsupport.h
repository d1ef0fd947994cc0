#pragma once

#include "core/database/appdatabase.h"
#include "core/utils/waitfor.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <string>

namespace marqen::test {

// Runs a task to completion on the current thread's event loop, rethrowing its exception.
template <typename T>
T run(QCoro::Task<T> task)
{
    return marqen::waitFor(std::move(task));
}

// Processes events until `done` holds or the time-out passes; returns whether it held.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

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
    std::shared_ptr<db::AppDatabase> m_db;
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
