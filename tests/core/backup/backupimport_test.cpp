// Importing backup files into a ledger database, and exporting one back out.
#include "core/ledger/appdao.h"
#include "support/testpaths.h"
#include "core/ledger/catalogdao.h"
#include "core/ledger/localquerychanges.h"
#include "core/backup/backupimportplan.h"
#include "core/backup/backupservice.h"
#include "core/ledger/snapshottables.h"
#include "core/base/errors.h"
#include "support/testsupport.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marqen::test {
namespace {

using ledger::AppDao;
using backup::BackupImportPlan;
using backup::BackupService;
using Json = nlohmann::ordered_json;

const char *const kNotEmpty = "الدفتر يحتوي بيانات. لم يتم استبدالها؛ استخدم جهازًا أو دفترًا فارغًا للاستيراد.";

std::string legacyText()
{
    QFile file(fixturesDir() + QStringLiteral("/backup/legacy_basic.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

std::int64_t netBalance(const std::shared_ptr<ledger::AppDatabase> &database)
{
    return database
        ->run([](SQLite::Database &c) {
            std::int64_t sum = 0;
            for (const ledger::CustomerBalance &b : AppDao::readAllBalances(c))
                sum += b.invoiced - b.discounts - b.payments - b.adjustments;
            return sum;
        })
        .result();
}

class BackupImportTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        dao = std::make_unique<AppDao>(m_db);
    }

    std::unique_ptr<AppDao> dao;
};

TEST_F(BackupImportTest, OlderFileImportsOnceAndIsArchived)
{
    const std::string text = legacyText();
    const BackupImportPlan plan = BackupImportPlan::parse(text, std::nullopt);
    QSignalSpy changed(m_db->changes().get(), &ledger::LocalQueryChanges::changed);

    EXPECT_TRUE(run(dao->importBackup(plan.document(), plan.identity(), plan.sourceText())));
    EXPECT_TRUE(waitUntil([&] { return changed.count() > 0; }));
    for (const auto &table : ledger::kSnapshotTables)
        EXPECT_EQ(count(std::string(table.name)), static_cast<std::int64_t>(plan.count(table.name))) << table.name;
    EXPECT_EQ(count("sync_outbox"), 0);
    EXPECT_EQ(netBalance(m_db), plan.balanceMinor());
    EXPECT_EQ(scalar("SELECT id FROM import_archives"), plan.identity());
    EXPECT_EQ(scalar("SELECT source_json FROM import_archives"), plan.source().dump());
    EXPECT_EQ(scalar("SELECT barcode FROM catalog_products WHERE id='p-2'"), "LEGACY-p-2");

    // The same file again: recognised, nothing doubled, although the ledger is no longer empty.
    const int notices = changed.count();
    const auto again = BackupImportPlan::parse(text, std::nullopt);
    EXPECT_FALSE(run(dao->importBackup(again.document(), again.identity(), again.sourceText())));
    EXPECT_EQ(count("customers"), 2);
    EXPECT_EQ(count("import_archives"), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), notices);
}

TEST_F(BackupImportTest, ALedgerWithAnyRowIsRefusedUntouched)
{
    const BackupImportPlan plan = BackupImportPlan::parse(legacyText(), std::nullopt);
    ledger::CatalogDao catalog(m_db);
    const QString category = run(catalog.saveCategory(std::nullopt, QStringLiteral("قديم")));
    run(catalog.archiveCatalog(category, true)); // archived only: still not empty
    try {
        run(dao->importBackup(plan.document(), plan.identity(), plan.sourceText()));
        ADD_FAILURE() << "imported into a ledger with rows";
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), kNotEmpty);
    }
    EXPECT_EQ(count("customers"), 0);
    EXPECT_EQ(count("import_archives"), 0);
    EXPECT_EQ(count("product_categories"), 1);
}

