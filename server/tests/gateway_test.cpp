/*
 * Black-box tests that drive the gateway over HTTP and check what it refuses: missing or wrong API
 * keys, malformed, oversized or deeply nested bodies, unknown routes, SQL-shaped query text, slow
 * senders and slow statements. Most tests use the gateway that the fixture's default BackendClient
 * addresses. Tests that need other flags start their own gateway with GatewayProcess, which runs
 * the same binary over the same database. After a refusal, several tests query the database
 * through adminValue or adminQuery to show nothing changed. Some tests then call the health route
 * to show the gateway still answers. SlowSender keeps one raw socket open and drips bytes into it
 * from a thread, so a one-worker gateway can be shown to drop it.
 */
#include "backendclient.h"
#include "gatewayprocess.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace marqen::backend::test {
namespace {

using nlohmann::json;

// Each test gets its own BackendClient; its key() is the value sent in the apikey header, and
// createUser() gives a user whose accessToken authorises rpc and table calls.
class GatewayTest : public ::testing::Test
{
protected:
    BackendClient backend;
};

// Checks one route under each service prefix: auth, rest rpc and functions.
TEST_F(GatewayTest, EveryServiceWantsThePublishableKey)
{
    httplib::Client client(backend.url());
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"/auth/v1/health", ""}, {"/rest/v1/rpc/marqen_is_admin", "{}"},
        {"/functions/v1/device-login", R"({"action":"create"})"}};
    for (const auto &[path, body] : calls) {
        const auto send = [&](const httplib::Headers &headers) {
            // An empty body in the table selects a GET; any other body is POSTed as JSON.
            return body.empty() ? client.Get(path, headers) : client.Post(path, headers, body, "application/json");
        };
        const auto missing = send({});
        // Stops the test when no response arrived at all, since the lines after it read the
        // response.
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 401) << path;
        EXPECT_EQ(json::parse(missing->body)["message"], "No API key found in request");
        // The real key with one extra character appended must count as a wrong key, not a missing
        // one.
        const auto wrong = send({{"apikey", backend.key() + "x"}});
        EXPECT_EQ(wrong->status, 401) << path;
        EXPECT_EQ(json::parse(wrong->body)["message"], "Invalid API key");
        // Below 300 rather than equal to 200, so any success status the route uses passes.
        EXPECT_LT(send({{"apikey", backend.key()}})->status, 300) << path;
    }
}

TEST_F(GatewayTest, MalformedBodiesAreRefusedWith400AndChangeNothing)
{
    const auto user = backend.createUser();
    // The three bodies are a truncated object, a JSON array instead of an object, and text that is
    // not JSON. Each must get 400 from the rpc route, the device-login function and the password
    // grant alike.
    for (const std::string body : {"{\"expected_user\":", "[1,2]", "nonsense"}) {
        const auto reply = backend.post("/rest/v1/rpc/marqen_v2_commit", body, user.accessToken);
        EXPECT_EQ(reply.status, 400) << body;
        EXPECT_EQ(reply.json()["code"], "PGRST102");
        EXPECT_EQ(backend.post("/functions/v1/device-login", body).status, 400) << body;
        EXPECT_EQ(backend.post("/auth/v1/token?grant_type=password", body).status, 400) << body;
    }
    // A count of zero shows that none of the refused commits wrote a cloud row for this user.
    EXPECT_EQ(adminValue("select count(*) from public.marqen_v2_cloud where user_id = '" + user.id + "'"), "0");
}

