#include "core/ledger/appdatabase.h"

#include "core/ledger/schema.h"

#include <QDir>
#include <QFutureWatcher>

#include <SQLiteCpp/Database.h>

#include <qcoro/qcorofuture.h>

namespace marqen::ledger {

namespace {
constexpr int kBusyTimeoutMs = 5000;
}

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
        try {
            auto connection = std::make_unique<SQLite::Database>(
                db->m_path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX,
                kBusyTimeoutMs);
            connection->exec("PRAGMA journal_mode=WAL");
            connection->exec("PRAGMA foreign_keys=ON");
            auto setUp = [](SQLite::Database &c) { Schema::createTables(c); };
            inTransaction(*connection, setUp);
            db->m_connection = std::move(connection);
        } catch (...) {
            promise->setException(std::current_exception());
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
    connection.exec("BEGIN IMMEDIATE");
}

void AppDatabase::commit(SQLite::Database &connection)
{
    connection.exec("COMMIT");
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
