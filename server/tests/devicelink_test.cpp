/*
 * Tests the device sign-in link run by the device-login server function: a browser creates a
 * request and polls it with its secret, while a signed-in phone inspects it and approves it with
 * the six-digit code, after which one poll hands out a token hash that /auth/v1/verify turns into
 * a session once. DeviceLinkTest's create starts each request, and the parameterised
 * DeviceLinkRefusalTest runs one refused step per LinkRefusal. Other tests cover expiry, removal
 * of expired rows and that the procedures and table stay closed to clients.
 */
#include "backendclient.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace marqen::backend::test {
namespace {

using nlohmann::json;

class DeviceLinkTest : public ::testing::Test
{
protected:
    // Creates a request without a session and with a fixed User-Agent, which inspect later reports
    // as browser; the reply carries id, secret, code, link and expires_at.
    json create() const
    {
        const auto reply = backend.post("/functions/v1/device-login", R"({"action":"create"})", "",
                                        {{"User-Agent", "Firefox on Linux"}});
        EXPECT_EQ(reply.status, 200) << reply.body;
        return reply.json();
    }

    BackendClient backend;
};

TEST_F(DeviceLinkTest, ApprovedRequestHandsOutOneSignInOnce)
{
    const auto phone = backend.createUser();
    const auto request = create();
    const auto id = request["id"].get<std::string>();
    const auto secret = request["secret"].get<std::string>();
    const auto code = request["code"].get<std::string>();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_TRUE(std::all_of(code.begin(), code.end(), ::isdigit));
    EXPECT_NE(request["link"].get<std::string>().find("challenge=" + id), std::string::npos);
    EXPECT_TRUE(request["expires_at"].is_string());
    // Only a digest of the secret is stored.
    EXPECT_EQ(adminValue("select count(*) from public.marqen_device_links where id = '" + id
                         + "' and secret_digest = sha256(convert_to('" + secret + "', 'UTF8'))"),
              "1");

    // Before approval a poll with the right secret reports pending.
    EXPECT_EQ(backend.deviceLogin({{"action", "poll"}, {"id", id}, {"secret", secret}}).json()["status"], "pending");

    // inspect needs the phone's session and shows the code to compare, the phone's own email and
    // the creating browser.
    const auto inspected = backend.deviceLogin({{"action", "inspect"}, {"id", id}}, phone.accessToken);
    ASSERT_EQ(inspected.status, 200) << inspected.body;
    EXPECT_EQ(inspected.json()["code"], code);
    EXPECT_EQ(inspected.json()["email"], phone.email);
    EXPECT_EQ(inspected.json()["browser"], "Firefox on Linux");

    const auto approved = backend.deviceLogin({{"action", "approve"}, {"id", id}, {"code", code}}, phone.accessToken);
    ASSERT_EQ(approved.status, 200) << approved.body;

    // The first poll after approval returns the token hash; the second must neither report
    // approved nor repeat the hash, so the sign-in is collected once.
    const auto polled = backend.deviceLogin({{"action", "poll"}, {"id", id}, {"secret", secret}});
    ASSERT_EQ(polled.json()["status"], "approved") << polled.body;
    const auto tokenHash = polled.json()["token_hash"].get<std::string>();
    const auto again = backend.deviceLogin({{"action", "poll"}, {"id", id}, {"secret", secret}}).json();
    EXPECT_NE(again["status"], "approved");
    EXPECT_FALSE(again.contains("token_hash"));

    // Verifying the hash as a magic link opens a session for the phone's user; using it again
    // answers 403 otp_expired.
    const auto verifyBody = json{{"type", "magiclink"}, {"token_hash", tokenHash}}.dump();
    const auto session = backend.post("/auth/v1/verify", verifyBody);
    ASSERT_EQ(session.status, 200) << session.body;
    EXPECT_EQ(session.json()["user"]["id"], phone.id);
    const auto reused = backend.post("/auth/v1/verify", verifyBody);
    EXPECT_EQ(reused.status, 403);
    EXPECT_EQ(reused.json()["code"], "otp_expired");
}

// One refused step against a new request: attempt gets the client, the request as create returned
// it, and a signed-in phone user.
struct LinkRefusal
{
    const char *name;
    std::function<Reply(const BackendClient &, const json &request, const TestUser &phone)> attempt;
    int status;
};

void PrintTo(const LinkRefusal &c, std::ostream *os)
{
    *os << c.name;
}

class DeviceLinkRefusalTest : public DeviceLinkTest, public ::testing::WithParamInterface<LinkRefusal>
{
};

// No refused step may leak token_hash, and a poll with the right secret must still report pending
// afterwards.
TEST_P(DeviceLinkRefusalTest, RefusesAndLeavesTheRequestPending)
{
    const auto phone = backend.createUser();
    const auto request = create();
    const auto reply = GetParam().attempt(backend, request, phone);
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    EXPECT_FALSE(reply.json().contains("token_hash"));
    const auto state = backend.deviceLogin({{"action", "poll"}, {"id", request["id"]}, {"secret", request["secret"]}});
    EXPECT_EQ(state.json()["status"], "pending") << state.body;
}

// A missing secret or unknown action gives 400; a wrong secret answers 404 like an unknown id;
// inspect or approve without a session, or with a token signed by another key, gives 401; a wrong
// code gives 403.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceLinkRefusalTest,
    ::testing::Values(
        LinkRefusal{"poll_without_secret",
                    [](auto &b, auto &r, auto &) { return b.deviceLogin({{"action", "poll"}, {"id", r["id"]}}); }, 400},
        LinkRefusal{"poll_with_wrong_secret",
                    [](auto &b, auto &r, auto &) {
                        return b.deviceLogin({{"action", "poll"}, {"id", r["id"]}, {"secret", std::string(64, '0')}});
                    },
                    404},
        LinkRefusal{"inspect_without_session",
                    [](auto &b, auto &r, auto &) { return b.deviceLogin({{"action", "inspect"}, {"id", r["id"]}}); },
                    401},
        LinkRefusal{"approve_without_session",
                    [](auto &b, auto &r, auto &) {
                        return b.deviceLogin({{"action", "approve"}, {"id", r["id"]}, {"code", r["code"]}});
                    },
                    401},
        LinkRefusal{"approve_with_wrong_code",
                    [](auto &b, auto &r, auto &p) {
                        const auto code = r["code"].template get<std::string>();
                        // Picks a six-digit code that always differs from the real one.
                        const std::string wrong = code == "000000" ? "000001" : "000000";
                        return b.deviceLogin({{"action", "approve"}, {"id", r["id"]}, {"code", wrong}}, p.accessToken);
                    },
                    403},
        LinkRefusal{"approve_with_forged_token",
                    [](auto &b, auto &r, auto &p) {
                        return b.deviceLogin({{"action", "approve"}, {"id", r["id"]}, {"code", r["code"]}},
                                             userClaimsToken(p.id, nowSeconds() + 60, std::string(40, 'f')));
                    },
                    401},
        LinkRefusal{"approve_unknown_request",
                    [](auto &b, auto &r, auto &p) {
                        // A well-formed id that no request has, so approval answers 404.
                        return b.deviceLogin({{"action", "approve"}, {"id", "00000000-0000-4000-8000-000000000000"},
                                              {"code", r["code"]}},
                                             p.accessToken);
                    },
                    404},
        LinkRefusal{"unknown_action",
                    [](auto &b, auto &, auto &) { return b.deviceLogin({{"action", "steal"}}); }, 400}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DeviceLinkTest, ExpiredRequestCanNeitherBeApprovedNorCollected)
{
    const auto phone = backend.createUser();
    const auto request = create();
    // Moving expires_at one second into the past makes poll report expired, and inspect and
    // approve answer 404 as for an unknown id.
    adminQuery("update public.marqen_device_links set expires_at = now() - interval '1 second' where id = '"
               + request["id"].get<std::string>() + "'");
    EXPECT_EQ(backend.deviceLogin({{"action", "poll"}, {"id", request["id"]}, {"secret", request["secret"]}})
                  .json()["status"],
              "expired");
    EXPECT_EQ(backend.deviceLogin({{"action", "inspect"}, {"id", request["id"]}}, phone.accessToken).status, 404);
    EXPECT_EQ(
        backend.deviceLogin({{"action", "approve"}, {"id", request["id"]}, {"code", request["code"]}}, phone.accessToken)
            .status,
        404);
}

TEST_F(DeviceLinkTest, ProceduresAreNotOpenToClientsDirectly)
{
    const auto phone = backend.createUser();
    // Creating and polling belong to the server function; a client cannot call them through the REST API.
    EXPECT_EQ(backend.rpc("marqen_device_link_create", {{"browser", "x"}}, phone.accessToken).status, 403);
    const auto request = create();
    EXPECT_EQ(backend.rpc("marqen_device_link_poll", {{"link_id", request["id"]}, {"secret", request["secret"]}}, "")
                  .status,
              401);
    // Even a signed-in user cannot read the link table through REST.
    EXPECT_EQ(backend.get("/rest/v1/marqen_device_links?select=*", phone.accessToken).status, 403);
}

// Before: expired requests stayed a day, and anyone could ask for any number of them.
TEST_F(DeviceLinkTest, ExpiredRequestsAreDroppedSoonAfterExpiry)
{
    // A request expired two minutes ago is gone once the next create has returned, and the new
    // request expires between nine and ten minutes from now.
    const auto old = create();
    adminQuery("update public.marqen_device_links set expires_at = now() - interval '2 minutes' where id = '"
               + old["id"].get<std::string>() + "'");
    const auto fresh = create();
    EXPECT_EQ(adminValue("select count(*) from public.marqen_device_links where id = '" + old["id"].get<std::string>() + "'"),
              "0");
    EXPECT_EQ(adminValue("select count(*) from public.marqen_device_links where id = '" + fresh["id"].get<std::string>()
                         + "' and expires_at between now() + interval '9 minutes' and now() + interval '10 minutes'"),
              "1");
}

} // namespace
} // namespace marqen::backend::test
