// The settings screen's backup flows: notices, the review dialog and one flow at a time.
#include "features/settings/backupcontroller.h"
#include "support/testpaths.h"
#include "core/ledger/databaseservice.h"
#include "core/documents/documentsharer.h"
#include "core/settings/businessprofile.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marqen::test {
namespace {

using settings::BackupController;
using backup::BackupService;
using settings::NoticeService;

class NullSharer final : public documents::DocumentSharer
{
public:
    int shares = 0;
    QCoro::Task<> share(QByteArray, QString, QString, QString) override
    {
        ++shares;
        co_return;
    }
};

// Backup fixture used by most tests. Its review begins with a count of 2 customers, and confirming
// it adds 2 customers and a profile whose name and phone are checked below.
const QString kLegacy = fixturesDir() + QStringLiteral("/backup/legacy_basic.json");

// Each test gets a ledger attached for u1, a settings file in the test data folder, and a
// controller that posts to the fixture's own NoticeService.
class BackupControllerTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        database = std::make_unique<ledger::DatabaseService>(dataDir());
        database->attach(m_db, QStringLiteral("u1"));
        settings = std::make_unique<settings::SettingsStore>(dataDir() + QStringLiteral("/settings.ini"));
        // The lambda reads the user field on every call, so a test that changes user changes who
        // the service and controller see without rebuilding either.
        auto currentUser = [this] { return user; };
        service = std::make_unique<BackupService>(*database, *settings, sharer, currentUser);
        controller = std::make_unique<BackupController>(*service, notices, currentUser);
    }

    // The controller is released before the service and the service before the database, because
    // each was built on a reference to the next; m_db goes last.
    void TearDown() override
    {
        controller.reset();
        service.reset();
        database.reset();
        m_db.reset();
    }

    // The last notice as kind and message.
    std::pair<NoticeService::Kind, QString> lastNotice() const
    {
        // An empty history gives Success with an empty message. No test expects that pair, so a
        // missing notice fails the comparison instead of reaching constLast on an empty list.
        if (notices.history().isEmpty())
            return {NoticeService::Kind::Success, QString()};
        return {notices.history().constLast().kind, notices.history().constLast().message};
    }

    // Every call writes the same in.json and truncates it, so each call replaces the file from the
    // previous call.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = dataDir() + QStringLiteral("/in.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    std::optional<QString> user = QStringLiteral("u1");
    std::unique_ptr<ledger::DatabaseService> database;
    std::unique_ptr<settings::SettingsStore> settings;
    NullSharer sharer;
    NoticeService notices;
    std::unique_ptr<BackupService> service;
    std::unique_ptr<BackupController> controller;
};

TEST_F(BackupControllerTest, RefusalsShowTheirOwnMessageOrTheGeneralOne)
{
    // Each case names the refusal, builds the path to import, sets whether someone is signed in,
    // and gives the error text expected for it.
    const struct
    {
        const char *name;
        std::function<QString()> path;
        bool signedIn;
        QString message;
    } cases[] = {
        {"nobody signed in", [] { return kLegacy; }, false, QStringLiteral("سجّل الدخول أولًا")},
        {"file of another account", [this] { return writeFile(R"({"owner_id":"u2"})"); }, true,
         QStringLiteral("هذه النسخة تخص حسابًا آخر")},
        {"unreadable file", [this] { return dataDir() + QStringLiteral("/missing.json"); }, true,
         QStringLiteral("تعذر الاستيراد. لم يتم تغيير الدفتر.")},
    };
    QSignalSpy reviews(controller.get(), &BackupController::reviewRequested);
    for (const auto &c : cases) {
        // This must happen before importFile, because the controller and service ask currentUser
        // during the import.
        user = c.signedIn ? std::optional<QString>(QStringLiteral("u1")) : std::nullopt;
        controller->importFile(c.path());
        EXPECT_EQ(lastNotice(), std::make_pair(NoticeService::Kind::Error, c.message)) << c.name;
        // A refused import must also release the one-flow lock, or the next case's importFile
        // would be ignored while busy.
        EXPECT_FALSE(controller->busy()) << c.name;
    }
    // None of the refusals gets as far as the review dialog.
    EXPECT_EQ(reviews.count(), 0);
}

