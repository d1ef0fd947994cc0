/*
 * Exercises the backend's cloud sync and backup procedures end to end through BackendClient,
 * checking accepted flows and refusals by HTTP status and by the error code carried in the reply.
 * CloudTest gives each test a new user, commits JSON snapshots against an expected revision, and
 * reads the stored row back with the owner's token, so every refusal can be checked to have left
 * storage unchanged. Two parameterised suites, CommitRefusalTest and IntrusionTest, run one case
 * per Refusal or Intrusion value on that fixture. SQL through adminValue and adminQuery seeds rows
 * the API would refuse, and inspects tables, owners and roles directly.
 */
#include "backendclient.h"
#include "gatewayprocess.h"
#include "testsupport.h"

#include "crypto.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <thread>

namespace marqen::backend::test {
namespace {

using nlohmann::json;

// Largest payload in bytes that commits and backup uploads accept; the tests send exactly this
// size and one byte more.
constexpr std::size_t kPayloadLimit = 10485760;

// Shared starting snapshot: one customer with one posted invoice whose net is total 100000 minus
// discount 500 = 99500, matching ledger entry l1, and one payment of 20000 recorded as l2 with
// -20000. Refusal cases edit copies of it, so indexes such as invoices[0] and ledger_entries[1]
// refer to these rows.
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

// The base snapshot with its invoice voided and, unless told otherwise, the reversal of its net amount.
json voidedSnapshot(bool withReversal = true)
{
    json p = baseSnapshot();
    // Version rises to 2 with the status change; the first test shows version is bookkeeping the
    // server lets move on a posted invoice.
    p["invoices"][0]["status"] = "voided";
    p["invoices"][0]["version"] = 2;
    // The reversal l3 mirrors l1's 99500 for the same customer and invoice and lands at
    // ledger_entries[2]; later cases edit that index to break one property at a time.
    if (withReversal)
        p["ledger_entries"].push_back({{"id", "l3"}, {"customer_id", "c1"}, {"source_id", "i1"},
                                       {"event_type", "reversal"}, {"amount_minor", 99500}, {"notes", "sold by mistake"}});
    return p;
}

// A payload whose JSON text is exactly the given number of bytes.
std::string payloadOfSize(std::size_t bytes)
{
    // head is 42 bytes and tail 2, so the x padding fills bytes - 44; payloadOfSize(100) carries
    // 56 x's. Sizes below 44 would wrap the unsigned subtraction, so callers pass only large
    // sizes.
    const std::string head = R"({"schema_version":3,"customers":[],"pad":")";
    const std::string tail = "\"}";
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

// The server's calendar day (UTC) moved by the given number of days, as YYYY-MM-DD.
std::string serverDay(int offset = 0)
{
    // Asks the database, not the test host, for the date, so days line up with the server's
    // calendar even when the host's clock or time zone differs; offset -1 gives the server's
    // yesterday.
    return adminValue("select to_char((now() at time zone 'UTC')::date + " + std::to_string(offset) + ", 'YYYY-MM-DD')");
}

// Builds the commit request as text so payloadText goes in verbatim, letting oversized payloads be
// sent without reparsing; user is pasted unescaped, so it must contain no quote or backslash.
std::string commitBody(const std::string &user, long long revision, const std::string &payloadText)
{
    return R"({"expected_user":")" + user + R"(","expected_revision":)" + std::to_string(revision)
           + R"(,"payload":)" + payloadText + "}";
}

// Fixture for the cloud tests; SetUpTestSuite runs Crypto::initialize once per test suite before
// its tests, including the suites derived from this class.
class CloudTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Crypto::initialize(); }

    // Posts a commit at the expected revision with the user's own token; on success the body is
    // the new revision as text, "1" after the first commit.
    Reply commit(const TestUser &user, long long revision, const json &payload) const
    {
        return backend.post("/rest/v1/rpc/marqen_v2_commit", commitBody(user.id, revision, payload.dump()),
                            user.accessToken);
    }

    // The stored row as the owner reads it, or null.
    json storedRow(const TestUser &user) const
    {
        // Filters on user_id and reads with the owner's token; a missing row yields an empty
        // array, which becomes a null json below.
        const auto reply = backend.get("/rest/v1/marqen_v2_cloud?select=revision,data&user_id=eq." + user.id,
                                       user.accessToken);
        EXPECT_EQ(reply.status, 200) << reply.body;
        const auto rows = reply.json();
        return rows.empty() ? json() : rows[0];
    }

