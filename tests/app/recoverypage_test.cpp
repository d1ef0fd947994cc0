// The recovery page: its words in both languages, and the real window over a damaged ledger, driven to each way
// on that needs no backend account (an empty ledger, a reviewed backup file).
#include "app/shell/ledgerrecoverymodel.h"
#include "app/shell/navigator.h"
#include "core/backup/backupservice.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgeropener.h"
#include "core/settings/noticeservice.h"
#include "startup/serviceregistry.h"
#include "support/testsupport.h"
#include "support/windowfixture.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <ostream>
#include <qcoro/qcorofuture.h>

namespace marqen::test {
namespace {

using app::LedgerRecoveryModel;
using backup::LedgerRecovery;
using Outcome = LedgerRecovery::Outcome;

// One outcome case: `message` is the text carried with the outcome, `arabic` picks the language,
// and `expected` is the whole string `outcomeText` must return.
struct OutcomeCase
{
    const char *name;
    Outcome outcome;
    const char *message;
    bool arabic;
    const char *expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const OutcomeCase &c, std::ostream *os)
{
    *os << c.name;
}

// The message is empty except in the Failed rows. These show three rules: a Failed message with no
// English counterpart is returned as it stands even in English. A message ending in a known code
// such as `(DISK_FULL)` is given in the chosen language. An empty Failed message falls back to a
// general text.
const OutcomeCase kOutcomes[] = {
    {"RestoredArabic", Outcome::Restored, "", true, "تمت استعادة نسخة الكلاود للحساب."},
    {"RestoredEnglish", Outcome::Restored, "", false, "The account's cloud copy was restored."},
    {"CloudEmptyEnglish", Outcome::CloudEmpty, "", false,
     "The account has no data in the cloud; an empty ledger was started."},
    {"ImportedArabic", Outcome::Imported, "", true, "تم الاستيراد وحفظ الملف الأصلي محليًا"},
    {"StartedEmptyArabic", Outcome::StartedEmpty, "", true, "بدأ دفتر فارغ؛ الملف التالف محفوظ جانبًا."},
    {"NeedsSignInEnglish", Outcome::NeedsSignIn, "", false, "Sign in first to restore the cloud copy."},
    {"ImportRefusalAsItStands", Outcome::Failed, "هذه النسخة تخص حسابًا آخر", false, "هذه النسخة تخص حسابًا آخر"},
    {"StorageFaultInEnglish", Outcome::Failed,
     "امتلأت مساحة القرص؛ لم يُحفظ التغيير. أفرغ بعض المساحة ثم أعد المحاولة. (DISK_FULL)", false,
     "The disk is full; the change was not saved. Free some space and try again."},
    {"FailureWithoutWordsArabic", Outcome::Failed, "", true,
     "لم تكتمل الاستعادة ولم يتغير شيء. أعد المحاولة أو اختر طريقة أخرى."},
};

class RecoveryOutcomeWords : public ::testing::TestWithParam<OutcomeCase>
{
};

TEST_P(RecoveryOutcomeWords, SayWhatBecameOfTheLedger)
{
    const OutcomeCase &c = GetParam();
    // The outcome and its message are passed as a brace-built pair, as the recovery step would
    // report them.
    EXPECT_EQ(LedgerRecoveryModel::outcomeText({c.outcome, QString::fromUtf8(c.message)}, c.arabic),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RecoveryOutcomeWords, ::testing::ValuesIn(kOutcomes),
                         [](const ::testing::TestParamInfo<OutcomeCase> &info) { return std::string(info.param.name); });

// The explanation must name only the kept file's last path component, never its folder. In Arabic
// that name is wrapped in U+2066 and U+2069 (left-to-right isolate, pop directional isolate) so it
// keeps its order inside right-to-left text. Without an email, the cloud line says sign-in comes
// first; with one, it names the account.
TEST(RecoveryPageWords, TheExplanationNamesTheKeptFileAndTheCloudWayTheAccount)
{
    const QString kept = QStringLiteral("/home/shop/.local/share/Marqen/marqen_u1.db.damaged-2026-03-07-090501");
    const QString arabic = LedgerRecoveryModel::explanation(kept, true);
    EXPECT_TRUE(arabic.startsWith(QStringLiteral("ملف الدفتر على هذا الجهاز تالف"))) << arabic.toStdString();
    EXPECT_TRUE(arabic.contains(QChar(0x2066) + QStringLiteral("marqen_u1.db.damaged-2026-03-07-090501") + QChar(0x2069)));
    EXPECT_FALSE(arabic.contains(QStringLiteral("/home/shop")));
    EXPECT_EQ(LedgerRecoveryModel::explanation(kept, false),
              QStringLiteral("The ledger file on this device is damaged and cannot be read (perhaps a power cut or a "
                             "disk fault). Nothing was deleted: it is kept aside in the same folder as "
                             "marqen_u1.db.damaged-2026-03-07-090501 and will not be written over."));
    EXPECT_EQ(LedgerRecoveryModel::cloudDetail(QString(), false),
              QStringLiteral("Brings back the last synced copy of your account; you sign in first, and a connection "
                             "is needed."));
    EXPECT_EQ(LedgerRecoveryModel::cloudDetail(QStringLiteral("shop@example.com"), false),
              QStringLiteral("Brings back the last synced copy of shop@example.com; a connection is needed."));
}

// The window over a data folder whose shared ledger has its header overwritten.
class RecoveryWindowTest : public WindowFixture
{
protected:
    // Builds a healthy ledger with one customer and writes a backup file of it. It then overwrites
    // the first 100 bytes of `marqen.db`, the size of an SQLite file header, so the app's later
    // open fails. Only then does it run the window fixture's setup, so the window starts over the
    // damaged file.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        {
            ledger::DatabaseService healthy(m_dir.path());
            run(healthy.switchAccount(std::nullopt));
            run(healthy.dao().createCustomer(QStringLiteral("محفوظ في النسخة"), std::nullopt, std::nullopt));
            m_backupFile = m_dir.filePath(QStringLiteral("backup.json"));
            QFile out(m_backupFile);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(backup::BackupService::backupFileBytes(run(healthy.dao().exportLocalSnapshot()), std::nullopt, {}));
            healthy.close();
        }
        QFile ledger(m_dir.filePath(QStringLiteral("marqen.db")));
        // Opened for read and write without truncation, so only the header bytes change and the
        // rest of the file stays.
        ASSERT_TRUE(ledger.open(QIODevice::ReadWrite));
        ledger.write(QByteArray(100, 'x'));
        ledger.close();
        WindowFixture::SetUp();
    }

