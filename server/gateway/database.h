#pragma once

#include "caller.h"

#include <pqxx/pqxx>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace marqen::backend {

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
    void runAs(const Caller &caller, const std::function<void(pqxx::transaction_base &)> &work);

private:
    std::unique_ptr<pqxx::connection> acquire();
    void release(std::unique_ptr<pqxx::connection> connection);

    std::string m_url;
    std::string m_sessionSetup;
    std::size_t m_maxConnections;
    std::size_t m_open = 0;
    std::vector<std::unique_ptr<pqxx::connection>> m_idle;
    std::mutex m_mutex;
    std::condition_variable m_available;
};

} // namespace marqen::backend
