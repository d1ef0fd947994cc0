#pragma once

#include "caller.h"

#include <pqxx/pqxx>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace marqen::backend {

// The request's session has ended (signed out, banned, deleted, past its lifetime).
class SessionEnded : public std::runtime_error
{
public:
    SessionEnded() : std::runtime_error("the session has ended") {}
};

// A small pool of connections for one login role. pqxx connections are not thread-safe, so every
// request leases one for the duration of a transaction.
class Database
{
public:
    // sessionSetup runs once on every new connection (time-outs, settings read by the procedures).
    Database(std::string url, std::size_t maxConnections, std::string sessionSetup = {});
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Runs work in one transaction as the login role and commits it when work returns.
    void run(const std::function<void(pqxx::work &)> &work);
    // The same, switched to the caller's role with the caller's JWT claims, as the hosted API does.
    // With session checks on, a signed-in caller's session is checked in the same round trip and
    // SessionEnded thrown when it is gone.
    void runAs(const Caller &caller, const std::function<void(pqxx::transaction_base &)> &work);

    void checkSessions(int lifetimeSeconds) { m_sessionLifetime = lifetimeSeconds; }

private:
    std::unique_ptr<pqxx::connection> acquire();
    void release(std::unique_ptr<pqxx::connection> connection);

    std::string m_url;
    std::string m_sessionSetup;
    std::size_t m_maxConnections;
    int m_sessionLifetime = 0;
    std::size_t m_open = 0;
    std::vector<std::unique_ptr<pqxx::connection>> m_idle;
    std::mutex m_mutex;
    std::condition_variable m_available;
};

} // namespace marqen::backend
