#include "backendclient.h"
#include "gatewayprocess.h"
#include "testsupport.h"

#include "crypto.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>

namespace marqen::backend::test {
namespace {

using nlohmann::json;

class AuthTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Crypto::initialize(); }
    BackendClient backend;
};

TEST_F(AuthTest, SignUpGivesSessionWithMetadataAndHostedClaims)
{
    const auto email = BackendClient::uniqueEmail("Owner");
    const auto reply = backend.signUp("  " + email + " ", "secret-1", "Shop A");
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto session = reply.json();
    EXPECT_EQ(session["token_type"], "bearer");
    EXPECT_EQ(session["expires_in"], 3600);
    auto lowered = email;
    for (auto &c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(session["user"]["email"], lowered);
    EXPECT_EQ(session["user"]["user_metadata"]["workspace_name"], "Shop A");
    EXPECT_TRUE(session["user"].contains("email_confirmed_at"));

    const auto claims = claimsOf(session["access_token"]);
    EXPECT_EQ(claims["sub"], session["user"]["id"]);
    EXPECT_EQ(claims["role"], "authenticated");
    EXPECT_EQ(claims["aud"], "authenticated");
    EXPECT_EQ(claims["email"], lowered);
    EXPECT_EQ(claims["user_metadata"]["workspace_name"], "Shop A");
    EXPECT_EQ(claims["exp"].get<long long>() - claims["iat"].get<long long>(), 3600);
    EXPECT_TRUE(claims["session_id"].is_string());
    EXPECT_EQ(claims["amr"][0]["method"], "password");

    const auto stored = adminValue("select encrypted_password from auth.users where id = '"
                                   + session["user"]["id"].get<std::string>() + "'");
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u) << "passwords are kept as Argon2id hashes";
}

struct AuthRefusal
{
    const char *name;
    std::function<Reply(const BackendClient &, const TestUser &)> call;
    int status;
    const char *code;
};

void PrintTo(const AuthRefusal &c, std::ostream *os)
{
    *os << c.name;
}

class AuthRefusalTest : public AuthTest, public ::testing::WithParamInterface<AuthRefusal>
{
};

