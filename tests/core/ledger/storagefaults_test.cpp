// Storage faults met on real storage: a small filesystem that fills up, a read-only mount (or folder), a ledger
// held by another program, and a data folder removed under the running program. Each reaches the caller as the
// fault in the owner's words, and the failed write changes nothing.
#include "core/base/storagefaulttexts.h"
#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgerfault.h"
#include "core/settings/noticeservice.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include <sys/mount.h>
#include <unistd.h>

#include <optional>

namespace marqen::test {
namespace {

using ledger::DatabaseService;
using ledger::LedgerFault;

// Counts the rows of customers on the ledger's own connection, driving the coroutine to its end
// with run; the tests compare this count before and after a refused write.
std::int64_t customerCount(DatabaseService &database)
{
    return run([](DatabaseService &db) -> QCoro::Task<std::int64_t> {
        auto counting = db.db()->run(
            [](SQLite::Database &c) { return c.execAndGet("SELECT COUNT(*) FROM customers").getInt64(); });
        co_return co_await std::move(counting);
    }(database));
}

// The kind of the fault a write raised, or none when it went through.
std::optional<LedgerFault::Kind> faultOf(const std::function<void()> &write, QString *message = nullptr)
{
    // Only a LedgerFault is caught, so any other exception still fails the test, and a write that
    // returns normally gives nullopt; message is set only when a fault is caught.
    try {
        write();
    } catch (const LedgerFault &fault) {
        if (message)
            *message = QString::fromUtf8(fault.what());
        return fault.kind();
    }
    return std::nullopt;
}

// A mount made for one test and undone with it.
class ScopedMount
{
public:
    // MNT_DETACH unmounts lazily, so it succeeds even while a file under the target is still open;
    // an empty m_target means no mount took, and nothing is undone.
    ~ScopedMount()
    {
        if (!m_target.isEmpty())
            ::umount2(m_target.toLocal8Bit().constData(), MNT_DETACH);
    }
    // Mounts a new tmpfs over target with options such as "size=2m"; m_target is set only on
    // success.
    bool tmpfs(const QString &target, const char *options)
    {
        if (::mount("tmpfs", target.toLocal8Bit().constData(), "tmpfs", 0, options) != 0)
            return false;
        m_target = target;
        return true;
    }
    // A bind mount cannot be made read-only in the same call, so it is bound first and then
    // remounted read-only. m_target is set after the bind, so the destructor detaches it even when
    // the remount fails.
    bool readOnlyView(const QString &source, const QString &target)
    {
        if (::mount(source.toLocal8Bit().constData(), target.toLocal8Bit().constData(), nullptr, MS_BIND, nullptr)
            != 0)
            return false;
        m_target = target;
        return ::mount(nullptr, target.toLocal8Bit().constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                       nullptr)
               == 0;
    }

private:
    QString m_target;
};

TEST(StorageFaults, AFullDiskRefusesTheWriteInWordsAndKeepsTheLedgerAsItWas)
{
    // mount(2) needs root, so without it the test skips rather than fails.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small filesystem needs root; run the tests as root to fill a real disk";
    QTemporaryDir dir;
    ScopedMount mount;
    // The 2 MiB tmpfs covers the temporary folder itself, so the ledger and the filler share the
    // same small limit.
    if (!mount.tmpfs(dir.path(), "size=2m"))
        GTEST_SKIP() << "this machine refuses to mount a tmpfs here";

    DatabaseService database(dir.path());
    run(database.switchAccount(std::nullopt));
    // Five customers are the baseline that a refused write must leave untouched.
    for (int i = 0; i < 5; ++i)
        run(database.dao().createCustomer(QStringLiteral("c%1").arg(i), std::nullopt, std::nullopt));

    // Everything but a few pages taken by another file.
    const QString fillerPath = dir.filePath(QStringLiteral("filler"));
    {
        // The file closes at the end of the block, so the disk is full before the write under
        // test.
        QFile filler(fillerPath);
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray chunk(4096, 'f');
        // Chunks of 4096 bytes go in until a write comes up short or flush fails, that is until
        // the tmpfs is full; the empty body is intended.
        while (filler.write(chunk) == chunk.size() && filler.flush()) {
        }
    }
    // 300000 characters of notes need far more pages than the filled disk has left.
    const QString bigNotes(300000, QLatin1Char('n'));
    QString message;
    const auto kind = faultOf(
        [&] { run(database.dao().createCustomer(QStringLiteral("كبير"), std::nullopt, bigNotes)); }, &message);
    EXPECT_EQ(kind, LedgerFault::Kind::DiskFull) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("امتلأت مساحة القرص"))) << message.toStdString();
    // Still 5: the refused insert changed no row.
    EXPECT_EQ(customerCount(database), 5);

