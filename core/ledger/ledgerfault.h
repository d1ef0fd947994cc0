#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

namespace marqen::ledger {

// What went wrong with the ledger file or the storage under it, in the terms the owner can act on. SQLite's own
// words ("disk I/O error", "database disk image is malformed") stay in `detail` for support.
class LedgerFault : public std::runtime_error
{
public:
    enum class Kind {
        Damaged,    // the file is not a readable ledger: cut short, overwritten, a bad sector, a folder in its place
        DiskFull,   // no room left on the disk
        ReadOnly,   // the folder or the file may not be written
        Locked,     // another program holds the file
        FolderGone, // the data folder was removed or its drive unplugged
        Storage,    // any other failure to read or write the file
    };

    LedgerFault(Kind kind, QString path, QString detail);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const QString &detail() const { return m_detail; }
    [[nodiscard]] bool damaged() const { return m_kind == Kind::Damaged; }

    // The code carried in the message ("LEDGER_DAMAGED", "DISK_FULL", …), matched by substring as other codes are.
    [[nodiscard]] static QString code(Kind kind);
    // What happened and what became of the change, in the owner's words.
    [[nodiscard]] static QString arabicText(Kind kind);
    [[nodiscard]] static QString englishText(Kind kind);
    // The fault named by a code inside an error's text, when there is one.
    [[nodiscard]] static std::optional<Kind> kindInText(const QString &text);
    // The text of a failure as the owner reads it in one language: a storage fault in that language's words,
    // anything else as it stands.
    [[nodiscard]] static QString ownerText(const QString &errorText, bool arabic);

    // A storage fault from SQLite's result codes on the ledger at `path`, and the operating system's error
    // number of the failed call; none for what is no fault of the storage (a constraint, a wrong statement).
    [[nodiscard]] static std::optional<Kind> classify(int resultCode, int extendedCode, int systemErrno,
                                                      const QString &path);

private:
    Kind m_kind;
    QString m_path;
    QString m_detail;
};

} // namespace marqen::ledger
