// The invoice form: totals, line editing, the checks before saving and the save against a real ledger.

#include "features/invoices/invoiceformcontroller.h"

#include "core/ledger/databaseservice.h"
#include "core/ledger/ledgerdocument.h"
#include "core/settings/noticeservice.h"
#include "features/customers/customerrepository.h"
#include "support/testsupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

namespace marqen::invoices {
namespace {

using settings::NoticeService;
using test::run;

// The Arabic notices the form raises. kCheckLines is for the lines, the amount or the discount;
// kCheckTerms is for the upfront, the months or the due dates; kSaveFailed is raised when the
// write fails; kChooseCustomer when no customer is given.
const QString kCheckLines = QStringLiteral("راجع بنود الفاتورة والمبلغ والخصم");
const QString kCheckTerms = QStringLiteral("راجع المقدم وعدد الشهور وتاريخ أول قسط");
const QString kSaveFailed = QStringLiteral("تعذر حفظ الفاتورة؛ حاول مجددًا");
const QString kChooseCustomer = QStringLiteral("اختر العميل أولاً");

// Builds a local date-time. The hour and minute default to midnight, the time the first due dates
// in these tests carry.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

// Every test starts with one stored customer and a fresh form dated 2024-05-15 14:30, the invoice
// day the due-date checks below compare against.
class InvoiceFormTest : public test::HeldLedgerTest
{
protected:
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
        m_customer = run(customers::CustomerRepository(database()).create(QStringLiteral("منى"), std::nullopt,
                                                                          std::nullopt));
        m_form = std::make_unique<InvoiceFormController>(InvoiceRepository(database()), m_notices);
        // The time of day matters: several save cases set first due dates just before or at the
        // start of this day.
        m_form->setInvoiceDate(at(2024, 5, 15, 14, 30));
    }
    void TearDown() override
    {
        // The form is destroyed first, then the database handle, before the base teardown runs.
        m_form.reset();
        m_db.reset();
        HeldLedgerTest::TearDown();
    }

    [[nodiscard]] QString lastError() const
    {
        const auto &h = m_notices.history();
        // Only an error notice counts. An empty history, or a last notice of another kind, gives
        // an empty string, which is also what a successful save case expects.
        return h.isEmpty() || h.last().kind != NoticeService::Kind::Error ? QString() : h.last().message;
    }