TEST_F(GatewayTest, BodiesOverTheLimitAreRefusedWith413AndChangeNothing)
{
    const auto user = backend.createUser();
    // Well above the 12 MiB limit, and therefore also above the procedures' own limit.
    const auto body = R"({"expected_user":")" + user.id + R"(","expected_revision":0,"payload":{"schema_version":3,"pad":")"
                      + std::string(13 * 1024 * 1024, 'x') + "\"}}";
    // The padding alone is 13 × 1024 × 1024 = 13,631,488 bytes, against 12 × 1024 × 1024 =
    // 12,582,912 for the limit, so the size check decides before any JSON is read.
    const auto reply = backend.post("/rest/v1/rpc/marqen_v2_commit", body, user.accessToken);
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(adminValue("select count(*) from public.marqen_v2_cloud where user_id = '" + user.id + "'"), "0");
    // The gateway keeps serving.
    EXPECT_EQ(backend.get("/auth/v1/health").status, 200);
}

TEST_F(GatewayTest, UnknownProceduresTablesAndFunctionsAreNotFound)
{
    const auto user = backend.createUser();
    const auto procedure = backend.rpc("marqen_no_such_thing", json::object(), user.accessToken);
    EXPECT_EQ(procedure.status, 404);
    EXPECT_EQ(procedure.json()["code"], "PGRST202");
    // A procedure that exists, called with only one of its arguments, must get the same not-found
    // code as a procedure that does not exist.
    const auto wrongArguments = backend.rpc("marqen_v2_commit", {{"expected_user", user.id}}, user.accessToken);
    EXPECT_EQ(wrongArguments.json()["code"], "PGRST202");
    EXPECT_EQ(backend.get("/rest/v1/no_such_table", user.accessToken).status, 404);
    const auto function = backend.post("/functions/v1/other", "{}");
    EXPECT_EQ(function.status, 404);
    EXPECT_EQ(function.json()["code"], "NOT_FOUND");
}

TEST_F(GatewayTest, QueryTextCannotReachTheSql)
{
    const auto user = backend.createUser();
    // Each path puts SQL text in a different place: the select list, a filter value with an
    // encoded quote and semicolon, the table name with an encoded double quote, and the order
    // clause.
    for (const std::string path :
         {"/rest/v1/marqen_v2_cloud?select=revision;drop table public.marqen_v2_cloud",
          "/rest/v1/marqen_v2_cloud?select=revision&user_id=eq.x'%3Bdrop%20table%20public.marqen_v2_cloud--",
          "/rest/v1/marqen_v2_cloud%22%3Bselect?select=revision", "/rest/v1/marqen_v2_cloud?order=revision;select"}) {
        const auto reply = backend.get(path, user.accessToken);
        // Every path must be a client error (4xx), never a server error, which would mean the text
        // reached the database.
        EXPECT_GE(reply.status, 400) << path;
        EXPECT_LT(reply.status, 500) << path;
    }
    // 't' means the table the paths tried to drop still exists.
    EXPECT_EQ(adminValue("select to_regclass('public.marqen_v2_cloud') is not null"), "t");
}

TEST_F(GatewayTest, ReadsSupportTheFilterSyntaxThatIsUsed)
{
    const auto user = backend.createUser();
    // Three backup rows for the user, one per day, so each filter below picks a known subset.
    for (const auto *day : {"2026-01-01", "2026-01-02", "2026-01-03"})
        adminQuery("insert into public.marqen_v2_backups (user_id, device, backup_day, data, size_bytes) values ('"
                   + user.id + "', 'd', '" + day + "', '{}', 2)");
    // Returns the backup_day column in the order the gateway answered, and flags any non-200 reply
    // together with its body.
    const auto days = [&](const std::string &query) {
        const auto reply = backend.get("/rest/v1/marqen_v2_backups?select=backup_day" + query, user.accessToken);
        EXPECT_EQ(reply.status, 200) << query << " " << reply.body;
        std::vector<std::string> out;
        for (const auto &row : reply.json())
            out.push_back(row["backup_day"]);
        return out;
    };
    using Days = std::vector<std::string>;
    EXPECT_EQ(days("&backup_day=eq.2026-01-02"), (Days{"2026-01-02"}));
    // neq drops the middle day, and the descending order puts the later of the two remaining days
    // first.
    EXPECT_EQ(days("&backup_day=neq.2026-01-02&order=backup_day.desc"), (Days{"2026-01-03", "2026-01-01"}));
    EXPECT_EQ(days("&backup_day=in.(2026-01-01,2026-01-03)&order=backup_day"), (Days{"2026-01-01", "2026-01-03"}));
    // gt keeps the last two days, the ascending order puts the middle one first, and limit 1 keeps
    // only that one.
    EXPECT_EQ(days("&backup_day=gt.2026-01-01&order=backup_day&limit=1"), (Days{"2026-01-02"}));
    // Offset 2 skips two of the three rows, leaving the last day.
    EXPECT_EQ(days("&order=backup_day&limit=1&offset=2"), (Days{"2026-01-03"}));
    // not.eq must negate the filter that follows it, giving the same two days as neq.
    EXPECT_EQ(days("&backup_day=not.eq.2026-01-01&order=backup_day.asc"), (Days{"2026-01-02", "2026-01-03"}));
    // Selecting a column the table lacks is a client error.
    EXPECT_EQ(backend.get("/rest/v1/marqen_v2_backups?select=no_such_column", user.accessToken).status, 400);
}

