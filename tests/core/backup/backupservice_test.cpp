// The backup file as shared, the review shown before an import and what a confirmed import does to the profile.
#include "core/ledger/appdao.h"
#include "support/testpaths.h"
#include "core/backup/backupimportplan.h"
#include "core/backup/backupservice.h"
#include "core/settings/businessprofile.h"
#include "core/ledger/databaseservice.h"
#include "core/documents/documentsharer.h"
#include "core/settings/settingsstore.h"
#include "support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marqen::test {
namespace {

using backup::BackupImportPlan;
using backup::BackupService;
using settings::BusinessProfile;
using Json = nlohmann::ordered_json;

// Checks BackupService against a test ledger and settings store, with a sharer that records what
// it is handed instead of sending it anywhere. The fixture attaches a DatabaseService to the test
// database as "u1", keeps settings in a file under the data directory, and gives the service a
// callback that reads the mutable `user`, so a test can change who is signed in between calls.
// Export tests parse the shared bytes and check the key order, the owner and the profile. Static
// tests cover the file name, the review text built from a plan of the legacy fixture, and the
// profile merge. The import test runs one plan through a user change, a success and a repeat.
struct Shared
{
    QByteArray bytes;
    QString fileName;
    QString mimeType;
    QString subject;
};

// Keeps every share call in order; the coroutine finishes at once, so `run` returns right after
// the push.
class CapturingSharer final : public documents::DocumentSharer
{
public:
    std::vector<Shared> shares;

