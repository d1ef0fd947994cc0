/*
 * Drives CustomerFormModel against a real ledger in a temporary profile. Each test builds a form
 * through form(), sets its fields, runs saveTask() to completion and then reads the result back,
 * through the repository's watch or, for opening balances, straight from the ledger_entries table.
 * Notices go through the app's NoticeService, whose history SetUp clears so that a test sees only
 * what its own save posted. A form given an id must finish loading before its fields mean
 * anything, and form() waits for that. Parameterised suites cover blank names, opening balances
 * and unavailable customers, and each case is labelled by its name field.
 */
#include "features/customers/customerformmodel.h"

#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "startup/serviceregistry.h"
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>

namespace marqen::test {
namespace {

using app::screens::CustomerFormModel;

// The form over the ledger of a fresh profile, nobody signed in.
class CustomerFormModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A temporary directory that failed to be made would leave AppInstance without a profile
        // path, so the test stops here instead.
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<AppInstance>(m_dir.path(), BackendEnv::instance().config());
        // Building the app may already post notices, and the tests count notices exactly, so the
        // history starts empty.
        notices().clearHistory();
    }

    ledger::DatabaseService &database() { return m_app->registry().get<ledger::DatabaseService>(); }
    settings::NoticeService &notices() { return m_app->registry().get<settings::NoticeService>(); }
    // A new repository is built on each call over the same DatabaseService, so every helper sees
    // the same ledger.
    customers::CustomerRepository repository() { return customers::CustomerRepository(database()); }

    // An empty id opens the form for adding, and then nothing is loaded and there is no wait. Any
    // other id starts a load, and the wait keeps the tests from reading fields before it ends. A
    // load that never ends is reported as a failure here, but the model is still returned.
    std::unique_ptr<CustomerFormModel> form(const QString &id = {})
    {
        auto model = std::make_unique<CustomerFormModel>(repository(), notices(),
                                                         m_app->registry().get<settings::LocaleService>());
        model->setCustomerId(id);
        if (!id.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return !model->loading(); }));
        }
        return model;
    }

    // Returns the first delivery of a watch over every customer. The stream is kept in a local for
    // the whole wait. On timeout the expectation fails and an empty vector is returned, so the
    // callers' size checks fail as well.
    std::vector<ledger::CustomerModel> stored()
    {
        std::optional<std::vector<ledger::CustomerModel>> result;
        auto stream = repository().watchAll(
            std::nullopt, [&](std::vector<ledger::CustomerModel> customers) { result = std::move(customers); },
            [](const QString &) {});
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(std::vector<ledger::CustomerModel>{});
    }

    // Writes a customer through the repository, bypassing the form, and returns the new id that
    // editing tests pass to form().
    QString create(const QString &name, const std::optional<QString> &phone = std::nullopt)
    {
        return run(repository().create(name, phone, std::nullopt));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<AppInstance> m_app;
};

// name is only the label used in the generated test name, and typed is the raw text put into the
// name field.
struct BlankNameCase
{
    const char *name;
    const char *typed;
};