TEST_F(BackupImportTest, ARowTheDatabaseRefusesRollsEverythingBack)
{
    // Valid for the plan, refused by the table (a product price below 0); earlier tables were already written.
    const Json file = Json::parse(legacyText());
    const BackupImportPlan plan = BackupImportPlan::parse(file.dump(), std::nullopt);
    const Json &rows = plan.tables();
    Json broken = file;
    broken["schemaVersion"] = nullptr;
    broken["schema_version"] = 3;
    for (const auto &table : ledger::kSnapshotTables)
        broken[std::string(table.name)] = rows[std::string(table.name)];
    broken["catalog_products"][0]["price_minor"] = -5;
    const BackupImportPlan bad = BackupImportPlan::parse(broken.dump(), std::nullopt);

    EXPECT_ANY_THROW(run(dao->importBackup(bad.document(), bad.identity(), bad.sourceText())));
    for (const char *table : {"customers", "product_categories", "catalog_products", "import_archives"})
        EXPECT_EQ(count(table), 0) << table;
}

TEST_F(BackupImportTest, ExportedLedgerImportsIntoAnEmptyOneWithTheSameRowsAndBalance)
{
    const QString customer = run(dao->createCustomer(QStringLiteral("سارة"), QStringLiteral("0100"), std::nullopt));
    const QString other = run(dao->createCustomer(QStringLiteral("Omar"), std::nullopt, QStringLiteral("ملاحظة")));
    ledger::NewInvoice in;
    in.customerId = customer;
    in.totalMinor = 50000;
    in.discountMinor = 1000;
    in.invoiceDate = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    in.firstDueDate = QDateTime(QDate(2026, 4, 10), QTime(0, 0));
    in.method = QStringLiteral("installments");
    in.months = 3;
    in.upfrontMinor = 4000;
    in.items = {{QStringLiteral("بند"), 2, 24500, std::nullopt, std::nullopt},
                {QStringLiteral("آخر"), std::nullopt, 1000, std::nullopt, std::nullopt}};
    run(dao->createInvoiceWithTerms(in));
    in.customerId = other;
    in.items.clear();
    in.manualAmount = true;
    in.totalMinor = 7000;
    in.discountMinor = 0;
    in.upfrontMinor = 0;
    in.months = 1;
    in.method = QStringLiteral("credit");
    run(dao->createInvoiceWithTerms(in));
    run(dao->addPayment(2500, other, QStringLiteral("key-1"), QStringLiteral("نقدا"), QDateTime::currentDateTime()));
    ledger::CatalogDao catalog(m_db);
    ledger::CatalogProductInput product;
    product.categoryId = run(catalog.saveCategory(std::nullopt, QStringLiteral("مشروبات")));
    product.barcode = QStringLiteral("622");
    product.name = QStringLiteral("شاي");
    product.priceMinor = 1250;
    run(catalog.archiveCatalog(run(catalog.saveProduct(product)), false));

    const Json exported = run(dao->exportLocalSnapshot());
    const QByteArray bytes = BackupService::backupFileBytes(exported, QStringLiteral("u1"), {});
    const BackupImportPlan plan =
        BackupImportPlan::parse(std::string_view(bytes.constData(), bytes.size()), QStringLiteral("u1"));
    EXPECT_EQ(plan.balanceMinor(), netBalance(m_db));
    EXPECT_EQ(plan.balanceMinor(), 50000 - 1000 - 4000 + 7000 - 2500);

    QTemporaryDir otherDir;
    auto fresh = run(ledger::AppDatabase::open(otherDir.path(), std::nullopt));
    AppDao freshDao(fresh);
    EXPECT_TRUE(run(freshDao.importBackup(plan.document(), plan.identity(), plan.sourceText())));
    const Json imported = run(freshDao.exportLocalSnapshot());
    for (const auto &table : ledger::kSnapshotTables) {
        const std::string name(table.name);
        EXPECT_EQ(imported[name], exported[name]) << name;
    }
    EXPECT_EQ(imported["sync_outbox"].size(), 0u);
    EXPECT_EQ(imported["import_archives"].size(), 1u);
    EXPECT_EQ(netBalance(fresh), netBalance(m_db));
    fresh->closeBlocking();
}

} // namespace
} // namespace marqen::test
