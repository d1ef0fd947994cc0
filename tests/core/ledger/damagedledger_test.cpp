// A ledger file that is not whole (cut short, a zeroed page, an overwritten header, a folder in its place) is
// found at open, kept aside under a dated name with its log, and replaced by an empty ledger that works; each way
// on from there ends with a working ledger.
#include "core/backup/backupservice.h"
#include "core/backup/ledgerrecovery.h"
#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgerfault.h"
#include "core/ledger/ledgeropener.h"
#include "core/ledger/ledgerquarantine.h"
#include "core/settings/settingsstore.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <ostream>
#include <qcoro/qcorofuture.h>

#include <sqlite3.h>

#include <cerrno>
#include <functional>

namespace marqen::test {
namespace {

using ledger::DatabaseService;
using ledger::LedgerFault;
using ledger::LedgerOpener;
using ledger::LedgerQuarantine;

// This process refuses damaged ledgers while it lives, as the command-line tools do.
struct RefusingDamage
{
    // The constructor turns keep-aside off and the destructor turns it back on through a static
    // setter, so the setting is shared by every test in the process. An instance must end with the
    // test that made it, or later tests would find damage refused.
    RefusingDamage() { LedgerOpener::setKeepDamagedAside(false); }
    ~RefusingDamage() { LedgerOpener::setKeepDamagedAside(true); }
};

// Each customer also carries a 200-character note, so 120 of them make the healthy ledger larger
// than the 8 pages SetUp asserts. That leaves whole pages for the damages to cut or zero.
constexpr int kCustomers = 120;

// Returns an empty array when the path cannot be opened, so a missing file reads as empty instead
// of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_ in a void helper returns only from this helper and still records the failure. Checking
// the written count makes a short write fail loudly instead of leaving a different damage than the
// one named.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Counts through the given service's own connection, so the count is what that service now sees.
// The lambda is a coroutine called at once with `database`, and run yields its result.
std::int64_t customerCount(DatabaseService &database)
{
    return run([](DatabaseService &db) -> QCoro::Task<std::int64_t> {
        // The connection's run takes a callable against the SQLite connection and returns a
        // QFuture, which the coroutine awaits.
        auto counting = db.db()->run([](SQLite::Database &c) {
            return c.execAndGet("SELECT COUNT(*) FROM customers").getInt64();
        });
        co_return co_await std::move(counting);
    }(database));
}

// How a damage is done to the ledger at `path`, given its healthy bytes.
struct Damage
{
    // Used as the test-name suffix by the name generator and by PrintTo, so it must be letters,
    // digits and underscores only.
    const char *name;
    // Gets the ledger path and the healthy bytes, and writes its own damaged version over the
    // file.
    std::function<void(const QString &path, const QByteArray &healthy)> apply;
    // A folder stands where the file was.
    bool folder = false;
};

// Lets gtest print a parameter by its name instead of as raw bytes when a test fails.
void PrintTo(const Damage &c, std::ostream *os)
{
    *os << c.name;
}

// The page size the damages assume for page-sized cuts and for locating the zeroed page.
const int kPage = 4096;

// Worked on a 10-page file of 40960 bytes: half keeps 20480 bytes, one page less keeps 36864,
// inside the last page keeps 39460 (2596 bytes of that page). The first-page cut keeps 1000 bytes
// whatever the size.
const Damage kDamages[] = {
    {"TruncatedToHalf", [](const QString &p, const QByteArray &h) { writeAll(p, h.left(h.size() / 2)); }},
    {"TruncatedInsideTheFirstPage", [](const QString &p, const QByteArray &h) { writeAll(p, h.left(1000)); }},
    {"TruncatedByOnePage", [](const QString &p, const QByteArray &h) { writeAll(p, h.left(h.size() - kPage)); }},
    {"TruncatedInsideTheLastPage", [](const QString &p, const QByteArray &h) { writeAll(p, h.left(h.size() - 1500)); }},
    {"ZeroedPageInTheMiddle",
     [](const QString &p, const QByteArray &h) {
         QByteArray bytes = h;
         // Integer division picks the middle whole page. For 10 pages it is page 5, bytes 20480 to
         // 24575. Since SetUp requires more than 8 pages, this is never below page 4, so the
         // header page stays whole.
         const int page = int(h.size() / kPage) / 2;
         bytes.replace(page * kPage, kPage, QByteArray(kPage, '\0'));
         writeAll(p, bytes);
     }},
    {"GarbageHeader",
     [](const QString &p, const QByteArray &h) {
         QByteArray bytes = h;
         // The first 100 bytes are the SQLite database header, so the format string and every
         // header field are overwritten while the pages after it stay as they were.
         bytes.replace(0, 100, QByteArray(100, 'x'));
         writeAll(p, bytes);
     }},
    {"FolderInItsPlace",
     [](const QString &p, const QByteArray &) {
         // The file inside the folder lets the test check that the kept folder is moved whole,
         // contents and all. The trailing true sets `folder`.
         ASSERT_TRUE(QFile::remove(p));
         ASSERT_TRUE(QDir().mkpath(p));
         writeAll(p + QStringLiteral("/inside.txt"), "kept");
     },
     true},
};

class DamagedLedgerTest : public ::testing::TestWithParam<Damage>
{
protected:
    void SetUp() override
    {
        // Every path below lies in this temporary folder, so nothing works if it could not be
        // made.
        ASSERT_TRUE(m_dir.isValid());
        // A ledger of many pages, closed so that everything is in the main file.
        DatabaseService healthy(m_dir.path());
        // With no account the ledger is the file marqen.db in the folder, the path computed below.
        run(healthy.switchAccount(std::nullopt));
        for (int i = 0; i < kCustomers; ++i)
            run(healthy.dao().createCustomer(QStringLiteral("عميل %1").arg(i), QStringLiteral("0100000%1").arg(i),
                                             QString(200, QLatin1Char('n'))));
        // Taken from the healthy data before any damage, so the backup test can restore all
        // kCustomers rows.
        m_backup = backup::BackupService::backupFileBytes(run(healthy.dao().exportLocalSnapshot()), std::nullopt, {});
        healthy.close();
        m_path = QDir(m_dir.path()).filePath(QStringLiteral("marqen.db"));
        m_healthy = readAll(m_path);
        // More than 8 pages keeps every damage meaningful. A one-page cut still leaves at least 8
        // pages, and the middle page is at least page 4.
        ASSERT_GT(m_healthy.size(), 8 * kPage);
        GetParam().apply(m_path, m_healthy);
        // Records the bytes exactly as damaged, so tests can require that the kept copy, or the
        // untouched file, matches them byte for byte. The folder case has no bytes and stays
        // empty.
        m_damaged = GetParam().folder ? QByteArray() : readAll(m_path);
    }

    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_healthy;
    QByteArray m_damaged;
    QByteArray m_backup;
};

TEST_P(DamagedLedgerTest, IsKeptAsideAndAnEmptyLedgerWorksInItsPlace)
{
    // Keep-aside is on here, so opening succeeds despite the damage instead of throwing.
    DatabaseService database(m_dir.path());
    run(database.switchAccount(std::nullopt));
    // Stops the test if nothing is pending, since the dereference below would then be invalid.
    ASSERT_TRUE(LedgerOpener::pendingFor(database).has_value());
    const LedgerQuarantine::Kept kept = *LedgerOpener::pendingFor(database);
    EXPECT_EQ(kept.ledgerPath, m_path);
    EXPECT_TRUE(QFileInfo(kept.keptPath).fileName().startsWith(QStringLiteral("marqen.db.damaged-")))
        << kept.keptPath.toStdString();
    // The kept copy stays in the ledger's own folder, under the ledger's file name followed by
    // ".damaged-" and a stamp.
    EXPECT_EQ(QFileInfo(kept.keptPath).absolutePath(), QFileInfo(m_path).absolutePath());
    if (GetParam().folder) {
        EXPECT_TRUE(QFileInfo(kept.keptPath).isDir());
        EXPECT_EQ(readAll(kept.keptPath + QStringLiteral("/inside.txt")), "kept");
    } else {
        // Equal bytes show that the damaged file was set aside unchanged, not repaired or
        // rewritten.
        EXPECT_EQ(readAll(kept.keptPath), m_damaged) << "the damaged bytes are kept as they were";
    }

    // The empty ledger in its place takes writes.
    EXPECT_EQ(customerCount(database), 0);
    // Both optional fields are left empty; a row written after recovery must survive the restart
    // below.
    run(database.dao().createCustomer(QStringLiteral("بعد الاستعادة"), std::nullopt, std::nullopt));
    EXPECT_EQ(customerCount(database), 1);

    // The choice is offered again after a restart until it is made.
    database.close();
    // A new service on the same folder must find the pending choice again, so the choice lasts
    // across restarts. The note checked below is gone once the choice is settled.
    DatabaseService again(m_dir.path());
    run(again.switchAccount(std::nullopt));
    ASSERT_TRUE(LedgerOpener::pendingFor(again).has_value());
    EXPECT_EQ(LedgerOpener::pendingFor(again)->keptPath, kept.keptPath);
    // Starting empty settles the choice. Nothing stays pending, the note file is removed, the kept
    // file stays, and the one customer written earlier is still there.
    EXPECT_EQ(backup::LedgerRecovery::startEmpty(again).outcome, backup::LedgerRecovery::Outcome::StartedEmpty);
    EXPECT_FALSE(LedgerOpener::pendingFor(again).has_value());
    EXPECT_FALSE(QFileInfo::exists(LedgerQuarantine::notePath(m_path)));
    EXPECT_TRUE(QFileInfo::exists(kept.keptPath)) << "settling never removes the kept file";
    EXPECT_EQ(customerCount(again), 1);
}

TEST_P(DamagedLedgerTest, ToolsThatOnlyReportMoveNothing)
{
    DatabaseService database(m_dir.path());
    // Made after the service but before opening, which is when the refusal matters. Its
    // destruction at the end of the test turns keep-aside back on for the tests after it.
    const RefusingDamage refusing;
    try {
        run(database.switchAccount(std::nullopt));
        // ADD_FAILURE instead of FAIL, so the checks below still run when the open wrongly
        // succeeds.
        ADD_FAILURE() << "a damaged ledger opened";
    } catch (const LedgerFault &fault) {
        EXPECT_TRUE(fault.damaged()) << fault.detail().toStdString();
        // The fault's text carries the LEDGER_DAMAGED code, which ownerText later finds inside
        // raised text.
        EXPECT_TRUE(QString::fromUtf8(fault.what()).contains(QStringLiteral("LEDGER_DAMAGED")));
    }
    EXPECT_FALSE(database.hasDatabase());
    // The folder case has no bytes to compare; the empty listing below shows it was not moved
    // either.
    if (!GetParam().folder) {
        EXPECT_EQ(readAll(m_path), m_damaged);
    }
    // The pattern matches any kept name in the folder, so an empty list means nothing was set
    // aside.
    const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("*.damaged-*")});
    EXPECT_TRUE(aside.isEmpty()) << aside.join(u' ').toStdString();
}

