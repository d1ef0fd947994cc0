/*
 * Checks that each route binding registers its services on the registry lazily and tied to a
 * route, that the services are made only when first looked up, and that they leave when that route
 * is removed while permanent services stay. BindingsTest fills a registry with what start-up would
 * have registered over a fresh ledger, with no backend. Each parametrised case names a binding,
 * the route it is opened for and the registrations expected from it, listed so that the last one
 * depends on the others. Two more tests cover the permanent auth service and the root binding,
 * which only adds what is missing.
 */
#include "startup/bindings.h"

#include "core/auth/authservice.h"
#include "core/backend/memorysecurestore.h"
#include "core/backend/supabaseservice.h"
#include "core/backup/backupservice.h"
#include "core/documents/documentprinter.h"
#include "core/documents/documentsharer.h"
#include "core/documents/excelexportservice.h"
#include "core/documents/pdfservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "features/auth/authcontroller.h"
#include "features/customers/customerlistcontroller.h"
#include "features/customers/customerrepository.h"
#include "features/invoices/invoiceformcontroller.h"
#include "features/invoices/invoicerepository.h"
#include "features/payments/addpaymentcontroller.h"
#include "features/payments/paymentrepository.h"
#include "features/settings/backupcontroller.h"
#include "startup/serviceregistry.h"
#include "support/testsupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <typeindex>
#include <vector>

namespace marqen::test {
namespace {

using startup::ServiceRegistry;

// The share sheet cannot run here; nothing in these tests shares.
class NoSharer final : public documents::DocumentSharer
{
public:
    // Finishes at once without sharing anything, so any binding that asks for a sharer can be
    // built.
    QCoro::Task<> share(QByteArray, QString, QString, QString) override { co_return; }
};

// What the bindings expect start-up to have registered, over a fresh ledger; no backend.
class BindingsTest : public HeldLedgerTest
{
protected:
    // Order matters: the base SetUp makes the ledger first, and the settings store is registered
    // before LocaleService, which is built from it.
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
        auto &settings = m_registry.put(
            std::make_unique<settings::SettingsStore>(QDir(dataDir()).filePath(QStringLiteral("settings.ini"))));
        m_registry.put(std::make_unique<settings::LocaleService>(settings));
        m_registry.put(std::make_unique<settings::NoticeService>());
        // The held database is handed over; the fixture's own pointer stays valid while the registry lives.
        m_registry.put(std::move(m_database));
        // An empty backend config and an in-memory secure store, so no keyring and no network are
        // touched.
        m_registry.put(std::make_unique<backend::SupabaseService>(backend::BackendConfig{},
                                                                   std::make_shared<backend::MemorySecureStore>()));
        // The platform carries m_sharer, so TheRootBindingAddsOnlyWhatIsMissing can check that
        // AppBinding kept this entry rather than replacing it.
        m_registry.put(std::make_unique<documents::DocumentPlatform>(documents::DocumentPlatform{nullptr, m_sharer}));
    }
    // The registry is cleared before the base TearDown, so services that use the handed-over
    // ledger close before the held ledger is torn down.
    void TearDown() override
    {
        m_registry.clear();
        HeldLedgerTest::TearDown();
    }

