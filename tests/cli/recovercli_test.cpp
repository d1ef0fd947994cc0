// marqen-cli check and recover, run as the separate program they are: a ledger whose own rules are broken, a
// damaged file reported without being moved, and the three ways on from it.
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"

#include "core/ledger/databaseservice.h"
#include "core/sync/syncservice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <ostream>
#include <nlohmann/json.hpp>

namespace marqen::test {
namespace {

using json = nlohmann::ordered_json;

// Adds --json, expects exit code 0 and parses stdout without exceptions, like the other CLI test
// helpers.
json ok(const QString &dir, const QStringList &arguments)
{
    const CliResult r = runCli(dir, QStringList{QStringLiteral("--json")} + arguments);
    EXPECT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
    return json::parse(r.out.toStdString(), nullptr, false);
}

// One customer with an installment invoice and a payment, written by the tool itself.
void fill(const QString &dir)
{
    // 1200 with 300 upfront over 3 months, then a 450 payment. That makes two payments in all, the
    // upfront one and the 450, and leaves 45000 minor units owed.
    const QString customer = QString::fromStdString(
        ok(dir, {QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("أحمد")})["id"].get<std::string>());
    ok(dir, {QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
             QStringLiteral("--total"), QStringLiteral("1,200"), QStringLiteral("--months"), QStringLiteral("3"),
             QStringLiteral("--upfront"), QStringLiteral("300"), QStringLiteral("--date"), QStringLiteral("2026-01-31")});
    ok(dir, {QStringLiteral("payment"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
             QStringLiteral("--amount"), QStringLiteral("450"), QStringLiteral("--date"), QStringLiteral("2026-03-01")});
}

// Returns an empty array when the file cannot be opened, so a missing file never equals damaged
// bytes that are not empty.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites the first 100 bytes, which in SQLite are the file header. The file is opened without
// truncation, so the rest of the file is kept. A failed open ends only this helper, through the
// ASSERT.
void damageHeader(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write(QByteArray(100, 'x'));
}

// One way of breaking the ledger's own rules. It holds the test name suffix, the SQL run directly
// on the database, and the rule name the check must report.
struct RuleBreak
{
    const char *name;
    const char *sql;
    const char *rule;
};

// Lets googletest print a case by its name instead of dumping its raw bytes.
void PrintTo(const RuleBreak &c, std::ostream *os)
{
    *os << c.name;
}

// Each statement goes around the tool and changes the database directly. The receipt-missing case
// deletes the entry of the largest payment only, and the orphan case adds one entry for each
// customer, which here is the single customer fill() created.
const RuleBreak kRuleBreaks[] = {
    {"ChargeEntryMissing", "DELETE FROM ledger_entries WHERE event_type = 'invoice_charge'", "invoice_charge"},
    {"ChargeEntryOfAnotherAmount",
     "UPDATE ledger_entries SET amount_minor = amount_minor + 1 WHERE event_type = 'invoice_charge'", "invoice_charge"},
    {"ReceiptEntryMissing",
     "DELETE FROM ledger_entries WHERE event_type = 'payment_receipt' AND source_id = "
     "(SELECT id FROM payments ORDER BY amount_minor DESC LIMIT 1)",
     "payment_receipt"},
    {"ReceiptOfAnotherCustomer",
     "UPDATE ledger_entries SET customer_id = 'someone-else' WHERE event_type = 'payment_receipt'", "payment_receipt"},
    {"EntryWithoutItsPayment",
     "INSERT INTO ledger_entries (id, workspace_id, customer_id, source_id, event_type, amount_minor, occurred_at, "
     "created_at) SELECT 'orphan', 'default', id, 'no-such-payment', 'payment_receipt', -100, 1, 1 FROM customers",
     "entry_source"},
    {"LineWithoutItsInvoice",
     "INSERT INTO invoice_items (id, invoice_id, description, created_at) VALUES ('l', 'no-such-invoice', 'x', 1)",
     "invoice_part"},
    {"OutboxPayloadUnreadable", "UPDATE sync_outbox SET payload_json = '{not json'", "outbox"},
    {"OutboxUnknownStatus", "UPDATE sync_outbox SET status = 'lost'", "outbox"},
    {"OutboxNamesAMissingRecord",
     "INSERT INTO sync_outbox (operation_id, workspace_id, entity_type, entity_id, operation_type, payload_json, "
     "created_at) VALUES ('op', 'default', 'payment', 'gone', 'create', '{}', 1)",
     "outbox"},
};

// A parameterised suite that runs the same test once for each entry of kRuleBreaks.
class CheckCliRules : public ::testing::TestWithParam<RuleBreak>
{
};

// The first check runs on the untouched ledger, which shows that fill() alone breaks no rule. Any
// fault found afterwards therefore comes from the injected SQL.
TEST_P(CheckCliRules, ABrokenRuleIsReportedWithItsRecordAndExitsNonZero)
{
    QTemporaryDir dir;
    fill(dir.path());
    const json clean = ok(dir.path(), {QStringLiteral("check")});
    EXPECT_EQ(clean["ok"], true);
    EXPECT_TRUE(clean["faults"].empty()) << clean.dump();
    {
        // The connection sits in its own block, so it is closed before the CLI opens the same
        // file.
        SQLite::Database c(dir.filePath(QStringLiteral("marqen.db")).toStdString(), SQLite::OPEN_READWRITE);
        c.exec(GetParam().sql);
    }
    const CliResult r = runCli(dir.path(), {QStringLiteral("--json"), QStringLiteral("check")});
    // With --json the report still goes to stdout, and the exit code 1 tells scripts that
    // something is at fault.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    const json report = json::parse(r.out.toStdString(), nullptr, false);
    ASSERT_TRUE(report.is_object()) << r.out.toStdString();
    EXPECT_EQ(report["ok"], false);
    ASSERT_FALSE(report["faults"].empty());
    // Other faults may be reported too. It is enough that one of them names the expected rule.
    bool named = false;
    for (const auto &fault : report["faults"])
        named = named || fault["rule"] == GetParam().rule;
    EXPECT_TRUE(named) << report.dump(2);
}

// Each instance is named after its case, for example Rules/CheckCliRules.ChargeEntryMissing/...
INSTANTIATE_TEST_SUITE_P(Rules, CheckCliRules, ::testing::ValuesIn(kRuleBreaks),
                         [](const ::testing::TestParamInfo<RuleBreak> &info) { return std::string(info.param.name); });

TEST(RecoverCli, ADamagedLedgerIsReportedAndLeftWhereItIs)
{
    QTemporaryDir dir;
    fill(dir.path());
    const QString ledger = dir.filePath(QStringLiteral("marqen.db"));
    damageHeader(ledger);
    const QByteArray damaged = bytesOf(ledger);

    // Without --json, "check" writes its report to stdout, while a ledger command refuses in
    // stderr in Arabic and points to "marqen-cli recover".
    const CliResult check = runCli(dir.path(), {QStringLiteral("check")});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains("The ledger file is damaged and cannot be read.")) << check.out.toStdString();
    const CliResult list = runCli(dir.path(), {QStringLiteral("customer"), QStringLiteral("list")});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_TRUE(list.err.contains(QStringLiteral("ملف الدفتر تالف ولا يمكن قراءته."))) << list.err.toStdString();
    EXPECT_TRUE(list.err.contains(QStringLiteral("marqen-cli recover"))) << list.err.toStdString();
    // Neither command may touch the damaged file. Its bytes stay the same and no *.damaged-* copy
    // appears next to it.
    EXPECT_EQ(bytesOf(ledger), damaged);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}).isEmpty());

    // A healthy ledger is not moved without being asked to.
    QTemporaryDir healthy;
    fill(healthy.path());
    // "recover" refuses with exit 1 when the ledger can be read, and the one customer is still
    // listed afterwards.
    const CliResult refused = runCli(healthy.path(), {QStringLiteral("recover"), QStringLiteral("--empty")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("is not damaged"))) << refused.err.toStdString();
    EXPECT_EQ(ok(healthy.path(), {QStringLiteral("customer"), QStringLiteral("list")}).size(), 1u);
}