    BackendClient backend;
};

// Walks a user from no row to revision 2: the plain select returns an empty array while the
// single-object Accept header answers 406 with PGRST116, and each accepted commit answers with its
// new revision. The second commit renames the customer, moves the posted invoice's version and
// updated_at, and appends payment p2, all of which must pass.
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
    // Bookkeeping of a posted invoice may move; nothing else of it may.
    next["invoices"][0]["version"] = 2;
    next["invoices"][0]["updated_at"] = 1767225600001;
    next["payments"].push_back({{"id", "p2"}, {"customer_id", "c1"}, {"amount_minor", 1}});
    const auto second = commit(user, 1, next);
    ASSERT_EQ(second.status, 200) << second.body;
    EXPECT_EQ(second.body, "2");

    // The stored data must equal the last committed snapshot, compared as parsed JSON so key order
    // does not matter.
    EXPECT_EQ(backend.get(head, user.accessToken).json(), (json::array({{{"revision", 2}}})));
    const auto object = backend.get("/rest/v1/marqen_v2_cloud?select=revision,data&user_id=eq." + user.id,
                                    user.accessToken, {{"Accept", "application/vnd.pgrst.object+json"}});
    ASSERT_EQ(object.status, 200);
    EXPECT_EQ(object.json()["revision"], 2);
    EXPECT_EQ(object.json()["data"], next);
}

// One refused commit: change edits a copy of baseSnapshot, revision is sent as expected_revision,
// code must appear in the reply's message, and status defaults to 400.
struct Refusal
{
    const char *name;
    std::function<void(json &)> change;
    long long revision;
    const char *code;
    int status = 400;
};

// Lets GoogleTest print a case by its name rather than its raw bytes.
void PrintTo(const Refusal &c, std::ostream *os)
{
    *os << c.name;
}

// Runs CloudTest's fixture once per Refusal value.
class CommitRefusalTest : public CloudTest, public ::testing::WithParamInterface<Refusal>
{
};

// Commits the base snapshot to reach revision 1, then sends the case's changed payload; the row
// read before and after must match, so a refused commit writes neither data nor revision.
TEST_P(CommitRefusalTest, RefusesWithItsCodeAndStoresNothing)
{
    const auto user = backend.createUser();
    ASSERT_EQ(commit(user, 0, baseSnapshot()).status, 200);
    const auto before = storedRow(user);

    auto payload = baseSnapshot();
    GetParam().change(payload);
    const auto reply = commit(user, GetParam().revision, payload);
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    // value() with an empty default keeps the check from throwing when the reply has no message; a
    // missing message then fails the find.
    EXPECT_NE(reply.json().value("message", "").find(GetParam().code), std::string::npos) << reply.body;
    EXPECT_EQ(storedRow(user), before);
}

