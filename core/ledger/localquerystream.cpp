/*
 * Runs one watched query through AppDatabase::run and delivers each result on the stream's thread,
 * so runs never overlap. trigger counts one pending run per change event, and pump starts the next
 * run only when none is running. The finished handler delivers the result, passes errors to
 * onError, and pumps again.
 */
#include "core/ledger/localquerystream.h"

#include "core/ledger/localquerychanges.h"

#include <QFutureWatcher>
#include <QPointer>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace marqen::ledger {

LocalQueryStream::LocalQueryStream(std::shared_ptr<AppDatabase> database, Run run, OnError onError, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_run(std::move(run))
    , m_onError(std::move(onError))
{
    connect(m_database->changes().get(), &LocalQueryChanges::changed, this, &LocalQueryStream::trigger);
    // The first run starts here at construction, before any change event arrives.
    trigger();
}

LocalQueryStream::~LocalQueryStream() = default;

std::unique_ptr<LocalQueryStream> LocalQueryStream::watchLocal(std::shared_ptr<AppDatabase> database, std::string sql,
                                                               SqlBinds binds, std::function<void(SqlRows)> onRows,
                                                               OnError onError)
{
    return watch<SqlRows>(
        std::move(database), std::move(sql), std::move(binds), [](SqlRows rows) { return rows; }, std::move(onRows),
        std::move(onError));
}

SqlRows LocalQueryStream::query(SQLite::Database &connection, const std::string &sql, const SqlBinds &binds)
{
    SQLite::Statement statement(connection, sql);
    bindAll(statement, binds);
    return collectRows(statement);
}

void LocalQueryStream::trigger()
{
    ++m_pending;
    pump();
}

void LocalQueryStream::pump()
{
    if (m_running || m_pending == 0)
        return;
    // Example: three events during a run raise m_pending to 3, and each finish starts one more, so
    // three runs follow one at a time.
    --m_pending;
    m_running = true;

    // The watcher is a child of the stream: if the listener goes away first, nothing is delivered.
    auto *watcher = new QFutureWatcher<std::function<void()>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        QFuture<std::function<void()>> done = watcher->future();
        // Taken before delivery because deliver or m_onError may destroy this stream; pump runs
        // afterwards only if the stream still exists.
        QPointer<LocalQueryStream> self(this);
        m_running = false;
        ++m_completed;
        try {
            // Exceptions from result() and from deliver both go to the error handler instead of
            // out of the slot; the stream stays open either way.
            std::function<void()> deliver = done.result();
            deliver();
        } catch (const std::exception &e) {
            if (m_onError)
                m_onError(QString::fromUtf8(e.what()));
        }
        if (self)
            pump();
    });
    watcher->setFuture(m_database->run(m_run));
}

} // namespace marqen::ledger