TEST_P(AuthRefusalTest, AnswersHostedStatusAndCode)
{
    const auto user = backend.createUser();
    const auto reply = GetParam().call(backend, user);
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    EXPECT_EQ(reply.json().value("code", ""), GetParam().code) << reply.body;
    EXPECT_EQ(reply.header("x-sb-error-code"), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AuthRefusalTest,
    ::testing::Values(
        AuthRefusal{"existing_email", [](auto &b, auto &u) { return b.signUp(u.email, "another-1"); }, 422,
                    "user_already_exists"},
        AuthRefusal{"short_password", [](auto &b, auto &) { return b.signUp(BackendClient::uniqueEmail(), "12345"); },
                    422, "weak_password"},
        AuthRefusal{"bad_email", [](auto &b, auto &) { return b.signUp("no-at-sign", "secret-1"); }, 400,
                    "validation_failed"},
        AuthRefusal{"half_pkce",
                    [](auto &b, auto &) {
                        return b.post("/auth/v1/signup", json{{"email", BackendClient::uniqueEmail()},
                                                              {"password", "secret-1"},
                                                              {"code_challenge", std::string(43, 'a')}}
                                                             .dump());
                    },
                    400, "validation_failed"},
        AuthRefusal{"wrong_password", [](auto &b, auto &u) { return b.signIn(u.email, u.password + "x"); }, 400,
                    "invalid_credentials"},
        AuthRefusal{"unknown_email", [](auto &b, auto &) { return b.signIn(BackendClient::uniqueEmail(), "secret-1"); },
                    400, "invalid_credentials"},
        AuthRefusal{"missing_password", [](auto &b, auto &u) { return b.signIn(u.email, ""); }, 400,
                    "invalid_credentials"},
        AuthRefusal{"unknown_refresh_token", [](auto &b, auto &) { return b.refresh("not-a-token"); }, 400,
                    "refresh_token_not_found"},
        AuthRefusal{"user_without_token", [](auto &b, auto &) { return b.get("/auth/v1/user"); }, 401,
                    "no_authorization"},
        AuthRefusal{"user_with_foreign_key_token",
                    [](auto &b, auto &u) {
                        return b.get("/auth/v1/user",
                                     userClaimsToken(u.id, nowSeconds() + 600, std::string(40, 'k')));
                    },
                    403, "bad_jwt"},
        AuthRefusal{"user_with_expired_token",
                    [](auto &b, auto &u) { return b.get("/auth/v1/user", userClaimsToken(u.id, nowSeconds() - 5)); },
                    403, "bad_jwt"},
        AuthRefusal{"verify_unknown_hash",
                    [](auto &b, auto &) {
                        return b.post("/auth/v1/verify", json{{"type", "magiclink"}, {"token_hash", "abc"}}.dump());
                    },
                    403, "otp_expired"},
        AuthRefusal{"malformed_json", [](auto &b, auto &) { return b.post("/auth/v1/signup", "{\"email\":"); }, 400,
                    "bad_json"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AuthTest, ErrorShapeFollowsTheApiVersionHeader)
{
    const auto body = json{{"email", BackendClient::uniqueEmail()}, {"password", "secret-1"}}.dump();
    httplib::Client client(backend.url());
    // A password check (Argon2id) on a loaded machine can take longer than the client's default 5 s.
    client.set_read_timeout(60);
    const httplib::Headers plain = {{"apikey", backend.key()}};
    const auto old = client.Post("/auth/v1/token?grant_type=password", plain, body, "application/json");
    ASSERT_TRUE(old);
    const auto oldBody = json::parse(old->body);
    EXPECT_EQ(oldBody["code"], 400);
    EXPECT_EQ(oldBody["error_code"], "invalid_credentials");
    EXPECT_EQ(oldBody["msg"], "Invalid login credentials");

    const auto versioned = backend.post("/auth/v1/token?grant_type=password", body);
    EXPECT_EQ(versioned.json(), (json{{"code", "invalid_credentials"}, {"message", "Invalid login credentials"}}));
    EXPECT_EQ(versioned.header("X-Supabase-Api-Version"), "2024-01-01");
}

TEST_F(AuthTest, RefreshTokensRotateAndAReusedOneEndsTheSession)
{
    const auto user = backend.createUser();
    const auto first = backend.refresh(user.refreshToken);
    ASSERT_EQ(first.status, 200) << first.body;
    const auto rotated = first.json()["refresh_token"].get<std::string>();
    EXPECT_NE(rotated, user.refreshToken);
    EXPECT_EQ(claimsOf(first.json()["access_token"])["session_id"], claimsOf(user.accessToken)["session_id"]);

    const auto reused = backend.refresh(user.refreshToken);
    EXPECT_EQ(reused.status, 400);
    EXPECT_EQ(reused.json()["code"], "refresh_token_already_used");
    // The reuse revoked the session, so its newest token is gone as well.
    EXPECT_EQ(backend.refresh(rotated).status, 400);
    EXPECT_EQ(backend.get("/auth/v1/user", user.accessToken).json()["code"], "session_not_found");
}

TEST_F(AuthTest, SignOutEndsOnlyThatSession)
{
    const auto user = backend.createUser();
    const auto other = backend.signIn(user.email, user.password).json();
    ASSERT_TRUE(other.contains("access_token"));

    EXPECT_EQ(backend.get("/auth/v1/user", user.accessToken).json()["id"], user.id);
    const auto out = backend.post("/auth/v1/logout?scope=local", "", user.accessToken);
    EXPECT_EQ(out.status, 204);
    EXPECT_TRUE(out.body.empty());

    const auto after = backend.get("/auth/v1/user", user.accessToken);
    EXPECT_EQ(after.status, 403);
    EXPECT_EQ(after.json()["code"], "session_not_found");
    EXPECT_EQ(backend.refresh(user.refreshToken).json()["code"], "refresh_token_not_found");
    EXPECT_EQ(backend.get("/auth/v1/user", other["access_token"]).status, 200);
    EXPECT_EQ(backend.post("/auth/v1/logout?scope=sideways", "", other["access_token"]).status, 400);
}

std::vector<json> mails(const GatewayProcess &gateway)
{
    std::vector<json> found;
    const auto dir = gateway.directory() + "/mail";
    if (!std::filesystem::exists(dir))
        return found;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".json" && entry.path().filename().string()[0] != '.')
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto &file : files) {
        std::ifstream in(file);
        found.push_back(json::parse(in));
    }
    return found;
}

TEST_F(AuthTest, ConfirmationFlowWithTokenHash)
{
    GatewayProcess gateway({"--confirm-email", "true", "--email-interval", "3600"});
    const auto confirming = gateway.client();
    const auto email = BackendClient::uniqueEmail("confirm");

    const auto signUp = confirming.signUp(email, "secret-1", "Shop C");
    ASSERT_EQ(signUp.status, 200) << signUp.body;
    EXPECT_FALSE(signUp.json().contains("access_token"));
    EXPECT_TRUE(signUp.json().contains("confirmation_sent_at"));
    EXPECT_FALSE(signUp.json().contains("email_confirmed_at"));

    const auto early = confirming.signIn(email, "secret-1");
    EXPECT_EQ(early.status, 400);
    EXPECT_EQ(early.json()["code"], "email_not_confirmed");
    // A wrong password is refused as such, without telling whether the account exists.
    EXPECT_EQ(confirming.signIn(email, "secret-2").json()["code"], "invalid_credentials");

    const auto again = confirming.signUp(email, "secret-1", "Shop C");
    EXPECT_EQ(again.status, 429);
    EXPECT_EQ(again.json()["code"], "over_email_send_rate_limit");

    const auto sent = mails(gateway);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["to"], email);
    const auto verifyBody = json{{"type", "signup"}, {"token_hash", sent[0]["token_hash"]}}.dump();
    const auto verified = confirming.post("/auth/v1/verify", verifyBody);
    ASSERT_EQ(verified.status, 200) << verified.body;
    EXPECT_TRUE(verified.json()["user"].contains("email_confirmed_at"));

    const auto second = confirming.post("/auth/v1/verify", verifyBody);
    EXPECT_EQ(second.status, 403);
    EXPECT_EQ(second.json()["code"], "otp_expired");
    EXPECT_EQ(confirming.signIn(email, "secret-1").status, 200);

    // Once confirmed, a new sign-up with that address is answered like any other, and no mail goes out.
    const auto lookAlike = confirming.signUp(email, "secret-9", "Other");
    EXPECT_EQ(lookAlike.status, 200);
    EXPECT_NE(lookAlike.json()["id"], verified.json()["user"]["id"]);
    EXPECT_EQ(mails(gateway).size(), 1u);
}