    // Room again: the same write goes through.
    ASSERT_TRUE(QFile::remove(fillerPath));
    // With the filler gone the identical write succeeds, so the refusal left the ledger usable.
    EXPECT_EQ(faultOf([&] { run(database.dao().createCustomer(QStringLiteral("كبير"), std::nullopt, bigNotes)); }),
              std::nullopt);
    EXPECT_EQ(customerCount(database), 6);
    // Closed while the tmpfs is still mounted.
    database.close();
}

TEST(StorageFaults, AReadOnlyFolderIsSaidSoAndNothingIsWritten)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    {
        // Built and closed in its own block, so the ledger file is complete on disk before its
        // bytes are taken.
        DatabaseService database(data);
        run(database.switchAccount(std::nullopt));
        run(database.dao().createCustomer(QStringLiteral("قبل"), std::nullopt, std::nullopt));
        database.close();
    }
    const QString ledger = QDir(data).filePath(QStringLiteral("marqen.db"));
    QFile before(ledger);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // Snapshot of the ledger, compared byte for byte at the end.
    const QByteArray bytes = before.readAll();
    before.close();

    // As root a folder's mode bits do not stop a write: the folder is seen through a read-only mount instead.
    QString readOnly = data;
    ScopedMount mount;
    if (::geteuid() == 0) {
        readOnly = dir.filePath(QStringLiteral("view"));
        ASSERT_TRUE(QDir().mkpath(readOnly));
        if (!mount.readOnlyView(data, readOnly))
            GTEST_SKIP() << "this machine refuses a read-only bind mount here";
    } else {
        // The ledger becomes owner-readable only and the folder read-and-enter only, so no file
        // can be created or changed there.
        QFile::setPermissions(ledger, QFileDevice::ReadOwner);
        QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    // Opened over the read-only path: the bind view as root, the restricted folder otherwise.
    DatabaseService database(readOnly);
    QString message;
    const auto kind = faultOf([&] { run(database.switchAccount(std::nullopt)); }, &message);
    EXPECT_EQ(kind, LedgerFault::Kind::ReadOnly) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("للقراءة فقط"))) << message.toStdString();
    EXPECT_FALSE(database.hasDatabase());
    // The real data folder is checked, since the view shows the same files.
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("marqen.db.recovery"))))
        << "a read-only folder is no damaged ledger";

    // Write permission comes back so that QTemporaryDir can remove the folder.
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile after(ledger);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