TEST_F(GatewayTest, StartUpRefusesMissingOrWeakSettings)
{
    const auto &env = BackendEnv::instance();
    // Both database URLs and a one-character key, with no JWT secret, so each case below differs
    // from a working start-up in one setting only.
    const std::vector<std::string> base = {"MARQEN_DB_URL=" + env.value("MARQEN_BACKEND_DB_URL"),
                                           "MARQEN_AUTH_DB_URL=" + env.value("MARQEN_BACKEND_AUTH_DB_URL"),
                                           "MARQEN_PUBLISHABLE_KEY=k"};
    // The test expects exit code 2 for a missing secret, a secret that is too short and an unknown
    // flag.
    EXPECT_EQ(GatewayProcess::exitCodeOf({"--port", "0"}, base), 2) << "no JWT secret";
    auto weak = base;
    weak.push_back("MARQEN_JWT_SECRET=short");
    EXPECT_EQ(GatewayProcess::exitCodeOf({"--port", "0"}, weak), 2) << "short JWT secret";
    EXPECT_EQ(GatewayProcess::exitCodeOf({"--no-such-flag", "1"}, base), 2);
}

// Before: one body nested a few hundred thousand levels deep overflowed the gateway's stack.
TEST_F(GatewayTest, DeeplyNestedBodiesAreRefusedAndTheGatewayKeepsServing)
{
    const auto user = backend.createUser();
    const std::size_t depth = 300000;
    // 300,000 opening and 300,000 closing brackets make 600,000 bytes, far under the body limit,
    // so the refusal has to come from the nesting.
    const auto deep = std::string(depth, '[') + std::string(depth, ']');
    // One body for each kind of route that parses JSON: signup metadata, the password grant, an
    // rpc payload, a table insert and a function call.
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"/auth/v1/signup", R"({"email":"deep@example.com","password":"secret-1","data":{"a":)" + deep + "}}"},
        {"/auth/v1/token?grant_type=password", R"({"email":)" + deep + "}"},
        {"/rest/v1/rpc/marqen_v2_commit", R"({"expected_user":")" + user.id + R"(","expected_revision":0,"payload":)" + deep + "}"},
        {"/rest/v1/marqen_v2_cloud", R"({"data":{"a":)" + deep + "}}"},
        {"/functions/v1/device-login", R"({"action":"create","x":)" + deep + "}"},
    };
    for (const auto &[path, body] : calls) {
        const auto reply = backend.post(path, body, user.accessToken);
        EXPECT_GE(reply.status, 400) << path;
        EXPECT_LT(reply.status, 500) << path << " " << reply.body.substr(0, 200);
        // ASSERT, so the first route that brings the gateway down ends the test and is named in
        // the message.
        ASSERT_EQ(backend.get("/auth/v1/health").status, 200) << "the gateway stopped after " << path;
    }
    // Nesting that snapshots have still passes.
    const auto nested = R"({"expected_user":")" + user.id
                        + R"(","expected_revision":0,"payload":{"schema_version":3,"business_profile":{"a":{"b":[[1]]}}}})";
    // A payload nested only a few levels deep must still commit.
    EXPECT_EQ(backend.post("/rest/v1/rpc/marqen_v2_commit", nested, user.accessToken).status, 200);
    // The signup with deep metadata must not have created its user.
    EXPECT_EQ(adminValue("select count(*) from auth.users where email = 'deep@example.com'"), "0");
}

