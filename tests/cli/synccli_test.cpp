// marqen-cli's merge of snapshot files and its sync run against the backend stand-in.
#include "support/authfixture.h"
#include "support/authtestbackend.h"

#include "core/ledger/databaseservice.h"
#include "core/sync/cloudsnapshot.h"
#include "core/sync/syncservice.h"
#include "core/base/waitfor.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using Json = nlohmann::ordered_json;
using sync::CloudSnapshot;

// Builds one customer row with every field the snapshot row carries. Version 0 and timestamps of 1
// keep rows built this way equal for the same id and name.
Json customer(const std::string &id, const std::string &name)
{
    return Json{{"id", id},         {"workspace_id", "default"}, {"name", name},      {"phone", nullptr},
                {"notes", nullptr}, {"version", 0},              {"created_at", 1},   {"updated_at", 1},
                {"deleted_at", nullptr}};
}

// Each merge writes the three snapshots into the temporary folder and passes them as base, local
// and cloud, in that order.
class MergeCliTest : public ::testing::Test
{
protected:
    // Each call overwrites a file of the same name, so consecutive merges in one test reuse
    // base.json, local.json and cloud.json. EXPECT is used instead of ASSERT because gtest's
    // ASSERT only works in functions returning void.
    QString write(const QString &name, const std::string &text)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.data(), qint64(text.size()));
        return path;
    }

    // The order of the paths is the merge's three-way order: common ancestor, this side, other
    // side.
    CliResult merge(const Json &base, const Json &local, const Json &cloud)
    {
        return runCli(dir.path(), {QStringLiteral("merge"), write(QStringLiteral("base.json"), base.dump()),
                                   write(QStringLiteral("local.json"), local.dump()),
                                   write(QStringLiteral("cloud.json"), cloud.dump())});
    }

    QTemporaryDir dir;
};

TEST_F(MergeCliTest, PrintsTheMergeOrSaysWhyNot)
{
    // Base holds customer "a". Local adds "b" and cloud renames "a" to "A2". The two changes touch
    // different records, so they merge cleanly.
    Json base = CloudSnapshot::empty();
    base["customers"].push_back(customer("a", "A"));
    Json local = base;
    local["customers"].push_back(customer("b", "B"));
    Json cloud = base;
    cloud["customers"][0]["name"] = "A2";

    const CliResult merged = merge(base, local, cloud);
    ASSERT_EQ(merged.exitCode, 0) << merged.err.toStdString();
    const Json out = Json::parse(merged.out.toStdString());
    // The expected result is cloud's rename plus local's new row. It is normalized before the
    // comparison with the printed output.
    Json expected = cloud;
    expected["customers"].push_back(customer("b", "B"));
    EXPECT_TRUE(CloudSnapshot::same(out, CloudSnapshot::normalize(expected))) << out.dump();

    // Both sides now rename the same record from "A": local to "A3", cloud to "A2". That is a
    // conflict, reported with exit code 3, nothing on stdout and a message naming the table.
    Json other = base;
    other["customers"][0]["name"] = "A3";
    const CliResult conflict = merge(base, other, cloud);
    EXPECT_EQ(conflict.exitCode, 3);
    EXPECT_TRUE(conflict.out.isEmpty());
    EXPECT_TRUE(conflict.err.contains(
        QStringLiteral("يوجد تعارض بين جهازين في سجل customers. التغييرات المحلية محفوظة؛ راجع السجل قبل المزامنة.")))
        << conflict.err.toStdString();

    // A ledger entry whose customer_id matches no customer makes local an invalid snapshot. Cloud
    // is the unchanged base, so the invalid data comes only from local.
    Json orphan = base;
    orphan["ledger_entries"].push_back(Json{{"id", "l"},
                                            {"workspace_id", "default"},
                                            {"customer_id", "nobody"},
                                            {"source_id", "x"},
                                            {"event_type", "invoice_charge"},
                                            {"amount_minor", 100},
                                            {"notes", nullptr},
                                            {"occurred_at", 1},
                                            {"created_at", 1}});
    // An invalid snapshot exits with 4, and the message names the missing customer.
    const CliResult invalid = merge(base, orphan, base);
    EXPECT_EQ(invalid.exitCode, 4);
    EXPECT_TRUE(invalid.err.contains(QStringLiteral("عميل مفقود"))) << invalid.err.toStdString();

    // The first file repeats the key "a". This text is rejected as malformed JSON, not merged with
    // one of the values kept.
    const CliResult malformed = runCli(dir.path(), {QStringLiteral("merge"), write(QStringLiteral("bad.json"), "{\"a\":1,\"a\":2}"),
                                                    write(QStringLiteral("l.json"), "{}"),
                                                    write(QStringLiteral("c.json"), "{}")});
    // Malformed input shares exit code 4 with an invalid snapshot, which distinguishes both from
    // the conflict code 3.
    EXPECT_EQ(malformed.exitCode, 4);
}