    LedgerRecoveryModel *model()
    {
        // Looks the LedgerRecovery singleton up by its registered module, version and name, and
        // returns this engine's instance of it.
        const int id = qmlTypeId("Marqen.App", 1, 0, "LedgerRecovery");
        return m_engine->singletonInstance<LedgerRecoveryModel *>(id);
    }

    // Counts customers in the ledger the running app's `DatabaseService` holds at the time of the
    // call. The query runs through `db()->run`, wrapped in an immediately invoked coroutine so
    // `run()` can wait for its result.
    std::int64_t customers()
    {
        auto &database = m_app->registry().get<ledger::DatabaseService>();
        return run([](ledger::DatabaseService &db) -> QCoro::Task<std::int64_t> {
            auto counting = db.db()->run(
                [](SQLite::Database &c) { return c.execAndGet("SELECT COUNT(*) FROM customers").getInt64(); });
            co_return co_await std::move(counting);
        }(database));
    }

    // Emits the button's `clicked` signal directly, so the press does not depend on the button's
    // position on screen.
    static void press(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }

    QString m_backupFile;
};

TEST_F(RecoveryWindowTest, ThePageStandsOverTheStartUntilAnEmptyLedgerIsChosen)
{
    // Phone-sized window; the route `/` starts from the splash.
    open(QStringLiteral("/"), {}, QSize(390, 844));
    ASSERT_NE(shown(QStringLiteral("recoveryView")), nullptr);
    QQuickItem *title = shown(QStringLiteral("recoveryTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("تعذر فتح دفتر الحسابات"));
    // Past the splash the sign-in screen comes under the page, out of sight and reach until a way on is chosen.
    auto &navigator = m_app->registry().get<app::Navigator>();
    // Waits up to 8000 ms for the navigator to reach the sign-in route while the recovery page
    // stays on top.
    ASSERT_TRUE(waitUntil([&] { return navigator.currentRoute() == QStringLiteral("/auth/login"); }, 8000));
    EXPECT_TRUE(isShown(QStringLiteral("recoveryView")));
    EXPECT_FALSE(isShown(QStringLiteral("signInView")));

    QQuickItem *empty = shown(QStringLiteral("recoverEmptyButton"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->property("label").toString(), QStringLiteral("البدء بدفتر فارغ"));
    press(empty);
    EXPECT_TRUE(waitUntil([&] { return !isShown(QStringLiteral("recoveryView")); }));
    EXPECT_NE(shown(QStringLiteral("signInView")), nullptr);
    const auto &history = m_app->registry().get<settings::NoticeService>().history();
    ASSERT_FALSE(history.isEmpty());
    EXPECT_EQ(history.constLast().message, QStringLiteral("بدأ دفتر فارغ؛ الملف التالف محفوظ جانبًا."));
    // No pending recovery is left for the database service once a way on has been taken.
    EXPECT_FALSE(ledger::LedgerOpener::pendingFor(m_app->registry().get<ledger::DatabaseService>()).has_value());
    // Exactly one `marqen.db.damaged-*` file remains beside the new ledger: the damaged file is
    // kept aside, not deleted.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("marqen.db.damaged-*")}).size(), 1);
}

TEST_F(RecoveryWindowTest, ABackupFileIsReviewedThenImported)
{
    // Wide window, to check the same page at desktop size.
    open(QStringLiteral("/"), {}, QSize(1280, 800));
    ASSERT_NE(shown(QStringLiteral("recoveryView")), nullptr);
    LedgerRecoveryModel *page = model();
    ASSERT_NE(page, nullptr);
    // Calls the model directly with the path, as a file picker would hand it over.
    page->chooseBackupPath(m_backupFile);
    QQuickItem *review = shown(QStringLiteral("recoveryReview"));
    ASSERT_NE(review, nullptr);
    // The review starts with the backup's customer count: the one customer saved in `SetUp`.
    EXPECT_TRUE(review->property("text").toString().startsWith(QStringLiteral("عملاء: 1\n"))) << review->property("text").toString().toStdString();
    EXPECT_EQ(customers(), 0) << "nothing is written before the review is confirmed";

    QQuickItem *confirm = shown(QStringLiteral("recoveryImport"));
    ASSERT_NE(confirm, nullptr);
    press(confirm);
    EXPECT_TRUE(waitUntil([&] { return !isShown(QStringLiteral("recoveryView")); }));
    // After confirming, the ledger holds that customer from the backup.
    EXPECT_EQ(customers(), 1);
}

TEST_F(RecoveryWindowTest, AFileThatIsNoBackupLeavesThePageWithItsReason)
{
    open(QStringLiteral("/"), {}, QSize(390, 844));
    ASSERT_NE(shown(QStringLiteral("recoveryView")), nullptr);
    const QString notBackup = m_dir.filePath(QStringLiteral("notes.json"));
    QFile out(notBackup);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // Valid JSON that is not a backup, so it must be refused with a reason rather than a parse
    // failure.
    out.write("[1, 2, 3]");
    out.close();
    model()->chooseBackupPath(notBackup);
    QQuickItem *error = shown(QStringLiteral("recoveryError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->property("text").toString(), QStringLiteral("ملف النسخة غير صالح"));
    // After the refusal the other ways on stay offered and the recovery stays pending, so nothing
    // was decided.
    EXPECT_TRUE(isShown(QStringLiteral("recoverEmptyButton")));
    EXPECT_TRUE(ledger::LedgerOpener::pendingFor(m_app->registry().get<ledger::DatabaseService>()).has_value());
}

} // namespace
} // namespace marqen::test
