#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A private CUPS spooler with one PDF-writing queue, started for a test by scripts/cups-pdf-queue and stopped with
// it. Where it cannot start (no spooler, no cups-pdf, not root) `skipReason` says why.
namespace marqen::test {

class CupsPdfQueue
{
public:
    CupsPdfQueue();
    ~CupsPdfQueue();
    CupsPdfQueue(const CupsPdfQueue &) = delete;
    CupsPdfQueue &operator=(const CupsPdfQueue &) = delete;

    [[nodiscard]] bool running() const { return m_skipReason.isEmpty(); }
    [[nodiscard]] const QString &skipReason() const { return m_skipReason; }
    // The queue's name: the printer id the program stores and prints to.
    [[nodiscard]] const QString &queue() const { return m_queue; }

    // The PDF the queue wrote for the job titled `title` (the document name), once it is there; empty when none
    // came within the time.
    [[nodiscard]] QByteArray waitForOutput(const QString &title, int timeoutMs = 30000);
    // The impressions the spooler logged for that job (its pages times its copies); 0 while it logged none.
    [[nodiscard]] int loggedImpressions(const QString &title) const;
    // Runs a CUPS command-line tool (cupsreject, cupsaccept, …) against this spooler.
    void runTool(const QString &tool, const QStringList &arguments) const;

private:
    QTemporaryDir m_dir;
    QString m_skipReason;
    QString m_queue;
    QString m_socket;
    QString m_out;
    QString m_pageLog;
    QStringList m_written;
};

} // namespace marqen::test
