// export-backup and import-backup, run as the separate program they are: one ledger written out and read into a
// fresh data folder.
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marqen::test {
namespace {

using json = nlohmann::ordered_json;

// The ledger tables compared one by one between the exported source and the imported target.
const char *const kTables[] = {"customers", "product_categories", "catalog_products", "invoices",
                               "invoice_items", "payments", "invoice_terms", "ledger_entries"};

// Runs the program with --json on the given data folder and expects exit code 0; parse is called
// with exceptions off, so output that is not JSON gives a discarded value instead of throwing.
json ok(const QString &dir, const QStringList &arguments)
{
    const CliResult r = runCli(dir, QStringList{QStringLiteral("--json")} + arguments);
    EXPECT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
    return json::parse(r.out.toStdString(), nullptr, false);
}

TEST(BackupCli, ExportedLedgerImportsIntoAFreshDataFolderOnce)
{
    QTemporaryDir source;
    QTemporaryDir target;
    // The new customer's id from the JSON output is used for the invoice, the payment and the
    // final balance check.
    const QString customer = QString::fromStdString(
        ok(source.path(), {QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("أحمد")})["id"]
            .get<std::string>());
    // Worked numbers: a 1,200 total less 300 upfront and a later 450 payment leaves 450.00, the
    // net balance the review shows.
    ok(source.path(), {QStringLiteral("invoice"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
                       QStringLiteral("--total"), QStringLiteral("1,200"), QStringLiteral("--months"),
                       QStringLiteral("3"), QStringLiteral("--upfront"), QStringLiteral("300"), QStringLiteral("--date"),
                       QStringLiteral("2026-01-31")});
    ok(source.path(), {QStringLiteral("payment"), QStringLiteral("add"), QStringLiteral("--customer"), customer,
                       QStringLiteral("--amount"), QStringLiteral("450"), QStringLiteral("--date"),
                       QStringLiteral("2026-03-01")});

    const QString file = source.filePath(QStringLiteral("backup.json"));
    ok(source.path(), {QStringLiteral("export-backup"), file});
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const json backup = json::parse(written.readAll().toStdString());
    // The exported file must hold owner_id as null and the business profile as an object.
    EXPECT_EQ(backup["owner_id"], nullptr);
    EXPECT_TRUE(backup["business_profile"].is_object());

    // Without --yes only the review is shown.
    const CliResult review = runCli(target.path(), {QStringLiteral("import-backup"), file});
    EXPECT_EQ(review.exitCode, 0) << review.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(review.out).startsWith(QStringLiteral("عملاء: 1\nفواتير: 1\nدفعات: 2\nمنتجات: 0\nصافي الأرصدة: 450.00 ج.م")))
        << review.out.toStdString();
    // The review alone must change nothing: the target still lists no customers.
    EXPECT_EQ(ok(target.path(), {QStringLiteral("customer"), QStringLiteral("list")}).size(), 0u);

    const CliResult imported = runCli(target.path(), {QStringLiteral("import-backup"), file, QStringLiteral("--yes")});
    EXPECT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(imported.out).trimmed().endsWith(QStringLiteral("تم الاستيراد وحفظ الملف الأصلي محليًا")));
    // The 450.00 left over comes back as 45000 in minor units.
    EXPECT_EQ(ok(target.path(), {QStringLiteral("balance"), customer})["outstanding"], 45000);

    const json before = ok(source.path(), {QStringLiteral("export-snapshot")});
    const json after = ok(target.path(), {QStringLiteral("export-snapshot")});
    // Each table must match exactly, so the import keeps ids and amounts as they were exported.
    for (const char *table : kTables)
        EXPECT_EQ(after[table], before[table]) << table;

    // A second import of the same file still exits 0, but it is recognised and skipped, leaving
    // one customer.
    const CliResult again = runCli(target.path(), {QStringLiteral("import-backup"), file, QStringLiteral("--yes")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(again.out).trimmed().endsWith(QStringLiteral("هذه النسخة مستوردة بالفعل؛ لم تتكرر البيانات")));
    EXPECT_EQ(ok(target.path(), {QStringLiteral("customer"), QStringLiteral("list")}).size(), 1u);
}

TEST(BackupCli, RefusalsGoToStandardErrorAndWriteNothing)
{
    QTemporaryDir dir;
    // Names an owner other than the target folder's; it is a refused case and, at the end, the
    // file imported with --owner someone.
    json owned = json::parse(R"({"schema_version":3,"customers":[],"product_categories":[],"catalog_products":[],
        "invoices":[],"invoice_items":[],"payments":[],"invoice_terms":[],"ledger_entries":[],"owner_id":"someone"})");
    const struct
    {
        const char *name;
        std::string text;
        QStringList extra;
        QString message;
    } cases[] = {
        {"another account", owned.dump(), {}, QStringLiteral("هذه النسخة تخص حسابًا آخر")},
        {"missing table", R"({"schema_version":3})", {}, QStringLiteral("جدول مفقود: customers")},
        {"repeated member", R"({"schema_version":3,"schema_version":3})", {}, QStringLiteral("ملف النسخة غير صالح")},
    };
    // What a refused import must leave alone: the ledger with its one customer and the profile's files (an import
    // keeps a copy of the file it took).
    ok(dir.path(), {QStringLiteral("customer"), QStringLiteral("add"), QStringLiteral("قبل الاستيراد")});
    const json ledgerBefore = ok(dir.path(), {QStringLiteral("export-snapshot")});
    // Lists every file in the data folder, hidden ones included, relative and sorted, leaving out
    // in.json and any name containing .db- so the comparison does not count them.
    const auto profileFiles = [&] {
        QStringList files;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QStringLiteral("in.json")) && !path.contains(QStringLiteral(".db-")))
                files << QDir(dir.path()).relativeFilePath(path);
        }
        files.sort();
        return files;
    };
    const QStringList filesBefore = profileFiles();
    // Each case overwrites in.json and imports it with --yes; each must exit non-zero, name its
    // message on stderr and print nothing on stdout.
    for (const auto &c : cases) {
        const QString file = dir.filePath(QStringLiteral("in.json"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.text.data(), static_cast<qint64>(c.text.size()));
        out.close();
        const CliResult r = runCli(dir.path(), QStringList{QStringLiteral("import-backup"), file, QStringLiteral("--yes")} + c.extra);
        EXPECT_NE(r.exitCode, 0) << c.name;
        EXPECT_TRUE(r.err.contains(c.message)) << c.name << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.name;
    }
    const json ledgerAfter = ok(dir.path(), {QStringLiteral("export-snapshot")});
    for (const char *table : kTables)
        EXPECT_EQ(ledgerAfter[table], ledgerBefore[table]) << table;
    // After all refusals the ledger and the folder's file list are as before, still with one
    // customer.
    EXPECT_EQ(ledgerAfter["customers"].size(), 1u);
    EXPECT_EQ(profileFiles(), filesBefore);
    // The owner named on the command line is the account the file is checked against.
    const QString file = dir.filePath(QStringLiteral("owned.json"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(owned.dump()));
    out.close();
    // Without --yes only the review runs, so exit code 0 shows that the file's owner matched the
    // one given.
    const CliResult r = runCli(dir.path(), {QStringLiteral("import-backup"), file, QStringLiteral("--owner"),
                                            QStringLiteral("someone")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

} // namespace
} // namespace marqen::test