    QCoro::Task<> share(QByteArray bytes, QString fileName, QString mimeType, QString subject) override
    {
        shares.push_back({std::move(bytes), std::move(fileName), std::move(mimeType), std::move(subject)});
        co_return;
    }
};

// A failed open is only a non-fatal expectation, so callers still get whatever readAll returns and
// their own checks fail after it.
QByteArray legacyBytes()
{
    QFile file(fixturesDir() + QStringLiteral("/backup/legacy_basic.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class BackupServiceTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        database = std::make_unique<ledger::DatabaseService>(dataDir());
        database->attach(m_db, QStringLiteral("u1"));
        settings = std::make_unique<settings::SettingsStore>(dataDir() + QStringLiteral("/settings.ini"));
        // The lambda reads `user` on each call, so assigning `user` later changes who the service
        // sees as signed in without rebuilding it.
        service = std::make_unique<BackupService>(*database, *settings, sharer, [this] { return user; });
    }

    // The service holds references to the database, settings and sharer, so it is destroyed first;
    // the ledger is then closed before m_db is released.
    void TearDown() override
    {
        service.reset();
        database.reset(); // closes the ledger
        m_db.reset();
    }

    // Returned by the service's user callback; nullopt stands for nobody signed in.
    std::optional<QString> user = QStringLiteral("u1");
    std::unique_ptr<ledger::DatabaseService> database;
    std::unique_ptr<settings::SettingsStore> settings;
    // Declared before `service`, so it also outlives the service when the members are destroyed.
    CapturingSharer sharer;
    std::unique_ptr<BackupService> service;
};

TEST_F(BackupServiceTest, SharesOneJsonFileWithOwnerAndProfile)
{
    // One customer, and a profile for each of two users, so the export has to pick u1's profile
    // and leave out u2's.
    run(database->dao().createCustomer(QStringLiteral("هدى"), std::nullopt, std::nullopt));
    BusinessProfile::save(*settings, user, {{BusinessProfile::kName, QStringLiteral("محل")}, {BusinessProfile::kPaper, QStringLiteral("80")}});
    BusinessProfile::save(*settings, QStringLiteral("u2"), {{BusinessProfile::kName, QStringLiteral("other")}});

    run(service->exportAndShareBackup());
    ASSERT_EQ(sharer.shares.size(), 1u);
    const Shared &shared = sharer.shares[0];
    EXPECT_EQ(shared.fileName,
              QStringLiteral("marqen_backup_%1.json").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_EQ(shared.mimeType, QStringLiteral("application/json"));
    EXPECT_EQ(shared.subject, QStringLiteral("Marqen Local Backup"));

    // ordered_json keeps keys in the order they appear in the text, so items() lists them as the
    // file has them.
    const Json file = Json::parse(shared.bytes.toStdString());
    std::vector<std::string> keys;
    for (const auto &item : file.items())
        keys.push_back(item.key());
    // At least two keys are needed before indexing size() - 2.
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys.front(), "schema_version");
    EXPECT_EQ(keys[keys.size() - 2], "owner_id");
    EXPECT_EQ(keys.back(), "business_profile");
    EXPECT_EQ(file["owner_id"], "u1");
    // The dump keeps the saved order, name then paper, and carries nothing from u2's profile.
    EXPECT_EQ(file["business_profile"].dump(), R"({"name":"محل","paper":"80"})");
    EXPECT_EQ(file["customers"].size(), 1u);

    // Nobody signed in: the owner is null and the shared profile is used.
    user.reset();
    run(service->exportAndShareBackup());
    EXPECT_EQ(Json::parse(sharer.shares.back().bytes.toStdString())["owner_id"], nullptr);
}

TEST(BackupServiceText, FileNameIsTheLocalDate)
{
    EXPECT_EQ(BackupService::backupFileName(QDateTime(QDate(2026, 1, 9), QTime(23, 59))),
              QStringLiteral("marqen_backup_2026-01-09.json"));
}

TEST(BackupServiceText, ReviewListsCountsNetBalanceAndNotes)
{
    // With no expected owner, the review ends with the warning that the old layout names no owner,
    // followed by the confirmation line after a blank line.
    const BackupImportPlan plan = BackupService::preparePlan(legacyBytes(), std::nullopt);
    EXPECT_EQ(BackupService::reviewText(plan),
              QStringLiteral("عملاء: 2\nفواتير: 3\nدفعات: 2\nمنتجات: 3\nصافي الأرصدة: 55.75 ج.م\n\n"
                             "يتم الحفاظ على إجماليات الفواتير القديمة؛ البنود ذات الكميات الكسرية تُعرض كبند مرحّل مع "
                             "تفاصيل الكمية الأصلية.\n"
                             "سيُحفظ الملف الأصلي كاملًا داخل أرشيف الاستيراد على هذا الجهاز، دون رفعه إلى الكلاود.\n"
                             "النسخة القديمة لا تحدد مالك الملف؛ تأكد أنها تخص الحساب المفتوح."
                             "\n\nأؤكد أن هذا الملف يخص الحساب المفتوح."));

    // A customer with credit only: the net is negative, below one pound.
    Json file = Json::parse(legacyBytes().toStdString());
    // With no invoices nothing is owed, so the payments alone set the net; the first payment set
    // to 0.05 is expected to show as -0.05 with a leading minus and two decimals.
    file["invoices"] = Json::array();
    file["customerPayments"][0]["amount"] = 0.05;
    // Parsed straight from the edited JSON text, without going through preparePlan.
    const BackupImportPlan credit = BackupImportPlan::parse(file.dump(), std::nullopt);
    EXPECT_TRUE(BackupService::reviewText(credit).contains(QStringLiteral("\nصافي الأرصدة: -0.05 ج.م\n")));
}

TEST(BackupServiceText, ImportedProfileIsWrittenOverTheStoredOne)
{
    const QVariantMap stored{{QStringLiteral("name"), QStringLiteral("old")},
                             {QStringLiteral("paper"), QStringLiteral("58")},
                             {QStringLiteral("phone"), QStringLiteral("1")}};
    // The import's keys replace the stored ones, and a null in the import stays as a present null
    // value rather than removing the key; paper, absent from the import, keeps its stored value.
    const QVariantMap merged = BackupService::mergedProfile(stored, Json::parse(R"({"name":"new","phone":null})"));
    EXPECT_EQ(merged.value(QStringLiteral("name")).toString(), QStringLiteral("new"));
    EXPECT_EQ(merged.value(QStringLiteral("paper")).toString(), QStringLiteral("58"));
    ASSERT_TRUE(merged.contains(QStringLiteral("phone")));
    EXPECT_TRUE(merged.value(QStringLiteral("phone")).isNull());
}

TEST_F(BackupServiceTest, ConfirmedImportMergesTheProfileOnlyForTheSameUser)
{
    // Paper 58 is stored before the import and is expected to still be 58 after it.
    BusinessProfile::save(*settings, user, {{BusinessProfile::kPaper, QStringLiteral("58")}});
    const BackupImportPlan plan = BackupService::preparePlan(legacyBytes(), user);

    user = QStringLiteral("u2"); // signed out and in as someone else while the review was shown
    // The plan was reviewed for "u1" but the service now sees "u2", so the import is refused with
    // UserChanged and no customer rows are written.
    EXPECT_EQ(run(service->importConfirmed(plan, QStringLiteral("u1"))), BackupService::ImportOutcome::UserChanged);
    EXPECT_EQ(count("customers"), 0);

    user = QStringLiteral("u1");
    // Same user as the review: the file's name and phone are merged into u1's profile.
    EXPECT_EQ(run(service->importConfirmed(plan, user)), BackupService::ImportOutcome::Imported);
    const BusinessProfile profile = BusinessProfile::load(*settings, user);
    EXPECT_EQ(profile.name(), QStringLiteral("محل النور"));
    EXPECT_EQ(profile.phone(), QStringLiteral("0223456789"));
    EXPECT_EQ(profile.paper(), QStringLiteral("58"));

    BusinessProfile::save(*settings, user, {{BusinessProfile::kName, QStringLiteral("renamed")}});
    // A second import of the same plan reports AlreadyImported and leaves the profile alone, so
    // the rename made after the first import stays.
    EXPECT_EQ(run(service->importConfirmed(plan, user)), BackupService::ImportOutcome::AlreadyImported);
    EXPECT_EQ(BusinessProfile::load(*settings, user).name(), QStringLiteral("renamed"));
    EXPECT_EQ(BackupService::outcomeMessage(BackupService::ImportOutcome::AlreadyImported),
              QStringLiteral("هذه النسخة مستوردة بالفعل؛ لم تتكرر البيانات"));
}

} // namespace
} // namespace marqen::test