    NoticeService m_notices;
    QString m_customer;
    std::unique_ptr<InvoiceFormController> m_form;
};

// ---- totals ----

struct TotalsCase
{
    const char *name;
    std::function<void(InvoiceFormController &)> fill;
    // In minor units: the total before the invoice discount, the discount, the net after it, the
    // upfront, and the principal left to pay in installments.
    qint64 total, discount, net, upfront, principal;
};

void PrintTo(const TotalsCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoiceFormTotals : public InvoiceFormTest, public ::testing::WithParamInterface<TotalsCase>
{
};

TEST_P(InvoiceFormTotals, DerivesAmountsFromTheTypedTexts)
{
    // fill runs on the fixture's fresh form, so a case that sets nothing sees the form's starting
    // values.
    const TotalsCase &c = GetParam();
    c.fill(*m_form);
    EXPECT_EQ(m_form->totalMinor(), c.total);
    EXPECT_EQ(m_form->discountMinor(), c.discount);
    EXPECT_EQ(m_form->netMinor(), c.net);
    EXPECT_EQ(m_form->upfrontMinor(), c.upfront);
    EXPECT_EQ(m_form->principalMinor(), c.principal);
    // formattedNet is the net passed through the shared money formatter, so no other format is
    // expected.
    EXPECT_EQ(m_form->formattedNet(), base::MoneyUtils::formatMinor(c.net));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvoiceFormTotals,
    ::testing::Values(
        TotalsCase{"new_form_is_empty", [](auto &) {}, 0, 0, 0, 0, 0},
        TotalsCase{"manual_amount",
                   [](auto &f) {
                       // In manual mode the typed amount is the total and lines are not counted.
                       f.setManualAmount(true);
                       // "1,000.50" reads as 100050 minor. A discount of 0.5 is 50, so the net is
                       // 100000; an upfront of 100 is 10000, leaving a principal of 90000.
                       f.setAmountText(QStringLiteral("1,000.50"));
                       f.setDiscountText(QStringLiteral("0.5"));
                       f.setUpfrontText(QStringLiteral("100"));
                   },
                   100050, 50, 100000, 10000, 90000},
        TotalsCase{"manual_amount_not_an_amount_is_zero",
                   [](auto &f) {
                       f.setManualAmount(true);
                       // Text that is not an amount gives a total of 0 rather than an error here;
                       // the refusal comes only at save.
                       f.setAmountText(QStringLiteral("abc"));
                   },
                   0, 0, 0, 0, 0},
        // A line is worth quantity × price − its discount, as the ledger document check counts it.
        TotalsCase{"lines_sum_their_amounts_after_line_discounts",
                   [](auto &f) {
                       // 3 × 250 − 100 = 650, plus 1 × 1000 = 1650.
                       f.addItem(LineItemDraft(QStringLiteral("a"), 3, 250, 100));
                       f.addItem(LineItemDraft(QStringLiteral("b"), 1, 1000));
                       f.setAmountText(QStringLiteral("5")); // ignored in lines mode
                   },
                   1650, 0, 1650, 0, 1650},
        TotalsCase{"discount_not_an_amount_counts_as_none",
                   [](auto &f) {
                       f.setManualAmount(true);
                       f.setAmountText(QStringLiteral("20"));
                       // An unreadable discount counts as 0, leaving the net at 2000.
                       f.setDiscountText(QStringLiteral("خمسة"));
                   },
                   2000, 0, 2000, 0, 2000},
        TotalsCase{"cash_upfront_is_the_net_whatever_was_typed",
                   [](auto &f) {
                       f.setManualAmount(true);
                       f.setAmountText(QStringLiteral("20"));
                       f.setDiscountText(QStringLiteral("2"));
                       f.setUpfrontText(QStringLiteral("1"));
                       // With cash the upfront becomes the whole net, 2000 − 200 = 1800, whatever
                       // was typed, and the principal is 0.
                       f.setMethod(QStringLiteral("cash"));
                   },
                   2000, 200, 1800, 1800, 0},
        TotalsCase{"line_total_beyond_the_amount_range_is_not_a_total",
                   [](auto &f) {
                       // 4 × 10^18 × 100 lies beyond a signed 64-bit integer, so the form shows
                       // zeros rather than a wrapped value.
                       f.addItem(LineItemDraft(QStringLiteral("a"), 4'000'000'000'000'000'000, 100));
                   },
                   0, 0, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InvoiceFormTest, PlanFollowsPrincipalAndMonths)
{
    m_form->setManualAmount(true);
    // "6" is 600 minor over the starting 6 months: 100 each.
    m_form->setAmountText(QStringLiteral("6"));
    EXPECT_EQ(m_form->planAmounts(), (std::vector<std::int64_t>(6, 100)));
    m_form->setAmountText(QStringLiteral("5"));
    // 500 / 6 is 83 with 2 left over. The first five installments are 83 and the last takes the
    // rest: 500 − 415 = 85.
    EXPECT_EQ(m_form->planAmounts(), (std::vector<std::int64_t>{83, 83, 83, 83, 83, 85}));

    m_form->setManualAmount(true);
    // 1000 / 3 is 333 with 1 left over: 333, 333, 334, and the monthly figure shown is the regular
    // 333.
    m_form->setAmountText(QStringLiteral("10"));
    m_form->setMonths(3);
    m_form->setFirstDueDate(at(2025, 1, 31));
    EXPECT_EQ(m_form->planAmounts(), (std::vector<std::int64_t>{333, 333, 334}));
    EXPECT_EQ(m_form->monthlyInstallmentMinor(), 333);
    // Due dates count months from the first due date itself. February clamps to the 28th but March
    // goes back to the 31st, so no date is derived from the one before it.
    EXPECT_EQ(m_form->lastInstallmentDate(), at(2025, 3, 31));
    InstallmentPlanModel *plan = m_form->installmentPlan();
    // The tester checks the model's consistency while the plan changes below; Warning mode logs a
    // fault instead of aborting the test.
    QAbstractItemModelTester tester(plan, QAbstractItemModelTester::FailureReportingMode::Warning);
    ASSERT_EQ(plan->rowCount(), 3);
    // Row 1 is the second installment, due 2025-02-28. Row 2 carries the 334 remainder and the
    // number 3, since numbers start at 1.
    EXPECT_EQ(plan->data(plan->index(1), InstallmentPlanModel::DueDateRole).toDateTime(), at(2025, 2, 28));
    EXPECT_EQ(plan->data(plan->index(2), InstallmentPlanModel::AmountMinorRole).toLongLong(), 334);
    EXPECT_EQ(plan->data(plan->index(2), InstallmentPlanModel::NumberRole).toInt(), 3);

    // An upfront above the net leaves no plan and a monthly amount of 0.
    m_form->setMethod(QStringLiteral("credit"));
    // 11 is 1100 minor, above the net of 1000, so no principal is left to spread.
    m_form->setUpfrontText(QStringLiteral("11"));
    EXPECT_TRUE(m_form->planAmounts().empty());
    // The same model instance empties, so a view bound to it follows without being given a new
    // model.
    EXPECT_EQ(plan->rowCount(), 0);
    EXPECT_EQ(m_form->monthlyInstallmentMinor(), 0);
    EXPECT_EQ(m_form->formattedMonthlyInstallment(), base::MoneyUtils::formatMinor(0));
}

TEST_F(InvoiceFormTest, ThePlanPreviewFollowsTheInvoiceDateUntilAFirstDueIsChosen)
{
    m_form->setManualAmount(true);
    m_form->setAmountText(QStringLiteral("300"));
    m_form->setMethod(QStringLiteral("installments"));
    m_form->setMonths(3);
    // No first due date was chosen, so the preview follows this invoice date: 2025-01-31 10:00
    // gives a first row and a firstDueDate of 2025-02-28 at midnight.
    m_form->setInvoiceDate(at(2025, 1, 31, 10));
    InstallmentPlanModel *plan = m_form->installmentPlan();
    ASSERT_EQ(plan->rowCount(), 3);
    EXPECT_EQ(plan->data(plan->index(0), InstallmentPlanModel::DueDateRole).toDateTime(), at(2025, 2, 28));
    EXPECT_EQ(m_form->firstDueDate(), at(2025, 2, 28));
}

TEST_F(InvoiceFormTest, MonthsStayWithinOneTo120)
{
    // The spy counts monthsChanged emissions across all the calls below.
    QSignalSpy changes(m_form.get(), &InvoiceFormController::monthsChanged);
    const struct
    {
        int set;
        int expected;
    } cases[] = {{0, 1}, {-5, 1}, {120, 120}, {121, 120}, {7, 7}};
    for (const auto &c : cases) {
        m_form->setMonths(c.set);
        EXPECT_EQ(m_form->months(), c.expected) << c.set;
    }
    m_form->setMonths(1);
    // Stepping past either end leaves months unchanged and emits nothing.
    m_form->decrementMonths();
    EXPECT_EQ(m_form->months(), 1);
    m_form->setMonths(120);
    m_form->incrementMonths();
    EXPECT_EQ(m_form->months(), 120);
    EXPECT_EQ(changes.count(), 5); // 1, 120, 7, 1, 120: setters emit only on change
}

TEST_F(InvoiceFormTest, UnknownMethodIsIgnored)
{
    m_form->setMethod(QStringLiteral("barter"));
    // The unknown method is dropped and the starting method, installments, stays.
    EXPECT_EQ(m_form->method(), QStringLiteral("installments"));
}

// ---- first due date ----

TEST_F(InvoiceFormTest, FirstDueDateIsOneMonthAfterTheInvoiceDateAtFirstUse)
{
    const struct
    {
        QDateTime invoiceDate;
        QDateTime expected;
    } cases[] = {
        {at(2025, 1, 31, 16, 20), at(2025, 2, 28)},
        {at(2024, 1, 31, 9), at(2024, 2, 29)},
        {at(2024, 12, 15, 23, 59), at(2025, 1, 15)},
    };
    for (const auto &c : cases) {
        // A new form for each case, because the first due date is fixed once it has been read.
        InvoiceFormController form(InvoiceRepository(database()), m_notices);
        form.setInvoiceDate(c.invoiceDate);
        // At first read it is one month after the invoice date at midnight: Jan 31 clamps to Feb
        // 28, or to Feb 29 in leap 2024, and Dec 15 23:59 gives Jan 15 of the next year.
        EXPECT_EQ(form.firstDueDate(), c.expected) << c.invoiceDate.toString(Qt::ISODate).toStdString();
        // Once used it stays, whatever happens to the invoice date.
        form.setInvoiceDate(c.invoiceDate.addMonths(5));
        EXPECT_EQ(form.firstDueDate(), c.expected);
    }
}

// ---- lines ----

TEST_F(InvoiceFormTest, EditingALineKeepsItsIdentityAndReadsTheTexts)
{
    const struct
    {
        const char *quantity;
        const char *price;
        std::int64_t expectedQuantity;
        std::int64_t expectedPrice;
    } cases[] = {
        {"3", "12.5", 3, 1250},   {"abc", "1,234.50", 0, 123450}, {"", "x", 0, 0},
        {" 4 ", "٣٫٥", 4, 350},   {"٢", "7", 2, 700},              {"-2", "-3", -2, -300},
        {"2.5", "1.234", 0, 0},
    };
    m_form->addNewItem();
    // The key is the line's identity. Edits must keep it so that views can follow the same line.
    const quint64 key = m_form->items()[0].key();
    for (const auto &c : cases) {
        ASSERT_TRUE(m_form->editItem(0, QStringLiteral("  شاي "), QString::fromUtf8(c.quantity),
                                     QString::fromUtf8(c.price)));
        const LineItemDraft &line = m_form->items()[0];
        EXPECT_EQ(line.key(), key);
        EXPECT_EQ(line.description(), QStringLiteral("  شاي ")); // as typed
        // Unreadable or fractional quantities give 0; " 4 " is trimmed to 4; Arabic-Indic digits
        // read like ASCII ones; negative text is kept as typed, so "-2" gives −2.
        EXPECT_EQ(line.quantity(), c.expectedQuantity) << c.quantity;
        // Prices allow two decimals: "12.5" is 1250, "1,234.50" is 123450, "٣٫٥" is 350. "1.234",
        // with three decimals, gives 0.
        EXPECT_EQ(line.unitPriceMinor(), c.expectedPrice) << c.price;
        // Editing always leaves the line with no discount.
        EXPECT_EQ(line.discountMinor(), 0);
    }
    // An index past the end returns false and adds no line.
    EXPECT_FALSE(m_form->editItem(1, {}, {}, {}));
}

TEST_F(InvoiceFormTest, QuantityStepperNeverGoesBelowOne)
{
    const struct
    {
        const char *text;
        int delta;
        // The quantity the line should end with, or nullopt when the step is refused.
        std::optional<std::int64_t> applied;
    } cases[] = {{"3", +1, 4}, {"3", -1, 2}, {"1", -1, std::nullopt}, {"x", +1, 2}, {"x", -1, std::nullopt},
                 {"0", +1, 1}, {"-4", +1, std::nullopt}};
    for (const auto &c : cases) {
        // Each case appends a fresh line of quantity 9. The typed text, not the stored 9, is what
        // the step starts from.
        m_form->addItem(LineItemDraft(QStringLiteral("a"), 9, 100));
        const int index = m_form->itemCount() - 1;
        // A result below 1 is refused ("1" − 1, "-4" + 1). Unreadable text counts as 1, so "x" + 1
        // is 2 and "x" − 1 is refused, while "0" + 1 gives 1.
        EXPECT_EQ(m_form->stepQuantity(index, QString::fromLatin1(c.text), c.delta), c.applied.has_value())
            << c.text << " " << c.delta;
        // A refused step leaves the line at the stored 9.
        EXPECT_EQ(m_form->items()[static_cast<std::size_t>(index)].quantity(), c.applied.value_or(9)) << c.text;
    }
}

TEST_F(InvoiceFormTest, LinesModelReportsEditsInPlace)
{
    // Fatal mode: any inconsistency in the lines model aborts the test at once.
    QAbstractItemModelTester tester(m_form->itemsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    LineItemListModel *model = m_form->itemsModel();
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy totals(m_form.get(), &InvoiceFormController::totalsChanged);

    m_form->addNewItem();
    m_form->addNewItem();
    m_form->addNewItem();
    // The middle line's key is read before the removal, to follow that line as it moves.
    const quint64 middle = model->data(model->index(1), LineItemListModel::KeyRole).toULongLong();
    ASSERT_TRUE(m_form->editItem(1, QStringLiteral("قلم"), QStringLiteral("2"), QStringLiteral("7.5")));
    // The edit sends exactly one dataChanged, for row 1 only, rather than resetting the model.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(model->data(model->index(1), LineItemListModel::DescriptionRole).toString(), QStringLiteral("قلم"));
    // 2 × 750 = 1500.
    EXPECT_EQ(model->data(model->index(1), LineItemListModel::LineTotalMinorRole).toLongLong(), 1500);
    EXPECT_EQ(model->data(model->index(1), LineItemListModel::UnitPriceTextRole).toString(), QStringLiteral("7.50"));
    // An untouched new line has price 0, shown as "0.00".
    EXPECT_EQ(model->data(model->index(0), LineItemListModel::UnitPriceTextRole).toString(), QStringLiteral("0.00"));

    // Removing row 0 succeeds; index 5 is past the end, so that call returns false and nothing
    // changes.
    ASSERT_TRUE(m_form->removeItem(0));
    EXPECT_FALSE(m_form->removeItem(5));
    EXPECT_EQ(model->rowCount(), 2);
    // The former middle line, now row 0, keeps its key: removal shifts rows without rebuilding
    // them.
    EXPECT_EQ(model->data(model->index(0), LineItemListModel::KeyRole).toULongLong(), middle);
    EXPECT_EQ(m_form->totalMinor(), 1500);
    EXPECT_EQ(resets.count(), 0);
    // At least five totals signals: the three additions, the edit and the removal.
    EXPECT_GE(totals.count(), 5);
}

TEST_F(InvoiceFormTest, AddingALineSwitchesToLines)
{
    m_form->setManualAmount(true);
    // Adding a line always leaves manual mode, so the lines become the amount again.
    m_form->addNewItem();
    EXPECT_FALSE(m_form->manualAmount());
    EXPECT_EQ(m_form->itemCount(), 1);
    EXPECT_EQ(m_form->items()[0].quantity(), 1);
    EXPECT_EQ(m_form->items()[0].unitPriceMinor(), 0);
    EXPECT_TRUE(m_form->items()[0].description().isEmpty());
}

// ---- saving ----

struct SaveCase
{
    const char *name;
    std::function<void(InvoiceFormController &)> fill;
    // An empty notice means the save must succeed; any other text is the error notice a refused
    // save shows.
    QString notice; // the error notice, empty when the save succeeds
    // Checked against the ledger after a successful save: SQL → expected first value.
    std::vector<std::pair<const char *, const char *>> stored;
};

void PrintTo(const SaveCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoiceFormSave : public InvoiceFormTest, public ::testing::WithParamInterface<SaveCase>
{
};

// Fills a manual-amount form: amount, method, upfront, discount and months, with defaults of no
// upfront, no discount and 6 months.
void manual(InvoiceFormController &f, const char *amount, const char *method, const char *upfront = "0",
            const char *discount = "0", int months = 6)
{
    f.setManualAmount(true);
    f.setAmountText(QString::fromUtf8(amount));
    f.setMethod(QString::fromLatin1(method));
    f.setUpfrontText(QString::fromUtf8(upfront));
    f.setDiscountText(QString::fromUtf8(discount));
    f.setMonths(months);
}

TEST_P(InvoiceFormSave, ChecksThenWrites)
{
    const SaveCase &c = GetParam();
    c.fill(*m_form);
    // run waits for the save's result.
    const bool stored = run(m_form->save(m_customer));

    EXPECT_EQ(stored, c.notice.isEmpty());
    // saving is back to false once the save has finished, whatever its outcome.
    EXPECT_FALSE(m_form->saving());
    EXPECT_EQ(lastError(), c.notice);
    // A refused or failed save leaves no invoice, no payment and no saved id.
    if (!stored) {
        EXPECT_EQ(count("invoices"), 0);
        EXPECT_EQ(count("payments"), 0);
        EXPECT_TRUE(m_form->lastSavedInvoiceId().isEmpty());
        return;
    }
    EXPECT_EQ(count("invoices"), 1);
    // lastSavedInvoiceId is the id of the one stored row.
    EXPECT_EQ(scalar("SELECT id FROM invoices"), m_form->lastSavedInvoiceId().toStdString());
    EXPECT_EQ(scalar("SELECT customer_id FROM invoices"), m_customer.toStdString());
    for (const auto &[sql, expected] : c.stored)
        EXPECT_EQ(scalar(sql), expected) << sql;
}

// For example the first case has a total of 10000 and a discount of 1000, so the net is 9000; cash
// stores 1 month and an upfront of 9000 whatever 5 was typed, paid as 9000. "0.05" is 5 minor,
// below the 6 months, so it is refused; "0.06" gives 1 minor each and is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvoiceFormSave,
    ::testing::Values(
        SaveCase{"cash_pays_the_net_and_sends_one_month",
                 [](auto &f) { manual(f, "100", "cash", "5", "10", 6); },
                 {},
                 {{"SELECT months || '/' || upfront_minor || '/' || method FROM invoice_terms", "1/9000/cash"},
                  {"SELECT total_minor || '/' || discount_minor FROM invoices", "10000/1000"},
                  {"SELECT SUM(amount_minor) FROM payments", "9000"}}},
        SaveCase{"credit_with_upfront_equal_to_net_is_accepted",
                 [](auto &f) { manual(f, "100", "credit", "90", "10", 6); },
                 {},
                 {{"SELECT months || '/' || upfront_minor FROM invoice_terms", "1/9000"}}},
        // Every installment must be at least one minor unit: the principal may not be below the months.
        SaveCase{"installments_of_5_minor_over_6_are_refused", [](auto &f) { manual(f, "0.05", "installments"); },
                 kCheckTerms, {}},
        SaveCase{"installments_of_6_minor_over_6_are_accepted", [](auto &f) { manual(f, "0.06", "installments"); },
                 {},
                 {{"SELECT months || '/' || upfront_minor FROM invoice_terms", "6/0"}}},
        SaveCase{"installments_of_500_minor_over_6_are_accepted", [](auto &f) { manual(f, "5", "installments"); },
                 {},
                 {{"SELECT total_minor FROM invoices", "500"}}},
        SaveCase{"installments_of_600_minor_over_6_are_accepted", [](auto &f) { manual(f, "6", "installments"); },
                 {},
                 {{"SELECT months || '/' || upfront_minor FROM invoice_terms", "6/0"}}},
        SaveCase{"installments_fully_paid_upfront_are_refused",
                 [](auto &f) { manual(f, "100", "installments", "100"); }, kCheckTerms, {}},
        SaveCase{"discount_not_an_amount_is_no_discount",
                 [](auto &f) { manual(f, "100", "credit", "0", "abc"); },
                 {},
                 {{"SELECT discount_minor FROM invoices", "0"}}},
        SaveCase{"negative_discount_is_refused", [](auto &f) { manual(f, "100", "credit", "0", "-5"); },
                 kCheckLines, {}},
        SaveCase{"discount_equal_to_total_is_refused", [](auto &f) { manual(f, "100", "credit", "0", "100"); },
                 kCheckLines, {}},
        SaveCase{"manual_amount_not_an_amount_is_refused", [](auto &f) { manual(f, "مئة", "credit"); },
                 kCheckLines, {}},
        SaveCase{"upfront_above_net_is_refused", [](auto &f) { manual(f, "100", "credit", "95", "10"); },
                 kCheckTerms, {}},
        SaveCase{"negative_upfront_is_refused", [](auto &f) { manual(f, "100", "credit", "-1"); }, kCheckTerms,
                 {}},
        SaveCase{"upfront_not_an_amount_counts_as_zero", [](auto &f) { manual(f, "100", "credit", "؟"); },
                 {},
                 {{"SELECT upfront_minor FROM invoice_terms", "0"}}},
        SaveCase{"first_due_before_the_invoice_day_is_refused",
                 [](auto &f) {
                     manual(f, "600", "installments");
                     // 23:59 on the day before the 14:30 invoice day.
                     f.setFirstDueDate(at(2024, 5, 14, 23, 59));
                 },
                 kCheckTerms, {}},
        SaveCase{"first_due_at_the_start_of_the_invoice_day_is_accepted",
                 [](auto &f) {
                     manual(f, "600", "installments");
                     // Midnight of the invoice day is accepted, although it is earlier than 14:30;
                     // the stored comparison below reads 1 for exactly that reason.
                     f.setFirstDueDate(at(2024, 5, 15));
                 },
                 {},
                 {{"SELECT t.first_due_date < i.invoice_date FROM invoice_terms t JOIN invoices i ON i.id = t.invoice_id",
                   "1"}}},
        // A date that cannot be read is refused, never replaced by the one the form showed before.
        SaveCase{"unreadable_invoice_date_is_refused",
                 [](auto &f) {
                     manual(f, "600", "credit");
                     // An invalid QDateTime, standing for a date that cannot be read.
                     f.setInvoiceDate(QDateTime());
                 },
                 kCheckTerms, {}},
        SaveCase{"unreadable_first_due_date_is_refused",
                 [](auto &f) {
                     manual(f, "600", "installments");
                     // February 30 does not exist, so this QDateTime is invalid.
                     f.setFirstDueDate(QDateTime(QDate(2024, 2, 30), QTime(0, 0)));
                 },
                 kCheckTerms, {}},
        SaveCase{"credit_first_due_before_invoice_day_is_not_checked",
                 [](auto &f) {
                     manual(f, "600", "credit");
                     // Credit is checked without the first due date, so a date before the invoice
                     // day is accepted.
                     f.setFirstDueDate(at(2024, 5, 1));
                 },
                 {}, {}},
        SaveCase{"no_lines_are_refused", [](auto &f) { f.setMethod(QStringLiteral("credit")); }, kCheckLines, {}},
        SaveCase{"line_with_quantity_0_blocks",
                 [](auto &f) {
                     f.setMethod(QStringLiteral("credit"));
                     f.addItem(LineItemDraft(QStringLiteral("a"), 2, 100));
                     // One line with quantity 0 blocks the whole invoice, even next to a good
                     // line.
                     f.addItem(LineItemDraft(QStringLiteral("b"), 0, 100));
                 },
                 kCheckLines, {}},
        SaveCase{"line_with_price_0_blocks",
                 [](auto &f) {
                     f.setMethod(QStringLiteral("credit"));
                     f.addItem(LineItemDraft(QStringLiteral("a"), 2, 100));
                     // A price of 0 blocks the same way.
                     f.addItem(LineItemDraft(QStringLiteral("b"), 1, 0));
                 },
                 kCheckLines, {}},
        SaveCase{"line_with_blank_description_blocks",
                 [](auto &f) {
                     f.setMethod(QStringLiteral("credit"));
                     // A description of only spaces and tabs counts as blank.
                     f.addItem(LineItemDraft(QStringLiteral(" \t "), 2, 100));
                 },
                 kCheckLines, {}},
        SaveCase{"manual_flag_ignores_bad_lines_and_stores_none",
                 [](auto &f) {
                     // The bad line stays in the list, but manual mode ignores lines: none is
                     // stored, is_manual_amount is 1 and the total is 5000.
                     f.addItem(LineItemDraft(QStringLiteral(""), 0, 0));
                     manual(f, "50", "credit");
                 },
                 {},
                 {{"SELECT COUNT(*) FROM invoice_items", "0"},
                  {"SELECT is_manual_amount || '/' || total_minor FROM invoices", "1/5000"}}},
        SaveCase{"lines_are_stored_in_order_as_typed_and_the_total_is_their_amounts",
                 [](auto &f) {
                     f.setMethod(QStringLiteral("credit"));
                     // 2 × 1000 − 300 = 1700, plus 1 × 250, gives 1950. Descriptions are stored
                     // with their spaces, while the notes are trimmed.
                     f.addItem(LineItemDraft(QStringLiteral(" شاي "), 2, 1000, 300));
                     f.addItem(LineItemDraft(QStringLiteral("سكر"), 1, 250));
                     f.setNotesText(QStringLiteral("  بدون  "));
                 },
                 {},
                 {{"SELECT total_minor || '/' || is_manual_amount || '/' || notes FROM invoices", "1950/0/بدون"},
                  {"SELECT group_concat(description || ':' || quantity || ':' || unit_price_minor || ':' || "
                   "discount_minor, '|') FROM (SELECT * FROM invoice_items ORDER BY rowid)",
                   " شاي :2:1000:300|سكر:1:250:0"}}},
        SaveCase{"blank_notes_are_stored_as_none",
                 [](auto &f) {
                     manual(f, "10", "credit");
                     // Notes of only spaces are stored as NULL, not as an empty string.
                     f.setNotesText(QStringLiteral("   "));
                 },
                 {},
                 {{"SELECT notes FROM invoices", "<null>"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InvoiceFormTest, WithoutACustomerNothingIsChecked)
{
    manual(*m_form, "10", "credit");
    // An empty customer is refused before any other check: the customer notice appears although
    // the form is valid.
    EXPECT_FALSE(run(m_form->save(QString())));
    EXPECT_EQ(lastError(), kChooseCustomer);
    EXPECT_EQ(count("invoices"), 0);
}

TEST_F(InvoiceFormTest, SavingTwiceQuicklyStoresOneInvoice)
{
    manual(*m_form, "600", "installments");
    QSignalSpy saving(m_form.get(), &InvoiceFormController::savingChanged);
    // The first save is started but not awaited, and saving is true at once.
    auto first = m_form->save(m_customer);
    EXPECT_TRUE(m_form->saving());
    // A second save while the first is pending returns false without any notice.
    auto second = m_form->save(m_customer);
    EXPECT_FALSE(run(std::move(second)));
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_FALSE(m_form->saving());
    // Two emissions: saving turns true at the start and false at the end.
    EXPECT_EQ(saving.count(), 2);
    EXPECT_EQ(count("invoices"), 1);
    EXPECT_TRUE(m_notices.history().isEmpty());
}

TEST_F(InvoiceFormTest, AFailedWriteReportsAndLeavesTheLedgerUnchanged)
{
    // Fails inside the transaction, after the invoice row was written.
    scalar("CREATE TRIGGER refuse_items BEFORE INSERT ON invoice_items BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // Cash would also write a payment, so the rollback below covers both tables.
    m_form->setMethod(QStringLiteral("cash"));
    m_form->addItem(LineItemDraft(QStringLiteral("a"), 1, 100));
    // The whole write is undone: neither the invoice row written before the trigger fired nor a
    // payment remains.
    EXPECT_FALSE(run(m_form->save(m_customer)));
    EXPECT_EQ(lastError(), kSaveFailed);
    EXPECT_FALSE(m_form->saving());
    EXPECT_EQ(count("invoices"), 0);
    EXPECT_EQ(count("payments"), 0);
    EXPECT_EQ(count("sync_outbox"), 1); // the customer's own row only

    // The form keeps its values: once the cause is gone the same form saves.
    scalar("DROP TRIGGER refuse_items");
    // The same form, with its values kept, saves once the trigger is gone.
    EXPECT_TRUE(run(m_form->save(m_customer)));
    EXPECT_EQ(count("invoices"), 1);
}

TEST_F(InvoiceFormTest, StartSaveReportsTheOutcome)
{
    manual(*m_form, "10", "credit");
    QSignalSpy finished(m_form.get(), &InvoiceFormController::saveFinished);
    // startSave returns nothing; the outcome comes through saveFinished, with true for a stored
    // invoice.
    m_form->startSave(m_customer);
    // waitUntil keeps the event loop running until the signal has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_FALSE(m_form->lastSavedInvoiceId().isEmpty());
}

TEST_F(InvoiceFormTest, AFormClosedDuringTheSaveStillStoresOnceAndStaysQuiet)
{
    manual(*m_form, "10", "credit");
    auto saving = m_form->save(m_customer);
    // The form is destroyed while its save is in flight. The save still completes and stores once,
    // and no notice is raised.
    m_form.reset();
    EXPECT_TRUE(run(std::move(saving)));
    EXPECT_EQ(count("invoices"), 1);
    EXPECT_TRUE(m_notices.history().isEmpty());
}

TEST_F(InvoiceFormTest, NoticesCarryTheirTitleAndDuration)
{
    // 5 minor over 6 months is refused with kCheckTerms, which gives exactly one notice.
    manual(*m_form, "0.05", "installments");
    EXPECT_FALSE(run(m_form->save(m_customer)));
    ASSERT_EQ(m_notices.history().size(), 1);
    const auto &n = m_notices.history().first();
    EXPECT_EQ(n.kind, NoticeService::Kind::Error);
    EXPECT_EQ(n.title, QStringLiteral("حدث خطأ"));
    // Error notices stay for 4000 ms.
    EXPECT_EQ(n.durationMs, 4000);
}

// Every kind of invoice the form writes (lines with and without their discounts, a typed amount, each method,
// an invoice discount, an upfront payment) passes the ledger document check that backup imports and every sync
// merge apply.
TEST_F(InvoiceFormTest, EveryInvoiceTheFormWritesPassesTheLedgerDocumentCheck)
{
    // Five forms: lines with and without discounts on credit, installments with an invoice
    // discount and an upfront, cash with a typed upfront, and two manual amounts.
    const std::vector<std::function<void(InvoiceFormController &)>> forms = {
        [](auto &f) {
            f.setMethod(QStringLiteral("credit"));
            f.addItem(LineItemDraft(QStringLiteral("شاي"), 2, 1000, 300));
            f.addItem(LineItemDraft(QStringLiteral("سكر"), 1, 250));
        },
        [](auto &f) {
            f.setMethod(QStringLiteral("installments"));
            f.setMonths(4);
            f.addItem(LineItemDraft(QStringLiteral("غسالة"), 1, 900000, 25000));
            f.setDiscountText(QStringLiteral("50"));
            f.setUpfrontText(QStringLiteral("100"));
        },
        [](auto &f) {
            f.setMethod(QStringLiteral("cash"));
            f.addItem(LineItemDraft(QStringLiteral("كوب"), 3, 1500, 500));
            f.setUpfrontText(QStringLiteral("40"));
        },
        [](auto &f) { manual(f, "1234.56", "installments", "34.56", "0", 12); },
        [](auto &f) { manual(f, "80", "cash", "75", "5"); },
    };
    for (std::size_t i = 0; i < forms.size(); ++i) {
        // A new form for each case, on the same invoice date as the fixture.
        InvoiceFormController form(InvoiceRepository(database()), m_notices);
        form.setInvoiceDate(at(2024, 5, 15, 14, 30));
        forms[i](form);
        // On failure the message names the form's index and its last error notice.
        EXPECT_TRUE(run(form.save(m_customer))) << "form " << i << ": " << lastError().toStdString();
    }
    EXPECT_EQ(count("invoices"), static_cast<std::int64_t>(forms.size()));
    // The local snapshot holds every invoice written above; parse throws when the ledger document
    // check fails.
    const auto exported =
        m_db->run([](SQLite::Database &c) { return ledger::AppDao::exportLocalSnapshotIn(c); }).result();
    EXPECT_NO_THROW((void)ledger::LedgerDocument::parse(exported));
}

} // namespace
} // namespace marqen::invoices