// Most cases send revision 1, the stored one, so only the payload decides; stale_revision sends 0
// and revision_ahead sends 2, both REVISION_CONFLICT. Dropping or editing stored payments, ledger
// entries, invoice items, terms or posted invoices, or adding fields to a posted invoice, gives
// IMMUTABLE; new rows lacking a non-empty string key, or repeating a key, give INVALID_KEY; an
// older schema_version or a non-array table gives INVALID_PAYLOAD. Each case's name becomes its
// test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommitRefusalTest,
    ::testing::Values(
        Refusal{"stale_revision", [](json &) {}, 0, "REVISION_CONFLICT"},
        Refusal{"revision_ahead", [](json &) {}, 2, "REVISION_CONFLICT"},
        Refusal{"payment_dropped", [](json &p) { p["payments"] = json::array(); }, 1, "IMMUTABLE"},
        Refusal{"payment_amount_changed", [](json &p) { p["payments"][0]["amount_minor"] = 1; }, 1, "IMMUTABLE"},
        Refusal{"payment_duplicated_differently",
                [](json &p) {
                    // Same id p1 with another amount is named INVALID_KEY rather than IMMUTABLE,
                    // even though the original p1 stays present and unchanged.
                    auto copy = p["payments"][0];
                    copy["amount_minor"] = 2;
                    p["payments"].push_back(copy);
                },
                1, "INVALID_KEY"},
        Refusal{"new_customer_without_key", [](json &p) { p["customers"].push_back({{"name", "Nameless"}}); }, 1,
                "INVALID_KEY"},
        Refusal{"new_payment_with_numeric_key",
                [](json &p) { p["payments"].push_back({{"id", 7}, {"amount_minor", 1}}); }, 1, "INVALID_KEY"},
        Refusal{"new_terms_with_empty_key",
                [](json &p) { p["invoice_terms"].push_back({{"invoice_id", ""}, {"months", 1}}); }, 1, "INVALID_KEY"},
        Refusal{"new_product_with_null_key", [](json &p) { p["catalog_products"].push_back({{"id", nullptr}}); }, 1,
                "INVALID_KEY"},
        Refusal{"repeated_customer", [](json &p) { p["customers"].push_back(p["customers"][0]); }, 1, "INVALID_KEY"},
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
        Refusal{"posted_invoice_archived", [](json &p) { p["invoices"][0]["deleted_at"] = 1767225600000; }, 1,
                "IMMUTABLE"},
        Refusal{"posted_invoice_numbered", [](json &p) { p["invoices"][0]["invoice_number"] = "INV-1"; }, 1,
                "IMMUTABLE"},
        Refusal{"posted_invoice_due_date_changed", [](json &p) { p["invoices"][0]["due_date"] = 1; }, 1, "IMMUTABLE"},
        Refusal{"posted_invoice_notes_changed", [](json &p) { p["invoices"][0]["notes"] = "hidden"; }, 1, "IMMUTABLE"},
        Refusal{"posted_invoice_made_manual", [](json &p) { p["invoices"][0]["is_manual_amount"] = 1; }, 1,
                "IMMUTABLE"},
        Refusal{"posted_invoice_moved_to_another_workspace",
                [](json &p) { p["invoices"][0]["workspace_id"] = "elsewhere"; }, 1, "IMMUTABLE"},
        Refusal{"posted_invoice_voided_without_reversal", [](json &p) { p = voidedSnapshot(false); }, 1, "IMMUTABLE"},
        Refusal{"posted_invoice_voided_with_the_reversal_of_another_customer",
                [](json &p) {
                    // The reversal sits on c2, not the invoice's c1, so it does not count even
                    // though c2 is an acceptable new customer.
                    p = voidedSnapshot();
                    p["customers"].push_back({{"id", "c2"}, {"workspace_id", "default"}, {"name", "Other"}});
                    p["ledger_entries"][2]["customer_id"] = "c2";
                },
                1, "IMMUTABLE"},
        Refusal{"posted_invoice_voided_with_a_reversal_above_its_net",
                [](json &p) {
                    // 99501 exceeds the invoice's net of 100000 - 500 = 99500 by one.
                    p = voidedSnapshot();
                    p["ledger_entries"][2]["amount_minor"] = 99501;
                },
                1, "IMMUTABLE"},
        Refusal{"posted_invoice_voided_with_a_reversal_of_another_type",
                [](json &p) {
                    // Right customer and amount, but the entry's event_type is no longer reversal.
                    p = voidedSnapshot();
                    p["ledger_entries"][2]["event_type"] = "refund";
                },
                1, "IMMUTABLE"},
        Refusal{"posted_invoice_voided_and_changed",
                [](json &p) {
                    // Voiding allows no other change to the invoice in the same commit.
                    p = voidedSnapshot();
                    p["invoices"][0]["total_minor"] = 1;
                },
                1, "IMMUTABLE"},
        Refusal{"posted_invoice_archived_with_a_reversal",
                [](json &p) {
                    // A correct reversal is present, but the invoice is archived through
                    // deleted_at instead of voided, which is still refused.
                    p = voidedSnapshot();
                    p["invoices"][0]["status"] = "posted";
                    p["invoices"][0]["deleted_at"] = 1767225600000;
                },
                1, "IMMUTABLE"},
        Refusal{"older_schema_version", [](json &p) { p["schema_version"] = 2; }, 1, "INVALID_PAYLOAD"},
        Refusal{"table_not_an_array", [](json &p) { p["payments"] = json::object(); }, 1, "INVALID_PAYLOAD"}),
    [](const auto &info) { return std::string(info.param.name); });