TEST(RecoverCli, EmptyOrBackupFileEachEndWithAWorkingLedger)
{
    // The backup is exported once from a separate, healthy folder and used by the backup case of
    // the loop below.
    QTemporaryDir source;
    fill(source.path());
    const QString backupFile = source.filePath(QStringLiteral("backup.json"));
    ok(source.path(), {QStringLiteral("export-backup"), backupFile});

    // Each way starts from its own freshly filled and damaged folder, so the two cases do not
    // affect each other.
    for (const bool fromBackup : {false, true}) {
        QTemporaryDir dir;
        fill(dir.path());
        const QString ledger = dir.filePath(QStringLiteral("marqen.db"));
        damageHeader(ledger);
        const QByteArray damaged = bytesOf(ledger);
        const QStringList way = fromBackup ? QStringList{QStringLiteral("--from-backup"), backupFile}
                                           : QStringList{QStringLiteral("--empty")};
        const json recovered = ok(dir.path(), QStringList{QStringLiteral("recover")} + way);
        EXPECT_EQ(recovered["outcome"], fromBackup ? "imported" : "started_empty") << recovered.dump();
        EXPECT_EQ(recovered["settled"], true);
        // The damaged file is kept aside under a path the command reports, with its bytes
        // unchanged.
        ASSERT_EQ(recovered["kept"].size(), 1u) << recovered.dump();
        EXPECT_EQ(bytesOf(QString::fromStdString(recovered["kept"][0].get<std::string>())), damaged);

        EXPECT_EQ(ok(dir.path(), {QStringLiteral("check")})["ok"], true);
        // Starting empty leaves no customers, while the backup brings back the one that fill()
        // wrote.
        EXPECT_EQ(ok(dir.path(), {QStringLiteral("customer"), QStringLiteral("list")}).size(), fromBackup ? 1u : 0u);
        // Settled: a second recovery finds nothing to do.
        EXPECT_EQ(runCli(dir.path(), {QStringLiteral("recover"), QStringLiteral("--empty")}).exitCode, 1);
    }
}