TEST_F(AuthTest, PkceSignUpEndsInCodeExchange)
{
    GatewayProcess gateway({"--confirm-email", "true", "--allowed-redirect", "marqen://"});
    const auto confirming = gateway.client();
    const std::string verifier = Crypto::randomUrlToken(48);
    const auto challenge = Crypto::sha256Base64Url(verifier);

    auto start = [&](const std::string &email) {
        const auto reply = confirming.post("/auth/v1/signup?redirect_to=marqen%3A%2F%2Fdone",
                                           json{{"email", email}, {"password", "secret-1"},
                                                {"code_challenge", challenge}, {"code_challenge_method", "s256"}}
                                               .dump());
        EXPECT_EQ(reply.status, 200) << reply.body;
        const auto sent = mails(gateway);
        const auto link = sent.back()["link"].get<std::string>();
        EXPECT_NE(link.find("token=pkce_"), std::string::npos);
        httplib::Client browser(confirming.url());
        const auto redirect = browser.Get(link.substr(link.find("/auth/v1/verify")));
        EXPECT_TRUE(redirect);
        EXPECT_EQ(redirect->status, 303);
        const auto location = redirect->get_header_value("Location");
        EXPECT_EQ(location.rfind("marqen://done?code=", 0), 0u) << location;
        return location.substr(location.find("code=") + 5);
    };

    const auto code = start(BackendClient::uniqueEmail("pkce"));
    const auto wrong = confirming.post("/auth/v1/token?grant_type=pkce",
                                       json{{"auth_code", code}, {"code_verifier", verifier + "x"}}.dump());
    EXPECT_EQ(wrong.status, 400);
    EXPECT_EQ(wrong.json()["code"], "bad_code_verifier");
    const auto session = confirming.post("/auth/v1/token?grant_type=pkce",
                                         json{{"auth_code", code}, {"code_verifier", verifier}}.dump());
    ASSERT_EQ(session.status, 200) << session.body;
    EXPECT_EQ(confirming.post("/auth/v1/token?grant_type=pkce",
                              json{{"auth_code", code}, {"code_verifier", verifier}}.dump())
                  .json()["code"],
              "flow_state_not_found");
    EXPECT_TRUE(session.json().contains("access_token"));
}

