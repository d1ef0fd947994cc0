#pragma once

#include "caller.h"

#include <httplib.h>
#include <pqxx/pqxx>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace marqen::backend {

class Database;
class RequestAuth;
struct GatewayConfig;

// "/rest/v1": table reads with PostgREST's query syntax (the subset the program and its tests use)
// and "rpc/" procedure calls, all run as the caller's role with the caller's claims. Tables are
// written only through procedures, so there are no table write routes.
class RestApi
{
public:
    RestApi(const GatewayConfig &config, Database &database, const RequestAuth &requestAuth);

    void registerRoutes(httplib::Server &server);

private:
    struct Filter
    {
        std::string sql;
        std::vector<std::string> params;
    };

    // One overload of a procedure: its input parameters (name, SQL type) in declaration order.
    struct Procedure
    {
        std::vector<std::pair<std::string, std::string>> inputs;
        std::size_t required = 0;
        bool returnsSet = false;
        bool returnsVoid = false;
    };

    using Handler = void (RestApi::*)(const Caller &, const httplib::Request &, httplib::Response &);
    [[nodiscard]] httplib::Server::Handler wrap(Handler handler);

    void read(const Caller &caller, const httplib::Request &request, httplib::Response &response);
    void rpc(const Caller &caller, const httplib::Request &request, httplib::Response &response);

    // The WHERE clause of the request's column filters, with its parameters numbered from 1.
    [[nodiscard]] static Filter filters(const httplib::Request &request, std::vector<std::string> params = {});

    // Overloads of a public procedure, from the catalog; kept for a short while since every commit asks.
    // Only procedures that exist are kept, and only a bounded number of them.
    [[nodiscard]] std::vector<Procedure> procedures(pqxx::transaction_base &tx, const std::string &name, bool fresh);

    const GatewayConfig &m_config;
    Database &m_database;
    const RequestAuth &m_requestAuth;
    std::mutex m_cacheMutex;
    std::map<std::string, std::pair<std::chrono::steady_clock::time_point, std::vector<Procedure>>> m_procedures;
};

} // namespace marqen::backend