TEST_P(DamagedLedgerTest, ABackupFileFillsTheEmptyLedger)
{
    DatabaseService database(m_dir.path());
    run(database.switchAccount(std::nullopt));
    ASSERT_TRUE(LedgerOpener::pendingFor(database).has_value());
    settings::SettingsStore settings(m_dir.filePath(QStringLiteral("settings.ini")));
    // Imports the backup made from the healthy ledger in SetUp into the empty ledger that replaced
    // the damaged one.
    const auto result = run(backup::LedgerRecovery::importBackupFile(database, settings, m_backup));
    EXPECT_EQ(result.outcome, backup::LedgerRecovery::Outcome::Imported) << result.message.toStdString();
    EXPECT_FALSE(LedgerOpener::pendingFor(database).has_value());
    // All customers come back and the pending choice is settled by the import.
    EXPECT_EQ(customerCount(database), kCustomers);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedLedgerTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage> &info) { return std::string(info.param.name); });

TEST(DamagedLedger, ItsLogIsKeptUnderTheSameNameAndNotReadIntoTheNewLedger)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marqen.db"));
    const QString copy = dir.filePath(QStringLiteral("copy"));
    // This folder holds copies of the three files taken mid-session, standing for the state a
    // crash would leave.
    ASSERT_TRUE(QDir().mkpath(copy));
    {
        // Most of the ledger in the main file: closing it moves the log's pages there.
        DatabaseService earlier(dir.path());
        run(earlier.switchAccount(std::nullopt));
        // These 60 rows, with 300-character notes, reach the main file when `earlier` closes.
        for (int i = 0; i < 60; ++i)
            run(earlier.dao().createCustomer(QStringLiteral("c%1").arg(i), std::nullopt, QString(300, QLatin1Char('x'))));
        earlier.close();
    }
    {
        // A crash with changes still in the log: the files are taken while the connection is open.
        DatabaseService live(dir.path());
        run(live.switchAccount(std::nullopt));
        for (int i = 0; i < 5; ++i)
            run(live.dao().createCustomer(QStringLiteral("d%1").arg(i), std::nullopt, QString(300, QLatin1Char('x'))));
        // Copying the main file, -wal and -shm while `live` still has them open captures the 5
        // newer rows only in the log. Closing afterwards changes the real files, so the copies are
        // put back below.
        for (const char *suffix : {"", "-wal", "-shm"})
            ASSERT_TRUE(QFile::copy(path + QLatin1String(suffix), copy + QStringLiteral("/marqen.db") + QLatin1String(suffix)));
        live.close();
    }
    // QFile::copy will not overwrite an existing target, so each file is removed first. Its result
    // is ignored because the file may already be gone.
    for (const char *suffix : {"", "-wal", "-shm"}) {
        QFile::remove(path + QLatin1String(suffix));
        ASSERT_TRUE(QFile::copy(copy + QStringLiteral("/marqen.db") + QLatin1String(suffix), path + QLatin1String(suffix)));
    }
    const QByteArray wal = readAll(path + QStringLiteral("-wal"));
    // Guards that the copy caught log content; an empty log would make the kept-log check below
    // say nothing.
    ASSERT_FALSE(wal.isEmpty());
    // The main file cut short: the log's own pages cannot make up for the pages it lost.
    QByteArray main = readAll(path);
    writeAll(path, main.left(main.size() / 2));

    DatabaseService database(dir.path());
    run(database.switchAccount(std::nullopt));
    ASSERT_TRUE(LedgerOpener::pendingFor(database).has_value());
    const QString kept = LedgerOpener::pendingFor(database)->keptPath;
    // The log is kept byte for byte beside the kept ledger, under the same name plus "-wal".
    EXPECT_EQ(readAll(kept + QStringLiteral("-wal")), wal);
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("-shm")));
    // keptFiles lists the main file, then -wal, then -shm.
    EXPECT_EQ(LedgerOpener::pendingFor(database)->keptFiles,
              (QStringList{kept, kept + QStringLiteral("-wal"), kept + QStringLiteral("-shm")}));
    // The new ledger starts with no customers, so the old log's rows were not replayed into it.
    EXPECT_EQ(customerCount(database), 0);
}

