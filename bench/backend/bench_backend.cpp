// 8 clients commit 100 KB snapshots, each to its own account, one after another per client, all
// at once: first through the gateway, then as the same procedure calls made directly with libpqxx.
// Prints commits per second for both and the ratio of the cost per commit.
// Then the cost of one commit of a 10 MB ledger that carries one new payment, against storing the
// same payload as jsonb in one plain INSERT (target: at most 3 times).

#include "crypto.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// Number of client threads per round. Each path gets this many accounts of its own, so one round
// is 8 × 30 = 240 commits.
constexpr int kClients = 8;
// Commits each thread makes, one after another, in one round. Each commit sends the revision
// returned by the one before it.
constexpr int kCommitsPerClient = 30;
// Timed rounds per path after the single warm-up round. Only the shortest of the four is used.
constexpr int kRounds = 4;

// Reads KEY=VALUE lines and splits each at its first '=', so a value may itself hold '='. Lines
// with no '=' are skipped, and a repeated key keeps its last value. Nothing is trimmed. Callers
// read keys with at(), which throws if a key is absent.
std::map<std::string, std::string> readEnv()
{
    std::ifstream in(MARQEN_BACKEND_ENV_FILE);
    // A missing or unreadable file stops the benchmark before any account is made.
    if (!in)
        throw std::runtime_error(std::string("no backend settings at ") + MARQEN_BACKEND_ENV_FILE
                                 + "; run scripts/backend-up");
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(in, line))
        if (const auto equals = line.find('='); equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    return values;
}

// About 100 KB of ledger: customers, posted invoices with items and terms, payments and entries.
json snapshot(int generation)
{
    // Every call yields the same 90 rows per table; only the customers' notes and version carry
    // `generation`. The four payloads made in main therefore differ in text but not in ids.
    json s = {{"schema_version", 3}, {"business_profile", {{"name", "Bench"}}}};
    // All eight tables start as empty arrays, so product_categories, catalog_products and
    // invoice_terms are still sent, as [].
    for (const auto *table : {"customers", "product_categories", "catalog_products", "invoices", "invoice_items",
                              "payments", "invoice_terms", "ledger_entries"})
        s[table] = json::array();
    // Each pass adds one customer, one invoice with one item, one payment and one charge entry,
    // all cross-linked by the ids c<i> and i<i>.
    for (int i = 0; i < 90; ++i) {
        const auto c = "c" + std::to_string(i);
        s["customers"].push_back({{"id", c}, {"workspace_id", "default"}, {"name", "Customer " + std::to_string(i)},
                                  {"phone", "0100000" + std::to_string(i)}, {"notes", "gen " + std::to_string(generation)},
                                  {"version", generation}, {"created_at", 1767225600000}, {"updated_at", 1767225600000},
                                  {"deleted_at", nullptr}});
        const auto inv = "i" + std::to_string(i);
        s["invoices"].push_back({{"id", inv}, {"workspace_id", "default"}, {"customer_id", c}, {"invoice_number", nullptr},
                                 {"status", "posted"}, {"total_minor", 100000 + i}, {"discount_minor", 0},
                                 {"notes", nullptr}, {"is_manual_amount", 0}, {"invoice_date", 1767225600000},
                                 {"due_date", nullptr}, {"version", 1}, {"created_at", 1767225600000},
                                 {"updated_at", 1767225600000}, {"deleted_at", nullptr}});
        s["invoice_items"].push_back({{"id", "it" + std::to_string(i)}, {"invoice_id", inv}, {"product_id", nullptr},
                                      {"description", "Item"}, {"quantity", 1}, {"unit_price_minor", 100000 + i},
                                      {"discount_minor", 0}, {"created_at", 1767225600000}});
        s["payments"].push_back({{"id", "p" + std::to_string(i)}, {"workspace_id", "default"}, {"customer_id", c},
                                 {"amount_minor", 5000}, {"notes", nullptr}, {"payment_date", 1767225600000},
                                 {"idempotency_key", "k" + std::to_string(i)}, {"version", 0},
                                 {"created_at", 1767225600000}, {"updated_at", 1767225600000}, {"deleted_at", nullptr}});
        s["ledger_entries"].push_back({{"id", "l" + std::to_string(i)}, {"workspace_id", "default"}, {"customer_id", c},
                                       {"source_id", inv}, {"event_type", "invoice_charge"}, {"amount_minor", 100000 + i},
                                       {"notes", nullptr}, {"occurred_at", 1767225600000}, {"created_at", 1767225600000}});
    }
    return s;
}