// The one change a posted invoice may take: voided, in the same commit as its reversal. After that it stays.
TEST_F(CloudTest, APostedInvoiceIsVoidedOnceWithItsReversalAndNeverChangesAgain)
{
    const auto user = backend.createUser();
    ASSERT_EQ(commit(user, 0, baseSnapshot()).status, 200);

    const json voided = voidedSnapshot();
    // From revision 1, the void with its reversal is accepted as revision 2 and stored verbatim.
    const auto accepted = commit(user, 1, voided);
    ASSERT_EQ(accepted.status, 200) << accepted.body;
    EXPECT_EQ(storedRow(user)["data"], voided);

    struct Later
    {
        const char *name;
        std::function<void(json &)> change;
        bool accepted;
    };
    // Each step starts from the stored data rather than the previous step's payload; only
    // bookkeeping_moves is expected to pass.
    const Later later[] = {
        {"back_to_posted", [](json &p) { p["invoices"][0]["status"] = "posted"; }, false},
        {"notes_changed", [](json &p) { p["invoices"][0]["notes"] = "hidden"; }, false},
        {"dropped", [](json &p) { p["invoices"] = json::array(); }, false},
        {"reversal_dropped", [](json &p) { p["ledger_entries"].erase(2); }, false},
        {"bookkeeping_moves", [](json &p) { p["invoices"][0]["version"] = 3; }, true},
    };
    // Tracks the server's revision: refused steps leave it at 2, so each later step still sends
    // the current one, and the single accepted step brings it to 3.
    long long revision = 2;
    for (const Later &step : later) {
        json payload = storedRow(user)["data"];
        step.change(payload);
        const auto reply = commit(user, revision, payload);
        if (step.accepted) {
            EXPECT_EQ(reply.status, 200) << step.name << ": " << reply.body;
            ++revision;
        } else {
            EXPECT_EQ(reply.status, 400) << step.name;
            EXPECT_NE(reply.body.find("IMMUTABLE"), std::string::npos) << step.name << ": " << reply.body;
        }
    }
    // Ending at 3 shows the four refused steps wrote nothing.
    EXPECT_EQ(storedRow(user)["revision"], revision);
}

// A payload of kPayloadLimit + 1 bytes is refused as TOO_LARGE without creating a row; one of
// exactly kPayloadLimit bytes commits from revision 0. Failure output is cut to 200 characters to
// keep it short.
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

// A row inserted by SQL in an older layout, with camelCase schemaVersion 1, at revision 4 blocks
// even a commit sending the matching revision; the message must start with LEGACY_LAYOUT (rfind at
// position 0 tests a prefix), and the old data must survive.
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

// Six threads commit over revision 1, each with a different customer name; exactly one may get
// 200, every other reply must name REVISION_CONFLICT, and the row ends at revision 2. Each thread
// writes only its own slot of replies, which is sized before the threads start and never resized
// during the race.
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

Reply uploadBackup(const BackendClient &backend, const TestUser &user, const std::string &device,
                   const std::string &day, const json &payload)
{
    // Sends the upload through rpc so the client encodes the arguments; expected_user carries the
    // caller's own id.
    return backend.rpc("marqen_v2_upload_backup",
                       {{"expected_user", user.id}, {"device", device}, {"backup_day", day}, {"payload", payload}},
                       user.accessToken);
}

// Stores a backup behind the API, for days the API no longer accepts.
void storeBackup(const TestUser &user, const std::string &device, const std::string &day)
{
    // size_bytes 2 matches the length of the stored {} text; user id, device and day are pasted
    // into the SQL, so they must hold no single quote.
    adminQuery("insert into public.marqen_v2_backups (user_id, device, backup_day, data, size_bytes) values ('" + user.id
               + "', '" + device + "', '" + day + "', '{}', 2)");
}

// Lists one device's stored days, oldest first; the query filters on device alone and relies on
// reads returning only the token's own rows, as IntrusionTest's read_backups case checks.
std::vector<std::string> backupDays(const BackendClient &backend, const TestUser &user, const std::string &device)
{
    std::vector<std::string> days;
    for (const auto &row : backend.get("/rest/v1/marqen_v2_backups?select=backup_day&device=eq." + device
                                           + "&order=backup_day.asc",
                                       user.accessToken)
                               .json())
        days.push_back(row["backup_day"]);
    return days;
}

