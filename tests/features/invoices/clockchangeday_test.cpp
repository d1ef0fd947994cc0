// Sales, payments, dues and statements dated on a day whose midnight is skipped or whose last hour repeats, in
// the zone where that happens: every date lands on its own day and every day-bounded figure counts it.
#include "core/base/errors.h"
#include "core/base/localday.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "features/accounts/accountstatement.h"
#include "features/customers/customerrepository.h"
#include "features/accounts/accountdata.h"
#include "features/invoices/invoiceformcontroller.h"
#include "features/accounts/paymentschedule.h"
#include "features/payments/addpaymentcontroller.h"
#include "support/clockchangedays.h"
#include "support/scopedtimezone.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace marqen::test {
namespace {

using base::LocalDay;
using customers::AccountStatement;
using customers::StatementMovement;
using invoices::InvoiceFormController;
using accounts::ScheduledDue;
using State = accounts::ScheduledDue::State;

const QString kCheckTerms = QStringLiteral("راجع المقدم وعدد الشهور وتاريخ أول قسط");

std::string ms(const QDateTime &at)
{
    return std::to_string(at.toMSecsSinceEpoch());
}

class ClockChangeDayTest : public HeldLedgerTest, public ::testing::WithParamInterface<ClockChangeDay>
{
protected:
    void SetUp() override
    {
        // The zone is set before anything reads a local time and kept until the ledger is closed.
        m_zone = std::make_unique<ScopedTimeZone>(GetParam().zone);
        HeldLedgerTest::SetUp();
        m_settings = std::make_unique<settings::SettingsStore>(dataDir() + QStringLiteral("/settings.ini"));
        m_locale = std::make_unique<settings::LocaleService>(*m_settings);
        m_customer = run(customers::CustomerRepository(database()).create(QStringLiteral("سعاد"), std::nullopt,
                                                                          std::nullopt));
    }
    void TearDown() override
    {
        HeldLedgerTest::TearDown();
        m_zone.reset();
    }

    // An installment invoice of 300 pounds over three months, entered through the invoice form.
    QString sell(const QDateTime &invoiceDate, const QDateTime &firstDue)
    {
        InvoiceFormController form(invoices::InvoiceRepository(database()), m_notices);
        form.setInvoiceDate(invoiceDate);
        form.setFirstDueDate(firstDue);
        form.setMethod(QStringLiteral("installments"));
        form.setMonths(3);
        form.setManualAmount(true);
        form.setAmountText(QStringLiteral("300"));
        if (!run(form.save(m_customer)))
            return {};
        return form.lastSavedInvoiceId();
    }

    // A payment entered through the payment form; gives its idempotency key.
    QString pay(const QString &amount, const QDateTime &date)
    {
        payments::AddPaymentController form(payments::PaymentRepository(database()), m_notices, *m_locale);
        form.setAmountText(amount);
        form.setPaymentDate(date);
        EXPECT_TRUE(run(form.submit(m_customer))) << m_notices.history().last().message.toStdString();
        return form.idempotencyKey();
    }

    std::vector<StatementMovement> movements()
    {
        std::vector<StatementMovement> latest;
        bool delivered = false;
        auto stream = customers::CustomerRepository(database()).watchLedger(
            m_customer,
            [&](std::vector<StatementMovement> rows) {
                latest = std::move(rows);
                delivered = true;
            },
            [&](const QString &message) { ADD_FAILURE() << message.toStdString(); });
        EXPECT_TRUE(waitUntil([&] { return delivered; }));
        return latest;
    }