TEST_F(AuthTest, GatewayLogCarriesNoSecrets)
{
    GatewayProcess gateway({});
    const auto client = gateway.client();
    const auto email = BackendClient::uniqueEmail("log");
    const std::string password = "very-secret-password-1";
    const auto signUp = client.signUp(email, password).json();
    ASSERT_TRUE(signUp.contains("access_token"));
    const auto refreshed = client.refresh(signUp["refresh_token"]).json();
    (void)client.signIn(email, "wrong-password-2");
    (void)client.get("/rest/v1/marqen_v2_cloud?select=revision&apikey=" + client.key(), signUp["access_token"]);
    (void)client.deviceLogin({{"action", "create"}});

    const auto log = gateway.log();
    EXPECT_NE(log.find("POST /auth/v1/signup 200"), std::string::npos) << log;
    for (const std::string &secret :
         {password, std::string("wrong-password-2"), signUp["access_token"].get<std::string>(),
          signUp["refresh_token"].get<std::string>(), refreshed["refresh_token"].get<std::string>(),
          BackendEnv::instance().jwtSecret(), client.key()})
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log shows a secret";
}

// Before: a repeat sign-up of an unconfirmed address sent a new link but kept the first password, so
// whoever registered first owned the account the real owner then confirmed.
TEST_F(AuthTest, RepeatSignUpOfAnUnconfirmedAddressReplacesTheFirstPassword)
{
    GatewayProcess gateway({"--confirm-email", "true", "--email-interval", "0"});
    const auto client = gateway.client();
    const auto email = BackendClient::uniqueEmail("takeover");
    ASSERT_EQ(client.signUp(email, "attacker-1", "Attacker").status, 200);
    const auto attackerLink = mails(gateway).back()["token_hash"].get<std::string>();
    const auto victimSignUp = client.signUp(email, "victim-1", "Victim");
    ASSERT_EQ(victimSignUp.status, 200) << victimSignUp.body;
    EXPECT_EQ(victimSignUp.json()["user_metadata"]["workspace_name"], "Victim");

    // The first sign-up's link is void; the owner confirms with the last one.
    const auto stale = client.post("/auth/v1/verify", json{{"type", "signup"}, {"token_hash", attackerLink}}.dump());
    EXPECT_EQ(stale.status, 403);
    const auto link = mails(gateway).back()["token_hash"].get<std::string>();
    const auto confirmed = client.post("/auth/v1/verify", json{{"type", "signup"}, {"token_hash", link}}.dump());
    ASSERT_EQ(confirmed.status, 200) << confirmed.body;
    EXPECT_EQ(confirmed.json()["user"]["user_metadata"]["workspace_name"], "Victim");

    EXPECT_EQ(client.signIn(email, "attacker-1").json()["code"], "invalid_credentials");
    EXPECT_EQ(client.signIn(email, "victim-1").status, 200);
}

TEST_F(AuthTest, SignUpMetadataIsASmallFlatObjectThatCannotRenameTheIdentity)
{
    const auto email = BackendClient::uniqueEmail("meta");
    const auto reply = backend.post("/auth/v1/signup",
                                    json{{"email", email},
                                         {"password", "secret-1"},
                                         {"data", {{"workspace_name", "Shop"}, {"sub", "00000000-0000-4000-8000-000000000000"},
                                                   {"email", "ceo@example.com"}, {"email_verified", true}}}}
                                        .dump());
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto userId = reply.json()["user"]["id"].get<std::string>();
    EXPECT_EQ(reply.json()["user"]["user_metadata"], (json{{"workspace_name", "Shop"}, {"email_verified", true}}));
    const auto identity = json::parse(adminValue("select identity_data from auth.identities where user_id = '" + userId + "'"));
    EXPECT_EQ(identity["sub"], userId);
    EXPECT_EQ(identity["email"], email);

    json tooMany = json::object();
    for (int i = 0; i < 17; ++i)
        tooMany["k" + std::to_string(i)] = i;
    for (const auto &data : {json{{"nested", {{"a", 1}}}}, json{{"list", {1, 2}}}, tooMany,
                             json{{"long", std::string(3000, 'x')}}, json::array()}) {
        const auto refused = backend.post(
            "/auth/v1/signup",
            json{{"email", BackendClient::uniqueEmail("meta")}, {"password", "secret-1"}, {"data", data}}.dump());
        EXPECT_EQ(refused.status, 400) << data.dump().substr(0, 80);
        EXPECT_EQ(refused.json()["code"], "validation_failed");
    }
}

