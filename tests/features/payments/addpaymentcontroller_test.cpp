// The payment form: the amount check, one payment per form however often it is submitted, the notices.

#include "features/payments/addpaymentcontroller.h"

#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "features/customers/customerrepository.h"
#include "support/testsupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace marqen::payments {
namespace {

using settings::NoticeService;
using test::run;

class AddPaymentTest : public test::HeldLedgerTest
{
protected:
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
        // The settings file sits in this test's data directory, and `m_settings` is declared
        // before `m_locale`, so the locale service, which is handed `*m_settings`, is destroyed
        // first.
        m_settings = std::make_unique<settings::SettingsStore>(dataDir() + QStringLiteral("/settings.ini"));
        m_locale = std::make_unique<settings::LocaleService>(*m_settings);
        // The customer is created once per test, and its id is what every `submit` call takes.
        m_customer = run(customers::CustomerRepository(database()).create(QStringLiteral("هالة"), std::nullopt,
                                                                          std::nullopt));
        m_form = makeForm();
    }
    void TearDown() override
    {
        // The form holds a repository over `database()`, so it is released before the ledger and
        // the base teardown.
        m_form.reset();
        m_db.reset();
        HeldLedgerTest::TearDown();
    }

    // Each call builds a new controller with its own idempotency key, as the resubmit test checks.
    // Every form shares `m_notices` and `m_locale`, so notices from any form land in one history.
    std::unique_ptr<AddPaymentController> makeForm()
    {
        return std::make_unique<AddPaymentController>(PaymentRepository(database()), m_notices, *m_locale);
    }

    NoticeService m_notices;
    std::unique_ptr<settings::SettingsStore> m_settings;
    std::unique_ptr<settings::LocaleService> m_locale;
    QString m_customer;
    std::unique_ptr<AddPaymentController> m_form;
};

struct AmountCase
{
    const char *name;
    const char *text;
    // A positive value is the expected `amount_minor` in hundredths.
    std::int64_t recorded; // 0: refused
};

// Lets gtest print the case by its name rather than as raw bytes.
void PrintTo(const AmountCase &c, std::ostream *os)
{
    *os << c.name;
}

class AddPaymentAmounts : public AddPaymentTest, public ::testing::WithParamInterface<AmountCase>
{
};