// A connection that sends its request head, or only part of it, and then one byte at a time.
class SlowSender
{
public:
    // Head leaves a header line unfinished, so the server is still reading the request head. Body
    // sends a complete head that promises 100000 bytes, then only the opening brace.
    enum class Part { Head, Body };

    SlowSender(int port, const std::string &key, Part part)
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Throwing here fails the test at once, instead of dripping into a socket that never
        // connected.
        if (connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
        const auto head = "POST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + key
                          + (part == Part::Body ? "\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{"
                                                : "\r\nX-Padding: ");
        (void)::send(m_socket, head.data(), head.size(), MSG_NOSIGNAL);
        // Bounded: at most 40 bytes, one every 250 ms, within each read time-out of the server.
        m_dripping = std::thread([this] {
            char buffer[512];
            for (int i = 0; i < 40 && !m_stop; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                ssize_t n = 0;
                // Reads without blocking until nothing more is pending, so any answer the server
                // sent, such as a 408, does not stay queued; n keeps the last result.
                while ((n = recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
                }
                // A zero read (orderly close), a read error other than would-block (such as a
                // reset), or a failed one-byte send all mean the server has dropped the
                // connection.
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    || ::send(m_socket, "x", 1, MSG_NOSIGNAL) != 1) {
                    m_closed = true;
                    break;
                }
            }
        });
    }

    // Sets the stop flag and joins before closing, so the thread never uses a closed descriptor.
    ~SlowSender()
    {
        m_stop = true;
        if (m_dripping.joinable())
            m_dripping.join();
        close(m_socket);
    }

    // Waits until the sender is done; true when the server closed the connection before it was.
    bool cutOff()
    {
        // Blocks until the thread ends, either on a cut-off or after its last drip. Once joined,
        // the thread is no longer joinable, so the destructor skips its own join.
        m_dripping.join();
        return m_closed;
    }

private:
    int m_socket = -1;
    // Atomic because the destructor writes it while the thread reads it.
    std::atomic<bool> m_stop{false};
    // Written only by the thread and read only after the join, which orders the two accesses.
    bool m_closed = false;
    std::thread m_dripping;
};

// Before: time-outs applied to each read only, so a client dripping its head or its body held a
// worker for as long as it liked.
TEST_F(GatewayTest, SlowSendersAreCutOffAndOthersAreServed)
{
    // Both parts run, each against a fresh gateway with one worker. A drip arrives every 250 ms,
    // well inside the 5 s read time-out, so only the 2 s limit on the whole request can cut the
    // sender off.
    for (const auto part : {SlowSender::Part::Head, SlowSender::Part::Body}) {
        GatewayProcess gateway({"--threads", "1", "--request-timeout", "2", "--read-timeout", "5"});
        const auto url = gateway.client().url();
        // The port is the text after the last colon of the gateway's URL.
        SlowSender sender(std::stoi(url.substr(url.rfind(':') + 1)), backend.key(), part);
        // Gives the sender 300 ms to take the only worker before the health request is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Waits behind the sender: for its 10 s of dripping, past this time-out, if it held on.
        httplib::Client client(url);
        client.set_read_timeout(8);
        const auto health = client.Get("/auth/v1/health", {{"apikey", backend.key()}});
        // No response within 8 s means the single worker was still held by the sender.
        ASSERT_TRUE(health) << "the only worker stayed busy";
        EXPECT_EQ(health->status, 200);
        // A late body is answered 408 before the close, but the answer may be lost to the reset that
        // the unread drip causes, so only the closing is checked.
        EXPECT_TRUE(sender.cutOff());
    }
}