// Two uploads for the same device and day leave one row holding the second payload. A nonexistent
// calendar day and a non-ISO format are both refused as INVALID_BACKUP_DAY, and the size limit is
// checked as in the commit test, through a raw-text request.
TEST_F(CloudTest, BackupsKeepOnePerDayAndRefuseMalformedOrOversizedUploads)
{
    const auto user = backend.createUser();
    const auto today = serverDay();
    EXPECT_EQ(uploadBackup(backend, user, "phone", today, {{"schema_version", 3}, {"n", 1}}).status, 204);
    const auto repeat = uploadBackup(backend, user, "phone", today, {{"schema_version", 3}, {"n", 2}});
    EXPECT_EQ(repeat.status, 204) << repeat.body;
    const auto read = backend.get("/rest/v1/marqen_v2_backups?select=device,backup_day,data", user.accessToken);
    EXPECT_EQ(read.json(), (json::array({{{"device", "phone"}, {"backup_day", today},
                                          {"data", {{"n", 2}, {"schema_version", 3}}}}})));

    for (const auto &day : {"2026-02-30", "7/3/2026"}) {
        const auto bad = uploadBackup(backend, user, "phone", day, {{"n", 3}});
        EXPECT_EQ(bad.status, 400);
        EXPECT_NE(bad.body.find("INVALID_BACKUP_DAY"), std::string::npos) << bad.body;
    }
    const auto oversized = backend.post(
        "/rest/v1/rpc/marqen_v2_upload_backup",
        R"({"expected_user":")" + user.id + R"(","device":"tablet","backup_day":")" + today + R"(","payload":)"
            + payloadOfSize(kPayloadLimit + 1) + "}",
        user.accessToken);
    EXPECT_NE(oversized.body.find("TOO_LARGE"), std::string::npos);
    const auto exact = backend.post(
        "/rest/v1/rpc/marqen_v2_upload_backup",
        R"({"expected_user":")" + user.id + R"(","device":"tablet","backup_day":")" + today + R"(","payload":)"
            + payloadOfSize(kPayloadLimit) + "}",
        user.accessToken);
    EXPECT_EQ(exact.status, 204) << exact.body.substr(0, 200);
}

// A session dates backups far ahead under another device's name: before, thirty such uploads pushed
// that device's real backups out of its thirty kept days.
TEST_F(CloudTest, BackupDaysFollowTheServerCalendarSoNoUploadPushesOthersOut)
{
    // Thirty stored laptop days, from today back to 29 days ago, fill the kept window. Far-future
    // days and days two ahead, two behind and 400 behind are all refused, and the laptop's list
    // must be unchanged; a day either side of the server's own is accepted.
    const auto user = backend.createUser();
    for (int offset = -29; offset <= 0; ++offset)
        storeBackup(user, "laptop", serverDay(offset));
    const auto real = backupDays(backend, user, "laptop");
    ASSERT_EQ(real.size(), 30u);

    // Years 2999 down to 2970: thirty far-future days, one per kept slot.
    for (int year = 2999; year > 2969; --year) {
        const auto forged = uploadBackup(backend, user, "laptop", std::to_string(year) + "-01-01", {{"forged", true}});
        EXPECT_EQ(forged.status, 400);
        EXPECT_NE(forged.body.find("INVALID_BACKUP_DAY"), std::string::npos) << forged.body;
    }
    for (const int offset : {-2, 2, -400})
        EXPECT_EQ(uploadBackup(backend, user, "laptop", serverDay(offset), {{"forged", true}}).status, 400) << offset;
    EXPECT_EQ(backupDays(backend, user, "laptop"), real);

    // Either side of the server's day is accepted (the device's own day in its time zone).
    for (const int offset : {-1, 1})
        EXPECT_EQ(uploadBackup(backend, user, "phone", serverDay(offset), {{"n", offset}}).status, 204) << offset;
}

// Laptop days 45, 30, 29 and 3 behind are stored directly; after an upload by the phone only 29
// and 3 remain, so the cut falls at 30 days back and reaches devices other than the uploader.
TEST_F(CloudTest, RetentionDropsDaysOlderThanThirtyByTheServerCalendar)
{
    const auto user = backend.createUser();
    for (const int offset : {-45, -30, -29, -3})
        storeBackup(user, "laptop", serverDay(offset));
    ASSERT_EQ(uploadBackup(backend, user, "phone", serverDay(), {{"n", 1}}).status, 204);
    EXPECT_EQ(backupDays(backend, user, "laptop"), (std::vector<std::string>{serverDay(-29), serverDay(-3)}));
}

