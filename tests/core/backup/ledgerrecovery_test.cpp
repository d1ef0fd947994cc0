// The account's cloud copy brought back into the empty ledger that replaced a damaged one, against the backend
// stand-in; until the owner chooses, the automatic sync runs and the daily backup leave the empty ledger alone.
#include "core/auth/authservice.h"
#include "core/backend/backendclient.h"
#include "core/backend/supabaseservice.h"
#include "core/backup/dailybackupservice.h"
#include "core/backup/ledgerrecovery.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgeropener.h"
#include "core/network/connectivityservice.h"
#include "core/settings/settingsstore.h"
#include "core/sync/syncservice.h"
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

namespace marqen::test {
namespace {

using backup::LedgerRecovery;

std::int64_t customers(ledger::DatabaseService &database)
{
    return run([](ledger::DatabaseService &db) -> QCoro::Task<std::int64_t> {
        auto counting = db.db()->run(
            [](SQLite::Database &c) { return c.execAndGet("SELECT COUNT(*) FROM customers").getInt64(); });
        co_return co_await std::move(counting);
    }(database));
}

TEST(LedgerRecoveryCloud, TheAccountsCloudCopyComesBackIntoTheEmptyLedger)
{
    QTemporaryDir dir;
    AppInstance device(dir.path(), BackendEnv::instance().config());
    const QString user = device.signUpNew(uniqueEmail(QStringLiteral("recovery")));
    auto &registry = device.registry();
    auto &database = registry.get<ledger::DatabaseService>();
    for (const char *name : {"أحمد", "منى", "سعيد"})
        run(database.dao().createCustomer(QString::fromUtf8(name), std::nullopt, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return run(registry.get<sync::SyncService>().syncNow()); }, 15000));

    // The account's ledger is found damaged the next time it is opened.
    const QString ledgerPath = database.db()->path();
    database.close();
    {
        QFile file(ledgerPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(100, 'x'));
    }
    run(database.switchAccount(user));
    ASSERT_TRUE(ledger::LedgerOpener::pendingFor(database).has_value());
    EXPECT_EQ(customers(database), 0);

    // Held while the owner has not chosen: an automatic run and the daily backup do nothing.
    sync::SyncService sync({database, registry.get<backend::SupabaseService>(),
                            registry.get<network::ConnectivityService>(), registry.get<settings::SettingsStore>()});
    ASSERT_TRUE(waitUntil([&] { return registry.get<network::ConnectivityService>().isOnline(); }, 15000));
    EXPECT_FALSE(run(sync.syncNow(sync::SyncService::Trigger::Periodic)));
    auto &daily = registry.get<backup::DailyBackupService>();
    EXPECT_FALSE(run(daily.backUpNow()));
    const auto stored = run(registry.get<backend::SupabaseService>().client()->select(
        QStringLiteral("marqen_v2_backups"), QStringLiteral("backup_day"), {{QStringLiteral("user_id"), user}}));
    EXPECT_TRUE(stored.empty()) << stored.dump();
    EXPECT_EQ(customers(database), 0);

    // Nobody signed in: the page asks for a sign-in first and nothing changes.
    const auto unsignedIn = run(LedgerRecovery::restoreFromCloud(database, sync, std::nullopt));
    EXPECT_EQ(unsignedIn.outcome, LedgerRecovery::Outcome::NeedsSignIn);
    EXPECT_TRUE(ledger::LedgerOpener::pendingFor(database).has_value());

    const auto restored = run(LedgerRecovery::restoreFromCloud(database, sync, user));
    EXPECT_EQ(restored.outcome, LedgerRecovery::Outcome::Restored) << restored.message.toStdString();
    EXPECT_FALSE(ledger::LedgerOpener::pendingFor(database).has_value());
    EXPECT_EQ(customers(database), 3);
    const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("*.damaged-*")});
    EXPECT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
}

} // namespace
} // namespace marqen::test
