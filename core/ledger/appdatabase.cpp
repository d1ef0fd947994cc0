#include "core/ledger/appdatabase.h"

#include "core/ledger/ledgerfault.h"
#include "core/ledger/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <qcoro/qcorofuture.h>

namespace marqen::ledger {

namespace {
constexpr int kBusyTimeoutMs = 5000;

void checkReadable(SQLite::Database &connection, const QString &path)
{
    // The quick check reads every page once: a file cut short, a zeroed page or a bad sector shows here, before
    // the first screen reads half a ledger.
    SQLite::Statement check(connection, "PRAGMA quick_check(1)");
    if (check.executeStep()) {
        const std::string verdict = check.getColumn(0).getString();
        if (verdict != "ok")
            throw LedgerFault(LedgerFault::Kind::Damaged, path, QString::fromStdString(verdict));
    }
}

std::exception_ptr storageFaultOrCurrent(SQLite::Database *connection, const QString &path)
{
    try {
        throw;
    } catch (const SQLite::Exception &e) {
        const int systemErrno = connection ? sqlite3_system_errno(connection->getHandle()) : 0;
        if (const auto kind = LedgerFault::classify(e.getErrorCode(), e.getExtendedErrorCode(), systemErrno, path))
            return std::make_exception_ptr(LedgerFault(*kind, path, QString::fromUtf8(e.what())));
        return std::current_exception();
    } catch (...) {
        return std::current_exception();
    }
}

// A statement of the transaction's own bracket, with a storage fault in the owner's words.
void execOrFault(SQLite::Database &connection, const char *statement)
{
    try {
        connection.exec(statement);
    } catch (const SQLite::Exception &) {
        const char *file = sqlite3_db_filename(connection.getHandle(), "main");
        std::rethrow_exception(storageFaultOrCurrent(&connection, QString::fromUtf8(file ? file : "")));
    }
}
} // namespace

AppDatabase::AppDatabase(QString path)
    : m_path(std::move(path))
    , m_thread([this] { loop(); })
{
}

AppDatabase::~AppDatabase()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool AppDatabase::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return !m_closed && !m_stopping;
}

void AppDatabase::submit(Work work)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_queue.push_back(std::move(work));
            m_wake.notify_one();
            return;
        }
    }
    // The thread is gone; fail the job here so its future still finishes.
    work(nullptr);
}

void AppDatabase::loop()
{
    for (;;) {
        Work work;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                break;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work(m_connection.get());
    }
    m_connection.reset();
}

std::pair<std::shared_ptr<AppDatabase>, QFuture<void>> AppDatabase::startOpening(const QString &directory,
                                                                              const std::optional<QString> &name)
{
    QDir().mkpath(directory);
    const QString path = QDir(directory).filePath(name.value_or(kDefaultName));
    std::shared_ptr<AppDatabase> db(new AppDatabase(path));
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> opened = promise->future();
    promise->start();
    // The first job makes the connection, so it lives and dies on the connection thread.
    db->submit([db = db.get(), promise](SQLite::Database *) {
        std::unique_ptr<SQLite::Database> connection;
        try {
            if (QFileInfo(db->m_path).isDir())
                throw LedgerFault(LedgerFault::Kind::Damaged, db->m_path,
                                  QStringLiteral("a folder stands where the ledger file belongs"));
            connection = std::make_unique<SQLite::Database>(
                db->m_path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
                kBusyTimeoutMs);
            // Until the check has passed, closing must not fold the log into a damaged file and delete it: what
            // is kept aside is the files as they were found.
            sqlite3_db_config(connection->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            connection->exec("PRAGMA journal_mode=WAL");
            connection->exec("PRAGMA foreign_keys=ON");
            checkReadable(*connection, db->m_path);
            sqlite3_db_config(connection->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
            auto setUp = [](SQLite::Database &c) { Schema::createTables(c); };
            inTransaction(*connection, setUp);
            db->m_connection = std::move(connection);
        } catch (...) {
            promise->setException(storageFaultOrCurrent(connection.get(), db->m_path));
        }
        promise->finish();
    });
    return {std::move(db), std::move(opened)};
}

std::shared_ptr<AppDatabase> AppDatabase::openBlocking(const QString &directory, const std::optional<QString> &name)
{
    auto [db, opened] = startOpening(directory, name);
    opened.waitForFinished(); // rethrows an opening failure
    return db;
}

QCoro::Task<std::shared_ptr<AppDatabase>> AppDatabase::open(QString directory, std::optional<QString> name)
{
    auto [db, opened] = startOpening(directory, name);
    co_await opened; // rethrows an opening failure
    co_return db;
}

QFuture<void> AppDatabase::close()
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    submit([this, promise](SQLite::Database *) {
        m_connection.reset();
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        promise->finish();
    });
    return done;
}

void AppDatabase::closeBlocking()
{
    close().waitForFinished();
}

void AppDatabase::begin(SQLite::Database &connection)
{
    // With its folder removed (or its drive gone) the open file still takes writes, into a file nobody will find
    // again: refuse them instead.
    const char *file = sqlite3_db_filename(connection.getHandle(), "main");
    if (file && *file) {
        const QString path = QString::fromUtf8(file);
        if (!QFileInfo::exists(path)) {
            const bool folderGone = !QFileInfo(path).absoluteDir().exists();
            throw LedgerFault(folderGone ? LedgerFault::Kind::FolderGone : LedgerFault::Kind::Storage, path,
                              QStringLiteral("the ledger file is no longer where it was opened"));
        }
    }
    execOrFault(connection, "BEGIN IMMEDIATE");
}

void AppDatabase::commit(SQLite::Database &connection)
{
    // A full disk or a lost folder shows at the commit, when the log is written.
    execOrFault(connection, "COMMIT");
}

void AppDatabase::rollback(SQLite::Database &connection) noexcept
{
    try {
        connection.exec("ROLLBACK");
    } catch (...) {
        // A failed COMMIT may already have rolled back; nothing is left to undo.
    }
}

} // namespace marqen::ledger
