/*
 * Links each LedgerFault kind to its fixed code and the owner-facing texts, and sorts SQLite
 * failures into those kinds. kCodes is the single table read in both directions: code finds a
 * kind's code, and kindInText finds the kind for a code that StorageFaultTexts spots in a text.
 * The texts themselves come from StorageFaultTexts, looked up by code.
 */
#include "core/ledger/ledgerfault.h"

#include "core/base/storagefaulttexts.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>

namespace marqen::ledger {

namespace {

struct Code
{
    LedgerFault::Kind kind;
    const char *code;
};

constexpr Code kCodes[] = {
    {LedgerFault::Kind::Damaged, "LEDGER_DAMAGED"}, {LedgerFault::Kind::DiskFull, "DISK_FULL"},
    {LedgerFault::Kind::ReadOnly, "READ_ONLY"},     {LedgerFault::Kind::Locked, "LEDGER_LOCKED"},
    {LedgerFault::Kind::FolderGone, "FOLDER_GONE"}, {LedgerFault::Kind::Storage, "STORAGE_ERROR"},
};

} // namespace

// The message is the Arabic text followed by the code in parentheses, so the code travels inside
// what().
LedgerFault::LedgerFault(Kind kind, QString path, QString detail)
    : std::runtime_error((arabicText(kind) + QStringLiteral(" (") + code(kind) + QLatin1Char(')')).toStdString())
    , m_kind(kind)
    , m_path(std::move(path))
    , m_detail(std::move(detail))
{
}

QString LedgerFault::code(Kind kind)
{
    for (const Code &code : kCodes)
        if (code.kind == kind)
            return QString::fromLatin1(code.code);
    // A kind missing from kCodes falls back to the general storage code.
    return QStringLiteral("STORAGE_ERROR");
}

QString LedgerFault::arabicText(Kind kind)
{
    // A code with no text yields an empty string.
    return base::StorageFaultTexts::arabic(code(kind)).value_or(QString());
}

QString LedgerFault::englishText(Kind kind)
{
    return base::StorageFaultTexts::english(code(kind)).value_or(QString());
}

std::optional<LedgerFault::Kind> LedgerFault::kindInText(const QString &text)
{
    const auto found = base::StorageFaultTexts::codeIn(text);
    if (!found)
        return std::nullopt;
    for (const Code &code : kCodes)
        if (*found == QLatin1String(code.code))
            return code.kind;
    return std::nullopt;
}

QString LedgerFault::ownerText(const QString &errorText, bool arabic)
{
    return base::StorageFaultTexts::inLanguage(errorText, arabic);
}

std::optional<LedgerFault::Kind> LedgerFault::classify(int resultCode, int extendedCode, int systemErrno,
                                                       const QString &path)
{
    const QFileInfo file(path);
    // This is computed before the switch because several cases ask whether the folder holding the
    // file still exists.
    const bool folderMissing = !file.absoluteDir().exists();
    // The low byte of a result code is its primary code, so an extended code such as
    // SQLITE_IOERR_WRITE lands in the SQLITE_IOERR case.
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return Kind::DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Kind::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Kind::Locked;
    case SQLITE_READONLY:
        // SQLite refuses to write a file that was unlinked or moved under it: its folder went away.
        if (extendedCode == SQLITE_READONLY_DBMOVED || folderMissing)
            return Kind::FolderGone;
        return Kind::ReadOnly;
    case SQLITE_CANTOPEN:
        // A directory sitting at the ledger's path is reported as damage, ahead of the folder
        // test.
        if (file.isDir())
            return Kind::Damaged;
        if (folderMissing)
            return Kind::FolderGone;
        return Kind::ReadOnly;
    case SQLITE_IOERR:
        // errno decides in this order: full disk or quota, then a vanished folder or file, then
        // permissions, then a directory at the path; anything else is a general storage fault.
        if (systemErrno == ENOSPC || systemErrno == EDQUOT)
            return Kind::DiskFull;
        if (folderMissing || systemErrno == ENOENT)
            return Kind::FolderGone;
        if (systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM)
            return Kind::ReadOnly;
        if (file.isDir())
            return Kind::Damaged;
        return Kind::Storage;
    case SQLITE_PERM:
        return Kind::ReadOnly;
    default:
        return std::nullopt;
    }
}

} // namespace marqen::ledger
