// Importing backup files into a ledger database, and exporting one back out.
#include "core/ledger/appdao.h"
#include "support/testpaths.h"
#include "core/ledger/correctiondao.h"
#include "features/accounts/accountstatement.h"
#include "features/accounts/dueallocation.h"
#include "features/accounts/invoiceterms.h"
#include "core/ledger/catalogdao.h"
#include "core/ledger/localquerychanges.h"
#include "core/backup/backupimportplan.h"
#include "core/backup/backupservice.h"
#include "core/ledger/snapshottables.h"
#include "core/base/errors.h"
#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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

TEST_F(BackupImportTest, EveryCorrectionSurvivesTheRoundTrip)
{
    const QString customer = run(dao->createCustomer(
        QStringLiteral("سارة"), std::nullopt, std::nullopt,
        ledger::OpeningBalance{12000, QDateTime(QDate(2026, 1, 1), QTime(0, 0))}));
    ledger::NewInvoice in;
    in.customerId = customer;
    in.totalMinor = 30000;
    in.invoiceDate = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    in.firstDueDate = QDateTime(QDate(2026, 4, 10), QTime(0, 0));
    in.method = QStringLiteral("installments");
    in.months = 3;
    in.items = {{QStringLiteral("ثلاجة"), 2, 15000, std::nullopt, std::nullopt}};
    const QString kept = run(dao->createInvoiceWithTerms(in));
    const QString voided = run(dao->createInvoiceWithTerms(in));
    run(dao->addPayment(5000, customer, QStringLiteral("key-1"), std::nullopt, QDateTime(QDate(2026, 3, 20), QTime(9, 0))));
    ledger::CorrectionDao corrections(m_db);
    const QDateTime later(QDate(2026, 4, 1), QTime(10, 0));
    run(corrections.voidInvoice(voided, QStringLiteral("بيع بالخطأ"), later));
    run(corrections.recordReturn(kept, 15000, QStringLiteral("أعاد ثلاجة"), later));
    run(corrections.adjustBalance(customer, -2000, QStringLiteral("خصم تسوية"), later));
    const std::int64_t expected = 12000 + 30000 + 30000 - 5000 - 30000 - 15000 - 2000;
    ASSERT_EQ(netBalance(m_db), expected);

    const Json exported = run(dao->exportLocalSnapshot());
    const QByteArray bytes = BackupService::backupFileBytes(exported, QStringLiteral("u1"), {});
    const BackupImportPlan plan =
        BackupImportPlan::parse(std::string_view(bytes.constData(), bytes.size()), QStringLiteral("u1"));
    // The confirmation's net balance follows the balance rule, corrections included.
    EXPECT_EQ(plan.balanceMinor(), expected);

    QTemporaryDir otherDir;
    auto fresh = run(ledger::AppDatabase::open(otherDir.path(), std::nullopt));
    AppDao freshDao(fresh);
    ASSERT_TRUE(run(freshDao.importBackup(plan.document(), plan.identity(), plan.sourceText())));
    const Json imported = run(freshDao.exportLocalSnapshot());
    for (const auto &table : ledger::kSnapshotTables) {
        const std::string name(table.name);
        EXPECT_EQ(imported[name], exported[name]) << name;
    }
    EXPECT_EQ(netBalance(fresh), expected);
    // Reasons, dates and the opening balance read the same on the imported ledger's statement.
    const auto rows = fresh->run([customer](SQLite::Database &c) { return AppDao::readCustomerLedger(c, customer); }).result();
    std::vector<std::string> lines;
    for (const auto &row : rows) {
        const auto m = customers::StatementMovement::fromLedger(row);
        lines.push_back(m.description.toStdString() + "|" + m.notes.value_or(QString()).toStdString() + "|"
                        + m.occurredAt.date().toString(Qt::ISODate).toStdString());
    }
    std::sort(lines.begin(), lines.end());
    const std::vector<std::string> corrected = {"استرداد|أعاد ثلاجة|2026-04-01", "تسوية حساب|خصم تسوية|2026-04-01",
                                                "رصيد افتتاحي||2026-01-01", "عكس قيد|بيع بالخطأ|2026-04-01"};
    for (const std::string &line : corrected)
        EXPECT_TRUE(std::binary_search(lines.begin(), lines.end(), line)) << line;
    fresh->closeBlocking();
}

// A voided invoice of an older file keeps its meaning: it charges nothing and has no dues, and it cannot be voided
// or returned again.
TEST_F(BackupImportTest, AnOlderFilesVoidedInvoiceChargesNothing)
{
    const BackupImportPlan plan = BackupImportPlan::parse(legacyText(), std::nullopt);
    ASSERT_TRUE(run(dao->importBackup(plan.document(), plan.identity(), plan.sourceText())));

    const auto invoices = m_db->run([](SQLite::Database &c) { return AppDao::readAllInvoices(c); }).result();
    const auto voided = std::find_if(invoices.begin(), invoices.end(), [](const auto &i) { return i.id == u"inv-3"; });
    ASSERT_NE(voided, invoices.end());
    EXPECT_TRUE(voided->isVoided());
    const auto balance = ledger::CustomerBalanceSummary::fromBalance(
        m_db->run([](SQLite::Database &c) { return AppDao::readBalance(c, QStringLiteral("c-2")); }).result());
    EXPECT_EQ(balance.outstanding, 100); // inv-2 alone
    const auto terms = accounts::InvoiceTerms::fromRows(
        m_db->run([](SQLite::Database &c) { return AppDao::readInvoiceTerms(c); }).result());
    std::vector<ledger::InvoiceModel> own;
    std::copy_if(invoices.begin(), invoices.end(), std::back_inserter(own), [](const auto &i) { return i.customerId == u"c-2"; });
    for (const auto &due : accounts::allocateCustomerDues(own, balance.outstanding, terms))
        EXPECT_NE(due.invoiceId, QStringLiteral("inv-3"));

    ledger::CorrectionDao corrections(m_db);
    const QDateTime later(QDate(2030, 1, 1), QTime(0, 0));
    EXPECT_THROW(run(corrections.voidInvoice(QStringLiteral("inv-3"), QStringLiteral("أ"), later)), StateError);
    EXPECT_THROW(run(corrections.recordReturn(QStringLiteral("inv-3"), 100, QStringLiteral("أ"), later)), StateError);
}

} // namespace
} // namespace marqen::test