// A ledger of close to 10 MB (the commit limit is 10,485,760 bytes), with `extra` more payments.
json largeSnapshot(int extra)
{
    // Builds 5,000 customers, each with one invoice, two items, installment terms and a charge
    // entry. Then come 9,000 + extra payments, each with its receipt entry. main calls it with
    // extra 0 to 5, so each ledger equals the one before it plus one payment and one entry at the
    // end.
    json s = {{"schema_version", 3}, {"business_profile", {{"name", "Bench"}}}};
    for (const auto *table : {"customers", "product_categories", "catalog_products", "invoices", "invoice_items",
                              "payments", "invoice_terms", "ledger_entries"})
        s[table] = json::array();
    const long long day = 1767225600000;
    // Ids are built from the loop index alone, so every call produces the same customers and
    // invoices.
    for (int i = 0; i < 5000; ++i) {
        const auto n = std::to_string(i);
        const auto c = "c-" + n;
        s["customers"].push_back({{"id", c}, {"workspace_id", "default"}, {"name", "Customer " + n},
                                  {"phone", "0100000" + n}, {"notes", nullptr}, {"version", 0}, {"created_at", day},
                                  {"updated_at", day}, {"deleted_at", nullptr}});
        const auto inv = "i-" + n;
        s["invoices"].push_back({{"id", inv}, {"workspace_id", "default"}, {"customer_id", c}, {"invoice_number", nullptr},
                                 {"status", "posted"}, {"total_minor", 100000 + i}, {"discount_minor", 0},
                                 {"notes", nullptr}, {"is_manual_amount", 0}, {"invoice_date", day},
                                 {"due_date", day}, {"version", 1}, {"created_at", day}, {"updated_at", day},
                                 {"deleted_at", nullptr}});
        for (int k = 0; k < 2; ++k)
            s["invoice_items"].push_back({{"id", "it-" + n + "-" + std::to_string(k)}, {"invoice_id", inv},
                                          {"product_id", nullptr}, {"description", "Item"}, {"quantity", 1},
                                          {"unit_price_minor", 50000}, {"discount_minor", 0}, {"created_at", day}});
        s["invoice_terms"].push_back({{"invoice_id", inv}, {"workspace_id", "default"}, {"customer_id", c},
                                      {"method", "installments"}, {"upfront_minor", 0}, {"months", 12},
                                      {"first_due_date", day}});
        s["ledger_entries"].push_back({{"id", "l-" + n}, {"workspace_id", "default"}, {"customer_id", c},
                                       {"source_id", inv}, {"event_type", "invoice_charge"}, {"amount_minor", 100000 + i},
                                       {"notes", nullptr}, {"occurred_at", day}, {"created_at", day}});
    }
    // Payment n goes to customer n % 5000; for example, p-7342 belongs to c-2342. The extra
    // payments continue the numbering, so extra 1 adds just p-9000 and lp-9000.
    for (int i = 0; i < 9000 + extra; ++i) {
        const auto n = std::to_string(i);
        const auto c = "c-" + std::to_string(i % 5000);
        s["payments"].push_back({{"id", "p-" + n}, {"workspace_id", "default"}, {"customer_id", c},
                                 {"amount_minor", 5000}, {"notes", nullptr}, {"payment_date", day},
                                 {"idempotency_key", "k-" + n}, {"version", 0}, {"created_at", day},
                                 {"updated_at", day}, {"deleted_at", nullptr}});
        s["ledger_entries"].push_back({{"id", "lp-" + n}, {"workspace_id", "default"}, {"customer_id", c},
                                       {"source_id", "p-" + n}, {"event_type", "payment_receipt"}, {"amount_minor", -5000},
                                       {"notes", nullptr}, {"occurred_at", day}, {"created_at", day}});
    }
    return s;
}

// Account state per client. id and token come from the sign-up reply. revision starts at 0 and
// always holds the value the last commit returned, which becomes expected_revision of the next
// commit.
struct Account
{
    std::string id;
    std::string token;
    long long revision = 0;
};

// Creates a fresh account through the sign-up endpoint and keeps its user id and access token. The
// e-mail joins the wall-clock tick count with a process-wide counter, so two calls in the same
// tick still differ. A missing reply or any status other than 200 throws.
Account signUp(const std::map<std::string, std::string> &env)
{
    httplib::Client client(env.at("MARQEN_BACKEND_URL"));
    // Static and atomic: it is shared by every call and incremented once per sign-up.
    static std::atomic<int> counter{0};
    const auto email = "bench-" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "-"
                       + std::to_string(counter++) + "@example.com";
    const auto reply = client.Post("/auth/v1/signup", {{"apikey", env.at("MARQEN_BACKEND_KEY")}},
                                   json{{"email", email}, {"password", "bench-password"}}.dump(), "application/json");
    if (!reply || reply->status != 200)
        throw std::runtime_error("sign-up failed; is the backend up?");
    const auto session = json::parse(reply->body);
    return {session["user"]["id"], session["access_token"], 0};
}