// A device signs up, creates a customer and uploads it. The CLI, using its own empty folder, must
// then pull that customer with a `sync`.
TEST(SyncCliTest, SyncsTheSignedInAccountsLedger)
{
    const backend::BackendConfig backend = BackendEnv::instance().config();
    QTemporaryDir deviceDir;
    AppInstance device(deviceDir.path(), backend);
    const QString email = uniqueEmail(QStringLiteral("synccli"));
    device.signUpNew(email);
    run(device.registry().get<ledger::DatabaseService>().dao().createCustomer(
        QStringLiteral("من البرنامج"), std::nullopt, std::nullopt));
    // syncNow is retried until it returns true, for at most 15000 ms.
    ASSERT_TRUE(waitUntil([&] { return run(device.registry().get<sync::SyncService>().syncNow()); }, 15000));

    QTemporaryDir cliDir;
    const QStringList global = {QStringLiteral("--backend"), backend.url, QStringLiteral("--backend-key"), backend.key};
    // Without a session or credentials in the environment, `sync` has no account to work for and
    // must fail.
    const CliResult refused = runCli(cliDir.path(), global + QStringList{QStringLiteral("sync")});
    EXPECT_NE(refused.exitCode, 0);

    qputenv("MARQEN_EMAIL", email.toUtf8());
    qputenv("MARQEN_PASSWORD", "secret-pass");
    // `pending` of 0 means nothing is left waiting to be sent after the run.
    const CliResult synced = runCli(cliDir.path(), global + QStringList{QStringLiteral("--json"), QStringLiteral("sync")});
    ASSERT_EQ(synced.exitCode, 0) << synced.err.toStdString();
    EXPECT_EQ(Json::parse(synced.out.toStdString()).at("pending"), 0);
    const CliResult listed =
        runCli(cliDir.path(), global + QStringList{QStringLiteral("--json"), QStringLiteral("customer"), QStringLiteral("list")});
    // The variables are removed before the assertion below, so a failing check does not leave them
    // set for later tests.
    qunsetenv("MARQEN_EMAIL");
    qunsetenv("MARQEN_PASSWORD");
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    // The name created by the device reaches the CLI's ledger through the sync above.
    EXPECT_TRUE(QString::fromUtf8(listed.out).contains(QStringLiteral("من البرنامج"))) << listed.out.toStdString();
}