// Before: password guessing and account creation were unlimited, each guess a 64 MiB Argon2id run.
TEST_F(AuthTest, SignInsSignUpsAndDeviceLinksAreRateLimited)
{
    GatewayProcess gateway({"--sign-in-limit", "3", "--client-limit", "8"});
    const auto client = gateway.client();
    const auto user = client.createUser();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.signIn(user.email, "guess-" + std::to_string(i)).json()["code"], "invalid_credentials");
    // The address has had its attempts: even the right password waits for the window to end.
    const auto limited = client.signIn(user.email, user.password);
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.json()["code"], "over_request_rate_limit");
    // Other addresses are not held up by it, until the client's own budget runs out.
    const auto other = client.createUser();
    EXPECT_EQ(client.signIn(other.email, other.password).status, 200);
    EXPECT_EQ(client.deviceLogin({{"action", "create"}}).status, 200);
    EXPECT_EQ(client.deviceLogin({{"action", "create"}}).status, 429);
    const auto signUp = client.signUp(BackendClient::uniqueEmail(), "secret-1");
    EXPECT_EQ(signUp.status, 429);
    EXPECT_EQ(signUp.json()["code"], "over_request_rate_limit");
}

struct SessionEnd
{
    const char *name;
    std::function<void(const BackendClient &, const TestUser &)> end;
    const char *refreshCode;
};

void PrintTo(const SessionEnd &c, std::ostream *os)
{
    *os << c.name;
}

class SessionEndTest : public AuthTest, public ::testing::WithParamInterface<SessionEnd>
{
};

