/*
 * Checks the pure rules behind the invoices page: filtering and ordering, the month list, the
 * summary figures, matching scheduled dues, paging, how the narrow list grows and the labels. It
 * also checks the payment form's after-payment line and the lines on the payments page's cards.
 * The helpers build an InvoiceModel or InvoiceTerms with defaults, so each case sets only what it
 * tests. InvoiceMatchingTest holds five invoices, three terms and a name index, and `ids` joins
 * them through indexTerms and matchInvoices. Each parameterised suite carries a name, which
 * PrintTo prints and the last argument of INSTANTIATE_TEST_SUITE_P turns into the test's name.
 */
#include "features/invoices/invoicelistrules.h"
#include "features/payments/paymentformsession.h"
#include "features/payments/paymentspagemodel.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace marqen::test {
namespace {

namespace il = app::invoicelist;
using accounts::InvoiceTerms;
using accounts::ScheduledDue;
using ledger::InvoiceModel;

// Gives the milliseconds since the epoch of 10:00 local time on the given day. Every invoice and
// payment date below is built with it, so each date is read back as the day that was given.
std::int64_t at(QDate date)
{
    return QDateTime(date, QTime(10, 0)).toMSecsSinceEpoch();
}

// The defaults make a posted invoice of 10000 minor units (100.00, as the figures test reads it)
// with no discount. Cases change only status, total or discount.
InvoiceModel invoice(const QString &id, const QString &customerId, QDate date, const QString &status = QStringLiteral("posted"),
                     std::int64_t total = 10000, std::int64_t discount = 0)
{
    InvoiceModel model;
    model.id = id;
    model.customerId = customerId;
    model.invoiceDateMs = at(date);
    model.status = status;
    model.totalMinor = total;
    model.discountMinor = discount;
    return model;
}

// Defaults to one month and nothing paid up front. Only the installments case changes them.
InvoiceTerms terms(const QString &invoiceId, const QString &method, int months = 1, std::int64_t upfront = 0)
{
    InvoiceTerms t;
    t.invoiceId = invoiceId;
    t.method = method;
    t.months = months;
    t.upfrontMinor = upfront;
    return t;
}

// Five invoices of two customers, one of them not loaded (his name comes with the invoice).
class InvoiceMatchingTest : public ::testing::Test
{
protected:
    // e5 belongs to a customer missing from `names`. Its own customerName and invoiceNumber are
    // all that search can find it by.
    void SetUp() override
    {
        InvoiceModel ghost = invoice(QStringLiteral("e5"), QStringLiteral("gone"), QDate(2024, 1, 9));
        ghost.customerName = QStringLiteral("Old Name");
        ghost.invoiceNumber = QStringLiteral("INV-5");
        invoicesList = {
            invoice(QStringLiteral("a1"), QStringLiteral("c1"), QDate(2025, 3, 2)),
            invoice(QStringLiteral("b2"), QStringLiteral("c2"), QDate(2025, 3, 20), QStringLiteral("draft")),
            invoice(QStringLiteral("c3"), QStringLiteral("c1"), QDate(2025, 1, 15), QStringLiteral("voided")),
            invoice(QStringLiteral("d4"), QStringLiteral("c2"), QDate(2024, 12, 31)),
            ghost,
        };
        // d4 and e5 get no terms. The filter and figures cases show that such invoices count as
        // credit.
        termsList = {terms(QStringLiteral("a1"), QStringLiteral("cash")),
                     terms(QStringLiteral("b2"), QStringLiteral("installments"), 6, 500),
                     terms(QStringLiteral("c3"), QStringLiteral("credit"))};
        names = {{QStringLiteral("c1"), QStringLiteral("Samir")}, {QStringLiteral("c2"), QStringLiteral("Huda")}};
    }

    // Keeps the order matchInvoices returns, because each case compares the whole list, order
    // included.
    [[nodiscard]] QStringList ids(const il::Filters &filters) const
    {
        QStringList result;
        for (const auto *i : il::matchInvoices(invoicesList, names, il::indexTerms(termsList), filters))
            result << i->id;
        return result;
    }