// Before: a statement waited as long as it took, holding a worker and a connection.
TEST_F(GatewayTest, StatementsRunOutOfTime)
{
    // The statement-timeout flag is set to 300.
    GatewayProcess gateway({"--statement-timeout", "300"});
    const auto client = gateway.client();
    const auto user = client.createUser();
    // A first commit at revision 0 creates the user's cloud row, so the row exists and can be
    // locked.
    ASSERT_EQ(client.post("/rest/v1/rpc/marqen_v2_commit", R"({"expected_user":")" + user.id
                              + R"(","expected_revision":0,"payload":{"schema_version":3}})", user.accessToken)
                  .status,
              200);
    // A separate admin transaction locks that row with for update. The second commit, which
    // expects revision 1, then has to wait on the lock.
    pqxx::connection holder(BackendEnv::instance().adminDbUrl());
    pqxx::work lock(holder);
    lock.exec("select 1 from public.marqen_v2_cloud where user_id = '" + user.id + "' for update");
    const auto blocked = client.post("/rest/v1/rpc/marqen_v2_commit", R"({"expected_user":")" + user.id
                                         + R"(","expected_revision":1,"payload":{"schema_version":3}})",
                                     user.accessToken);
    // The lock is released only after the reply, so the commit could end only through the
    // statement time-out.
    lock.abort();
    EXPECT_EQ(blocked.status, 500) << blocked.body;
    EXPECT_EQ(blocked.json()["code"], "57014") << blocked.body;
}

// Before: a table read answered every row there was.
TEST_F(GatewayTest, TableReadsAnswerAtMostTheRowLimit)
{
    GatewayProcess gateway({"--max-rows", "2"});
    const auto client = gateway.client();
    const auto user = client.createUser();
    for (const auto *day : {"2026-01-01", "2026-01-02", "2026-01-03"})
        adminQuery("insert into public.marqen_v2_backups (user_id, device, backup_day, data, size_bytes) values ('"
                   + user.id + "', 'd', '" + day + "', '{}', 2)");
    // With max-rows 2 over three rows: no limit gives 2, limit 5 is capped to 2, limit 1 gives 1,
    // and offset 2 leaves the one row after two skipped.
    for (const auto &[query, rows] : std::vector<std::pair<std::string, std::size_t>>{
             {"", 2}, {"&limit=5", 2}, {"&limit=1", 1}, {"&offset=2", 1}}) {
        const auto reply = client.get("/rest/v1/marqen_v2_backups?select=backup_day&order=backup_day" + query,
                                      user.accessToken);
        EXPECT_EQ(reply.json().size(), rows) << query << " " << reply.body;
    }
}

TEST_F(GatewayTest, LocalDataIsPrivateToItsOwner)
{
    // The directory checked is the one holding the environment file.
    const std::filesystem::path envFile = MARQEN_BACKEND_ENV_FILE;
    struct stat info{};
    ASSERT_EQ(stat(envFile.parent_path().c_str(), &info), 0);
    // The directory may carry no read or write bits for group or others; execute bits are not
    // checked.
    EXPECT_EQ(info.st_mode & (S_IRGRP | S_IROTH | S_IWGRP | S_IWOTH), 0u) << "others can list .local";
    for (const auto *name : {"backend.env", "backend-secrets.env", "gateway.log"}) {
        ASSERT_EQ(stat((envFile.parent_path() / name).c_str(), &info), 0) << name;
        // The mask 077 demands no permission bits of any kind for group or others on each of the
        // three files.
        EXPECT_EQ(info.st_mode & 077, 0u) << name;
    }
}

} // namespace
} // namespace marqen::backend::test
