// Start-up: from starting the `marqen` process until the first frame of the home shell has been drawn (offscreen,
// 1280x800, on the ledger nobody signed in to), on the demo shop and on the benchmark ledger of 5,000 customers.
// Reference, in the same run: the same program starting its services and drawing an empty window. Medians of
// several rounds, the three sides alternated so that all see the same machine.

#include "../common/benchledger.h"

#include "core/ledger/appdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QString binary(const char *name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name));
}

// Milliseconds from starting the program until it reports its first frame.
double firstFrame(const QString &dataDir, bool emptyWindow)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No backend: start-up must not wait for one.
    env.insert(QStringLiteral("MARQEN_BACKEND_URL"), QStringLiteral("http://127.0.0.1:9"));
    process.setProcessEnvironment(env);
    QStringList arguments{QStringLiteral("--data-dir"), dataDir, QStringLiteral("--first-frame"),
                          QStringLiteral("--size"), QStringLiteral("1280x800")};
    if (emptyWindow)
        arguments << QStringLiteral("--empty-window");
    const auto started = Clock::now();
    process.start(binary("marqen"), arguments);
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        if (process.canReadLine() && process.readLine().startsWith("first-frame")) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            process.waitForFinished(10000);
            return ms;
        }
        process.waitForReadyRead(100);
        if (std::chrono::duration<double>(Clock::now() - started).count() > 60)
            break;
    }
    process.kill();
    process.waitForFinished();
    throw std::runtime_error("marqen did not report its first frame: " + process.readAllStandardError().toStdString());
}

void fillDemo(const QString &dataDir)
{
    QProcess cli;
    cli.start(binary("marqen-cli"), {QStringLiteral("--data-dir"), dataDir, QStringLiteral("demo")});
    if (!cli.waitForFinished(300000) || cli.exitCode() != 0)
        throw std::runtime_error("marqen-cli demo failed: " + cli.readAllStandardError().toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        QTemporaryDir empty;
        QTemporaryDir demo;
        QTemporaryDir large;
        fillDemo(demo.path());
        {
            auto database = marqen::ledger::AppDatabase::openBlocking(large.path(), std::nullopt);
            marqen::bench::generate(*database);
        }

        // Warm the file cache and the font cache once for every side.
        firstFrame(empty.path(), true);
        firstFrame(demo.path(), false);
        firstFrame(large.path(), false);
        std::vector<double> reference;
        std::vector<double> onDemo;
        std::vector<double> onLarge;
        for (int i = 0; i < kRounds; ++i) {
            reference.push_back(firstFrame(empty.path(), true));
            onDemo.push_back(firstFrame(demo.path(), false));
            onLarge.push_back(firstFrame(large.path(), false));
        }
        const double ref = median(reference);
        const double demoMs = median(onDemo);
        const double largeMs = median(onLarge);
        std::printf("startup: first frame of the home shell, medians of %d rounds\n", kRounds);
        std::printf("  reference (empty window):      %7.0f ms\n", ref);
        std::printf("  demo shop:                     %7.0f ms  (+%.0f ms, %.2fx)\n", demoMs, demoMs - ref,
                    demoMs / ref);
        std::printf("  5,000 customers:               %7.0f ms  (+%.0f ms, %.2fx; target at most +1500 ms)\n",
                    largeMs, largeMs - ref, largeMs / ref);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "startup: %s\n", e.what());
        return 1;
    }
    return 0;
}
