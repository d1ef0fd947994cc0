// What a payment's receipt says, read from a real ledger: the balance around that payment (not today's), and the
// next installment still open right after it.
#include "features/payments/paymentreceipt.h"

#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "core/base/errors.h"
#include "features/payments/paymentrepository.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

namespace marqen::test {
namespace {

using payments::PaymentReceipt;

// Each test gets a DAO over the held ledger and one customer, whose name the receipts must repeat.
class PaymentReceiptTest : public HeldLedgerTest
{
protected:
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
        m_dao = std::make_unique<ledger::AppDao>(m_db);
        m_customer = run(m_dao->createCustomer(QStringLiteral("هالة سمير"), std::nullopt, std::nullopt));
    }

    void TearDown() override
    {
        m_dao.reset();
        HeldLedgerTest::TearDown();
    }

    // 1,200.00 over three months with 300.00 upfront: dues of 300.00 on 28 February, March and April.
    void sellOnInstallments()
    {
        ledger::NewInvoice in;
        in.customerId = m_customer;
        // 1,200.00 minus 300.00 upfront leaves 900.00, which is three dues of 300.00 (30000 each).
        in.totalMinor = 120000;
        in.upfrontMinor = 30000;
        in.method = QStringLiteral("installments");
        in.months = 3;
        in.invoiceDate = QDateTime(QDate(2026, 1, 31), QTime(10, 0));
        in.firstDueDate = QDateTime(QDate(2026, 2, 28), QTime(0, 0));
        in.manualAmount = true;
        run(m_dao->createInvoiceWithTerms(in));
    }

    // Records a payment at noon on `day` under `key`, then finds its id by that key. If no payment
    // carries the key, the test fails and an empty id is returned.
    QString pay(std::int64_t amount, QDate day, const QString &key)
    {
        run(m_dao->addPayment(amount, m_customer, key, std::nullopt, QDateTime(day, QTime(12, 0))));
        const std::optional<QString> id = run(payments::PaymentRepository(database()).paymentIdForKey(key));
        EXPECT_TRUE(id);
        return id.value_or(QString());
    }

    std::unique_ptr<ledger::AppDao> m_dao;
    QString m_customer;
};

TEST_F(PaymentReceiptTest, TellsTheBalanceAroundEachPaymentAndTheNextInstallment)
{
    sellOnInstallments();
    // The upfront payment is recorded at the invoice's own instant.
    QString upfront;
    {
        std::vector<ledger::PaymentModel> payments;
        // The stream is scoped to this block so the watch ends once the upfront payment's id is
        // taken. That payment is the only one so far.
        auto stream = m_dao->watchAllPayments(std::nullopt, [&](std::vector<ledger::PaymentModel> p) { payments = p; },
                                              [](const QString &) {});
        ASSERT_TRUE(waitUntil([&] { return payments.size() == 1; }));
        upfront = payments.front().id;
    }
    // Trace: 45000 on 1 March pays February's 30000 and 15000 of March (balance 90000 to 45000).
    // 15000 on 20 March finishes March (to 30000). 60000 on 2 April pays April and leaves -30000.
    const QString first = pay(45000, QDate(2026, 3, 1), QStringLiteral("k1"));
    const QString second = pay(15000, QDate(2026, 3, 20), QStringLiteral("k2"));
    const QString last = pay(60000, QDate(2026, 4, 2), QStringLiteral("k3"));

    struct Case
    {
        const char *name;
        QString paymentId;
        std::int64_t before;
        std::int64_t after;
        std::optional<QDate> nextDue;
        std::int64_t nextDueMinor;
    };
    const std::vector<Case> cases{
        // Reprinted later, a receipt still tells the balance as it stood at that payment.
        {"upfront, at the invoice's instant", upfront, 120000, 90000, QDate(2026, 2, 28), 30000},
        {"first of three", first, 90000, 45000, QDate(2026, 3, 28), 15000},
        {"second", second, 45000, 30000, QDate(2026, 4, 28), 30000},
        {"settles everything: no next installment", last, 30000, -30000, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const documents::ReceiptData receipt = run(PaymentReceipt::read(database(), c.paymentId));
        // The receipt number is the first eight characters of the payment id.
        EXPECT_EQ(receipt.number, c.paymentId.left(8));
        EXPECT_EQ(receipt.customerName, QStringLiteral("هالة سمير"));
        EXPECT_EQ(receipt.balanceBeforeMinor, c.before);
        EXPECT_EQ(receipt.balanceAfterMinor, c.after);
        EXPECT_EQ(receipt.nextDueDate, c.nextDue);
        EXPECT_EQ(receipt.nextDueMinor, c.nextDueMinor);
    }
    // The receipt date is the payment's own day, not the invoice's or today's.
    EXPECT_EQ(run(PaymentReceipt::read(database(), second)).date.date(), QDate(2026, 3, 20));
}

TEST_F(PaymentReceiptTest, ACashCustomerHasNoNextInstallmentAndAnUnknownPaymentIsRefused)
{
    // Without any invoice the balance starts at 0, and the payment puts the customer at -2500.
    const QString id = pay(2500, QDate(2026, 2, 1), QStringLiteral("only"));
    const documents::ReceiptData receipt = run(PaymentReceipt::read(database(), id));
    EXPECT_EQ(receipt.balanceBeforeMinor, 0);
    EXPECT_EQ(receipt.balanceAfterMinor, -2500) << "paid ahead: a credit in the customer's favour";
    EXPECT_FALSE(receipt.nextDueDate);
    try {
        run(PaymentReceipt::read(database(), QStringLiteral("no-such-payment")));
        ADD_FAILURE() << "a receipt for a payment that does not exist";
    } catch (const StateError &e) {
        EXPECT_STREQ(e.what(), "No payment no-such-payment");
    }
}

} // namespace
} // namespace marqen::test