    std::vector<InvoiceModel> invoicesList;
    std::vector<InvoiceTerms> termsList;
    il::NameIndex names;
};

// "all" in method, status or month turns that filter off. `ids` is the expected result, newest
// first.
struct FilterCase
{
    const char *name;
    const char *search;
    const char *method;
    const char *status;
    const char *month;
    QStringList ids;
};

// Lets gtest print a case by its name alone rather than by its fields.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoiceFilterTest : public InvoiceMatchingTest, public ::testing::WithParamInterface<FilterCase>
{};

TEST_P(InvoiceFilterTest, KeepsTheMatchingInvoicesNewestFirst)
{
    const FilterCase &c = GetParam();
    il::Filters filters;
    // Only the search is read as UTF-8, so it can hold any name. The other three are Latin-1 keys
    // such as "cash" or "2025/03".
    filters.search = QString::fromUtf8(c.search);
    filters.method = QString::fromLatin1(c.method);
    filters.status = QString::fromLatin1(c.status);
    filters.month = QString::fromLatin1(c.month);
    EXPECT_EQ(ids(filters), c.ids);
}

// By invoice date, newest first, the order is b2 (20 Mar 2025), a1 (2 Mar), c3 (15 Jan), d4 (31
// Dec 2024), e5 (9 Jan 2024). In the last case "Huda" keeps b2 and d4, "credit" drops the
// installments invoice b2, and d4 is posted in 2024/12.
INSTANTIATE_TEST_SUITE_P(
    Filters, InvoiceFilterTest,
    ::testing::Values(
        FilterCase{"NothingFiltered", "", "all", "all", "all", {"b2", "a1", "c3", "d4", "e5"}},
        FilterCase{"CustomerName", "Samir", "all", "all", "all", {"a1", "c3"}},
        FilterCase{"SearchIsCaseSensitive", "samir", "all", "all", "all", {}},
        FilterCase{"InvoiceId", "d4", "all", "all", "all", {"d4"}},
        FilterCase{"DisplayNumber", "INV-5", "all", "all", "all", {"e5"}},
        FilterCase{"NameThatCameWithTheInvoice", "Old", "all", "all", "all", {"e5"}},
        FilterCase{"Cash", "", "cash", "all", "all", {"a1"}},
        FilterCase{"CreditIncludesInvoicesWithoutTerms", "", "credit", "all", "all", {"c3", "d4", "e5"}},
        FilterCase{"Installments", "", "installments", "all", "all", {"b2"}},
        FilterCase{"Draft", "", "all", "draft", "all", {"b2"}},
        FilterCase{"Voided", "", "all", "voided", "all", {"c3"}},
        FilterCase{"Month", "", "all", "all", "2025/03", {"b2", "a1"}},
        FilterCase{"AllFiltersTogether", "Huda", "credit", "posted", "2024/12", {"d4"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The second call passes its invoices oldest first. The result still starts with the latest month,
// so the order comes from sorting, not from the input.
TEST_F(InvoiceMatchingTest, MonthListIsDistinctAndLatestFirst)
{
    EXPECT_EQ(il::monthList(invoicesList),
              QStringList({"2025/03", "2025/01", "2024/12", "2024/01"}));
    EXPECT_EQ(il::monthList({invoice("x", "c", QDate(2024, 1, 3)), invoice("y", "c", QDate(2025, 3, 30))}),
              QStringList({"2025/03", "2024/01"}));
    EXPECT_TRUE(il::monthList({}).isEmpty());
}

// `now` is 12:00 on 10 Apr 2025. In each ScheduledDue the fifth number is what is still owed, and
// the sixth is the due's number.
TEST_F(InvoiceMatchingTest, FiguresCountEveryInvoiceAndOnlyPostedValue)
{
    invoicesList[0].discountMinor = 2500; // a1: posted, 100.00 − 25.00
    const QDateTime now(QDate(2025, 4, 10), QTime(12, 0));
    std::vector<ScheduledDue> dues{
        {QStringLiteral("b2"), QStringLiteral("c2"), QDate(2025, 4, 9), 1000, 400, 1},  // overdue, part paid
        {QStringLiteral("b2"), QStringLiteral("c2"), QDate(2025, 4, 10), 1000, 1000, 2}, // due today: not yet
        {QStringLiteral("b2"), QStringLiteral("c2"), QDate(2025, 3, 9), 1000, 0, 3},    // paid
        {QStringLiteral("z9"), QStringLiteral("c1"), QDate(2025, 1, 1), 700, 700, 1},   // overdue
    };
    // The terms go in as the index built by indexTerms, the same form matchInvoices takes.
    const il::Figures f = il::figures(invoicesList, il::indexTerms(termsList), dues, now);
    EXPECT_EQ(f.invoiceCount, 5);
    // a1 (7,500), d4 and e5 (10,000 each); the draft and the voided one are left out.
    EXPECT_EQ(f.invoiceValueMinor, 27500);
    // All but the cash one, those without terms included.
    EXPECT_EQ(f.creditAndInstallmentCount, 4);
    // Only dues dated before today's date with something still owed count: 400 from b2's first due
    // plus 700 from z9 make 1100, over two dues. The due dated today is left out, and so is the
    // one with 0 owed. z9 counts although no invoice in the list has that id.
    EXPECT_EQ(f.overdueMinor, 1100);
    EXPECT_EQ(f.overdueCount, 2);
}

TEST_F(InvoiceMatchingTest, DuesMatchNameAndInvoiceAndSortEarliestFirst)
{
    // The dues are given out of date order. q7's customer has no entry in `names`.
    std::vector<ScheduledDue> dues{
        {QStringLiteral("b2"), QStringLiteral("c2"), QDate(2025, 6, 1), 100, 100, 2},
        {QStringLiteral("a1"), QStringLiteral("c1"), QDate(2025, 5, 1), 100, 100, 1},
        {QStringLiteral("b2"), QStringLiteral("c2"), QDate(2025, 5, 1), 100, 100, 1},
        {QStringLiteral("q7"), QStringLiteral("nobody"), QDate(2025, 4, 1), 100, 100, 1},
    };
    // An empty search keeps all four dues, q7 included, and sorts them by date. The two dues on 1
    // May come out as a1 and then b2.
    const auto all = il::matchDues(dues, names, QString());
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].invoiceId, QStringLiteral("q7"));
    EXPECT_EQ(all[1].invoiceId, QStringLiteral("a1"));
    EXPECT_EQ(all[2].invoiceId, QStringLiteral("b2"));
    EXPECT_EQ(all[3].number, 2);
    // "b2" matches by invoice id, and "Huda" matches through `names` (c2 to Huda). Each keeps b2's
    // two dues.
    EXPECT_EQ(il::matchDues(dues, names, QStringLiteral("b2")).size(), 2u);
    EXPECT_EQ(il::matchDues(dues, names, QStringLiteral("Huda")).size(), 2u);
    // A draft, cash or credit invoice has no dues: its id finds nothing.
    EXPECT_TRUE(il::matchDues(dues, names, QStringLiteral("c3")).empty());
}

// `page` lists, in order: the page count, the page shown after clamping, the one-based first and
// last rows shown, whether a previous and a next page exist, and the indices of the page buttons.
struct PageCase
{
    const char *name;
    int matching;
    int storedPage;
    il::Page page;
    const char *arabicText;
};

void PrintTo(const PageCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoicePageTest : public ::testing::TestWithParam<PageCase>
{};

// Each page holds eight rows, so 17 rows make ceil(17/8) = 3 pages, and page 2 shows only row 17.
// The final argument to pageText picks the Arabic text.
TEST_P(InvoicePageTest, CutsTheMatchingInvoicesIntoPagesOfEight)
{
    const PageCase &c = GetParam();
    const il::Page page = il::page(c.matching, c.storedPage);
    EXPECT_EQ(page, c.page);
    EXPECT_EQ(il::pageText(page, c.matching, true), QString::fromUtf8(c.arabicText));
}

// Nine rows make two pages, so stored page 5 becomes page 1, showing row 9. With 80 rows on page
// 5, rows 41 to 48 show, and the buttons run from page 3 to 7, two on each side.
INSTANTIATE_TEST_SUITE_P(
    Pages, InvoicePageTest,
    ::testing::Values(
        PageCase{"Nothing", 0, 0, {0, 0, 0, 0, false, false, {}}, "عرض 0 – 0 من 0 فاتورة"},
        PageCase{"FirstOfThree", 17, 0, {3, 0, 1, 8, false, true, {0, 1, 2}}, "عرض 1 – 8 من 17 فاتورة"},
        PageCase{"LastOfThreeHoldsOne", 17, 2, {3, 2, 17, 17, true, false, {0, 1, 2}}, "عرض 17 – 17 من 17 فاتورة"},
        PageCase{"StoredPageBeyondTheEndIsClamped", 9, 5, {2, 1, 9, 9, true, false, {0, 1}}, "عرض 9 – 9 من 9 فاتورة"},
        PageCase{"ExactlyEight", 8, 0, {1, 0, 1, 8, false, false, {0}}, "عرض 1 – 8 من 8 فاتورة"},
        PageCase{"ButtonsReachTwoPagesEachWay", 80, 5, {10, 5, 41, 48, true, true, {3, 4, 5, 6, 7}},
                 "عرض 41 – 48 من 80 فاتورة"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InvoiceNarrowList, LoadsSixMoreAtATime)
{
    // Each page adds six rows, capped at the total: page 3 would reach 24 but shows 20.
    const std::vector<std::pair<int, int>> shownByPage{{0, 6}, {1, 12}, {2, 18}, {3, 20}, {4, 20}};
    for (const auto &[page, shown] : shownByPage)
        EXPECT_EQ(il::narrowShown(20, page), shown) << "page " << page;
    // With no rows, nothing is shown, whatever the page.
    EXPECT_EQ(il::narrowShown(0, 0), 0);
}

TEST(InvoiceLabels, MethodStatusAndDueState)
{
    EXPECT_EQ(il::methodLabel(QStringLiteral("cash"), true), QStringLiteral("نقدي"));
    EXPECT_EQ(il::methodLabel(QStringLiteral("installments"), true), QStringLiteral("أقساط"));
    // A method other than cash or installments falls back to a third label, the one shown here for
    // "anything".
    EXPECT_EQ(il::methodLabel(QStringLiteral("anything"), true), QStringLiteral("آجل"));
    EXPECT_EQ(il::methodTone(QStringLiteral("cash")), il::Tone::Settled);
    EXPECT_EQ(il::methodTone(QStringLiteral("installments")), il::Tone::Info);
    EXPECT_EQ(il::methodTone(QStringLiteral("credit")), il::Tone::Warning);
    EXPECT_EQ(il::statusLabel(QStringLiteral("posted"), true), QStringLiteral("مرحّلة"));
    EXPECT_EQ(il::statusLabel(QStringLiteral("draft"), true), QStringLiteral("مسودة"));
    EXPECT_EQ(il::statusLabel(QStringLiteral("cancelled"), true), QStringLiteral("ملغاة"));
    EXPECT_EQ(il::statusTone(QStringLiteral("draft")), il::Tone::Muted);
    EXPECT_EQ(il::dueStateLabel(ScheduledDue::State::Paid, true), QStringLiteral("مسدد"));
    EXPECT_EQ(il::dueStateLabel(ScheduledDue::State::Overdue, true), QStringLiteral("متأخر"));
    EXPECT_EQ(il::dueStateLabel(ScheduledDue::State::Upcoming, true), QStringLiteral("قادم"));
    // The second argument chooses the language: false gives the English label.
    EXPECT_EQ(il::dueStateLabel(ScheduledDue::State::Overdue, false), QStringLiteral("Overdue"));
}

struct AfterPaymentCase
{
    const char *name;
    // An empty `outstanding` means the balance has not loaded yet. All sums are in minor units.
    std::optional<std::int64_t> outstanding;
    std::int64_t typed;
    const char *text;
};

void PrintTo(const AfterPaymentCase &c, std::ostream *os)
{
    *os << c.name;
}

class AfterPaymentTest : public ::testing::TestWithParam<AfterPaymentCase>
{};

// The line shows the outstanding balance minus the typed amount. 100000 − 40000 = 60000, shown as
// 600.00. A negative result is shown as the customer's credit, in parentheses: 100000 − 150000 =
// −50000 gives (500.00), and −2000 − 1000 = −3000 gives (30.00).
TEST_P(AfterPaymentTest, ShowsWhatIsLeftOrTheCustomersCredit)
{
    const AfterPaymentCase &c = GetParam();
    EXPECT_EQ(app::PaymentFormSession::afterPaymentText(c.outstanding, c.typed, true), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AfterPaymentTest,
    ::testing::Values(
        AfterPaymentCase{"BalanceNotKnownYet", std::nullopt, 5000, "جارٍ تحميل الرصيد…"},
        AfterPaymentCase{"PartOfTheBalance", 100000, 40000, "المتبقي بعد الدفع: 600.00 ج.م"},
        AfterPaymentCase{"ExactlyTheBalance", 100000, 100000, "المتبقي بعد الدفع: 0.00 ج.م"},
        AfterPaymentCase{"MoreThanTheBalance", 100000, 150000, "رصيد لصالح العميل بعد الدفع: (500.00 ج.م)"},
        AfterPaymentCase{"NothingTypedKeepsTheBalance", 100000, 0, "المتبقي بعد الدفع: 1,000.00 ج.م"},
        AfterPaymentCase{"NewCustomerWithoutEntries", 0, 0, "المتبقي بعد الدفع: 0.00 ج.م"},
        AfterPaymentCase{"CreditBalanceGrows", -2000, 1000, "رصيد لصالح العميل بعد الدفع: (30.00 ج.م)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PaymentCards, DateLineAndNameFallback)
{
    ledger::PaymentModel payment;
    payment.paymentDateMs = at(QDate(2025, 3, 7));
    // With no notes the line is only the date, in yyyy-MM-dd form. Notes are added after a bullet.
    EXPECT_EQ(app::PaymentsPageModel::dateLine(payment, true), QStringLiteral("2025-03-07"));
    payment.notes = QStringLiteral("دفعة مارس");
    EXPECT_EQ(app::PaymentsPageModel::dateLine(payment, true), QStringLiteral("2025-03-07 • دفعة مارس"));
    // An empty customerName falls back to a generic label. Once a name is set, it is shown as it
    // is.
    EXPECT_EQ(app::PaymentsPageModel::displayName(payment, true), QStringLiteral("عميل"));
    payment.customerName = QStringLiteral("Huda");
    EXPECT_EQ(app::PaymentsPageModel::displayName(payment, true), QStringLiteral("Huda"));
}

struct PaymentNotesCase
{
    const char *name;
    const char *notes;
    bool arabic;
    const char *line;
};

void PrintTo(const PaymentNotesCase &c, std::ostream *os)
{
    *os << c.name;
}

class PaymentNotesTest : public ::testing::TestWithParam<PaymentNotesCase>
{};

// An invoice's upfront payment is stored with the invoice's whole id; the card names the invoice by its number.
TEST_P(PaymentNotesTest, TheCardShowsTheNotesWithAnInvoiceByItsNumber)
{
    // Only the notes change between cases. The date stays 7 Mar 2025, so each expected line starts
    // with 2025-03-07.
    const PaymentNotesCase &c = GetParam();
    ledger::PaymentModel payment;
    payment.paymentDateMs = at(QDate(2025, 3, 7));
    payment.notes = QString::fromUtf8(c.notes);
    EXPECT_EQ(app::PaymentsPageModel::dateLine(payment, c.arabic), QString::fromUtf8(c.line));
}

// The fixed prefix followed by nothing but a full id is rewritten. The id becomes "#" and its
// first eight characters, wrapped in Unicode left-to-right isolate marks (U+2066 and U+2069) so it
// reads correctly inside Arabic text, and the prefix is given in the chosen language. If any other
// text follows the prefix or the id, the notes are shown unchanged.
INSTANTIATE_TEST_SUITE_P(
    PaymentCards, PaymentNotesTest,
    ::testing::Values(
        PaymentNotesCase{"UpfrontInArabic", "دفعة مقدمة للفاتورة 9363a8c9-38bc-4f6e-9a47-0c5d2b1e7f10", true,
                         "2025-03-07 • دفعة مقدمة للفاتورة \u2066#9363a8c9\u2069"},
        PaymentNotesCase{"UpfrontInEnglish", "دفعة مقدمة للفاتورة 9363a8c9-38bc-4f6e-9a47-0c5d2b1e7f10", false,
                         "2025-03-07 • Upfront payment for invoice \u2066#9363a8c9\u2069"},
        PaymentNotesCase{"TypedNotesStayAsTyped", "دفعة مقدمة للفاتورة القادمة", false,
                         "2025-03-07 • دفعة مقدمة للفاتورة القادمة"},
        PaymentNotesCase{"AnIdWithMoreAfterItIsTypedText",
                         "دفعة مقدمة للفاتورة 9363a8c9-38bc-4f6e-9a47-0c5d2b1e7f10 والباقي نقدًا", true,
                         "2025-03-07 • دفعة مقدمة للفاتورة 9363a8c9-38bc-4f6e-9a47-0c5d2b1e7f10 والباقي نقدًا"},
        PaymentNotesCase{"EmptyNotesShowOnlyTheDate", "", true, "2025-03-07"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
