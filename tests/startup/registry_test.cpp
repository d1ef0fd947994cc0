/*
 * Tests ServiceRegistry and DatabaseService. Lazy registrations tied to a route are created at
 * their first lookup and closed when the route is removed. Registering a type twice throws, and
 * clear or destruction closes services newest first. DatabaseService names ledger files from
 * account ids, switches between ledgers and closes the open one when it is removed. A Journal
 * records creation and close() calls in order, so each test compares whole event sequences.
 */
#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "startup/initservices.h"
#include "startup/serviceregistry.h"
#include "core/settings/settingsstore.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using ledger::DatabaseService;
using startup::ServiceRegistry;

struct Journal
{
    std::vector<std::string> events;
};

// The registry calls close() when it removes a created service, as these tests show; creation and
// closing both go into the shared journal.
struct ClosableService
{
    ClosableService(Journal &j, std::string n) : journal(j), name(std::move(n)) { journal.events.push_back("create " + name); }
    void close() { journal.events.push_back("close " + name); }
    Journal &journal;
    std::string name;
};
// A distinct type with the same behaviour, since the registry keeps one service per type.
struct OtherService : ClosableService
{
    using ClosableService::ClosableService;
};
// Has no close(); its default of 7 tells the kept instance apart from a would-be replacement
// holding 9.
struct PlainService
{
    int value = 7;
};

TEST(ServiceRegistry, LazyServicesAreCreatedAtFirstLookupAndClosedWithTheirRoute)
{
    Journal journal;
    ServiceRegistry registry;
    // The factories capture the journal by reference; the journal is declared first, so it
    // outlives the registry.
    registry.lazyPut<ClosableService>([&] { return std::make_unique<ClosableService>(journal, "list"); },
                                      QStringLiteral("/customers"));
    registry.lazyPut<OtherService>([&] { return std::make_unique<OtherService>(journal, "form"); },
                                   QStringLiteral("/customers"));
    registry.put(std::make_unique<PlainService>());

    EXPECT_TRUE(registry.isRegistered<ClosableService>());
    EXPECT_FALSE(registry.isCreated<ClosableService>());
    EXPECT_TRUE(journal.events.empty());

    ClosableService &first = registry.get<ClosableService>();
    // find returns the instance that get created, not a second one.
    EXPECT_EQ(&first, registry.find<ClosableService>());
    EXPECT_EQ(journal.events, std::vector<std::string>{"create list"});

    // OtherService was never looked up, so it is neither created nor closed: the journal holds no
    // "form" events.
    registry.removeRoute(QStringLiteral("/customers"));
    // Only what was created is closed; the route's registrations are gone; permanent ones stay.
    EXPECT_EQ(journal.events, (std::vector<std::string>{"create list", "close list"}));
    EXPECT_FALSE(registry.isRegistered<ClosableService>());
    EXPECT_FALSE(registry.isRegistered<OtherService>());
    EXPECT_EQ(registry.get<PlainService>().value, 7);
}

TEST(ServiceRegistry, RegisteringATypeTwiceIsAnError)
{
    ServiceRegistry registry;
    registry.put(std::make_unique<PlainService>());
    // A second put of the same type throws std::logic_error, while putIfAbsent returns the
    // existing instance, whose value is still 7.
    EXPECT_THROW(registry.put(std::make_unique<PlainService>()), std::logic_error);
    auto &kept = registry.putIfAbsent<PlainService>([] { return std::make_unique<PlainService>(PlainService{9}); });
    EXPECT_EQ(kept.value, 7);
    // A type that was never registered gives nullptr from find but throws std::logic_error from
    // get.
    EXPECT_EQ(registry.find<OtherService>(), nullptr);
    EXPECT_THROW((void)registry.get<OtherService>(), std::logic_error);
}

TEST(ServiceRegistry, ClearClosesNewestFirst)
{
    Journal journal;
    {
        // The registry's destructor closes what it holds, in reverse order of registration: "b"
        // before "a".
        ServiceRegistry registry;
        registry.put(std::make_unique<ClosableService>(journal, "a"));
        registry.put(std::make_unique<OtherService>(journal, "b"));
    }
    EXPECT_EQ(journal.events, (std::vector<std::string>{"create a", "create b", "close b", "close a"}));
}