// Every case must leave exactly one notice and `submitting()` back at false, whether the amount is
// recorded or refused.
TEST_P(AddPaymentAmounts, RecordsOnlyAmountsAboveZero)
{
    const AmountCase &c = GetParam();
    m_form->setAmountText(QString::fromUtf8(c.text));
    const bool ok = run(m_form->submit(m_customer));

    EXPECT_EQ(ok, c.recorded > 0);
    EXPECT_FALSE(m_form->submitting());
    ASSERT_EQ(m_notices.history().size(), 1);
    const NoticeService::Notice &n = m_notices.history().first();
    if (c.recorded > 0) {
        EXPECT_EQ(n.kind, NoticeService::Kind::Success);
        EXPECT_EQ(n.title, QStringLiteral("تم بنجاح"));
        EXPECT_EQ(n.message, m_locale->text(QStringLiteral("payment_title")));
        // Success notices stay for 3000 ms; the failed-write test shows error notices use 4000 ms.
        EXPECT_EQ(n.durationMs, 3000);
        // Worked values: "1,500.5" is 1500.50, so 150050; "٢٥٠" is 250.00, so 25000; "0.01" is 1.
        // A third decimal ("1.234") is refused, not rounded.
        EXPECT_EQ(scalar("SELECT amount_minor FROM payments"), std::to_string(c.recorded));
        // The stored key is the form's own key, which is how a later submit of the same form is
        // recognised as already recorded.
        EXPECT_EQ(scalar("SELECT idempotency_key FROM payments"), m_form->idempotencyKey().toStdString());
    } else {
        EXPECT_EQ(n.kind, NoticeService::Kind::Error);
        EXPECT_EQ(n.message, m_locale->text(QStringLiteral("validation_amount_required")));
        EXPECT_EQ(count("payments"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AddPaymentAmounts,
                         ::testing::Values(AmountCase{"empty", "", 0}, AmountCase{"zero", "0.00", 0},
                                           AmountCase{"negative", "-5", 0}, AmountCase{"letters", "خمسون", 0},
                                           AmountCase{"too_many_decimals", "1.234", 0},
                                           AmountCase{"one_piastre", "0.01", 1},
                                           AmountCase{"grouped", "1,500.5", 150050},
                                           AmountCase{"arabic_digits", "٢٥٠", 25000}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AddPaymentTest, TheRefusalIsInTheCurrentLanguage)
{
    // The language is switched after the form was built, so the refusal text is looked up at
    // submit time, not at construction.
    m_locale->setEnglish();
    m_form->setAmountText(QStringLiteral("0"));
    EXPECT_FALSE(run(m_form->submit(m_customer)));
    EXPECT_EQ(m_notices.history().last().message, QStringLiteral("Enter an amount greater than zero"));
}

TEST_F(AddPaymentTest, SubmittingTheSameFormAgainRecordsOnePayment)
{
    m_form->setAmountText(QStringLiteral("30"));
    EXPECT_TRUE(run(m_form->submit(m_customer)));
    EXPECT_TRUE(run(m_form->submit(m_customer))); // already recorded under this form's key
    EXPECT_EQ(count("payments"), 1);
    // One ledger entry goes with the one payment; the repeat submit added neither.
    EXPECT_EQ(count("ledger_entries"), 1);

    // A new form is a new payment.
    auto other = makeForm();
    // A second form gets a different key, so the same amount from it is a second payment.
    EXPECT_NE(other->idempotencyKey(), m_form->idempotencyKey());
    other->setAmountText(QStringLiteral("30"));
    EXPECT_TRUE(run(other->submit(m_customer)));
    EXPECT_EQ(count("payments"), 2);
}

TEST_F(AddPaymentTest, ASecondSubmitDuringTheFirstIsRefused)
{
    m_form->setAmountText(QStringLiteral("30"));
    // `submit` is called but not yet run, and `submitting()` is already true, so the guard is set
    // before any work is awaited.
    auto first = m_form->submit(m_customer);
    EXPECT_TRUE(m_form->submitting());
    auto second = m_form->submit(m_customer);
    EXPECT_FALSE(run(std::move(second)));
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_EQ(count("payments"), 1);
    // The refused second submit adds no notice; the single notice is the first submit's success.
    EXPECT_EQ(m_notices.history().size(), 1);
}

TEST_F(AddPaymentTest, SendsTrimmedNotesAndTheChosenDate)
{
    const struct
    {
        const char *notes;
        const char *stored;
    } cases[] = {{"  دفعة أولى \n", "دفعة أولى"}, {"   ", "<null>"}, {"", "<null>"}};
    // A leap day, so the date is valid. It is stored as milliseconds since the epoch.
    const QDateTime date(QDate(2024, 2, 29), QTime(0, 0));
    for (const auto &c : cases) {
        // A fresh form per case gives each its own key, so no case counts as a resubmit of
        // another.
        auto form = makeForm();
        form->setAmountText(QStringLiteral("1"));
        form->setNotesText(QString::fromUtf8(c.notes));
        form->setPaymentDate(date);
        ASSERT_TRUE(run(form->submit(m_customer)));
        const std::string key = form->idempotencyKey().toStdString();
        EXPECT_EQ(scalar("SELECT notes FROM payments WHERE idempotency_key = '" + key + "'"), c.stored);
        EXPECT_EQ(scalar("SELECT payment_date FROM payments WHERE idempotency_key = '" + key + "'"),
                  std::to_string(date.toMSecsSinceEpoch()));
    }
}

TEST_F(AddPaymentTest, AnUnreadableDateIsRefusedNotReplacedByToday)
{
    m_form->setAmountText(QStringLiteral("12"));
    // 30 February does not exist, so the form keeps an invalid date rather than falling back to
    // today. The submit is refused with the generic error plus ": Invalid payment date".
    m_form->setPaymentDate(QDateTime(QDate(2024, 2, 30), QTime(0, 0)));
    EXPECT_FALSE(m_form->paymentDate().isValid());
    EXPECT_FALSE(run(m_form->submit(m_customer)));
    EXPECT_FALSE(m_form->submitting());
    const NoticeService::Notice n = m_notices.history().last();
    EXPECT_EQ(n.kind, NoticeService::Kind::Error);
    EXPECT_EQ(n.message, m_locale->text(QStringLiteral("error_generic")) + QStringLiteral(": Invalid payment date"));
    EXPECT_EQ(count("payments"), 0);

    // After the refusal, the same form still records once it is given a valid date.
    m_form->setPaymentDate(QDateTime(QDate(2024, 2, 29), QTime(10, 0)));
    EXPECT_TRUE(run(m_form->submit(m_customer)));
    EXPECT_EQ(scalar("SELECT payment_date FROM payments"),
              std::to_string(QDateTime(QDate(2024, 2, 29), QTime(10, 0)).toMSecsSinceEpoch()));
}

TEST_F(AddPaymentTest, AFailedWriteShowsTheErrorAndARetryStillRecordsOnce)
{
    // The trigger aborts every insert into payments with "disk full", and that text must reach the
    // notice after the generic error prefix.
    scalar("CREATE TRIGGER refuse_payments BEFORE INSERT ON payments BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    m_form->setAmountText(QStringLiteral("12"));
    EXPECT_FALSE(run(m_form->submit(m_customer)));
    EXPECT_FALSE(m_form->submitting());
    const NoticeService::Notice n = m_notices.history().last();
    EXPECT_EQ(n.kind, NoticeService::Kind::Error);
    EXPECT_EQ(n.title, QStringLiteral("حدث خطأ"));
    EXPECT_EQ(n.durationMs, 4000);
    EXPECT_TRUE(n.message.startsWith(m_locale->text(QStringLiteral("error_generic")) + QStringLiteral(": ")))
        << n.message.toStdString();
    EXPECT_TRUE(n.message.contains(QStringLiteral("disk full"))) << n.message.toStdString();
    EXPECT_EQ(count("payments"), 0);
    // No ledger entry either, so the failed write leaves nothing half-done.
    EXPECT_EQ(count("ledger_entries"), 0);

    scalar("DROP TRIGGER refuse_payments");
    // Once the trigger is gone, a retry on the same form records, and the following submit does
    // not duplicate it. The failed attempt did not leave the key looking recorded.
    EXPECT_TRUE(run(m_form->submit(m_customer)));
    EXPECT_TRUE(run(m_form->submit(m_customer)));
    EXPECT_EQ(count("payments"), 1);
}

TEST_F(AddPaymentTest, WithoutACustomerNothingIsWritten)
{
    m_form->setAmountText(QStringLiteral("12"));
    // An empty customer id is refused with its own message before anything is written.
    EXPECT_FALSE(run(m_form->submit(QString())));
    EXPECT_EQ(m_notices.history().last().message, QStringLiteral("اختر العميل أولاً"));
    EXPECT_EQ(count("payments"), 0);
}

TEST_F(AddPaymentTest, StartSubmitReportsTheOutcomeAndAmountIsExposed)
{
    QSignalSpy amount(m_form.get(), &AddPaymentController::amountTextChanged);
    m_form->setAmountText(QStringLiteral("abc"));
    EXPECT_EQ(m_form->amountMinor(), 0);
    m_form->setAmountText(QStringLiteral("15"));
    m_form->setAmountText(QStringLiteral("15"));
    // The signal fires only when the text changes: "abc" then "15" is two emissions, and the
    // repeated "15" emits nothing. Unreadable text gives `amountMinor` 0.
    EXPECT_EQ(amount.count(), 2);
    EXPECT_EQ(m_form->amountMinor(), 1500);
    EXPECT_EQ(m_form->formattedAmount(), base::MoneyUtils::formatMinor(1500));

    QSignalSpy finished(m_form.get(), &AddPaymentController::submitFinished);
    // `startSubmit` does not return the outcome; it arrives as the first argument of
    // `submitFinished`, which `waitUntil` waits for.
    m_form->startSubmit(m_customer);
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished[0][0].toBool());
}

} // namespace
} // namespace marqen::payments
