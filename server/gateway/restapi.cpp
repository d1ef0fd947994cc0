#include "restapi.h"

#include "apierror.h"
#include "database.h"
#include "gatewayconfig.h"
#include "pgerror.h"
#include "requestauth.h"
#include "requestbody.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iostream>
#include <optional>
#include <set>

namespace marqen::backend {

namespace {

using nlohmann::json;

// A refusal in the REST service's own error shape.
class RestError : public std::runtime_error
{
public:
    RestError(int status, std::string code, const std::string &message, json details = nullptr, json hint = nullptr)
        : std::runtime_error(message), status(status), code(std::move(code)), details(std::move(details)),
          hint(std::move(hint))
    {
    }
    int status;
    std::string code;
    json details;
    json hint;
};

void sendError(httplib::Response &response, int status, const std::string &code, const std::string &message,
               const json &details = nullptr, const json &hint = nullptr)
{
    response.status = status;
    response.set_content(json{{"code", code}, {"details", details}, {"hint", hint}, {"message", message}}.dump(),
                         "application/json; charset=utf-8");
}

bool isIdentifier(const std::string &name)
{
    if (name.empty() || name.size() > 63 || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::string quoteIdentifier(const std::string &name)
{
    if (!isIdentifier(name))
        throw RestError(400, "PGRST100", "\"" + name + "\" is not a valid name");
    return "\"" + name + "\"";
}

std::string trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::vector<std::string> splitList(const std::string &text)
{
    std::vector<std::string> items;
    std::string current;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == '\\' && quoted && i + 1 < text.size()) {
            current += text[++i];
        } else if (c == ',' && !quoted) {
            items.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    items.push_back(current);
    return items;
}

std::string arrayLiteral(const std::vector<std::string> &items)
{
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        out += '"';
        for (const char c : items[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

std::string selectList(const httplib::Request &request)
{
    if (!request.has_param("select"))
        return "*";
    const auto select = trim(request.get_param_value("select"));
    if (select.empty() || select == "*")
        return "*";
    std::string out;
    for (const auto &item : splitList(select)) {
        if (!out.empty())
            out += ", ";
        out += quoteIdentifier(trim(item));
    }
    return out;
}

std::string orderClause(const httplib::Request &request)
{
    if (!request.has_param("order"))
        return {};
    std::string out;
    for (const auto &item : splitList(request.get_param_value("order"))) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        const auto text = trim(item);
        while (true) {
            const auto dot = text.find('.', start);
            parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        std::string term = quoteIdentifier(parts[0]);
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "asc" || parts[i] == "desc")
                term += " " + parts[i];
            else if (parts[i] == "nullsfirst")
                term += " nulls first";
            else if (parts[i] == "nullslast")
                term += " nulls last";
            else
                throw RestError(400, "PGRST100", "failed to parse order (" + item + ")");
        }
        out += (out.empty() ? " order by " : ", ") + term;
    }
    return out;
}

std::string count(const httplib::Request &request, const char *name, long long cap = 0)
{
    if (!request.has_param(name))
        return cap ? " " + std::string(name) + " " + std::to_string(cap) : std::string();
    const auto value = request.get_param_value(name);
    if (value.empty() || value.size() > 9 || !std::all_of(value.begin(), value.end(), ::isdigit))
        throw RestError(400, "PGRST100", std::string("failed to parse ") + name + " parameter (" + value + ")");
    const auto number = std::stoll(value);
    return " " + std::string(name) + " " + std::to_string(cap ? std::min(number, cap) : number);
}

bool wantsObject(const httplib::Request &request)
{
    return request.get_header_value("Accept").find("application/vnd.pgrst.object+json") != std::string::npos;
}

std::size_t skipSpace(const std::string &text, std::size_t i)
{
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    return i;
}

constexpr std::size_t kNowhere = std::string::npos;

// Index after the string starting at i, or kNowhere when it does not end.
std::size_t endOfString(const std::string &text, std::size_t i)
{
    for (++i; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i + 1;
    }
    return kNowhere;
}

// Index after the value starting at i, or kNowhere when its brackets or quotes do not close.
std::size_t endOfValue(const std::string &text, std::size_t i)
{
    if (text[i] == '"')
        return endOfString(text, i);
    if (text[i] == '{' || text[i] == '[') {
        int depth = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '"') {
                i = endOfString(text, i);
                if (i == kNowhere)
                    return kNowhere;
                continue;
            }
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return i + 1;
            ++i;
        }
        return kNowhere;
    }
    const auto start = i;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-' || text[i] == '+'
                               || text[i] == '.'))
        ++i;
    return i == start ? kNowhere : i;
}

// The members of a JSON object as raw value texts, so that a payload reaches SQL exactly as it was
// sent, without a second parse here: the database checks each value against its parameter type.
// Gives nothing unless the text is one JSON object.
std::optional<std::map<std::string, std::string>> objectMembers(const std::string &text)
{
    const auto n = text.size();
    std::size_t i = skipSpace(text, 0);
    if (i >= n || text[i] != '{')
        return std::nullopt;
    std::map<std::string, std::string> members;
    i = skipSpace(text, i + 1);
    if (i < n && text[i] == '}')
        return skipSpace(text, i + 1) == n ? std::optional(members) : std::nullopt;
    while (i < n && text[i] == '"') {
        const auto keyEnd = endOfString(text, i);
        if (keyEnd == kNowhere)
            return std::nullopt;
        auto key = json::parse(text.begin() + static_cast<std::ptrdiff_t>(i),
                               text.begin() + static_cast<std::ptrdiff_t>(keyEnd), nullptr, false);
        i = skipSpace(text, keyEnd);
        if (!key.is_string() || i >= n || text[i] != ':')
            return std::nullopt;
        i = skipSpace(text, i + 1);
        if (i >= n)
            return std::nullopt;
        const auto valueEnd = endOfValue(text, i);
        if (valueEnd == kNowhere)
            return std::nullopt;
        members[key.get<std::string>()] = text.substr(i, valueEnd - i);
        i = skipSpace(text, valueEnd);
        if (i < n && text[i] == ',') {
            i = skipSpace(text, i + 1);
            continue;
        }
        if (i < n && text[i] == '}')
            return skipSpace(text, i + 1) == n ? std::optional(members) : std::nullopt;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

RestApi::RestApi(const GatewayConfig &config, Database &database, const RequestAuth &requestAuth)
    : m_config(config), m_database(database), m_requestAuth(requestAuth)
{
}

httplib::Server::Handler RestApi::wrap(Handler handler)
{
    return [this, handler](const httplib::Request &request, httplib::Response &response) {
        const auto outcome = m_requestAuth.resolve(request, false);
        if (outcome.check != Jwt::Check::Valid) {
            const bool expired = outcome.check == Jwt::Check::Expired;
            const std::string message = expired ? "JWT expired"
                                        : outcome.check == Jwt::Check::BadSignature
                                            ? "JWT cryptographic operation failed"
                                        : outcome.check == Jwt::Check::SessionEnded ? "JWT session ended"
                                                                                    : "Invalid JWT";
            response.set_header("WWW-Authenticate",
                                "Bearer error=\"invalid_token\", error_description=\"" + message + "\"");
            sendError(response, 401, expired ? "PGRST303" : "PGRST301", message);
            return;
        }
        try {
            (this->*handler)(outcome.caller, request, response);
        } catch (const SessionEnded &) {
            response.set_header("WWW-Authenticate",
                                "Bearer error=\"invalid_token\", error_description=\"JWT session ended\"");
            sendError(response, 401, "PGRST301", "JWT session ended");
        } catch (const RestError &error) {
            sendError(response, error.status, error.code, error.what(), error.details, error.hint);
        } catch (const pqxx::sql_error &error) {
            const auto pg = PgError::from(error);
            sendError(response, pg.httpStatus(outcome.caller.role == "anon"), pg.sqlstate, pg.message,
                      pg.details ? json(*pg.details) : json(nullptr), pg.hint ? json(*pg.hint) : json(nullptr));
        } catch (const std::exception &) {
            std::cerr << "rest: internal failure on " << request.method << " " << request.path << "\n";
            sendError(response, 503, "PGRST000", "Database client error. Retrying the connection.");
        }
    };
}

void RestApi::registerRoutes(httplib::Server &server)
{
    requestbody::post(server, m_config, R"(/rest/v1/rpc/([^/]+))", wrap(&RestApi::rpc));
    server.Get(R"(/rest/v1/([^/]+))", wrap(&RestApi::read));
}

RestApi::Filter RestApi::filters(const httplib::Request &request, std::vector<std::string> params)
{
    static const std::set<std::string> reserved = {"select", "order", "limit", "offset", "columns", "on_conflict",
                                                   "apikey"};
    static const std::map<std::string, std::string> comparisons = {
        {"eq", "="}, {"neq", "<>"}, {"gt", ">"}, {"gte", ">="}, {"lt", "<"}, {"lte", "<="}, {"like", "like"},
        {"ilike", "ilike"}};
    Filter filter;
    filter.params = std::move(params);
    for (const auto &[column, expression] : request.params) {
        if (reserved.count(column))
            continue;
        const auto name = quoteIdentifier(column);
        std::string rest = expression;
        bool negated = false;
        if (rest.rfind("not.", 0) == 0) {
            negated = true;
            rest = rest.substr(4);
        }
        const auto dot = rest.find('.');
        if (dot == std::string::npos)
            throw RestError(400, "PGRST100", "failed to parse filter (" + expression + ")");
        const auto op = rest.substr(0, dot);
        auto value = rest.substr(dot + 1);
        std::string condition;
        if (const auto found = comparisons.find(op); found != comparisons.end()) {
            if (op == "like" || op == "ilike")
                std::replace(value.begin(), value.end(), '*', '%');
            filter.params.push_back(value);
            condition = name + " " + found->second + " $" + std::to_string(filter.params.size());
        } else if (op == "in") {
            if (value.size() < 2 || value.front() != '(' || value.back() != ')')
                throw RestError(400, "PGRST100", "failed to parse filter (" + expression + ")");
            filter.params.push_back(arrayLiteral(splitList(value.substr(1, value.size() - 2))));
            condition = name + " = any($" + std::to_string(filter.params.size()) + ")";
        } else if (op == "is") {
            if (value != "null" && value != "true" && value != "false" && value != "unknown")
                throw RestError(400, "PGRST100", "failed to parse filter (" + expression + ")");
            condition = name + " is " + value;
        } else {
            throw RestError(400, "PGRST100", "failed to parse filter (" + expression + ")");
        }
        filter.sql += (filter.sql.empty() ? " where " : " and ") + (negated ? "not (" + condition + ")" : condition);
    }
    return filter;
}

void RestApi::read(const Caller &caller, const httplib::Request &request, httplib::Response &response)
{
    const auto table = quoteIdentifier(request.matches[1]);
    const auto filter = filters(request);
    const auto sql = "select case when count(*) = 1 then (json_agg(t) -> 0)::text "
                     "else coalesce(json_agg(t), '[]')::text end, "
                     "coalesce(json_agg(t), '[]')::text, count(*) from (select "
                     + selectList(request) + " from public." + table + filter.sql + orderClause(request)
                     + count(request, "limit", m_config.maxRows) + count(request, "offset") + ") t";
    std::string single;
    std::string all;
    long long rows = 0;
    m_database.runAs(caller, [&](pqxx::transaction_base &tx) {
        const auto result = tx.exec_params(sql, pqxx::prepare::make_dynamic_params(filter.params));
        single = result[0][0].as<std::string>();
        all = result[0][1].as<std::string>();
        rows = result[0][2].as<long long>();
    });
    response.set_header("Content-Range", rows ? "0-" + std::to_string(rows - 1) + "/*" : "*/*");
    if (wantsObject(request)) {
        if (rows != 1) {
            sendError(response, 406, "PGRST116", "Cannot coerce the result to a single JSON object",
                      "The result contains " + std::to_string(rows) + " rows");
            return;
        }
        response.status = 200;
        response.set_content(single, "application/vnd.pgrst.object+json; charset=utf-8");
        return;
    }
    response.status = 200;
    response.set_content(all, "application/json; charset=utf-8");
}

std::vector<RestApi::Procedure> RestApi::procedures(pqxx::transaction_base &tx, const std::string &name, bool fresh)
{
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(m_cacheMutex);
        const auto cached = m_procedures.find(name);
        if (!fresh && cached != m_procedures.end() && now - cached->second.first < std::chrono::seconds(30))
            return cached->second.second;
    }
    const auto rows = tx.exec_params(
        "select json_build_object('names', coalesce(p.proargnames, '{}'::text[]), "
        "'modes', coalesce(p.proargmodes::text[], '{}'::text[]), 'defaults', p.pronargdefaults, "
        "'set', p.proretset, 'void', p.prorettype = 'void'::regtype, "
        "'all_types', array(select format_type(t, null) from unnest(p.proallargtypes) t), "
        "'in_types', array(select format_type(t, null) from unnest(p.proargtypes::oid[]) t))::text "
        "from pg_proc p where p.pronamespace = 'public'::regnamespace and p.proname = $1",
        name);
    std::vector<Procedure> found;
    for (const auto &row : rows) {
        const auto candidate = json::parse(row[0].as<std::string>());
        const auto argNames = candidate["names"].get<std::vector<std::string>>();
        const auto modes = candidate["modes"].get<std::vector<std::string>>();
        const auto types =
            (modes.empty() ? candidate["in_types"] : candidate["all_types"]).get<std::vector<std::string>>();
        Procedure procedure;
        for (std::size_t i = 0; i < types.size(); ++i) {
            const auto mode = i < modes.size() ? modes[i] : std::string("i");
            if (mode == "i" || mode == "b" || mode == "v")
                procedure.inputs.emplace_back(i < argNames.size() ? argNames[i] : std::string(), types[i]);
        }
        const auto defaults = candidate["defaults"].get<std::size_t>();
        procedure.required = procedure.inputs.size() - std::min(defaults, procedure.inputs.size());
        procedure.returnsSet = candidate["set"].get<bool>();
        procedure.returnsVoid = candidate["void"].get<bool>();
        found.push_back(std::move(procedure));
    }
    if (!found.empty()) {
        std::lock_guard lock(m_cacheMutex);
        if (m_procedures.size() >= 256 && !m_procedures.count(name))
            m_procedures.clear();
        m_procedures[name] = {now, found};
    }
    return found;
}

void RestApi::rpc(const Caller &caller, const httplib::Request &request, httplib::Response &response)
{
    const std::string name = request.matches[1];
    const auto function = "public." + quoteIdentifier(name);
    if (!requestbody::depthWithin(request.body, m_config.maxJsonDepth))
        throw RestError(400, "PGRST102", "Empty or invalid json", "The body is nested too deeply");
    const auto members = objectMembers(request.body.empty() ? std::string("{}") : request.body);
    if (!members)
        throw RestError(400, "PGRST102", "Empty or invalid json");

    auto matches = [&](const Procedure &procedure) {
        for (std::size_t i = 0; i < procedure.required; ++i)
            if (!members->count(procedure.inputs[i].first))
                return false;
        return std::all_of(members->begin(), members->end(), [&](const auto &member) {
            return std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                               [&](const auto &input) { return input.first == member.first; });
        });
    };

    m_database.runAs(caller, [&](pqxx::transaction_base &tx) {
        std::optional<Procedure> chosen;
        for (const bool fresh : {false, true}) {
            for (const auto &procedure : procedures(tx, name, fresh))
                if (matches(procedure)) {
                    chosen = procedure;
                    break;
                }
            if (chosen)
                break;
        }
        if (!chosen) {
            std::string listed;
            for (const auto &member : *members)
                listed += (listed.empty() ? "" : ", ") + member.first;
            throw RestError(404, "PGRST202",
                            "Could not find the function public." + name + (listed.empty() ? "" : "(" + listed + ")")
                                + " in the schema cache",
                            "Searched for the function public." + name
                                + (listed.empty() ? " without parameters" : " with parameters " + listed)
                                + ", but no matches were found in the schema cache.");
        }

        // Each argument travels as its own parameter, cast to the declared type.
        std::vector<std::string> params;
        std::string arguments;
        for (const auto &[argName, type] : chosen->inputs) {
            const auto member = members->find(argName);
            if (member == members->end())
                continue;
            const auto &raw = member->second;
            std::string value;
            if (raw == "null") {
                value = "null::" + type;
            } else {
                const bool jsonType = type == "json" || type == "jsonb";
                if (raw[0] == '"' && !jsonType) {
                    const auto text = json::parse(raw, nullptr, false);
                    if (!text.is_string())
                        throw RestError(400, "PGRST102", "Empty or invalid json");
                    params.push_back(text.get<std::string>());
                } else {
                    params.push_back(raw);
                }
                value = "$" + std::to_string(params.size()) + "::" + type;
            }
            arguments += (arguments.empty() ? "" : ", ") + quoteIdentifier(argName) + " := " + value;
        }
        const auto call = function + "(" + arguments + ")";
        std::string sql;
        if (chosen->returnsVoid)
            sql = "select " + call;
        else if (chosen->returnsSet)
            sql = "select coalesce(json_agg(r), '[]')::text from " + call + " r";
        else
            sql = "select to_json(" + call + ")::text";
        const auto result = tx.exec_params(sql, pqxx::prepare::make_dynamic_params(params));
        if (chosen->returnsVoid) {
            response.status = 204;
        } else {
            response.status = 200;
            const auto value = result[0][0];
            response.set_content(value.is_null() ? std::string("null") : value.as<std::string>(),
                                 "application/json; charset=utf-8");
        }
    });
}

} // namespace marqen::backend