TEST(DamagedLedger, AKeptNameIsNeverTakenTwice)
{
    QTemporaryDir dir;
    const QString ledger = dir.filePath(QStringLiteral("marqen_u1.db"));
    // A fixed time keeps every generated name predictable.
    const QDateTime at(QDate(2026, 3, 7), QTime(9, 5, 1));
    const QString first = LedgerQuarantine::keptName(ledger, at);
    // The stamp is year, month and day, then hours, minutes and seconds with no separators.
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("marqen_u1.db.damaged-2026-03-07-090501"));
    // Only the -wal of the first name exists, yet the name counts as taken, so a name is taken
    // when any of its files exists and the next one gets "-2".
    writeAll(first + QStringLiteral("-wal"), "an older log");
    const QString second = LedgerQuarantine::keptName(ledger, at);
    EXPECT_EQ(second, first + QStringLiteral("-2"));
    // Now "-2" exists too, so the next free name is "-3".
    writeAll(second, "an older copy");
    EXPECT_EQ(LedgerQuarantine::keptName(ledger, at), first + QStringLiteral("-3"));

    // Twice damaged within the same second: both copies stay.
    writeAll(ledger, "first damage");
    // Both calls use the same time; the second must pick a new name instead of overwriting the
    // first copy.
    const auto one = LedgerQuarantine::keepAside(ledger, QStringLiteral("one"), at);
    writeAll(ledger, "second damage");
    const auto two = LedgerQuarantine::keepAside(ledger, QStringLiteral("two"), at);
    EXPECT_NE(one.keptPath, two.keptPath);
    EXPECT_EQ(readAll(one.keptPath), "first damage");
    EXPECT_EQ(readAll(two.keptPath), "second damage");
    // The older copy already at "-2" is left untouched by both keepAside calls.
    EXPECT_EQ(readAll(second), "an older copy");
}