    std::unique_ptr<ScopedTimeZone> m_zone;
    settings::NoticeService m_notices;
    std::unique_ptr<settings::SettingsStore> m_settings;
    std::unique_ptr<settings::LocaleService> m_locale;
    QString m_customer;
};

TEST_P(ClockChangeDayTest, InvoiceFirstDueAndPaymentAreStoredAtTheStartOfTheDay)
{
    const QDate day = GetParam().day;
    const QDateTime start = LocalDay::start(day);

    const QString invoice = sell(start, start);
    ASSERT_FALSE(invoice.isEmpty()) << m_notices.history().last().message.toStdString();
    const std::string where = " WHERE id = '" + invoice.toStdString() + "'";
    EXPECT_EQ(scalar("SELECT invoice_date FROM invoices" + where), ms(start));
    EXPECT_EQ(scalar("SELECT due_date FROM invoices" + where), ms(start));
    EXPECT_EQ(scalar("SELECT first_due_date FROM invoice_terms WHERE invoice_id = '" + invoice.toStdString() + "'"),
              ms(start));
    EXPECT_EQ(scalar("SELECT occurred_at FROM ledger_entries WHERE source_id = '" + invoice.toStdString() + "'"),
              ms(start));

    const QString key = pay(QStringLiteral("50"), start);
    EXPECT_EQ(scalar("SELECT payment_date FROM payments WHERE idempotency_key = '" + key.toStdString() + "'"),
              ms(start));

    // A first due on the day before is refused, by the form and by the ledger.
    EXPECT_TRUE(sell(start, LocalDay::start(day.addDays(-1))).isEmpty());
    EXPECT_EQ(m_notices.history().last().message, kCheckTerms);
    ledger::NewInvoice early;
    early.customerId = m_customer;
    early.totalMinor = 30000;
    early.invoiceDate = start.addSecs(3600);
    early.firstDueDate = start.addMSecs(-1);
    early.method = QStringLiteral("installments");
    early.months = 3;
    early.manualAmount = true;
    try {
        (void)run(database().dao().createInvoiceWithTerms(early));
        ADD_FAILURE() << "a first due before the invoice day was stored";
    } catch (const ArgumentError &e) {
        EXPECT_STREQ(e.what(), "Invalid payment schedule");
    }
    EXPECT_EQ(count("invoices"), 1);
}

TEST_P(ClockChangeDayTest, InstallmentsFallOnTheDayInLaterMonthsAndFromIt)
{
    const QDate day = GetParam().day;
    // Installments counted from two months earlier reach the day; those counted from it fall a month apart.
    for (const QDate base : {day.addMonths(-2), day}) {
        for (int k = 0; k < 3; ++k) {
            const QDateTime at = accounts::installmentDate(LocalDay::start(base), k);
            EXPECT_EQ(at, LocalDay::start(base.addMonths(k))) << base.toString(Qt::ISODate).toStdString() << " " << k;
        }
    }
    // A base given at any moment of the day counts from that day.
    EXPECT_EQ(accounts::installmentDate(LocalDay::start(day.addDays(1)).addMSecs(-1), 0), LocalDay::start(day));
    EXPECT_EQ(accounts::installmentDate(LocalDay::start(day.addMonths(-2)).addSecs(13 * 3600), 2),
              LocalDay::start(day));
}

TEST_P(ClockChangeDayTest, DuesAndStatementsOfTheDayAndOfTheDayBefore)
{
    const QDate day = GetParam().day;
    const QDateTime start = LocalDay::start(day);
    const QDateTime next = LocalDay::start(day.addDays(1));

    const QString older = sell(LocalDay::start(day.addMonths(-2)), LocalDay::start(day.addMonths(-2)));
    const QString current = sell(start, start);
    ASSERT_FALSE(older.isEmpty());
    ASSERT_FALSE(current.isEmpty());
    pay(QStringLiteral("50"), start);
    pay(QStringLiteral("20"), next.addMSecs(-1)); // the day's last instant, after its repeated hour if it has one
    pay(QStringLiteral("7"), next);

    // Dues: the payments (77 pounds) cover the oldest installment only partly; two installments fall on the day.
    accounts::AccountData data(database());
    const std::int64_t unpaid = 6 * 10000 - 7700;
    ASSERT_TRUE(waitUntil([&] {
        const auto dues = data.dues();
        std::int64_t remaining = 0;
        for (const ScheduledDue &due : dues)
            remaining += due.remainingMinor;
        return dues.size() == 6 && remaining == unpaid;
    }));
    const std::vector<ScheduledDue> dues = data.dues();
    std::vector<ScheduledDue> onTheDay;
    std::copy_if(dues.begin(), dues.end(), std::back_inserter(onTheDay),
                 [&](const ScheduledDue &d) { return d.dueDate == day; });
    ASSERT_EQ(onTheDay.size(), 2u);
    for (const ScheduledDue &due : onTheDay) {
        EXPECT_EQ(due.number, due.invoiceId == older ? 3 : 1);
        EXPECT_EQ(due.dueDateTime(), start);
        EXPECT_EQ(due.remainingMinor, 10000);
        EXPECT_EQ(due.stateAt(start), State::Upcoming);
        EXPECT_EQ(due.stateAt(next.addMSecs(-1)), State::Upcoming);
        EXPECT_EQ(due.stateAt(next), State::Overdue);
    }
    EXPECT_EQ(dues.front().invoiceId, older);
    EXPECT_EQ(dues.front().dueDate, day.addMonths(-2));
    EXPECT_EQ(dues.front().remainingMinor, 10000 - 7700);
    EXPECT_EQ(dues.front().stateAt(start), State::Overdue);

    const std::vector<StatementMovement> all = movements();
    ASSERT_EQ(all.size(), 5u);

    // The day itself: the sale and both payments of the day, the older sale carried in.
    const AccountStatement ofTheDay(start, all, start);
    EXPECT_EQ(ofTheDay.periodEnd(), next);
    EXPECT_EQ(ofTheDay.openingMinor(), 30000);
    ASSERT_EQ(ofTheDay.lines().size(), 3u);
    EXPECT_EQ(ofTheDay.lines().front().movement.occurredAt, start);
    EXPECT_EQ(ofTheDay.lines().back().movement.occurredAt, next.addMSecs(-1));
    EXPECT_EQ(ofTheDay.debitMinor(), 30000);
    EXPECT_EQ(ofTheDay.creditMinor(), 5000 + 2000);
    EXPECT_EQ(ofTheDay.closingMinor(), 30000 + 30000 - 7000);
    // `to` at a later moment of the same day closes the period at the same instant.
    EXPECT_EQ(AccountStatement(start, all, next.addMSecs(-1)).closingMinor(), ofTheDay.closingMinor());

    // The day before: nothing of the day.
    const QDateTime before = LocalDay::start(day.addDays(-1));
    const AccountStatement ofTheDayBefore(before, all, before);
    EXPECT_EQ(ofTheDayBefore.periodEnd(), start);
    EXPECT_TRUE(ofTheDayBefore.lines().empty());
    EXPECT_EQ(ofTheDayBefore.openingMinor(), 30000);
    EXPECT_EQ(ofTheDayBefore.closingMinor(), 30000);

    // The day after opens with the day's closing balance and holds only its own payment.
    const AccountStatement ofTheDayAfter(next, all, next);
    EXPECT_EQ(ofTheDayAfter.openingMinor(), ofTheDay.closingMinor());
    ASSERT_EQ(ofTheDayAfter.lines().size(), 1u);
    EXPECT_EQ(ofTheDayAfter.creditMinor(), 700);
}

INSTANTIATE_TEST_SUITE_P(Days, ClockChangeDayTest, ::testing::ValuesIn(kClockChangeDays), clockChangeDayName);

} // namespace
} // namespace marqen::test