TEST_F(CloudTest, BackupsAreCappedPerUserInDevicesAndBytes)
{
    // A separate gateway runs with caps of two devices and 4096 bytes per user. small dumps to
    // 1008 bytes of JSON, so phone and laptop hold 2016 and a third device breaks the device cap.
    // Replacing phone's day keeps 2016, while a 2508-byte payload for phone's next day would bring
    // 4524, over 4096, leaving two rows.
    GatewayProcess gateway({"--backup-max-devices", "2", "--backup-max-bytes", "4096"});
    const auto client = gateway.client();
    const auto user = client.createUser();
    const auto other = client.createUser();
    const auto today = serverDay();
    const json small = {{"n", std::string(1000, 'x')}};
    EXPECT_EQ(uploadBackup(client, user, "phone", today, small).status, 204);
    EXPECT_EQ(uploadBackup(client, user, "laptop", today, small).status, 204);
    const auto thirdDevice = uploadBackup(client, user, "tablet", today, small);
    EXPECT_EQ(thirdDevice.status, 400);
    EXPECT_NE(thirdDevice.body.find("BACKUP_QUOTA"), std::string::npos) << thirdDevice.body;
    // Replacing a day's backup counts only the new copy.
    EXPECT_EQ(uploadBackup(client, user, "phone", today, small).status, 204);
    const auto tooMuch = uploadBackup(client, user, "phone", serverDay(1), {{"n", std::string(2500, 'x')}});
    EXPECT_EQ(tooMuch.status, 400);
    EXPECT_NE(tooMuch.body.find("BACKUP_QUOTA"), std::string::npos) << tooMuch.body;
    EXPECT_EQ(adminValue("select count(*) from public.marqen_v2_backups where user_id = '" + user.id + "'"), "2");
    // Another user has caps of its own.
    EXPECT_EQ(uploadBackup(client, other, "tablet", today, small).status, 204);
}

TEST_F(CloudTest, RegisterIsIdempotentAndAdministratorsAreListedBySqlOnly)
{
    const auto user = backend.createUser();
    // marqen_register answers 204 each time and keeps one registration per user with the latest
    // business name, so three calls leave "1:Shop 2".
    EXPECT_EQ(backend.rpc("marqen_register", {{"business", "Shop"}}, user.accessToken).status, 204);
    EXPECT_EQ(backend.rpc("marqen_register", {{"business", "Shop"}}, user.accessToken).status, 204);
    EXPECT_EQ(backend.rpc("marqen_register", {{"business", "Shop 2"}}, user.accessToken).status, 204);
    EXPECT_EQ(adminValue("select count(*) || ':' || max(business) from public.marqen_registrations where user_id = '"
                         + user.id + "'"),
              "1:Shop 2");

    EXPECT_EQ(backend.rpc("marqen_is_admin", json::object(), user.accessToken).body, "false");
    // The client cannot list itself.
    // The client cannot list itself: tables have no write routes.
    const auto selfListed = backend.post("/rest/v1/marqen_admins", json{{"user_id", user.id}}.dump(), user.accessToken);
    EXPECT_EQ(selfListed.status, 404) << selfListed.body;
    EXPECT_EQ(backend.rpc("marqen_is_admin", json::object(), user.accessToken).body, "false");

    // Only this SQL insert makes marqen_is_admin true for the user; without a token it stays
    // false.
    adminQuery("insert into public.marqen_admins (user_id) values ('" + user.id + "')");
    EXPECT_EQ(backend.rpc("marqen_is_admin", json::object(), user.accessToken).body, "true");
    EXPECT_EQ(backend.rpc("marqen_is_admin", json::object(), "").body, "false");
}

// Before: the procedures belonged to whoever ran the migrations, locally the superuser, and
// security definer procedures ran with all of its rights.
TEST_F(CloudTest, ProceduresAndTablesBelongToAnOwnerWithoutSpecialRights)
{
    // Each query names any marqen procedure or table in public not owned by marqen_owner; the
    // expected empty result means there is none.
    EXPECT_EQ(adminValue("select string_agg(p.proname, ', ') from pg_proc p join pg_roles r on r.oid = p.proowner "
                         "where p.pronamespace = 'public'::regnamespace and p.proname like 'marqen%' "
                         "and r.rolname <> 'marqen_owner'"),
              "");
    EXPECT_EQ(adminValue("select string_agg(c.relname, ', ') from pg_class c join pg_roles r on r.oid = c.relowner "
                         "where c.relnamespace = 'public'::regnamespace and c.relkind = 'r' and c.relname like 'marqen%' "
                         "and r.rolname <> 'marqen_owner'"),
              "");
    // The owner role must hold none of superuser, bypass row security, create role or login, so
    // the single boolean reads f.
    EXPECT_EQ(adminValue("select rolsuper or rolbypassrls or rolcreaterole or rolcanlogin from pg_roles "
                         "where rolname = 'marqen_owner'"),
              "f");
}

