/*
 * Moves a damaged ledger and its SQLite companion files aside under a fresh dated name, and keeps
 * a JSON note beside the ledger path until the owner settles it. keepAside picks the name with
 * keptName, renames the main file first and then each companion that exists, and then writes the
 * note. pending reads the note back into a Kept, and settle deletes it while the kept files stay.
 * All three find the note through notePath, which is derived from the ledger path alone.
 */
#include "core/ledger/ledgerquarantine.h"

#include "core/ledger/ledgerfault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace marqen::ledger {

namespace {

// SQLite's endings for a database's write-ahead log, shared-memory index and rollback journal;
// keptName and keepAside both go through all three.
const char *const kCompanions[] = {"-wal", "-shm", "-journal"};

// A name is taken when anything stands there, including a dangling symlink, which
// QFileInfo::exists follows and reports absent. It is also taken when one of its companion names
// exists, so the companions moved later never meet an existing target.
bool nameTaken(const QString &path)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return true;
    for (const char *companion : kCompanions)
        if (QFileInfo::exists(path + QLatin1String(companion)))
            return true;
    return false;
}

// Renames without ever replacing what is at `to` (Qt refuses an existing target, for files and folders alike).
bool moveAside(const QString &from, const QString &to)
{
    if (QFileInfo(from).isDir())
        return QDir().rename(from, to);
    return QFile::rename(from, to);
}

// A failed rename is reported as FolderGone when the ledger's folder no longer exists, and as
// ReadOnly for any other cause.
LedgerFault::Kind kindOfFailedMove(const QString &ledgerPath)
{
    const QFileInfo file(ledgerPath);
    if (!file.absoluteDir().exists())
        return LedgerFault::Kind::FolderGone;
    return LedgerFault::Kind::ReadOnly;
}

} // namespace

QString LedgerQuarantine::keptName(const QString &ledgerPath, const QDateTime &at)
{
    // The base is the ledger path plus ".damaged-" and the local time to the second, so two keeps
    // within the same second need the suffix loop below.
    const QString base =
        ledgerPath + QStringLiteral(".damaged-") + at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString name = base;
    // Starts at 2: a taken base tries "-2", then "-3", and so on, until nameTaken finds nothing at
    // the name.
    for (int n = 2; nameTaken(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

LedgerQuarantine::Kept LedgerQuarantine::keepAside(const QString &ledgerPath, const QString &detail,
                                                   const QDateTime &at)
{
    Kept kept{ledgerPath, keptName(ledgerPath, at), {}, detail, at};
    // The main file moves first; if it cannot, nothing has been renamed and the ledger stays where
    // it was.
    if (!moveAside(ledgerPath, kept.keptPath))
        throw LedgerFault(kindOfFailedMove(ledgerPath), ledgerPath,
                          QStringLiteral("could not move the damaged ledger aside to %1").arg(kept.keptPath));
    kept.keptFiles << kept.keptPath;
    // Left in place, a log would be read back into the empty ledger that takes the damaged one's name.
    for (const char *companion : kCompanions) {
        const QString from = ledgerPath + QLatin1String(companion);
        if (!QFileInfo::exists(from))
            continue;
        const QString to = kept.keptPath + QLatin1String(companion);
        if (!moveAside(from, to))
            throw LedgerFault(kindOfFailedMove(ledgerPath), ledgerPath,
                              QStringLiteral("could not move %1 aside to %2").arg(from, to));
        kept.keptFiles << to;
    }
    // The time is stored in UTC with milliseconds; pending turns it back into local time.
    QJsonObject note{{QStringLiteral("kept"), kept.keptPath},
                     {QStringLiteral("files"), QJsonArray::fromStringList(kept.keptFiles)},
                     {QStringLiteral("detail"), detail},
                     {QStringLiteral("at"), at.toUTC().toString(Qt::ISODateWithMs)}};
    // QSaveFile writes to a temporary file and replaces the note only on commit, so notePath never
    // holds a half-written note.
    QSaveFile file(notePath(ledgerPath));
    // Without the note the choice is offered this time only; the kept files are what matters.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(note).toJson(QJsonDocument::Compact));
        file.commit();
    }
    return kept;
}

std::optional<LedgerQuarantine::Kept> LedgerQuarantine::pending(const QString &ledgerPath)
{
    QFile file(notePath(ledgerPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A note that is not valid JSON, or not an object, gives an empty object here and counts as no
    // recovery pending.
    const QJsonObject note = QJsonDocument::fromJson(file.readAll()).object();
    if (note.isEmpty())
        return std::nullopt;
    Kept kept;
    kept.ledgerPath = ledgerPath;
    kept.keptPath = note.value(QStringLiteral("kept")).toString();
    for (const auto &value : note.value(QStringLiteral("files")).toArray())
        kept.keptFiles << value.toString();
    kept.detail = note.value(QStringLiteral("detail")).toString();
    kept.at = QDateTime::fromString(note.value(QStringLiteral("at")).toString(), Qt::ISODateWithMs).toLocalTime();
    return kept;
}

void LedgerQuarantine::settle(const QString &ledgerPath)
{
    // The result is ignored, so settling when there is no note does nothing.
    QFile::remove(notePath(ledgerPath));
}

QString LedgerQuarantine::notePath(const QString &ledgerPath)
{
    return ledgerPath + QStringLiteral(".recovery");
}

} // namespace marqen::ledger