// The command line as the second device: a conflict it runs into is listed and settled from there.
TEST(SyncCliTest, ListsAndSettlesConflicts)
{
    const backend::BackendConfig backend = BackendEnv::instance().config();
    QTemporaryDir deviceDir;
    AppInstance device(deviceDir.path(), backend);
    const QString email = uniqueEmail(QStringLiteral("conflictcli"));
    device.signUpNew(email);
    auto &dao = device.registry().get<ledger::DatabaseService>().dao();
    // The customer's id is reused below in the edit, the conflict id and the resolve command.
    const QString id = run(dao.createCustomer(QStringLiteral("الاسم الأول"), std::nullopt, std::nullopt));
    ASSERT_TRUE(run(device.registry().get<sync::SyncService>().syncNow()));

    QTemporaryDir cliDir;
    const QStringList global = {QStringLiteral("--backend"), backend.url, QStringLiteral("--backend-key"), backend.key};
    const auto cli = [&](QStringList arguments) { return runCli(cliDir.path(), global + arguments); };
    qputenv("MARQEN_EMAIL", email.toUtf8());
    qputenv("MARQEN_PASSWORD", "secret-pass");
    // The first CLI sync pulls the customer, so both sides start from the same version.
    ASSERT_EQ(cli({QStringLiteral("sync")}).exitCode, 0);
    // The CLI renames the customer only in its own ledger; it does not sync yet.
    ASSERT_EQ(cli({QStringLiteral("customer"), QStringLiteral("edit"), id, QStringLiteral("--name"),
                   QStringLiteral("تعديل السطر")})
                  .exitCode,
              0);
    // The device renames the same customer differently and syncs first, so the cloud holds the
    // device's name when the CLI syncs.
    run(dao.updateCustomer(id, QStringLiteral("تعديل البرنامج"), std::nullopt, std::nullopt));
    ASSERT_TRUE(run(device.registry().get<sync::SyncService>().syncNow()));

    // The CLI's sync now meets the two edits of one record and fails instead of overwriting either
    // one.
    const CliResult failed = cli({QStringLiteral("sync")});
    EXPECT_NE(failed.exitCode, 0);
    const CliResult listed = cli({QStringLiteral("--json"), QStringLiteral("conflicts")});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const Json list = Json::parse(listed.out.toStdString());
    ASSERT_EQ(list.size(), 1u) << list.dump();
    // A conflict's id is the table name and the row id joined by a colon. Its label shows the
    // CLI's own local name, and the cloud value of the first changed field is the device's name.
    EXPECT_EQ(list[0].at("id"), "customers:" + id.toStdString());
    EXPECT_EQ(list[0].at("label"), "تعديل السطر");
    // `money_record` is false because a customer is not a money record.
    EXPECT_EQ(list[0].at("money_record"), false);
    EXPECT_EQ(list[0].at("fields")[0].at("cloud"), "تعديل البرنامج");

    // Each row pairs arguments with the exit code they must produce. The first has no conflict id
    // and the second combines `--all` with `--keep both`; both must end with 2. The third names a
    // conflict that does not exist and must end with 1.
    const struct
    {
        QStringList arguments;
        int exitCode;
    } refusals[] = {
        {{QStringLiteral("resolve"), QStringLiteral("--keep"), QStringLiteral("cloud")}, 2},
        {{QStringLiteral("resolve"), QStringLiteral("--all"), QStringLiteral("--keep"), QStringLiteral("both")}, 2},
        {{QStringLiteral("resolve"), QStringLiteral("customers:nobody"), QStringLiteral("--keep"), QStringLiteral("mine")},
         1},
    };
    for (const auto &refusal : refusals)
        EXPECT_EQ(cli(refusal.arguments).exitCode, refusal.exitCode) << refusal.arguments.join(' ').toStdString();

    // Keeping the cloud side takes the device's name and clears the only conflict.
    const CliResult resolved = cli({QStringLiteral("--json"), QStringLiteral("resolve"),
                                    QStringLiteral("customers:") + id, QStringLiteral("--keep"), QStringLiteral("cloud")});
    ASSERT_EQ(resolved.exitCode, 0) << resolved.err.toStdString();
    EXPECT_EQ(Json::parse(resolved.out.toStdString()).at("conflicts_left"), 0);
    const CliResult none = cli({QStringLiteral("--json"), QStringLiteral("conflicts")});
    // An empty JSON array, not an error, is printed once nothing is left to settle.
    EXPECT_EQ(Json::parse(none.out.toStdString()), Json::array());
    const CliResult customers = cli({QStringLiteral("--json"), QStringLiteral("customer"), QStringLiteral("list")});
    qunsetenv("MARQEN_EMAIL");
    qunsetenv("MARQEN_PASSWORD");
    // After resolving with cloud, the CLI's ledger holds the device's name, not its own edit.
    EXPECT_TRUE(QString::fromUtf8(customers.out).contains(QStringLiteral("تعديل البرنامج"))) << customers.out.toStdString();
}

} // namespace
} // namespace marqen::test
