#include "backendclient.h"
#include "testsupport.h"

#include "crypto.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace marqen::backend::test {
namespace {

using nlohmann::json;

constexpr std::size_t kPayloadLimit = 10485760;

json baseSnapshot()
{
    return json::parse(R"({
      "schema_version": 3,
      "business_profile": {"name": "Shop"},
      "customers": [{"id": "c1", "workspace_id": "default", "name": "Ali", "version": 0}],
      "product_categories": [],
      "catalog_products": [],
      "invoices": [{"id": "i1", "workspace_id": "default", "customer_id": "c1", "status": "posted",
                    "total_minor": 100000, "discount_minor": 500, "notes": null, "invoice_date": 1767225600000,
                    "version": 1}],
      "invoice_items": [{"id": "it1", "invoice_id": "i1", "description": "Phone", "quantity": 1,
                         "unit_price_minor": 100000, "discount_minor": 0, "created_at": 1767225600000}],
      "payments": [{"id": "p1", "workspace_id": "default", "customer_id": "c1", "amount_minor": 20000,
                    "idempotency_key": "k1", "version": 0}],
      "invoice_terms": [{"invoice_id": "i1", "workspace_id": "default", "customer_id": "c1",
                         "method": "installments", "upfront_minor": 20000, "months": 4,
                         "first_due_date": 1769904000000}],
      "ledger_entries": [
        {"id": "l1", "customer_id": "c1", "source_id": "i1", "event_type": "invoice_charge", "amount_minor": 99500},
        {"id": "l2", "customer_id": "c1", "source_id": "p1", "event_type": "payment_receipt", "amount_minor": -20000}]
    })");
}

// A payload whose JSON text is exactly the given number of bytes.
std::string payloadOfSize(std::size_t bytes)
{
    const std::string head = R"({"schema_version":3,"customers":[],"pad":")";
    const std::string tail = "\"}";
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

std::string commitBody(const std::string &user, long long revision, const std::string &payloadText)
{
    return R"({"expected_user":")" + user + R"(","expected_revision":)" + std::to_string(revision)
           + R"(,"payload":)" + payloadText + "}";
}

class CloudTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Crypto::initialize(); }

    Reply commit(const TestUser &user, long long revision, const json &payload) const
    {
        return backend.post("/rest/v1/rpc/marqen_v2_commit", commitBody(user.id, revision, payload.dump()),
                            user.accessToken);
    }

    // The stored row as the owner reads it, or null.
    json storedRow(const TestUser &user) const
    {
        const auto reply = backend.get("/rest/v1/marqen_v2_cloud?select=revision,data&user_id=eq." + user.id,
                                       user.accessToken);
        EXPECT_EQ(reply.status, 200) << reply.body;
        const auto rows = reply.json();
        return rows.empty() ? json() : rows[0];
    }

    BackendClient backend;
};