TEST(StorageFaults, ALedgerHeldByAnotherProgramIsSaidSoAndNothingIsWritten)
{
    QTemporaryDir dir;
    DatabaseService database(dir.path());
    run(database.switchAccount(std::nullopt));
    run(database.dao().createCustomer(QStringLiteral("أول"), std::nullopt, std::nullopt));
    const QString ledger = database.db()->path();

    // Another program takes the write lock and keeps it.
    QProcess holder;
    // The script turns off Python's own transactions and runs BEGIN IMMEDIATE, which takes
    // SQLite's write lock, then says "holding" and sleeps 60 seconds, well past the test.
    holder.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys, time\n"
                                 "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                 "c.execute('BEGIN IMMEDIATE')\n"
                                 "print('holding', flush=True)\n"
                                 "time.sleep(60)\n"),
                  ledger});
    ASSERT_TRUE(holder.waitForStarted());
    // "holding" is printed only after BEGIN IMMEDIATE returned, so once it is read the lock is
    // surely held; waiting is capped at 20000 ms.
    ASSERT_TRUE(waitUntil([&] { return holder.readAllStandardOutput().contains("holding"); }, 20000));

    QString message;
    const auto kind = faultOf(
        [&] { run(database.dao().createCustomer(QStringLiteral("ثانٍ"), std::nullopt, std::nullopt)); }, &message);
    // Killing the holder ends its process and releases the lock, before the expectations run, so
    // the later write can go through.
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(kind, LedgerFault::Kind::Locked) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("مفتوح في برنامج آخر"))) << message.toStdString();
    // Still 1: the locked write added nothing.
    EXPECT_EQ(customerCount(database), 1);
    // Released: the write goes through.
    run(database.dao().createCustomer(QStringLiteral("ثانٍ"), std::nullopt, std::nullopt));
    EXPECT_EQ(customerCount(database), 2);
}

TEST(StorageFaults, AFolderRemovedUnderTheProgramRefusesWritesThatWouldVanish)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    DatabaseService database(data);
    run(database.switchAccount(std::nullopt));
    run(database.dao().createCustomer(QStringLiteral("أول"), std::nullopt, std::nullopt));
    // Removes the folder and the ledger file while the service keeps its connection open.
    ASSERT_TRUE(QDir(data).removeRecursively());

    QString message;
    const auto kind = faultOf(
        [&] { run(database.dao().createCustomer(QStringLiteral("ضائع"), std::nullopt, std::nullopt)); }, &message);
    EXPECT_EQ(kind, LedgerFault::Kind::FolderGone) << message.toStdString();
    // The count is read through the connection that is still open.
    EXPECT_EQ(customerCount(database), 1);
}

TEST(StorageFaults, NoticesShowTheFaultInTheInterfacesLanguage)
{
    // A fault made from its kind alone; what() gives the Arabic text followed by the code
    // "(DISK_FULL)".
    const QString raised = QString::fromUtf8(LedgerFault(LedgerFault::Kind::DiskFull, {}, {}).what());
    EXPECT_EQ(raised, QStringLiteral("امتلأت مساحة القرص؛ لم يُحفظ التغيير. أفرغ بعض المساحة ثم أعد المحاولة. (DISK_FULL)"));
    settings::NoticeService notices;
    // The process-wide direction is saved here and put back before the checks.
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    notices.showErrorSnack(QStringLiteral("Something went wrong: ") + raised);
    // Under a left-to-right layout, the raised Arabic text and SQLite's "database or disk is full"
    // both become the same English sentence, and the prefix before it stays as it was.
    notices.showErrorSnack(QStringLiteral("حدث خطأ: database or disk is full"));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // Under right-to-left the Arabic text stays, but the code in brackets is dropped.
    notices.showErrorSnack(raised);
    // A message that is no storage fault passes through unchanged.
    notices.showErrorSnack(QStringLiteral("هذه النسخة تخص حسابًا آخر"));
    QGuiApplication::setLayoutDirection(direction);
    // The four notices are kept in the order they were shown.
    ASSERT_EQ(notices.history().size(), 4);
    EXPECT_EQ(notices.history()[0].message,
              QStringLiteral("Something went wrong: The disk is full; the change was not saved. Free some space and "
                             "try again."));
    EXPECT_EQ(notices.history()[1].message,
              QStringLiteral("حدث خطأ: The disk is full; the change was not saved. Free some space and try again."))
        << "SQLite's own words are replaced too";
    EXPECT_EQ(notices.history()[2].message,
              QStringLiteral("امتلأت مساحة القرص؛ لم يُحفظ التغيير. أفرغ بعض المساحة ثم أعد المحاولة."));
    EXPECT_EQ(notices.history()[3].message, QStringLiteral("هذه النسخة تخص حسابًا آخر"));
}

} // namespace
} // namespace marqen::test
