/*
 * Starts a private CUPS spooler through scripts/cups-pdf-queue, which prints key=value lines
 * naming its socket, queue, output folder and page log. The constructor reads those lines and
 * records a skip reason on any failure. Once the spooler runs, its socket goes into the
 * environment and into libcups, so both the program and runTool reach this spooler. waitForOutput
 * polls the output folder and the page log together, and the destructor stops the spooler and
 * deletes the PDFs it handed out.
 */
#include "support/cupsqueue.h"

#include "support/testpaths.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cups/cups.h>

namespace marqen::test {

namespace {

QString scriptPath()
{
    return repositoryRoot() + QStringLiteral("/scripts/cups-pdf-queue");
}

} // namespace

CupsPdfQueue::CupsPdfQueue() : m_dir(QStringLiteral("/tmp/mq-XXXXXX"))
{
    if (!m_dir.isValid()) {
        m_skipReason = QStringLiteral("no temporary folder for the spooler");
        return;
    }
    QProcess script;
    script.start(scriptPath(), {m_dir.path()});
    // A script still running after 30 s, or one that crashed, counts as not started, and running()
    // stays false.
    if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit) {
        m_skipReason = QStringLiteral("scripts/cups-pdf-queue did not finish");
        script.kill();
        return;
    }
    const QString output = QString::fromUtf8(script.readAllStandardOutput());
    // section(…, 1) keeps everything after the first '=', so "out=/tmp/mq-ab/out" gives key "out"
    // and value "/tmp/mq-ab/out"; unknown keys are ignored.
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == u"socket")
            m_socket = value;
        else if (key == u"queue")
            m_queue = value;
        else if (key == u"out")
            m_out = value;
        else if (key == u"pagelog")
            m_pageLog = value;
    }
    if (script.exitCode() != 0 || m_socket.isEmpty()) {
        // The reason is the script's own output when it printed any, else its error output, else a
        // fixed text.
        m_skipReason = output.trimmed().isEmpty() ? QString::fromUtf8(script.readAllStandardError()).trimmed()
                                                  : output.trimmed();
        if (m_skipReason.isEmpty())
            m_skipReason = QStringLiteral("scripts/cups-pdf-queue failed");
        return;
    }
    // Every part of the program that talks to the spooler (Qt's printer list, the job submission on a worker
    // thread) reads where it is from here.
    qputenv("CUPS_SERVER", m_socket.toUtf8());
    cupsSetServer(m_socket.toUtf8().constData());
}

CupsPdfQueue::~CupsPdfQueue()
{
    // Runs before the members are destroyed, so the spooler is stopped while its temporary folder
    // still exists.
    if (!m_socket.isEmpty())
        QProcess::execute(scriptPath(), {QStringLiteral("--stop"), m_dir.path()});
    for (const QString &file : m_written)
        QFile::remove(file);
}

QByteArray CupsPdfQueue::waitForOutput(const QString &title, int timeoutMs)
{
    QString found;
    // cups-pdf names its file after the job's title (its own characters after it); a finished file is closed
    // and no longer grows.
    waitUntil(
        [&] {
            const QFileInfoList files =
                QDir(m_out).entryInfoList({title + QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
            // The newest matching file is taken; it counts as done only once it is non-empty and
            // the page log has an entry for the title.
            if (files.isEmpty() || files.first().size() == 0 || loggedImpressions(title) == 0)
                return false;
            found = files.first().absoluteFilePath();
            return true;
        },
        timeoutMs);
    if (found.isEmpty())
        return {};
    m_written << found;
    QFile file(found);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

int CupsPdfQueue::loggedImpressions(const QString &title) const
{
    QFile log(m_pageLog);
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    // "<queue> <user> <job> [<time>] total <impressions> <billing> <host> <title> <media> <sides>": the job's pages
    // times its copies
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Example: "... [time] total 3 billing host Report A4 one-sided" gives the fields total,
        // 3, billing, host, Report, so the job titled Report logged 3 impressions; the first
        // matching line wins.
        const QString tail = line.section(QLatin1Char(']'), 1).trimmed();
        const QStringList fields = tail.split(QLatin1Char(' '));
        if (fields.size() >= 5 && fields[0] == u"total" && fields[4] == title)
            return fields[1].toInt();
    }
    return 0;
}

void CupsPdfQueue::runTool(const QString &tool, const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), m_socket);
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    process.waitForFinished(10000);
}

} // namespace marqen::test
