#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace marqen::ledger {

// A damaged ledger is never deleted or written over: it is renamed beside itself under a dated name, with its
// write-ahead log and shared-memory files under the same name and their usual endings, so that SQLite (or
// support) can still open the kept copy as it was. A small note beside the ledger remembers that the owner has
// not yet chosen how to go on, so the choice is offered again after a restart.
class LedgerQuarantine final
{
public:
    LedgerQuarantine() = delete;

    // What was kept and why.
    struct Kept
    {
        QString ledgerPath;
        // The damaged file's new name, then its companions that existed.
        QString keptPath;
        QStringList keptFiles;
        // SQLite's own words, for support.
        QString detail;
        QDateTime at;
    };

    // "<ledger>.damaged-YYYY-MM-DD-HHmmss" in local time, with "-2", "-3", … added while that name is taken.
    [[nodiscard]] static QString keptName(const QString &ledgerPath, const QDateTime &at);
    // Renames the ledger (a file, or whatever stands at its path) and its "-wal" and "-shm" aside, writes the
    // note, and gives what was kept. Throws LedgerFault (read-only folder, folder gone) when the file cannot be
    // moved; nothing is lost then, the ledger stays where it was.
    static Kept keepAside(const QString &ledgerPath, const QString &detail, const QDateTime &at);

    // The note of a ledger whose owner has not chosen yet, if there is one.
    [[nodiscard]] static std::optional<Kept> pending(const QString &ledgerPath);
    // The owner chose: the note goes, the kept files stay.
    static void settle(const QString &ledgerPath);
    [[nodiscard]] static QString notePath(const QString &ledgerPath);
};

} // namespace marqen::ledger
