/*
 * Pools pqxx connections up to a cap, opening them lazily, and runs the caller's work inside one
 * transaction per lease. acquire and release keep m_open equal to the number of connections leased
 * or idle. Every path in run and runAs releases the connection, passing null when it must be
 * discarded so that its slot is freed. runAs issues BEGIN and COMMIT itself, so role, claims and
 * search path are set with transaction-local scope.
 */
#include "database.h"

namespace marqen::backend {

Database::Database(std::string url, std::size_t maxConnections, std::string sessionSetup)
    : m_url(std::move(url)), m_sessionSetup(std::move(sessionSetup)), m_maxConnections(maxConnections)
{
}

Database::~Database() = default;

std::unique_ptr<pqxx::connection> Database::acquire()
{
    std::unique_lock lock(m_mutex);
    // Waits until an idle connection exists or fewer than m_maxConnections are open.
    m_available.wait(lock, [this] { return !m_idle.empty() || m_open < m_maxConnections; });
    if (!m_idle.empty()) {
        // Idle connections are reused newest first.
        auto connection = std::move(m_idle.back());
        m_idle.pop_back();
        return connection;
    }
    // The slot is reserved before unlocking, so concurrent callers cannot overshoot the cap while
    // this one connects outside the lock.
    ++m_open;
    lock.unlock();
    try {
        auto connection = std::make_unique<pqxx::connection>(m_url);
        // Verbose messages carry the SQLSTATE, which some of pqxx's exception types leave empty.
        connection->set_verbosity(pqxx::connection_base::verbose);
        if (!m_sessionSetup.empty()) {
            pqxx::nontransaction setup(*connection);
            setup.exec(m_sessionSetup);
        }
        return connection;
    } catch (...) {
        // A failed connect or setup gives the slot back and wakes one waiter, which can then open
        // its own connection.
        lock.lock();
        --m_open;
        m_available.notify_one();
        throw;
    }
}

void Database::release(std::unique_ptr<pqxx::connection> connection)
{
    std::lock_guard lock(m_mutex);
    // A null or closed connection is dropped and its slot freed instead of going back to the idle
    // list.
    if (connection && connection->is_open())
        m_idle.push_back(std::move(connection));
    else
        --m_open;
    m_available.notify_one();
}

void Database::run(const std::function<void(pqxx::work &)> &work)
{
    auto connection = acquire();
    try {
        {
            // The inner scope destroys the transaction before release, so an uncommitted one is
            // rolled back while the connection is still held.
            pqxx::work transaction(*connection);
            work(transaction);
            transaction.commit();
        }
        release(std::move(connection));
    } catch (const pqxx::broken_connection &) {
        release(nullptr);
        throw;
    } catch (...) {
        release(std::move(connection));
        throw;
    }
}

void Database::runAs(const Caller &caller, const std::function<void(pqxx::transaction_base &)> &work)
{
    auto connection = acquire();
    bool open = false;
    try {
        {
            pqxx::nontransaction tx(*connection);
            // BEGIN and the request settings travel in one round trip; the values are quoted by libpq.
            std::string sessionCheck;
            if (m_sessionLifetime > 0 && caller.userId()) {
                // A missing or non-string session_id is quoted as empty text.
                const auto session = caller.claims.value("session_id", nlohmann::json());
                sessionCheck = ", auth.session_alive(" + tx.quote(session.is_string() ? session.get<std::string>() : "")
                               + "::uuid, " + tx.quote(*caller.userId()) + "::uuid, "
                               + std::to_string(m_sessionLifetime) + ")";
            }
            // Set first: when the statement fails after its BEGIN, the transaction must be rolled back.
            open = true;
            const auto settings = tx.exec("begin; select set_config('role', " + tx.quote(caller.role)
                                          + ", true), set_config('request.jwt.claims', " + tx.quote(caller.claims.dump())
                                          + ", true), set_config('search_path', 'public, extensions', true)"
                                          + sessionCheck);
            // Column 3 of the single row is the session check, after the three set_config results.
            if (!sessionCheck.empty() && !settings[0][3].as<bool>())
                throw SessionEnded();
            work(tx);
            tx.exec("commit");
            open = false;
        }
        release(std::move(connection));
    } catch (const pqxx::broken_connection &) {
        release(nullptr);
        throw;
    } catch (...) {
        if (open) {
            try {
                // If the rollback itself fails, the connection is discarded, so release frees its
                // slot instead of pooling a connection in an unknown state.
                pqxx::nontransaction rollback(*connection);
                rollback.exec("rollback");
            } catch (...) {
                connection.reset();
            }
        }
        release(std::move(connection));
        throw;
    }
}

} // namespace marqen::backend