TEST_F(CloudTest, CommitsRaiseTheRevisionAndReadBackAsTheProgramReadsThem)
{
    const auto user = backend.createUser();
    const auto head = "/rest/v1/marqen_v2_cloud?select=revision&user_id=eq." + user.id;
    EXPECT_EQ(backend.get(head, user.accessToken).json(), json::array());
    const auto missing = backend.get("/rest/v1/marqen_v2_cloud?select=revision,data&user_id=eq." + user.id,
                                     user.accessToken, {{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(missing.status, 406);
    EXPECT_EQ(missing.json()["code"], "PGRST116");

    const auto first = commit(user, 0, baseSnapshot());
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.body, "1");

    auto next = baseSnapshot();
    next["customers"][0]["name"] = "Ali Hassan";
    next["invoices"][0]["notes"] = "paid in store";
    next["payments"].push_back({{"id", "p2"}, {"customer_id", "c1"}, {"amount_minor", 1}});
    const auto second = commit(user, 1, next);
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(second.body, "2");

    EXPECT_EQ(backend.get(head, user.accessToken).json(), (json::array({{{"revision", 2}}})));
    const auto object = backend.get("/rest/v1/marqen_v2_cloud?select=revision,data&user_id=eq." + user.id,
                                    user.accessToken, {{"Accept", "application/vnd.pgrst.object+json"}});
    ASSERT_EQ(object.status, 200);
    EXPECT_EQ(object.json()["revision"], 2);
    EXPECT_EQ(object.json()["data"], next);
}

struct Refusal
{
    const char *name;
    std::function<void(json &)> change;
    long long revision;
    const char *code;
    int status = 400;
};

class CommitRefusalTest : public CloudTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(CommitRefusalTest, RefusesWithItsCodeAndStoresNothing)
{
    const auto user = backend.createUser();
    ASSERT_EQ(commit(user, 0, baseSnapshot()).status, 200);
    const auto before = storedRow(user);

    auto payload = baseSnapshot();
    GetParam().change(payload);
    const auto reply = commit(user, GetParam().revision, payload);
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    EXPECT_NE(reply.json().value("message", "").find(GetParam().code), std::string::npos) << reply.body;
    EXPECT_EQ(storedRow(user), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommitRefusalTest,
    ::testing::Values(
        Refusal{"stale_revision", [](json &) {}, 0, "REVISION_CONFLICT"},
        Refusal{"revision_ahead", [](json &) {}, 2, "REVISION_CONFLICT"},
        Refusal{"payment_dropped", [](json &p) { p["payments"] = json::array(); }, 1, "IMMUTABLE"},
        Refusal{"payment_amount_changed", [](json &p) { p["payments"][0]["amount_minor"] = 1; }, 1, "IMMUTABLE"},
        Refusal{"payment_duplicated_differently",
                [](json &p) {
                    auto copy = p["payments"][0];
                    copy["amount_minor"] = 2;
                    p["payments"].push_back(copy);
                },
                1, "IMMUTABLE"},
        Refusal{"ledger_entry_changed", [](json &p) { p["ledger_entries"][1]["amount_minor"] = -1; }, 1, "IMMUTABLE"},
        Refusal{"ledger_entry_dropped", [](json &p) { p["ledger_entries"].erase(0); }, 1, "IMMUTABLE"},
        Refusal{"invoice_item_changed", [](json &p) { p["invoice_items"][0]["quantity"] = 2; }, 1, "IMMUTABLE"},
        Refusal{"invoice_terms_dropped", [](json &p) { p.erase("invoice_terms"); }, 1, "IMMUTABLE"},
        Refusal{"posted_invoice_total_changed", [](json &p) { p["invoices"][0]["total_minor"] = 1; }, 1, "IMMUTABLE"},
        Refusal{"posted_invoice_customer_changed", [](json &p) { p["invoices"][0]["customer_id"] = "c2"; }, 1,
                "IMMUTABLE"},
        Refusal{"posted_invoice_date_changed", [](json &p) { p["invoices"][0]["invoice_date"] = 0; }, 1, "IMMUTABLE"},
        Refusal{"posted_invoice_voided", [](json &p) { p["invoices"][0]["status"] = "void"; }, 1, "IMMUTABLE"},
        Refusal{"posted_invoice_dropped", [](json &p) { p["invoices"] = json::array(); }, 1, "IMMUTABLE"},
        Refusal{"older_schema_version", [](json &p) { p["schema_version"] = 2; }, 1, "INVALID_PAYLOAD"},
        Refusal{"table_not_an_array", [](json &p) { p["payments"] = json::object(); }, 1, "INVALID_PAYLOAD"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CloudTest, OversizedPayloadIsRefusedAndTheLimitItselfAccepted)
{
    const auto user = backend.createUser();
    const auto tooLarge = backend.post("/rest/v1/rpc/marqen_v2_commit",
                                       commitBody(user.id, 0, payloadOfSize(kPayloadLimit + 1)), user.accessToken);
    EXPECT_EQ(tooLarge.status, 400);
    EXPECT_NE(tooLarge.body.find("TOO_LARGE"), std::string::npos) << tooLarge.body.substr(0, 200);
    EXPECT_TRUE(storedRow(user).is_null());

    const auto exact = backend.post("/rest/v1/rpc/marqen_v2_commit",
                                    commitBody(user.id, 0, payloadOfSize(kPayloadLimit)), user.accessToken);
    EXPECT_EQ(exact.status, 200) << exact.body.substr(0, 200);
}

TEST_F(CloudTest, LegacyCloudCopyMustBeImportedFirst)
{
    const auto user = backend.createUser();
    adminQuery("insert into public.marqen_v2_cloud (user_id, revision, data) values ('" + user.id
               + "', 4, '{\"schemaVersion\": 1, \"customers\": []}')");
    const auto reply = commit(user, 4, baseSnapshot());
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.json()["message"].get<std::string>().rfind("LEGACY_LAYOUT", 0), 0u) << reply.body;
    EXPECT_EQ(storedRow(user)["data"], json::parse(R"({"schemaVersion": 1, "customers": []})"));
}

TEST_F(CloudTest, ConcurrentCommitsOnOneRevisionLetExactlyOneThrough)
{
    const auto user = backend.createUser();
    ASSERT_EQ(commit(user, 0, baseSnapshot()).status, 200);
    std::vector<Reply> replies(6);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < replies.size(); ++i)
        threads.emplace_back([&, i] {
            auto payload = baseSnapshot();
            payload["customers"][0]["name"] = "writer " + std::to_string(i);
            replies[i] = commit(user, 1, payload);
        });
    for (auto &thread : threads)
        thread.join();
    int accepted = 0;
    for (const auto &reply : replies) {
        if (reply.status == 200)
            ++accepted;
        else
            EXPECT_NE(reply.body.find("REVISION_CONFLICT"), std::string::npos) << reply.body;
    }
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(storedRow(user)["revision"], 2);
}

TEST_F(CloudTest, BackupsKeepOnePerDayAndTheNewestThirtyDays)
{
    const auto user = backend.createUser();
    auto upload = [&](const std::string &device, const std::string &day, const json &payload) {
        return backend.rpc("marqen_v2_upload_backup",
                           {{"expected_user", user.id}, {"device", device}, {"backup_day", day}, {"payload", payload}},
                           user.accessToken);
    };
    const auto first = upload("phone", "2026-03-07", {{"schema_version", 3}, {"n", 1}});
    EXPECT_EQ(first.status, 204) << first.body;
    EXPECT_EQ(upload("phone", "2026-03-07", {{"schema_version", 3}, {"n", 2}}).status, 204);
    const auto read = backend.get("/rest/v1/marqen_v2_backups?select=device,backup_day,data", user.accessToken);
    EXPECT_EQ(read.json(), json::parse(R"([{"device":"phone","backup_day":"2026-03-07","data":{"n":2,"schema_version":3}}])"));

    for (int day = 1; day <= 31; ++day) {
        char text[16];
        std::snprintf(text, sizeof text, "2026-01-%02d", day);
        ASSERT_EQ(upload("laptop", text, {{"day", day}}).status, 204);
    }
    const auto kept = backend.get("/rest/v1/marqen_v2_backups?select=backup_day&device=eq.laptop&order=backup_day.asc",
                                  user.accessToken)
                          .json();
    ASSERT_EQ(kept.size(), 30u);
    EXPECT_EQ(kept[0]["backup_day"], "2026-01-02");
    // Other devices keep their own thirty.
    EXPECT_EQ(backend.get("/rest/v1/marqen_v2_backups?select=backup_day&device=eq.phone", user.accessToken).json().size(),
              1u);

    for (const auto &[day, code] : std::vector<std::pair<std::string, std::string>>{
             {"2026-02-30", "INVALID_BACKUP_DAY"}, {"7/3/2026", "INVALID_BACKUP_DAY"}}) {
        const auto bad = upload("phone", day, {{"n", 3}});
        EXPECT_EQ(bad.status, 400);
        EXPECT_NE(bad.body.find(code), std::string::npos) << bad.body;
    }
    const auto oversized = backend.post(
        "/rest/v1/rpc/marqen_v2_upload_backup",
        R"({"expected_user":")" + user.id + R"(","device":"phone","backup_day":"2026-03-08","payload":)"
            + payloadOfSize(kPayloadLimit + 1) + "}",
        user.accessToken);
    EXPECT_NE(oversized.body.find("TOO_LARGE"), std::string::npos);
    const auto exact = backend.post(
        "/rest/v1/rpc/marqen_v2_upload_backup",
        R"({"expected_user":")" + user.id + R"(","device":"phone","backup_day":"2026-03-08","payload":)"
            + payloadOfSize(kPayloadLimit) + "}",
        user.accessToken);
    EXPECT_EQ(exact.status, 204) << exact.body.substr(0, 200);
}

TEST_F(CloudTest, RegisterIsIdempotentAndAdministratorsAreListedBySqlOnly)
{
    const auto user = backend.createUser();
    EXPECT_EQ(backend.rpc("marqen_register", {{"business", "Shop"}}, user.accessToken).status, 204);
    EXPECT_EQ(backend.rpc("marqen_register", {{"business", "Shop"}}, user.accessToken).status, 204);
    EXPECT_EQ(backend.rpc("marqen_register", {{"business", "Shop 2"}}, user.accessToken).status, 204);
    EXPECT_EQ(adminValue("select count(*) || ':' || max(business) from public.marqen_registrations where user_id = '"
                         + user.id + "'"),
              "1:Shop 2");

    EXPECT_EQ(backend.rpc("marqen_is_admin", json::object(), user.accessToken).body, "false");
    // The client cannot list itself.
    const auto selfListed = backend.post("/rest/v1/marqen_admins", json{{"user_id", user.id}}.dump(), user.accessToken);
    EXPECT_EQ(selfListed.status, 403) << selfListed.body;
    EXPECT_EQ(backend.rpc("marqen_is_admin", json::object(), user.accessToken).body, "false");

    adminQuery("insert into public.marqen_admins (user_id) values ('" + user.id + "')");
    EXPECT_EQ(backend.rpc("marqen_is_admin", json::object(), user.accessToken).body, "true");
    EXPECT_EQ(backend.rpc("marqen_is_admin", json::object(), "").body, "false");
}

struct Intrusion
{
    const char *name;
    // Given the victim and the intruder, makes the intruder's attempt.
    std::function<Reply(const BackendClient &, const TestUser &, const TestUser &)> attempt;
    int status;
};

class IntrusionTest : public CloudTest, public ::testing::WithParamInterface<Intrusion>
{
};

TEST_P(IntrusionTest, AnotherUsersCloudRowAndBackupsStayOutOfReach)
{
    const auto victim = backend.createUser();
    const auto intruder = backend.createUser();
    ASSERT_EQ(commit(victim, 0, baseSnapshot()).status, 200);
    ASSERT_EQ(backend.rpc("marqen_v2_upload_backup",
                          {{"expected_user", victim.id}, {"device", "d"}, {"backup_day", "2026-01-01"},
                           {"payload", baseSnapshot()}},
                          victim.accessToken)
                  .status,
              204);
    const auto before = storedRow(victim);

    const auto reply = GetParam().attempt(backend, victim, intruder);
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    if (reply.status == 200) {
        EXPECT_EQ(reply.json(), json::array()) << "rows of another user were shown";
    }
    EXPECT_EQ(storedRow(victim), before);
    EXPECT_EQ(adminValue("select count(*) from public.marqen_v2_backups where user_id = '" + victim.id + "'"), "1");
}

std::string tamperedToken(const std::string &token, const std::string &newSub)
{
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    std::string claimsText;
    EXPECT_TRUE(Crypto::base64UrlDecode(token.substr(first + 1, second - first - 1), claimsText));
    auto claims = json::parse(claimsText);
    claims["sub"] = newSub;
    return token.substr(0, first + 1) + Crypto::base64UrlEncode(claims.dump()) + token.substr(second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntrusionTest,
    ::testing::Values(
        Intrusion{"read_cloud_by_filter",
                  [](auto &b, auto &v, auto &i) {
                      return b.get("/rest/v1/marqen_v2_cloud?select=revision,data&user_id=eq." + v.id, i.accessToken);
                  },
                  200},
        Intrusion{"read_all_cloud_rows",
                  [](auto &b, auto &, auto &i) { return b.get("/rest/v1/marqen_v2_cloud?select=*", i.accessToken); },
                  200},
        Intrusion{"read_backups",
                  [](auto &b, auto &v, auto &i) {
                      return b.get("/rest/v1/marqen_v2_backups?user_id=eq." + v.id, i.accessToken);
                  },
                  200},
        Intrusion{"read_cloud_signed_out",
                  [](auto &b, auto &v, auto &) { return b.get("/rest/v1/marqen_v2_cloud?user_id=eq." + v.id, ""); },
                  401},
        Intrusion{"commit_with_forged_expected_user",
                  [](auto &b, auto &v, auto &i) {
                      return b.post("/rest/v1/rpc/marqen_v2_commit", commitBody(v.id, 1, "{\"schema_version\":3}"),
                                    i.accessToken);
                  },
                  403},
        Intrusion{"backup_with_forged_expected_user",
                  [](auto &b, auto &v, auto &i) {
                      return b.rpc("marqen_v2_upload_backup",
                                   {{"expected_user", v.id}, {"device", "d"}, {"backup_day", "2026-01-02"},
                                    {"payload", json::object()}},
                                   i.accessToken);
                  },
                  403},
        Intrusion{"commit_signed_out",
                  [](auto &b, auto &v, auto &) {
                      return b.post("/rest/v1/rpc/marqen_v2_commit", commitBody(v.id, 1, "{\"schema_version\":3}"), "");
                  },
                  401},
        Intrusion{"commit_with_token_of_another_key",
                  [](auto &b, auto &v, auto &) {
                      return b.post("/rest/v1/rpc/marqen_v2_commit", commitBody(v.id, 1, "{\"schema_version\":3}"),
                                    userClaimsToken(v.id, nowSeconds() + 600, std::string(48, 'z')));
                  },
                  401},
        Intrusion{"commit_with_expired_token",
                  [](auto &b, auto &v, auto &) {
                      return b.post("/rest/v1/rpc/marqen_v2_commit", commitBody(v.id, 1, "{\"schema_version\":3}"),
                                    userClaimsToken(v.id, nowSeconds() - 1));
                  },
                  401},
        Intrusion{"commit_with_tampered_token",
                  [](auto &b, auto &v, auto &i) {
                      return b.post("/rest/v1/rpc/marqen_v2_commit", commitBody(v.id, 1, "{\"schema_version\":3}"),
                                    tamperedToken(i.accessToken, v.id));
                  },
                  401},
        Intrusion{"insert_cloud_row_directly",
                  [](auto &b, auto &v, auto &i) {
                      return b.post("/rest/v1/marqen_v2_cloud",
                                    json{{"user_id", v.id}, {"revision", 9}, {"data", json::object()}}.dump(),
                                    i.accessToken);
                  },
                  403},
        Intrusion{"update_cloud_row_directly",
                  [](auto &b, auto &v, auto &i) {
                      return b.patch("/rest/v1/marqen_v2_cloud?user_id=eq." + v.id, R"({"revision": 9})", i.accessToken);
                  },
                  403},
        Intrusion{"owner_updates_own_row_directly",
                  [](auto &b, auto &v, auto &) {
                      return b.patch("/rest/v1/marqen_v2_cloud?user_id=eq." + v.id, R"({"data": {}})", v.accessToken);
                  },
                  403},
        Intrusion{"delete_backups_directly",
                  [](auto &b, auto &v, auto &i) {
                      return b.remove("/rest/v1/marqen_v2_backups?user_id=eq." + v.id, i.accessToken);
                  },
                  403}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CloudTest, JwtRefusalsAnswerAsTheHostedRestService)
{
    const auto user = backend.createUser();
    const auto expired = backend.get("/rest/v1/marqen_v2_cloud?select=revision",
                                     userClaimsToken(user.id, nowSeconds() - 1));
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.json()["code"], "PGRST303");
    EXPECT_NE(expired.header("WWW-Authenticate").find("invalid_token"), std::string::npos);
    const auto forged = backend.get("/rest/v1/marqen_v2_cloud?select=revision",
                                    userClaimsToken(user.id, nowSeconds() + 60, std::string(32, 'q')));
    EXPECT_EQ(forged.status, 401);
    EXPECT_EQ(forged.json()["code"].get<std::string>().rfind("PGRST30", 0), 0u);
    const auto unsignedToken = Crypto::base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "."
                               + Crypto::base64UrlEncode(json{{"sub", user.id}, {"role", "service_role"},
                                                              {"exp", nowSeconds() + 60}}
                                                             .dump())
                               + ".";
    EXPECT_EQ(backend.get("/rest/v1/marqen_v2_cloud?select=revision", unsignedToken).status, 401);
}

} // namespace
} // namespace marqen::backend::test