// Runs one commit per call for every client in parallel threads; gives the wall time.
template<typename Commit>
double runClients(std::vector<Account> &accounts, const std::vector<std::string> &payloads, Commit commit)
{
    // Set by any thread whose commits throw. It is atomic because the threads write it
    // concurrently.
    std::atomic<bool> failed{false};
    // The measured time covers starting the threads, all their commits and joining them.
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    // Thread c works only on accounts[c], so the revisions need no locking. accounts must hold at
    // least kClients entries.
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            // An exception leaving a thread's function would call std::terminate, so each thread
            // catches its own and only raises the flag.
            try {
                commit(c, accounts[c], payloads);
            } catch (const std::exception &error) {
                std::cerr << "client " << c << ": " << error.what() << "\n";
                failed = true;
            }
        });
    // Every thread is joined before the flag is checked, so no thread is left running when the
    // error is thrown.
    for (auto &thread : threads)
        thread.join();
    if (failed)
        throw std::runtime_error("a commit failed");
    // Wall time in seconds for the whole round.
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main()
{
    try {
        marqen::backend::Crypto::initialize();
        // Both paths build and send large strings; keep them off fresh mappings alike.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        // Read once. The commit lambdas then share these settings, read-only, across all threads.
        const auto env = readEnv();
        std::vector<std::string> payloads;
        // Four payloads, generations 0 to 3. Each commit sends payloads[revision % 4]; a revision
        // of 5, for example, sends payloads[1], so a series of commits cycles through different
        // texts.
        for (int g = 0; g < 4; ++g)
            payloads.push_back(snapshot(g).dump());
        std::printf("snapshot size: %zu bytes, %d clients x %d commits per round, %d rounds (best round counts)\n", payloads[0].size(),
                    kClients, kCommitsPerClient, kRounds);

        std::vector<Account> viaGateway;
        std::vector<Account> direct;
        // Accounts are created alternately for the two paths. The two sets never share an account,
        // so their revision sequences are independent.
        for (int c = 0; c < kClients; ++c) {
            viaGateway.push_back(signUp(env));
            direct.push_back(signUp(env));
        }

        // One keep-alive HTTP client per thread is reused for all 30 posts. Each reply body must
        // be the new revision as a bare integer; std::stoll throws otherwise.
        const auto gatewayCommit = [&](int, Account &account, const std::vector<std::string> &texts) {
            httplib::Client client(env.at("MARQEN_BACKEND_URL"));
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            const httplib::Headers headers = {{"apikey", env.at("MARQEN_BACKEND_KEY")},
                                              {"Authorization", "Bearer " + account.token}};
            for (int i = 0; i < kCommitsPerClient; ++i) {
                // The body is joined as raw text: the payload is already JSON and goes in
                // unquoted. For id u and revision 3 the body is
                // {"expected_user":"u","expected_revision":3,"payload":<payloads[3]>}.
                const auto body = R"({"expected_user":")" + account.id + R"(","expected_revision":)"
                                  + std::to_string(account.revision) + R"(,"payload":)"
                                  + texts[static_cast<std::size_t>(account.revision) % texts.size()] + "}";
                const auto reply = client.Post("/rest/v1/rpc/marqen_v2_commit", headers, body, "application/json");
                // The thrown message carries the body of a refused call, or "no answer";
                // runClients prints it.
                if (!reply || reply->status != 200)
                    throw std::runtime_error("gateway commit refused: " + (reply ? reply->body : std::string("no answer")));
                // The next request expects exactly this revision, so it replaces the stored one.
                account.revision = std::stoll(reply->body);
            }
        };
        // One database connection per thread, one transaction per commit. set_config with true as
        // its third argument lasts only for the current transaction, so the role and the claims
        // are set again inside every transaction.
        const auto directCommit = [&](int, Account &account, const std::vector<std::string> &texts) {
            pqxx::connection connection(env.at("MARQEN_BACKEND_DB_URL"));
            // Claims carrying the account's id as sub and the authenticated role, built once per
            // thread.
            const auto claims = json{{"sub", account.id}, {"role", "authenticated"}}.dump();
            for (int i = 0; i < kCommitsPerClient; ++i) {
                pqxx::work tx(connection);
                tx.exec_params("select set_config('role', 'authenticated', true), "
                               "set_config('request.jwt.claims', $1, true)",
                               claims);
                // exec_params1 throws unless the call returns exactly one row, whose single column
                // is the new revision.
                const auto row = tx.exec_params1(
                    "select public.marqen_v2_commit($1::uuid, $2::bigint, $3::json)", account.id,
                    account.revision, texts[static_cast<std::size_t>(account.revision) % texts.size()]);
                tx.commit();
                // The revision is stored only after the commit succeeds, so a failed commit leaves
                // it unchanged.
                account.revision = row[0].as<long long>();
            }
        };

        // Warm both paths, then alternate so that both see the same machine state.
        runClients(viaGateway, payloads, gatewayCommit);
        // The warm-up times are discarded, but these commits still advance every account's
        // revision.
        runClients(direct, payloads, directCommit);
        std::vector<double> gatewayTimes;
        std::vector<double> directTimes;
        // Each round runs the gateway and then the direct path, so both share nearly the same
        // machine state.
        for (int round = 0; round < kRounds; ++round) {
            gatewayTimes.push_back(runClients(viaGateway, payloads, gatewayCommit));
            directTimes.push_back(runClients(direct, payloads, directCommit));
        }
        std::sort(gatewayTimes.begin(), gatewayTimes.end());
        std::sort(directTimes.begin(), directTimes.end());
        // 8 × 30 = 240 commits per round.
        const double commits = kClients * kCommitsPerClient;
        // Other load on the machine only ever adds time, so each path's best round is its own cost.
        const double gatewayRate = commits / gatewayTimes.front();
        const double directRate = commits / directTimes.front();
        // Since both paths commit the same count, this equals best gateway time / best direct
        // time. For example, 120 versus 180 commits/s gives 1.50, which just meets the target.
        const double ratio = directRate / gatewayRate;
        std::printf("gateway: %.1f commits/s\n", gatewayRate);
        std::printf("direct libpqxx: %.1f commits/s\n", directRate);
        std::printf("cost per commit, gateway / direct: %.2f (target at most 1.50) %s\n", ratio,
                    ratio <= 1.5 ? "ok" : "OVER TARGET");

        // One large ledger, each commit adding one payment, against one plain jsonb INSERT.
        constexpr int kLargeRuns = 5;
        // Six texts, extra 0 to 5. ledgers[0] is the untimed baseline, and ledgers[1] to
        // ledgers[5] each add one payment to the text before.
        std::vector<std::string> ledgers;
        for (int extra = 0; extra <= kLargeRuns; ++extra)
            ledgers.push_back(largeSnapshot(extra).dump());
        // A fresh account starting at revision 0, used only for the large commits.
        auto owner = signUp(env);
        // One connection carries both the reference inserts and the ledger commits, one after the
        // other.
        pqxx::connection connection(env.at("MARQEN_BACKEND_DB_URL"));
        const auto claims = json{{"sub", owner.id}, {"role", "authenticated"}}.dump();
        {
            // The table is created outside any transaction. As a temporary table it exists only
            // for this connection.
            pqxx::nontransaction tx(connection);
            tx.exec("create temporary table bench_reference (data jsonb)");
        }
        // Runs the work once and returns its wall time in milliseconds.
        const auto timed = [](auto &&work) {
            const auto start = Clock::now();
            work();
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        // The same role, claims and procedure call as the direct path, here on the shared
        // connection. The returned revision is taken into owner in the same expression.
        const auto commitLedger = [&](const std::string &text) {
            pqxx::work tx(connection);
            tx.exec_params("select set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true)",
                           claims);
            owner.revision = tx.exec_params1("select public.marqen_v2_commit($1::uuid, $2::bigint, $3::json)", owner.id,
                                             owner.revision, text)[0]
                                 .as<long long>();
            tx.commit();
        };
        // The first full ledger is stored untimed. Each timed commit then differs from what is
        // stored by one payment and its entry.
        commitLedger(ledgers[0]);
        std::vector<double> insertTimes;
        std::vector<double> commitTimes;
        // Run r times a jsonb insert of ledgers[r], then a commit of ledgers[r]. Every insert adds
        // another row to the reference table.
        for (int run = 1; run <= kLargeRuns; ++run) {
            insertTimes.push_back(timed([&] {
                pqxx::work tx(connection);
                tx.exec_params("insert into bench_reference (data) values ($1::jsonb)", ledgers[static_cast<std::size_t>(run)]);
                tx.commit();
            }));
            commitTimes.push_back(timed([&] { commitLedger(ledgers[static_cast<std::size_t>(run)]); }));
        }
        std::sort(insertTimes.begin(), insertTimes.end());
        std::sort(commitTimes.begin(), commitTimes.end());
        // Best against best. For example, a 900 ms commit over a 300 ms insert gives 3.00, which
        // just meets the target.
        const double commitRatio = commitTimes.front() / insertTimes.front();
        // ledgers.back() is the largest text, extra 5.
        std::printf("ledger of %zu bytes: plain jsonb insert %.0f ms, commit with one new payment %.0f ms\n",
                    ledgers.back().size(), insertTimes.front(), commitTimes.front());
        std::printf("cost of a large commit / plain insert: %.2f (target at most 3.00) %s\n", commitRatio,
                    commitRatio <= 3.0 ? "ok" : "OVER TARGET");
        return 0;
    } catch (const std::exception &error) {
        std::cerr << "bench_backend: " << error.what() << "\n";
        return 1;
    }
}
