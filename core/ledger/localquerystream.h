#pragma once

#include "core/ledger/appdatabase.h"
#include "core/ledger/sqlrow.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace marqen::ledger {

// A watched query for one listener. It runs its select at once and again after every change event, one run at a
// time in trigger order (triggers during a run wait, each causing its own run), and hands each result or error to
// the listener on the listener's thread. An error leaves the stream open for later triggers. Destroying the
// stream is the listener cancelling: it stops listening and drops any result still on its way.
class LocalQueryStream final : public QObject
{
    Q_OBJECT

public:
    // Runs on the connection thread and returns what to do with the result on the listener's thread.
    using Run = std::function<std::function<void()>(SQLite::Database &)>;
    using OnError = std::function<void(const QString &message)>;

    LocalQueryStream(std::shared_ptr<AppDatabase> database, Run run, OnError onError, QObject *parent = nullptr);
    ~LocalQueryStream() override;

    // Rows of `sql` with `binds`, mapped on the connection thread by `map` and delivered to `onData`.
    template <typename T>
    static std::unique_ptr<LocalQueryStream> watch(std::shared_ptr<AppDatabase> database, std::string sql,
                                                   SqlBinds binds, std::function<T(SqlRows)> map,
                                                   std::function<void(T)> onData, OnError onError)
    {
        Run run = [sql = std::move(sql), binds = std::move(binds), map = std::move(map),
                   onData](SQLite::Database &connection) -> std::function<void()> {
            auto rows = query(connection, sql, binds);
            auto value = std::make_shared<T>(map(std::move(rows)));
            return [onData, value] { onData(std::move(*value)); };
        };
        return std::make_unique<LocalQueryStream>(std::move(database), std::move(run), std::move(onError));
    }

    // The plain form: a stream of row lists.
    static std::unique_ptr<LocalQueryStream> watchLocal(std::shared_ptr<AppDatabase> database, std::string sql,
                                                        SqlBinds binds, std::function<void(SqlRows)> onRows,
                                                        OnError onError);

    static SqlRows query(SQLite::Database &connection, const std::string &sql, const SqlBinds &binds);

    // Number of runs finished so far (results and errors), for diagnostics.
    [[nodiscard]] int completedRuns() const { return m_completed; }

private:
    void trigger();
    void pump();

    std::shared_ptr<AppDatabase> m_database;
    Run m_run;
    OnError m_onError;
    int m_pending = 0;
    int m_completed = 0;
    bool m_running = false;
};

} // namespace marqen::ledger