struct Classification
{
    const char *name;
    int result;
    int extended;
    int systemErrno;
    // Relative to the test's folder; "missing/…" lies in a folder that does not exist.
    const char *file;
    // Expected kind; nullopt means the codes are not a storage fault at all.
    std::optional<LedgerFault::Kind> kind;
};

void PrintTo(const Classification &c, std::ostream *os)
{
    *os << c.name;
}

// The table expects classify to read errno and whether the folder exists, not just the code.
// SQLITE_IOERR_WRITE gives DiskFull with ENOSPC, ReadOnly with EROFS and FolderGone with ENOENT in
// a missing folder. A constraint error stays no fault even with ENOSPC.
const Classification kClassifications[] = {
    {"FullDisk", SQLITE_FULL, SQLITE_FULL, 0, "marqen.db", LedgerFault::Kind::DiskFull},
    {"WriteFailedForSpace", SQLITE_IOERR, SQLITE_IOERR_WRITE, ENOSPC, "marqen.db", LedgerFault::Kind::DiskFull},
    {"QuotaExceeded", SQLITE_IOERR, SQLITE_IOERR_FSYNC, EDQUOT, "marqen.db", LedgerFault::Kind::DiskFull},
    {"Malformed", SQLITE_CORRUPT, SQLITE_CORRUPT, 0, "marqen.db", LedgerFault::Kind::Damaged},
    {"NotADatabase", SQLITE_NOTADB, SQLITE_NOTADB, 0, "marqen.db", LedgerFault::Kind::Damaged},
    {"HeldByAnotherProgram", SQLITE_BUSY, SQLITE_BUSY, 0, "marqen.db", LedgerFault::Kind::Locked},
    {"ReadOnlyFile", SQLITE_READONLY, SQLITE_READONLY, 0, "marqen.db", LedgerFault::Kind::ReadOnly},
    {"ReadOnlyFilesystem", SQLITE_IOERR, SQLITE_IOERR_WRITE, EROFS, "marqen.db", LedgerFault::Kind::ReadOnly},
    {"FileMovedAway", SQLITE_READONLY, SQLITE_READONLY_DBMOVED, 0, "marqen.db", LedgerFault::Kind::FolderGone},
    {"FolderRemoved", SQLITE_IOERR, SQLITE_IOERR_WRITE, ENOENT, "missing/marqen.db", LedgerFault::Kind::FolderGone},
    {"CannotOpenInMissingFolder", SQLITE_CANTOPEN, SQLITE_CANTOPEN, ENOENT, "missing/marqen.db",
     LedgerFault::Kind::FolderGone},
    {"CannotOpenForPermission", SQLITE_CANTOPEN, SQLITE_CANTOPEN, EACCES, "marqen.db", LedgerFault::Kind::ReadOnly},
    {"BadSector", SQLITE_IOERR, SQLITE_IOERR_READ, EIO, "marqen.db", LedgerFault::Kind::Storage},
    {"ConstraintIsNoStorageFault", SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_UNIQUE, ENOSPC, "marqen.db", std::nullopt},
    {"WrongStatementIsNoStorageFault", SQLITE_ERROR, SQLITE_ERROR, 0, "marqen.db", std::nullopt},
};

