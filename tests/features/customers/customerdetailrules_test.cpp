/*
 * Tests the customer detail screen's rules against a hand-built snapshot. They cover finding a
 * customer, listing and merging their invoices and payments newest first, filtering invoices by
 * status, and picking open and overdue dues. They also check the labels and texts shown for
 * balances, counts and payments. The fixture gives c1 two invoices and three payments spread over
 * past days and gives c2 one invoice, so each listing also checks that another customer's records
 * stay out. Every date is built from one fixed day, so results do not depend on the clock.
 */
#include "features/customers/customerdetailrules.h"
#include "features/customers/customertexts.h"

#include "accountsnapshotfixture.h"

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

namespace marqen::test {
namespace {

using app::screens::CustomerDetailRules;

// Fixed day that every date below is built from; kNow is mid-morning of it, later than the 9:00
// times from at().
const QDate kToday(2026, 3, 18);
const QDateTime kNow(kToday, QTime(10, 30));

// at(-10) means ten days before kToday at 9:00; every invoice and payment in the fixture lies in
// the past.
QDateTime at(int days)
{
    return QDateTime(kToday.addDays(days), QTime(9, 0));
}

class CustomerDetailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lists.customer(QStringLiteral("c1"), QStringLiteral("Ahmed"), at(-30));
        lists.customer(QStringLiteral("c2"), QStringLiteral("Mona"), at(-30));
        // The long id checks that a movement names an invoice by its first eight characters. Total
        // 1000 with discount 100 is expected to show as 900.
        lists.invoice(QStringLiteral("0123456789abcdef-0123-4567-89ab-cdef0123"), QStringLiteral("c1"), at(-10), 1000,
                      QStringLiteral("posted"), 100);
        lists.invoice(QStringLiteral("short"), QStringLiteral("c1"), at(-2), 300, QStringLiteral("draft"));
        lists.invoice(QStringLiteral("other"), QStringLiteral("c2"), at(-1), 999);
        lists.payment(QStringLiteral("p1"), QStringLiteral("c1"), at(-5), 200, QStringLiteral("cash at shop"));
        lists.payment(QStringLiteral("p2"), QStringLiteral("c1"), at(-1), 50);
        // An empty notes string, not only a missing one, is expected to get the default payment
        // description.
        lists.payment(QStringLiteral("p3"), QStringLiteral("c1"), at(-20), 10, QString());
    }
    SnapshotLists lists;
};

TEST_F(CustomerDetailTest, FindsOnlyLoadedCustomers)
{
    EXPECT_NE(CustomerDetailRules::find(lists.view(), QStringLiteral("c2")), nullptr);
    // An empty id must find nothing, the same as an id not in the snapshot.
    EXPECT_EQ(CustomerDetailRules::find(lists.view(), QString()), nullptr);
    EXPECT_EQ(CustomerDetailRules::find(lists.view(), QStringLiteral("gone")), nullptr);
}

TEST_F(CustomerDetailTest, MovementsMergeInvoicesAndPaymentsNewestFirst)
{
    const auto invoices = CustomerDetailRules::invoicesOf(lists.view(), QStringLiteral("c1"));
    const auto payments = CustomerDetailRules::paymentsOf(lists.view(), QStringLiteral("c1"));
    ASSERT_EQ(invoices.size(), 2U);
    EXPECT_EQ(invoices[0]->id, QStringLiteral("short"));
    ASSERT_EQ(payments.size(), 3U);
    EXPECT_EQ(payments[0]->id, QStringLiteral("p2"));
    // Expected order by date: p2 (1 day back), short (2), p1 (5), the long-id invoice (10), p3
    // (20). With true the texts come out in Arabic. p2 and p3 have no usable notes, so both get
    // the default description, while p1 keeps its typed notes.
    const auto movements = CustomerDetailRules::movements(invoices, payments, true);
    std::vector<QString> descriptions;
    for (const auto &movement : movements)
        descriptions.push_back(movement.description);
    EXPECT_EQ(descriptions, (std::vector<QString>{QStringLiteral("دفعة من العميل"), QStringLiteral("فاتورة short"),
                                                  QStringLiteral("cash at shop"), QStringLiteral("فاتورة 01234567"),
                                                  QStringLiteral("دفعة من العميل")}));
    EXPECT_EQ(movements[3].amountMinor, 900);
    EXPECT_TRUE(movements[0].payment);
    EXPECT_FALSE(movements[1].payment);
}