// Needs the test backend from the environment, because the ledger is first synced to a real
// account.
TEST(RecoverCli, TheCloudCopyNeedsTheAccountAndThenComesBack)
{
    const backend::BackendConfig backend = BackendEnv::instance().config();
    QTemporaryDir dir;
    const QString email = uniqueEmail(QStringLiteral("recovercli"));
    QString ledger;
    {
        // The app instance lives only inside this block, so its database is closed before its file
        // is damaged.
        AppInstance device(dir.path(), backend);
        device.signUpNew(email);
        auto &database = device.registry().get<ledger::DatabaseService>();
        run(database.dao().createCustomer(QStringLiteral("من الكلاود"), std::nullopt, std::nullopt));
        // Syncing is retried for up to 15000 ms, until the customer has reached the cloud.
        ASSERT_TRUE(waitUntil([&] { return run(device.registry().get<sync::SyncService>().syncNow()); }, 15000));
        ledger = database.db()->path();
    }
    damageHeader(ledger);
    // The account's id is taken from the ledger's file name, with the extension and the "marqen_"
    // prefix removed.
    const QString account = QFileInfo(ledger).completeBaseName().mid(QStringLiteral("marqen_").size());
    const QStringList global = {QStringLiteral("--backend"), backend.url, QStringLiteral("--backend-key"), backend.key};

    // Without the account's sign-in the damaged file is kept aside, but the recovery stays open.
    const CliResult unsigned_ = runCli(dir.path(), global + QStringList{QStringLiteral("--account"), account,
                                                                         QStringLiteral("recover"),
                                                                         QStringLiteral("--from-cloud")});
    EXPECT_EQ(unsigned_.exitCode, 1) << unsigned_.out.toStdString();
    EXPECT_TRUE(unsigned_.out.contains("sign in first")) << unsigned_.out.toStdString();

    // This second attempt has the sign-in details but no --account. The details are cleared again
    // after the two commands that need them.
    qputenv("MARQEN_EMAIL", email.toUtf8());
    qputenv("MARQEN_PASSWORD", "secret-pass");
    const CliResult restored =
        runCli(dir.path(), global + QStringList{QStringLiteral("--json"), QStringLiteral("recover"),
                                                QStringLiteral("--from-cloud")});
    const CliResult listed = runCli(dir.path(), global + QStringList{QStringLiteral("--json"), QStringLiteral("customer"),
                                                                      QStringLiteral("list")});
    qunsetenv("MARQEN_EMAIL");
    qunsetenv("MARQEN_PASSWORD");
    ASSERT_EQ(restored.exitCode, 0) << restored.out.toStdString() << restored.err.toStdString();
    // This parse has exceptions on, so output that is not JSON fails the test here.
    EXPECT_EQ(json::parse(restored.out.toStdString())["outcome"], "restored");
    EXPECT_TRUE(QString::fromUtf8(listed.out).contains(QStringLiteral("من الكلاود"))) << listed.out.toStdString();
    // There is exactly one kept copy, even though recovery was attempted twice on this folder.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")}).size(), 1);
}

TEST(BackupVerifyCli, AFileIsCheckedAsAnImportWouldAndNothingIsWritten)
{
    // The backup is written from a filled folder, then checked from an empty one.
    QTemporaryDir dir;
    fill(dir.path());
    const QString file = dir.filePath(QStringLiteral("backup.json"));
    ok(dir.path(), {QStringLiteral("export-backup"), file});
    QTemporaryDir empty;
    // "backup-verify" reports what an import would bring: one customer, the two payments (upfront
    // and 450) and 45000 owed. The empty folder still lists no customers afterwards.
    const json passed = ok(empty.path(), {QStringLiteral("backup-verify"), file});
    EXPECT_EQ(passed["ok"], true);
    EXPECT_EQ(passed["customers"], 1);
    EXPECT_EQ(passed["payments"], 2);
    EXPECT_EQ(passed["balance_minor"], 45000);
    EXPECT_EQ(ok(empty.path(), {QStringLiteral("customer"), QStringLiteral("list")}).size(), 0u);

    // A backup whose charge entry is gone would be refused by an import, for the import's own reason.
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    json backup = json::parse(in.readAll().toStdString());
    in.close();
    // Removing the first invoice charge leaves the invoice's balance out of step with its ledger
    // entries. The iterator is not used after erase, because the loop breaks at once.
    json &entries = backup["ledger_entries"];
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if ((*it)["event_type"] == "invoice_charge") {
            entries.erase(it);
            break;
        }
    const QString broken = dir.filePath(QStringLiteral("broken.json"));
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(backup.dump()));
    out.close();
    // The refusal exits with 1 and gives the import's own Arabic message in stdout.
    const CliResult refused = runCli(empty.path(), {QStringLiteral("backup-verify"), broken});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(refused.out).contains(QStringLiteral("رصيد الفاتورة لا يطابق دفتر الحساب")))
        << refused.out.toStdString();
}

} // namespace
} // namespace marqen::test