class LedgerFaultClassification : public ::testing::TestWithParam<Classification>
{
};

TEST_P(LedgerFaultClassification, NamesTheFaultTheOwnerCanActOn)
{
    // A fresh folder where "missing/" does not exist. "marqen.db" sits in an existing folder but
    // is never created.
    QTemporaryDir dir;
    const Classification &c = GetParam();
    EXPECT_EQ(LedgerFault::classify(c.result, c.extended, c.systemErrno, dir.filePath(QString::fromLatin1(c.file))),
              c.kind);
}

INSTANTIATE_TEST_SUITE_P(Codes, LedgerFaultClassification, ::testing::ValuesIn(kClassifications),
                         [](const ::testing::TestParamInfo<Classification> &info) {
                             return std::string(info.param.name);
                         });

TEST(LedgerFaultWords, EachFaultReadsInTheOwnersLanguage)
{
    using Kind = LedgerFault::Kind;
    const struct
    {
        // Each case builds raised text from the prefix and the fault's what(), then expects
        // ownerText to turn it into the owner's language.
        std::optional<Kind> kind; // none: a text that is no storage fault
        const char *prefix;
        bool arabic;
        const char *expected;
    } cases[] = {
        {Kind::DiskFull, "", true, "امتلأت مساحة القرص؛ لم يُحفظ التغيير. أفرغ بعض المساحة ثم أعد المحاولة."},
        {Kind::DiskFull, "", false, "The disk is full; the change was not saved. Free some space and try again."},
        {Kind::ReadOnly, "Error: ", false,
         "Error: The data folder is read-only; the change was not saved. Allow writing to it and try again."},
        {Kind::Locked, "", true,
         "ملف الدفتر مفتوح في برنامج آخر؛ لم يُحفظ التغيير. أغلق ذلك البرنامج ثم أعد المحاولة."},
        {Kind::FolderGone, "", false,
         "The data folder is gone; the change was not saved. Reconnect the drive or restart the program."},
        {std::nullopt, "هذه النسخة تخص حسابًا آخر", false, "هذه النسخة تخص حسابًا آخر"},
    };
    for (const auto &c : cases) {
        // ownerText must find the fault inside text that has a prefix and keep the prefix, as
        // "Error: " shows. Text with no fault comes back unchanged whatever the language flag.
        const QString raised = QString::fromUtf8(c.prefix)
                               + (c.kind ? QString::fromUtf8(LedgerFault(*c.kind, {}, {}).what()) : QString());
        EXPECT_EQ(LedgerFault::ownerText(raised, c.arabic), QString::fromUtf8(c.expected)) << raised.toStdString();
    }
}

} // namespace
} // namespace marqen::test
