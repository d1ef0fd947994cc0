#include "backendclient.h"
#include "gatewayprocess.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace marqen::backend::test {
namespace {

using nlohmann::json;

class GatewayTest : public ::testing::Test
{
protected:
    BackendClient backend;
};

TEST_F(GatewayTest, EveryServiceWantsThePublishableKey)
{
    httplib::Client client(backend.url());
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"/auth/v1/health", ""}, {"/rest/v1/rpc/marqen_is_admin", "{}"},
        {"/functions/v1/device-login", R"({"action":"create"})"}};
    for (const auto &[path, body] : calls) {
        const auto send = [&](const httplib::Headers &headers) {
            return body.empty() ? client.Get(path, headers) : client.Post(path, headers, body, "application/json");
        };
        const auto missing = send({});
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 401) << path;
        EXPECT_EQ(json::parse(missing->body)["message"], "No API key found in request");
        const auto wrong = send({{"apikey", backend.key() + "x"}});
        EXPECT_EQ(wrong->status, 401) << path;
        EXPECT_EQ(json::parse(wrong->body)["message"], "Invalid API key");
        EXPECT_LT(send({{"apikey", backend.key()}})->status, 300) << path;
    }
}

TEST_F(GatewayTest, MalformedBodiesAreRefusedWith400AndChangeNothing)
{
    const auto user = backend.createUser();
    for (const std::string body : {"{\"expected_user\":", "[1,2]", "nonsense"}) {
        const auto reply = backend.post("/rest/v1/rpc/marqen_v2_commit", body, user.accessToken);
        EXPECT_EQ(reply.status, 400) << body;
        EXPECT_EQ(reply.json()["code"], "PGRST102");
        EXPECT_EQ(backend.post("/functions/v1/device-login", body).status, 400) << body;
        EXPECT_EQ(backend.post("/auth/v1/token?grant_type=password", body).status, 400) << body;
    }
    EXPECT_EQ(adminValue("select count(*) from public.marqen_v2_cloud where user_id = '" + user.id + "'"), "0");
}

TEST_F(GatewayTest, BodiesOverTheLimitAreRefusedWith413AndChangeNothing)
{
    const auto user = backend.createUser();
    // Well above the 12 MiB limit, and therefore also above the procedures' own limit.
    const auto body = R"({"expected_user":")" + user.id + R"(","expected_revision":0,"payload":{"schema_version":3,"pad":")"
                      + std::string(13 * 1024 * 1024, 'x') + "\"}}";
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
    for (const std::string path :
         {"/rest/v1/marqen_v2_cloud?select=revision;drop table public.marqen_v2_cloud",
          "/rest/v1/marqen_v2_cloud?select=revision&user_id=eq.x'%3Bdrop%20table%20public.marqen_v2_cloud--",
          "/rest/v1/marqen_v2_cloud%22%3Bselect?select=revision", "/rest/v1/marqen_v2_cloud?order=revision;select"}) {
        const auto reply = backend.get(path, user.accessToken);
        EXPECT_GE(reply.status, 400) << path;
        EXPECT_LT(reply.status, 500) << path;
    }
    EXPECT_EQ(adminValue("select to_regclass('public.marqen_v2_cloud') is not null"), "t");
}

TEST_F(GatewayTest, ReadsSupportTheFilterSyntaxThatIsUsed)
{
    const auto user = backend.createUser();
    for (const auto *day : {"2026-01-01", "2026-01-02", "2026-01-03"})
        ASSERT_EQ(backend.rpc("marqen_v2_upload_backup",
                              {{"expected_user", user.id}, {"device", "d"}, {"backup_day", day}, {"payload", json::object()}},
                              user.accessToken)
                      .status,
                  204);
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
    EXPECT_EQ(days("&backup_day=neq.2026-01-02&order=backup_day.desc"), (Days{"2026-01-03", "2026-01-01"}));
    EXPECT_EQ(days("&backup_day=in.(2026-01-01,2026-01-03)&order=backup_day"), (Days{"2026-01-01", "2026-01-03"}));
    EXPECT_EQ(days("&backup_day=gt.2026-01-01&order=backup_day&limit=1"), (Days{"2026-01-02"}));
    EXPECT_EQ(days("&order=backup_day&limit=1&offset=2"), (Days{"2026-01-03"}));
    EXPECT_EQ(days("&backup_day=not.eq.2026-01-01&order=backup_day.asc"), (Days{"2026-01-02", "2026-01-03"}));
    EXPECT_EQ(backend.get("/rest/v1/marqen_v2_backups?select=no_such_column", user.accessToken).status, 400);
}

TEST_F(GatewayTest, StartUpRefusesMissingOrWeakSettings)
{
    const auto &env = BackendEnv::instance();
    const std::vector<std::string> base = {"MARQEN_DB_URL=" + env.value("MARQEN_BACKEND_DB_URL"),
                                           "MARQEN_AUTH_DB_URL=" + env.value("MARQEN_BACKEND_AUTH_DB_URL"),
                                           "MARQEN_PUBLISHABLE_KEY=k"};
    EXPECT_EQ(GatewayProcess::exitCodeOf({"--port", "0"}, base), 2) << "no JWT secret";
    auto weak = base;
    weak.push_back("MARQEN_JWT_SECRET=short");
    EXPECT_EQ(GatewayProcess::exitCodeOf({"--port", "0"}, weak), 2) << "short JWT secret";
    EXPECT_EQ(GatewayProcess::exitCodeOf({"--no-such-flag", "1"}, base), 2);
}

} // namespace
} // namespace marqen::backend::test