// Before: an access token kept working for tables, procedures and functions until it expired.
TEST_P(SessionEndTest, EndedSessionsCloseEveryServiceAndRefresh)
{
    const auto user = backend.createUser();
    const auto read = "/rest/v1/marqen_v2_cloud?select=revision&user_id=eq." + user.id;
    ASSERT_EQ(backend.get(read, user.accessToken).status, 200);
    GetParam().end(backend, user);

    const auto rest = backend.get(read, user.accessToken);
    EXPECT_EQ(rest.status, 401) << rest.body;
    EXPECT_EQ(rest.json()["code"].get<std::string>().rfind("PGRST30", 0), 0u) << "clients refresh, then sign out";
    EXPECT_EQ(backend.rpc("marqen_register", {{"business", "Shop"}}, user.accessToken).status, 401);
    EXPECT_EQ(backend.deviceLogin({{"action", "inspect"}, {"id", "00000000-0000-4000-8000-000000000000"}},
                                  user.accessToken)
                  .status,
              401);
    EXPECT_EQ(backend.get("/auth/v1/user", user.accessToken).status, 403);
    const auto refreshed = backend.refresh(user.refreshToken);
    EXPECT_EQ(refreshed.status, 400) << refreshed.body;
    EXPECT_EQ(refreshed.json()["code"], GetParam().refreshCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SessionEndTest,
    ::testing::Values(
        SessionEnd{"sign_out", [](auto &b, auto &u) { (void)b.post("/auth/v1/logout?scope=local", "", u.accessToken); },
                   "refresh_token_not_found"},
        SessionEnd{"refresh_token_reused",
                   [](auto &b, auto &u) {
                       (void)b.refresh(u.refreshToken);
                       (void)b.refresh(u.refreshToken);
                   },
                   "refresh_token_not_found"},
        SessionEnd{"user_banned",
                   [](auto &, auto &u) {
                       adminQuery("update auth.users set banned_until = now() + interval '1 day' where id = '" + u.id + "'");
                   },
                   "user_banned"},
        SessionEnd{"user_deleted",
                   [](auto &, auto &u) { adminQuery("update auth.users set deleted_at = now() where id = '" + u.id + "'"); },
                   "user_not_found"},
        SessionEnd{"past_its_lifetime",
                   [](auto &, auto &u) {
                       adminQuery("update auth.sessions set created_at = now() - interval '31 days' where user_id = '"
                                  + u.id + "'");
                   },
                   "session_expired"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AuthTest, BannedUsersGetNoNewSessionByOneTimeToken)
{
    const auto user = backend.createUser();
    const auto request = backend.deviceLogin({{"action", "create"}}).json();
    ASSERT_EQ(backend.deviceLogin({{"action", "approve"}, {"id", request["id"]}, {"code", request["code"]}}, user.accessToken)
                  .status,
              200);
    const auto polled = backend.deviceLogin({{"action", "poll"}, {"id", request["id"]}, {"secret", request["secret"]}});
    ASSERT_EQ(polled.json()["status"], "approved") << polled.body;
    adminQuery("update auth.users set banned_until = now() + interval '1 day' where id = '" + user.id + "'");
    const auto verified = backend.post("/auth/v1/verify",
                                       json{{"type", "magiclink"}, {"token_hash", polled.json()["token_hash"]}}.dump());
    EXPECT_EQ(verified.status, 403);
    EXPECT_EQ(verified.json()["code"], "user_banned");
    EXPECT_FALSE(verified.json().contains("access_token"));
}

TEST_F(AuthTest, TokensForAnotherAudienceAreRefused)
{
    const auto user = backend.createUser();
    auto claims = claimsOf(user.accessToken);
    ASSERT_TRUE(claims.contains("session_id"));
    claims["aud"] = "somewhere-else";
    const auto foreign = Jwt::sign(claims, BackendEnv::instance().jwtSecret());
    EXPECT_EQ(backend.get("/rest/v1/marqen_v2_cloud?select=revision", foreign).status, 401);
    EXPECT_EQ(backend.get("/rest/v1/marqen_v2_cloud?select=revision", user.accessToken).status, 200);
}

std::string percentEncoded(const std::string &text)
{
    std::string out;
    char hex[4];
    for (const unsigned char c : text) {
        std::snprintf(hex, sizeof hex, "%%%02X", c);
        out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return out;
}

struct Redirect
{
    const char *requested;
    bool allowed;
};

// Before: redirect_to was matched by text prefix, so "http://127.0.0.1:3000@evil.example/" passed.
TEST_F(AuthTest, RedirectsMustMatchSchemeHostPortAndWholePathSegments)
{
    GatewayProcess gateway({"--site-url", "http://127.0.0.1:3000", "--allowed-redirect", "https://shop.example/app",
                            "--allowed-redirect", "marqen://"});
    httplib::Client browser(gateway.client().url());
    const std::vector<Redirect> cases = {
        {"http://127.0.0.1:3000/welcome", true},        {"http://127.0.0.1:3000", true},
        {"http://127.0.0.1:3000@evil.example/", false}, {"http://127.0.0.1:3000.evil.example/", false},
        {"http://127.0.0.1:30000/", false},             {"https://127.0.0.1:3000/", false},
        {"https://shop.example/app/done?x=1", true},    {"https://SHOP.example/app", true},
        {"https://shop.example:443/app", true},         {"https://shop.example/application", false},
        {"https://shop.example/app/../admin", false},   {"https://shop.example/app%2f..%2fadmin", false},
        {"https://shop.example\\@evil.example/app", false}, {"marqen://done", true},
        {"javascript:alert(1)", false},
    };
    for (const auto &[requested, allowed] : cases) {
        const auto reply = browser.Get("/auth/v1/verify?type=signup&token=nothing&redirect_to="
                                       + percentEncoded(requested));
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 303);
        const auto location = reply->get_header_value("Location");
        const auto target = location.substr(0, location.find('#'));
        EXPECT_EQ(target, allowed ? std::string(requested) : std::string("http://127.0.0.1:3000")) << requested;
    }
}

} // namespace
} // namespace marqen::backend::test
