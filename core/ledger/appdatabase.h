#pragma once

#include "core/ledger/localquerychanges.h"

#include <QFuture>
#include <QPromise>
#include <QString>

#include <qcoro/qcorotask.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace SQLite {
class Database;
}

namespace marqen::ledger {

// One SQLite connection served by a thread of its own. Jobs run there one at a time, in the order they were
// submitted, so a transaction submitted as one job never interleaves with anything else.
class AppDatabase final
{
public:
    static constexpr int kSchemaVersion = 3;
    static inline const QString kDefaultName = QStringLiteral("marqen.db");

    // Opens `directory/name` (the shared "marqen.db" when no name), creating it with the full schema.
    static QCoro::Task<std::shared_ptr<AppDatabase>> open(QString directory, std::optional<QString> name);
    // The same, blocking the calling thread; for tools and tests without an event loop.
    static std::shared_ptr<AppDatabase> openBlocking(const QString &directory, const std::optional<QString> &name);

    AppDatabase(const AppDatabase &) = delete;
    AppDatabase &operator=(const AppDatabase &) = delete;
    ~AppDatabase();

    [[nodiscard]] QString path() const { return m_path; }
    // This database's change channel: watched queries over it re-run on its events, and only on its.
    [[nodiscard]] const std::shared_ptr<LocalQueryChanges> &changes() const { return m_changes; }
    [[nodiscard]] bool isOpen() const;

    // Runs `job(connection)` on the connection thread; its result or exception comes back through the future.
    template <typename Job>
    auto run(Job job) -> QFuture<std::invoke_result_t<Job, SQLite::Database &>>
    {
        using R = std::invoke_result_t<Job, SQLite::Database &>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        submit([promise, job = std::move(job)](SQLite::Database *connection) mutable {
            try {
                if (!connection)
                    throw std::runtime_error("Database is closed");
                if constexpr (std::is_void_v<R>) {
                    job(*connection);
                } else {
                    promise->addResult(job(*connection));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // Like run(), inside BEGIN IMMEDIATE … COMMIT; any exception rolls the whole job back.
    template <typename Job>
    auto transaction(Job job) -> QFuture<std::invoke_result_t<Job, SQLite::Database &>>
    {
        return run([job = std::move(job)](SQLite::Database &connection) mutable {
            return inTransaction(connection, job);
        });
    }

    template <typename Job>
    static auto inTransaction(SQLite::Database &connection, Job &job) -> std::invoke_result_t<Job, SQLite::Database &>
    {
        begin(connection);
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<Job, SQLite::Database &>>) {
                job(connection);
                commit(connection);
            } else {
                auto result = job(connection);
                commit(connection);
                return result;
            }
        } catch (...) {
            rollback(connection);
            throw;
        }
    }

    // Finishes the jobs already submitted, then closes the connection. Later jobs fail with "Database is closed".
    QFuture<void> close();
    void closeBlocking();

private:
    using Work = std::function<void(SQLite::Database *)>;

    explicit AppDatabase(QString path);
    static std::pair<std::shared_ptr<AppDatabase>, QFuture<void>> startOpening(const QString &directory,
                                                                               const std::optional<QString> &name);
    void submit(Work work);
    void loop();
    static void begin(SQLite::Database &connection);
    static void commit(SQLite::Database &connection);
    static void rollback(SQLite::Database &connection) noexcept;

    const QString m_path;
    const std::shared_ptr<LocalQueryChanges> m_changes = std::make_shared<LocalQueryChanges>();
    std::unique_ptr<SQLite::Database> m_connection; // touched only on the connection thread
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Work> m_queue;
    bool m_stopping = false;
    bool m_closed = false;
    std::thread m_thread;
};

} // namespace marqen::ledger