TEST_F(BackupControllerTest, ReviewThenImportOnceAndRefreshTheProfile)
{
    QSignalSpy reviews(controller.get(), &BackupController::reviewRequested);
    QSignalSpy profiles(controller.get(), &BackupController::profileImported);

    controller->importFile(kLegacy);
    // For a file with no older-layout photos, the review signal arrives before importFile returns.
    // Its arguments are the title and the body text.
    ASSERT_EQ(reviews.count(), 1);
    EXPECT_EQ(reviews[0][0].toString(), QStringLiteral("مراجعة الاستيراد"));
    EXPECT_TRUE(reviews[0][1].toString().startsWith(QStringLiteral("عملاء: 2\n")));
    EXPECT_TRUE(controller->busy());
    // While a review is pending, busy stays true and a second import emits nothing.
    controller->importFile(kLegacy); // one flow at a time
    EXPECT_EQ(reviews.count(), 1);
    // Cancelling releases busy and writes nothing, which is why the customer count is still 0.
    controller->cancelImport();
    EXPECT_FALSE(controller->busy());
    EXPECT_EQ(count("customers"), 0);

    // A printer chosen on this device is not in the backup: it stays stored, and the screen hears only the
    // backup's own entries.
    settings::BusinessProfile::save(*settings, user, {{settings::BusinessProfile::kPrinter, QStringLiteral("P1")}});
    controller->importFile(kLegacy);
    controller->confirmImport();
    // Confirming runs asynchronously, so the test polls until busy clears before checking the
    // result.
    ASSERT_TRUE(waitUntil([&] { return !controller->busy(); }));
    EXPECT_EQ(lastNotice(), std::make_pair(NoticeService::Kind::Info, QStringLiteral("تم الاستيراد وحفظ الملف الأصلي محليًا")));
    EXPECT_EQ(count("customers"), 2);
    // profileImported fires once and carries only the backup's own entries. The stored profile
    // merges them with the device's printer.
    ASSERT_EQ(profiles.count(), 1);
    const QVariantMap heard = profiles[0][0].toMap();
    EXPECT_EQ(heard.value(QStringLiteral("name")).toString(), QStringLiteral("محل النور"));
    EXPECT_EQ(heard.value(QStringLiteral("phone")).toString(), QStringLiteral("0223456789"));
    EXPECT_FALSE(heard.contains(settings::BusinessProfile::kPrinter));
    const QVariantMap stored = settings::BusinessProfile::values(*settings, user);
    EXPECT_EQ(stored.value(settings::BusinessProfile::kPrinter).toString(), QStringLiteral("P1"));
    EXPECT_EQ(stored.value(QStringLiteral("name")).toString(), QStringLiteral("محل النور"));

    // Importing the same file again reports that it was already imported and emits no second
    // profileImported.
    controller->importFile(kLegacy);
    controller->confirmImport();
    ASSERT_TRUE(waitUntil([&] { return !controller->busy(); }));
    EXPECT_EQ(lastNotice(),
              std::make_pair(NoticeService::Kind::Info, QStringLiteral("هذه النسخة مستوردة بالفعل؛ لم تتكرر البيانات")));
    EXPECT_EQ(profiles.count(), 1);
}

// Older-layout photos are converted on worker threads: importFile returns at once, the event loop hears the
// progress photo by photo, and the review comes when all are done.
TEST_F(BackupControllerTest, OlderLayoutPhotosConvertOffTheEventLoopWithProgress)
{
    // Builds a copy of the fixture in which every product's image is a 64x48 PNG data URL. The
    // progress totals show there are three products.
    QFile fixture(kLegacy);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    nlohmann::ordered_json file = nlohmann::ordered_json::parse(fixture.readAll().toStdString());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    for (auto &product : file["products"])
        product["image"] = "data:image/png;base64," + png.toBase64().toStdString();
    const QString path = writeFile(QByteArray::fromStdString(file.dump()));

    QSignalSpy reviews(controller.get(), &BackupController::reviewRequested);
    QList<std::pair<int, int>> progress;
    // Records a converted/total pair each time progress changes, to check the whole sequence
    // afterwards.
    QObject::connect(controller.get(), &BackupController::photoProgressChanged, [&] {
        progress.append({controller->photosConverted(), controller->photosTotal()});
    });
    controller->importFile(path);
    // Right after importFile there is still no review, which shows the conversion did not run to
    // completion on the calling thread.
    EXPECT_EQ(reviews.count(), 0) << "the photos were converted before the event loop could run";
    EXPECT_TRUE(controller->busy());
    // Converting the photos is allowed up to 20 seconds.
    ASSERT_TRUE(waitUntil([&] { return reviews.count() == 1; }, 20000));
    // Progress starts at 0 of 3, advances one photo at a time, and resets to 0 of 0 once
    // conversion is done.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 0}}));
    // When every photo converts, the review omits its note about unfinished WebP conversion.
    EXPECT_FALSE(reviews[0][1].toString().contains(QStringLiteral("تحويلها إلى WebP لم يكتمل")));

    controller->confirmImport();
    ASSERT_TRUE(waitUntil([&] { return !controller->busy(); }));
    // After confirming, each of the three products has stored WebP image data.
    const std::int64_t photos = m_db->run([](SQLite::Database &c) {
                                      return c.execAndGet("SELECT count(*) FROM catalog_products WHERE image_webp "
                                                          "IS NOT NULL").getInt64();
                                  }).result();
    EXPECT_EQ(photos, 3);
}

TEST_F(BackupControllerTest, ExportSharesOrSaysItFailed)
{
    // A successful export shares once and posts no notice.
    controller->exportBackup();
    ASSERT_TRUE(waitUntil([&] { return !controller->busy(); }));
    EXPECT_EQ(sharer.shares, 1);
    EXPECT_TRUE(notices.history().isEmpty());

    // Once the database is closed, the next export fails: the share count stays 1 and an error
    // notice is posted.
    database->close(); // no ledger open
    controller->exportBackup();
    ASSERT_TRUE(waitUntil([&] { return !controller->busy(); }));
    EXPECT_EQ(sharer.shares, 1);
    EXPECT_EQ(lastNotice(), std::make_pair(NoticeService::Kind::Error, QStringLiteral("تعذر تصدير النسخة")));
}

} // namespace
} // namespace marqen::test