// No account gives no file name. Otherwise "marqen_" is prefixed and only ASCII letters, digits,
// '-' and '_' are kept: "a.b/c d_é" loses the dot, slash, space and 'é' and gives
// "marqen_abcd_.db", and "../etc/passwd" gives "marqen_etcpasswd.db".
TEST(DatabaseService, FileNames)
{
    const struct
    {
        std::optional<QString> account;
        std::optional<QString> file;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("0b7c1e8e-4e8a-4a7f-9d1e-6a0b3c2d1e0f"),
         QStringLiteral("marqen_0b7c1e8e-4e8a-4a7f-9d1e-6a0b3c2d1e0f.db")},
        {QStringLiteral("../etc/passwd"), QStringLiteral("marqen_etcpasswd.db")},
        {QStringLiteral("a.b/c d_é"), QStringLiteral("marqen_abcd_.db")},
    };
    // value_or("none") is used only to label a failing case that has no account.
    for (const auto &c : cases)
        EXPECT_EQ(DatabaseService::fileNameFor(c.account), c.file) << c.account.value_or("none").toStdString();
}

class DatabaseServiceTest : public ::testing::Test
{
protected:
    [[nodiscard]] startup::StartupOptions options() const
    {
        startup::StartupOptions o;
        o.dataDirectory = dir.path();
        return o;
    }

    QTemporaryDir dir;
    ServiceRegistry registry;
};

TEST_F(DatabaseServiceTest, StartOpensTheSharedLedger)
{
    // Start-up with no account opens the shared "marqen.db" in the data folder and also registers
    // the settings store.
    run(startup::initServices(registry, options()));
    auto &database = registry.get<DatabaseService>();
    EXPECT_EQ(QFileInfo(database.db()->path()).fileName(), QStringLiteral("marqen.db"));
    EXPECT_FALSE(database.currentAccount().has_value());
    EXPECT_TRUE(registry.isRegistered<settings::SettingsStore>());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("marqen.db"))));
}

TEST_F(DatabaseServiceTest, SwitchingAccountsOpensTheRightFiles)
{
    run(startup::initServices(registry, options()));
    auto &database = registry.get<DatabaseService>();
    QSignalSpy changes(&database, &DatabaseService::databaseChanged);

    // "user/1.x" becomes "marqen_user1x.db"; the customer written next goes into that account's
    // ledger.
    run(database.switchAccount(QStringLiteral("user/1.x")));
    EXPECT_EQ(QFileInfo(database.db()->path()).fileName(), QStringLiteral("marqen_user1x.db"));
    run(database.dao().createCustomer(QStringLiteral("A"), std::nullopt, std::nullopt));

    // The same account again: nothing is closed or reopened.
    const auto *before = database.db().get();
    // Switching to the account already open keeps the same database object open, and
    // databaseChanged stays at one emission.
    run(database.switchAccount(QStringLiteral("user/1.x")));
    EXPECT_EQ(database.db().get(), before);
    EXPECT_TRUE(database.db()->isOpen());
    EXPECT_EQ(changes.count(), 1);

    // Going back to no account reopens the shared ledger. Its zero customers show that the
    // account's write went to a separate file.
    run(database.switchAccount(std::nullopt));
    EXPECT_EQ(QFileInfo(database.db()->path()).fileName(), QStringLiteral("marqen.db"));
    const auto customersInShared =
        database.db()->run([](SQLite::Database &c) { return c.execAndGet("SELECT COUNT(*) FROM customers").getInt(); });
    EXPECT_EQ(customersInShared.result(), 0);
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(DatabaseServiceTest, RemovingTheServiceClosesTheDatabase)
{
    run(startup::initServices(registry, options()));
    // Keeps its own handle to the database, so once the service has been removed the handle still
    // shows that the database was closed.
    auto database = registry.get<DatabaseService>().db();
    EXPECT_TRUE(database->isOpen());
    registry.remove<DatabaseService>();
    EXPECT_FALSE(database->isOpen());
}

} // namespace
} // namespace marqen::test