struct FilterCase
{
    const char *filter;
    const char *status;
    bool passes;
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << "filter " << c.filter << ", status " << c.status;
}

class CustomerInvoiceFilterTest : public ::testing::TestWithParam<FilterCase>
{};

// The filter "all" lets every status through; any other filter passes only an invoice whose status
// equals it.
TEST_P(CustomerInvoiceFilterTest, FilterIsAllOrTheStatus)
{
    ledger::InvoiceModel invoice;
    invoice.status = QString::fromLatin1(GetParam().status);
    EXPECT_EQ(CustomerDetailRules::passes(invoice, QString::fromLatin1(GetParam().filter)), GetParam().passes);
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomerInvoiceFilterTest,
                         ::testing::Values(FilterCase{"all", "posted", true}, FilterCase{"all", "draft", true},
                                           FilterCase{"posted", "posted", true}, FilterCase{"posted", "draft", false},
                                           FilterCase{"draft", "draft", true}, FilterCase{"draft", "posted", false}),
                         [](const ::testing::TestParamInfo<FilterCase> &info) {
                             // Names such as posted_draft, so each filter and status pair may
                             // appear only once.
                             return std::string(info.param.filter) + "_" + info.param.status;
                         });

// Worked example: the first due has nothing remaining and is left out. The seven open ones fall 30
// days apart, starting 30 days before kToday, and hold 100 to 106; only the first five, 100 to
// 104, are kept. For the overdue sum only the 100 due qualifies. The 101 due falls on kToday
// itself and is not counted, even though kNow is later that morning, and the paid one adds
// nothing.
TEST(CustomerDetailDues, FirstFiveOpenDuesOfTheCustomerInOrder)
{
    SnapshotLists lists;
    lists.due(QStringLiteral("c1"), kToday.addDays(-40), 0);
    for (int i = 0; i < 7; ++i)
        lists.due(QStringLiteral("c1"), kToday.addDays(30 * (i - 1)), 100 + i);
    lists.due(QStringLiteral("c2"), kToday.addDays(-3), 999);
    const auto open = CustomerDetailRules::openDues(lists.dues, QStringLiteral("c1"));
    ASSERT_EQ(open.size(), 5U);
    EXPECT_EQ(open.front().remainingMinor, 100);
    EXPECT_EQ(open.back().remainingMinor, 104);
    EXPECT_TRUE(CustomerDetailRules::openDues(lists.dues, QStringLiteral("c3")).empty());
    // Only the one before today is overdue; the other customer's does not count.
    EXPECT_EQ(CustomerDetailRules::overdueAmount(lists.dues, QStringLiteral("c1"), kNow), 100);
}

struct OutstandingCase
{
    const char *name;
    std::optional<std::int64_t> outstanding;
    const char *label;
};