// gtest prints a parameter with this overload, so a failure shows the case label instead of the
// struct's bytes.
void PrintTo(const BlankNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerFormBlankName : public CustomerFormModelTest, public ::testing::WithParamInterface<BlankNameCase>
{};

// A valid phone is set as well, so the refusal can only come from the blank name and not from an
// empty form.
TEST_P(CustomerFormBlankName, IsRefusedAndWritesNothing)
{
    auto model = form();
    model->setName(QString::fromUtf8(GetParam().typed));
    model->setPhone(QStringLiteral("0100"));
    // A refused save returns false and writes neither a customer nor a notice, as the next checks
    // show.
    EXPECT_FALSE(run(model->saveTask()));
    EXPECT_EQ(model->nameError(), QStringLiteral("اسم العميل مطلوب"));
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(notices().history().isEmpty());
    // Typing a name clears the message.
    model->setName(QStringLiteral("Ali"));
    EXPECT_TRUE(model->nameError().isEmpty());
}

// The last argument turns each case's name field into the test's suffix, for example
// Cases/CustomerFormBlankName.IsRefusedAndWritesNothing/Spaces.
INSTANTIATE_TEST_SUITE_P(Cases, CustomerFormBlankName,
                         ::testing::Values(BlankNameCase{"Empty", ""}, BlankNameCase{"Spaces", "    "},
                                           BlankNameCase{"TabsAndNewlines", "\t\n "}),
                         [](const auto &info) { return std::string(info.param.name); });

// Name and notes are trimmed at both ends. A phone of only spaces is stored as an absent value,
// not as an empty string. A successful save both emits closeRequested and posts exactly one
// Success notice.
TEST_F(CustomerFormModelTest, AddingTrimsAndStoresEmptyOptionalsAsNone)
{
    auto model = form();
    bool closed = false;
    QObject::connect(model.get(), &CustomerFormModel::closeRequested, [&] { closed = true; });
    model->setName(QStringLiteral("  Mona Adel "));
    model->setPhone(QStringLiteral("   "));
    model->setNotes(QStringLiteral(" pays on Fridays "));
    EXPECT_TRUE(run(model->saveTask()));
    EXPECT_TRUE(closed);
    const auto customers = stored();
    ASSERT_EQ(customers.size(), 1U);
    EXPECT_EQ(customers[0].name, QStringLiteral("Mona Adel"));
    EXPECT_EQ(customers[0].phone, std::nullopt);
    EXPECT_EQ(customers[0].notes, std::optional<QString>(QStringLiteral("pays on Fridays")));
    ASSERT_EQ(notices().history().size(), 1);
    EXPECT_EQ(notices().history().front().kind, settings::NoticeService::Kind::Success);
}

// The previous balance a new customer brings from the paper ledger: one opening entry written with the customer
// (stored with the sign that lowers what is owed, dated the chosen day), none for an empty or zero field, and a
// field that is not an amount keeps the form from saving.
struct OpeningCase
{
    const char *name;
    const char *typed;
    // An invalid day means setOpeningDate is never called, so the form keeps its own default date.
    QDate day;                     // invalid: left at its default
    bool saved;
    // The amount is in minor units, and the time is local, formatted as yyyy-MM-dd HH:mm.
    const char *entry;             // "amount|day" of the opening entry; nullptr: none
};

void PrintTo(const OpeningCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerFormOpening : public CustomerFormModelTest, public ::testing::WithParamInterface<OpeningCase>
{};

TEST_P(CustomerFormOpening, WritesOneOpeningEntryWithTheCustomer)
{
    const OpeningCase &c = GetParam();
    auto model = form();
    model->setName(QStringLiteral("Nadia"));
    model->setOpeningText(QString::fromUtf8(c.typed));
    if (c.day.isValid())
        model->setOpeningDate(QDateTime(c.day, QTime(15, 30)));
    EXPECT_EQ(run(model->saveTask()), c.saved);
    // The opening error is empty exactly when the save succeeds, so a failure must always leave a
    // message behind.
    EXPECT_EQ(model->openingError().isEmpty(), c.saved);
    EXPECT_EQ(stored().size(), c.saved ? 1U : 0U);
    // The query reads every entry joined to its customer, and each row becomes "amount|local
    // time|event_type|1 or 0". The last field is 1 when source_id equals the customer's id.
    const auto entries = database().db()->run([](SQLite::Database &db) {
        std::vector<std::string> out;
        SQLite::Statement s(db, "SELECT e.amount_minor, e.occurred_at, e.event_type, e.source_id = c.id "
                                "FROM ledger_entries e JOIN customers c ON c.id = e.customer_id");
        while (s.executeStep())
            out.push_back(std::to_string(s.getColumn(0).getInt64()) + "|"
                          + QDateTime::fromMSecsSinceEpoch(s.getColumn(1).getInt64()).toString(u"yyyy-MM-dd HH:mm").toStdString()
                          + "|" + s.getColumn(2).getString() + "|" + std::to_string(s.getColumn(3).getInt()));
        return out;
    }).result();
    if (c.entry)
        EXPECT_EQ(entries, std::vector<std::string>{std::string(c.entry) + "|adjustment|1"});
    else
        EXPECT_TRUE(entries.empty());
}

// Debt: "1,500" accepts the thousands separator and becomes -150000, which is 1500 × 100 minor
// units with the sign flipped to lower what is owed. Credit: "-20.50" becomes +2050. Empty and
// Zero still save but write no entry, and NotAnAmount refuses the save.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomerFormOpening,
    ::testing::Values(OpeningCase{"Debt", "1,500", QDate(2025, 12, 31), true, "-150000|2025-12-31 00:00"},
                      OpeningCase{"Credit", "-20.50", QDate(2026, 1, 2), true, "2050|2026-01-02 00:00"},
                      OpeningCase{"Empty", "  ", QDate(), true, nullptr},
                      OpeningCase{"Zero", "0", QDate(), true, nullptr},
                      OpeningCase{"NotAnAmount", "abc", QDate(), false, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CustomerFormModelTest, EditingLoadsTheCustomerAndUpdatesIt)
{
    const QString id = create(QStringLiteral("Old name"), QStringLiteral("0123"));
    // form(id) has waited for the load, so the stored fields are already in the form.
    auto model = form(id);
    EXPECT_TRUE(model->editing());
    EXPECT_TRUE(model->loadError().isEmpty());
    EXPECT_EQ(model->name(), QStringLiteral("Old name"));
    EXPECT_EQ(model->phone(), QStringLiteral("0123"));
    // Notes were created absent, and the form shows that as an empty string.
    EXPECT_EQ(model->notes(), QString());
    EXPECT_TRUE(model->canSave());
    model->setName(QStringLiteral("New name"));
    // Clearing the phone stores an absent value, as when adding. The same id afterwards shows that
    // the customer was updated and not inserted again.
    model->setPhone(QString());
    EXPECT_TRUE(run(model->saveTask()));
    const auto customers = stored();
    ASSERT_EQ(customers.size(), 1U);
    EXPECT_EQ(customers[0].id, id);
    EXPECT_EQ(customers[0].name, QStringLiteral("New name"));
    EXPECT_EQ(customers[0].phone, std::nullopt);
}

struct UnavailableCase
{
    const char *name;
    bool archive;
};

void PrintTo(const UnavailableCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerFormUnavailable : public CustomerFormModelTest, public ::testing::WithParamInterface<UnavailableCase>
{};

// An archived customer and an id that was never stored give the same load error. Save stays
// refused even after a valid name is typed.
TEST_P(CustomerFormUnavailable, CannotBeSaved)
{
    QString id = QStringLiteral("no-such-customer");
    if (GetParam().archive) {
        id = create(QStringLiteral("Gone"));
        // The customer is archived through the repository before the form opens, so the load meets
        // the archived state.
        run(repository().remove(id));
    }
    auto model = form(id);
    EXPECT_EQ(model->loadError(), QStringLiteral("هذا العميل غير متاح للتعديل"));
    EXPECT_FALSE(model->canSave());
    model->setName(QStringLiteral("Back again"));
    EXPECT_FALSE(run(model->saveTask()));
    // Whatever the watch delivers, no customer may carry the name typed into the refused form.
    for (const auto &customer : stored())
        EXPECT_NE(customer.name, QStringLiteral("Back again"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomerFormUnavailable,
                         ::testing::Values(UnavailableCase{"Archived", true}, UnavailableCase{"Unknown", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// The setters cut each text to its limit. The check only holds while 200, 40 and 2500 exceed
// kNameLimit, kPhoneLimit and kNotesLimit.
TEST_F(CustomerFormModelTest, FieldsKeepTheirLimits)
{
    auto model = form();
    model->setName(QString(200, QLatin1Char('a')));
    model->setPhone(QString(40, QLatin1Char('1')));
    model->setNotes(QString(2500, QLatin1Char('n')));
    EXPECT_EQ(model->name().size(), CustomerFormModel::kNameLimit);
    EXPECT_EQ(model->phone().size(), CustomerFormModel::kPhoneLimit);
    EXPECT_EQ(model->notes().size(), CustomerFormModel::kNotesLimit);
}

} // namespace
} // namespace marqen::test