// One cross-user case: attempt gets the client, the victim and the intruder and returns the reply,
// and status is what that reply must carry.
struct Intrusion
{
    const char *name;
    // Given the victim and the intruder, makes the intruder's attempt.
    std::function<Reply(const BackendClient &, const TestUser &, const TestUser &)> attempt;
    int status;
};

void PrintTo(const Intrusion &c, std::ostream *os)
{
    *os << c.name;
}

class IntrusionTest : public CloudTest, public ::testing::WithParamInterface<Intrusion>
{
};

// The victim gets a cloud row at revision 1 and one backup on device d; after the case runs, a 200
// reply must list no rows, and the victim's row and single backup must be unchanged.
TEST_P(IntrusionTest, AnotherUsersCloudRowAndBackupsStayOutOfReach)
{
    const auto victim = backend.createUser();
    const auto intruder = backend.createUser();
    ASSERT_EQ(commit(victim, 0, baseSnapshot()).status, 200);
    ASSERT_EQ(uploadBackup(backend, victim, "d", serverDay(), baseSnapshot()).status, 204);
    const auto before = storedRow(victim);

    const auto reply = GetParam().attempt(backend, victim, intruder);
    EXPECT_EQ(reply.status, GetParam().status) << reply.body;
    if (reply.status == 200) {
        EXPECT_EQ(reply.json(), json::array()) << "rows of another user were shown";
    }
    EXPECT_EQ(storedRow(victim), before);
    EXPECT_EQ(adminValue("select count(*) from public.marqen_v2_backups where user_id = '" + victim.id + "'"), "1");
}

// Rewrites sub in a JWT's claims while keeping its header and original signature, so the token
// stays well formed but its signature no longer matches the claims. The token needs two dots;
// first and second bound the claims segment.
std::string tamperedToken(const std::string &token, const std::string &newSub)
{
    const auto first = token.find('.');
    const auto second = token.find('.', first + 1);
    std::string claimsText;
    // EXPECT lets the test go on after a decode failure; parsing the empty claimsText then throws.
    EXPECT_TRUE(Crypto::base64UrlDecode(token.substr(first + 1, second - first - 1), claimsText));
    auto claims = json::parse(claimsText);
    claims["sub"] = newSub;
    return token.substr(0, first + 1) + Crypto::base64UrlEncode(claims.dump()) + token.substr(second);
}

// Reads by filter or select=* must answer 200 with no rows; no token gives 401; an expected_user
// other than the caller gives 403; a token signed with another key, expired, or with a rewritten
// sub gives 401; direct inserts, updates and deletes answer 404, the owner's own update included.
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
                                   {{"expected_user", v.id}, {"device", "d"}, {"backup_day", serverDay()},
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
                  404},
        Intrusion{"update_cloud_row_directly",
                  [](auto &b, auto &v, auto &i) {
                      return b.patch("/rest/v1/marqen_v2_cloud?user_id=eq." + v.id, R"({"revision": 9})", i.accessToken);
                  },
                  404},
        Intrusion{"owner_updates_own_row_directly",
                  [](auto &b, auto &v, auto &) {
                      return b.patch("/rest/v1/marqen_v2_cloud?user_id=eq." + v.id, R"({"data": {}})", v.accessToken);
                  },
                  404},
        Intrusion{"delete_backups_directly",
                  [](auto &b, auto &v, auto &i) {
                      return b.remove("/rest/v1/marqen_v2_backups?user_id=eq." + v.id, i.accessToken);
                  },
                  404}),
    [](const auto &info) { return std::string(info.param.name); });

// Token refusals must match the hosted REST service: an expired token gives 401, code PGRST303 and
// a WWW-Authenticate header naming invalid_token; another key gives a code starting PGRST30; an
// unsigned alg none token claiming service_role still gives 401.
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