void PrintTo(const OutstandingCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerOutstandingTest : public ::testing::TestWithParam<OutstandingCase>
{};

TEST_P(CustomerOutstandingTest, CreditHasItsOwnLabel)
{
    // No balance stands for a summary that is not loaded; it is passed as a null pointer.
    std::optional<ledger::CustomerBalanceSummary> balance;
    if (GetParam().outstanding)
        balance = ledger::CustomerBalanceSummary{0, 0, 0, *GetParam().outstanding};
    EXPECT_EQ(CustomerDetailRules::outstandingLabel(balance ? &*balance : nullptr, true),
              QString::fromUtf8(GetParam().label));
}

// Only a negative outstanding, the Credit case, gets its own label. Zero, a debt and a missing
// summary all get the same remaining-balance label.
INSTANTIATE_TEST_SUITE_P(Cases, CustomerOutstandingTest,
                         ::testing::Values(OutstandingCase{"Credit", -250, "رصيد دائن للعميل"},
                                           OutstandingCase{"Zero", 0, "المتبقي على العميل"},
                                           OutstandingCase{"Owes", 10, "المتبقي على العميل"},
                                           OutstandingCase{"NotLoaded", std::nullopt, "المتبقي على العميل"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct CountCase
{
    const char *key;
    qint64 count;
    bool arabic;
    const char *expected;
};

void PrintTo(const CountCase &c, std::ostream *os)
{
    *os << c.key << " " << c.count << (c.arabic ? " ar" : " en");
}

class CustomerCountTextTest : public ::testing::TestWithParam<CountCase>
{};

TEST_P(CustomerCountTextTest, EnglishSaysOneInTheSingular)
{
    const CountCase &c = GetParam();
    EXPECT_EQ(app::screens::CustomerTexts::countText(QString::fromLatin1(c.key), c.count, c.arabic),
              QString::fromUtf8(c.expected));
}

// English uses the singular only for a count of exactly 1, so 0 reads "0 invoices". The Arabic
// rows expect the same plural word for 1 and 2.
INSTANTIATE_TEST_SUITE_P(Cases, CustomerCountTextTest,
                         ::testing::Values(CountCase{"footer_invoices", 1, true, "1 فواتير"},
                                           CountCase{"footer_invoices", 1, false, "1 invoice"},
                                           CountCase{"footer_invoices", 0, false, "0 invoices"},
                                           CountCase{"footer_payments", 3, false, "3 payments"},
                                           CountCase{"footer_payments", 1, false, "1 payment"},
                                           CountCase{"invoices_count", 2, true, "2 فواتير"},
                                           CountCase{"invoices_count", 1, false, "1 invoice"}),
                         [](const ::testing::TestParamInfo<CountCase> &info) {
                             // Names such as footer_invoices_1_ar, so each row's key, count and
                             // language must together be unique.
                             return std::string(info.param.key) + "_" + std::to_string(info.param.count) +
                                    (info.param.arabic ? "_ar" : "_en");
                         });

struct PaymentDescriptionCase
{
    const char *name;
    std::optional<const char *> notes;
    bool arabic;
    const char *description;
};

void PrintTo(const PaymentDescriptionCase &c, std::ostream *os)
{
    *os << c.name;
}

class PaymentDescriptionTest : public ::testing::TestWithParam<PaymentDescriptionCase>
{};

// The upfront payment of an invoice is stored with the invoice's whole id; the movement names it by its number.
TEST_P(PaymentDescriptionTest, NotesOrTheDefaultWithAnInvoiceByItsNumber)
{
    const PaymentDescriptionCase &c = GetParam();
    ledger::PaymentModel payment;
    // Notes are set only when the case gives them, so the NoNotes rows leave the field unset.
    if (c.notes)
        payment.notes = QString::fromUtf8(*c.notes);
    EXPECT_EQ(CustomerDetailRules::paymentDescription(payment, c.arabic), QString::fromUtf8(c.description));
}

// The Arabic upfront prefix in the stored notes is replaced by that prefix in the chosen language.
// The full id shrinks to # plus its first eight characters, wrapped in left-to-right isolate and
// pop-directional-isolate marks so it keeps its order inside right-to-left text. Notes without
// that prefix come back as typed, and missing notes give the default in the chosen language.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaymentDescriptionTest,
    ::testing::Values(
        PaymentDescriptionCase{"UpfrontInArabic", "دفعة مقدمة للفاتورة 0b6f1d2e-5c4a-4b8e-8f21-7a9c3d5e6f70", true,
                               "دفعة مقدمة للفاتورة \u2066#0b6f1d2e\u2069"},
        PaymentDescriptionCase{"UpfrontInEnglish", "دفعة مقدمة للفاتورة 0b6f1d2e-5c4a-4b8e-8f21-7a9c3d5e6f70", false,
                               "Upfront payment for invoice \u2066#0b6f1d2e\u2069"},
        PaymentDescriptionCase{"TypedNotes", "cash at shop", false, "cash at shop"},
        PaymentDescriptionCase{"NoNotes", std::nullopt, true, "دفعة من العميل"},
        PaymentDescriptionCase{"NoNotesInEnglish", std::nullopt, false, "Payment from the customer"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