    // Shared, so the same pointer sits in the registry and in the fixture for comparison.
    std::shared_ptr<documents::DocumentSharer> m_sharer = std::make_shared<NoSharer>();
    ServiceRegistry m_registry;
};

// Three closures over one service type, so one case can list registrations of unrelated types in a
// single vector.
struct Registration
{
    const char *name;
    std::function<bool(ServiceRegistry &)> registered;
    std::function<bool(ServiceRegistry &)> created;
    std::function<void(ServiceRegistry &)> lookUp;
};

template <typename T>
Registration registration(const char *name)
{
    // lookUp throws away what get returns; it is called only so that the lookup creates the
    // service.
    return {name, [](ServiceRegistry &r) { return r.isRegistered<T>(); },
            [](ServiceRegistry &r) { return r.isCreated<T>(); }, [](ServiceRegistry &r) { (void)r.get<T>(); }};
}

// The order of registers matters: the test looks up only the last entry and expects that to create
// it.
struct BindingCase
{
    const char *name;
    std::function<std::unique_ptr<startup::RouteBinding>()> make;
    QString route;
    std::vector<Registration> registers;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const BindingCase &c, std::ostream *os)
{
    *os << c.name;
}

class RouteBindings : public BindingsTest, public ::testing::WithParamInterface<BindingCase>
{
};

TEST_P(RouteBindings, RegisterLazilyCreateOnLookupAndLeaveWithTheRoute)
{
    const BindingCase &c = GetParam();
    const auto binding = c.make();
    // Registers the binding's services under c.route; at this point none of them may exist yet.
    binding->dependencies(m_registry, c.route);
    for (const Registration &r : c.registers) {
        EXPECT_TRUE(r.registered(m_registry)) << r.name;
        EXPECT_FALSE(r.created(m_registry)) << r.name << " was created before a screen looked it up";
    }
    // The last one depends on the others: looking it up creates what it needs.
    c.registers.back().lookUp(m_registry);
    EXPECT_TRUE(c.registers.back().created(m_registry));

    // Opening a second route of the same binding keeps the first route's registrations.
    binding->dependencies(m_registry, c.route + QStringLiteral("/again"));
    m_registry.removeRoute(c.route + QStringLiteral("/again"));
    for (const Registration &r : c.registers)
        EXPECT_TRUE(r.registered(m_registry)) << r.name << " left with a route that did not register it";

    // Removing the route that registered the services takes every one of them away.
    m_registry.removeRoute(c.route);
    for (const Registration &r : c.registers)
        EXPECT_FALSE(r.registered(m_registry)) << r.name << " outlived its route";
    // Permanent services stay.
    EXPECT_TRUE(m_registry.isRegistered<ledger::DatabaseService>());
    EXPECT_TRUE(m_registry.isRegistered<settings::NoticeService>());
}

// The name generator turns each case's name into the test name, for example
// Startup/RouteBindings.RegisterLazilyCreateOnLookupAndLeaveWithTheRoute/customers.
INSTANTIATE_TEST_SUITE_P(
    Startup, RouteBindings,
    ::testing::Values(
        BindingCase{"customers", [] { return std::make_unique<startup::CustomersBinding>(); },
                    QStringLiteral("/customers"),
                    {registration<customers::CustomerRepository>("CustomerRepository"),
                     registration<customers::CustomerListController>("CustomerListController")}},
        BindingCase{"invoices", [] { return std::make_unique<startup::InvoicesBinding>(); },
                    QStringLiteral("/invoices"),
                    {registration<documents::ExcelExportService>("ExcelExportService"),
                     registration<invoices::InvoiceRepository>("InvoiceRepository")}},
        BindingCase{"payments", [] { return std::make_unique<startup::PaymentsBinding>(); },
                    QStringLiteral("/payments/create"),
                    {registration<payments::PaymentRepository>("PaymentRepository")}},
        BindingCase{"settings", [] { return std::make_unique<startup::SettingsBinding>(); },
                    QStringLiteral("/settings"),
                    {registration<backup::BackupService>("BackupService"),
                     registration<settings::BackupController>("BackupController")}},
        BindingCase{"auth", [] { return std::make_unique<startup::AuthBinding>(); }, QStringLiteral("/auth/login"),
                    {registration<auth::AuthController>("AuthController")}}),
    [](const auto &info) { return std::string(info.param.name); });

// AuthService is created at once rather than on lookup, and it survives the removal of its route,
// while AuthController leaves with it.
TEST_F(BindingsTest, AuthBindingRegistersTheAuthServicePermanently)
{
    ASSERT_FALSE(m_registry.isRegistered<auth::AuthService>());
    startup::AuthBinding().dependencies(m_registry, QStringLiteral("/auth/login"));
    EXPECT_TRUE(m_registry.isCreated<auth::AuthService>());
    m_registry.removeRoute(QStringLiteral("/auth/login"));
    EXPECT_TRUE(m_registry.isRegistered<auth::AuthService>());
    EXPECT_FALSE(m_registry.isRegistered<auth::AuthController>());
}

TEST_F(BindingsTest, TheRootBindingAddsOnlyWhatIsMissing)
{
    // The binding object is a temporary inside the block, so the service is shown to outlive the
    // binding that registered it.
    auth::AuthService *before = nullptr;
    {
        startup::AuthBinding().dependencies(m_registry, QStringLiteral("/auth/login"));
        before = &m_registry.get<auth::AuthService>();
    }
    startup::StartupOptions options;
    options.dataDirectory = dataDir();
    // No background work, so no timers start during the test.
    options.startBackgroundWork = false;
    // Runs over a registry that already holds an AuthService and a DocumentPlatform; these must be
    // kept rather than registered again.
    startup::AppBinding::dependencies(m_registry, options);
    // What was there is kept as it was.
    EXPECT_EQ(&m_registry.get<auth::AuthService>(), before);
    EXPECT_EQ(m_registry.get<documents::DocumentPlatform>().sharer, m_sharer);
    // What was missing is there now.
    EXPECT_TRUE(m_registry.isRegistered<documents::PdfService>());
    EXPECT_TRUE(m_registry.isRegistered<settings::ThemeService>());
    // A second pass changes nothing (registering a type twice would throw).
    EXPECT_NO_THROW(startup::AppBinding::dependencies(m_registry, options));
}

} // namespace
} // namespace marqen::test
