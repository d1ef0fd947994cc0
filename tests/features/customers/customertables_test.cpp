// The customers' screens' tables: the cells each list row becomes (tones, bold, pills, the buttons' targets).
#include "features/customers/customerdetailmodel.h"
#include "features/customers/customerslistmodel.h"
#include "features/customers/homeoverviewmodel.h"
#include "features/customers/statementmodel.h"

#include <gtest/gtest.h>

#include <functional>

namespace marqen::test {
namespace {

using app::TableRows;
using app::screens::CustomerDetailModel;
using app::screens::CustomersListModel;
using app::screens::HomeOverviewModel;
using app::screens::StatementModel;

using Rows = QList<TableRows::Row>;

// Builds a QVariantMap from key/value pairs, converting each key from UTF-8; QMap::insert replaces
// an existing value, so if a key is repeated the last value wins.
QVariantMap map(std::initializer_list<std::pair<const char *, QVariant>> entries)
{
    QVariantMap out;
    for (const auto &[key, value] : entries)
        out.insert(QString::fromUtf8(key), value);
    return out;
}

// Turns a UTF-8 literal into a QString, so Arabic text in expectations and fixtures compares equal
// to what the models produce.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// One table expectation: which rows builder to run, how many rows it must return, and the single
// cell at (row, column) that must equal an expected map.
struct CustomerTableCase
{
    // Used as the test-name suffix and by PrintTo, so each name must be unique and a valid gtest
    // identifier.
    const char *name;
    // Held as a lambda so the rows are built inside the test body, where a failure is reported
    // against this case, rather than while the suite is being set up.
    std::function<Rows()> rows;
    // Checked before any indexing; each case's row must be below this count.
    int rowCount;
    int row;
    int column;
    // Compared as a whole map, so an extra or missing key fails the case; for example, an invoice
    // movement's amount cell must have no "tone" key at all.
    QVariantMap cell;
};

// gtest calls this to name the parameter in failure output instead of dumping the struct's bytes.
void PrintTo(const CustomerTableCase &c, std::ostream *os)
{
    *os << c.name;
}

using CustomerTableTest = ::testing::TestWithParam<CustomerTableCase>;

// The two ASSERTs stop the test before rows[c.row][c.column] can read past the list; the row index
// is covered by the row-count check only if each case keeps row below rowCount.
TEST_P(CustomerTableTest, CellsFollowTheRowsValues)
{
    const CustomerTableCase &c = GetParam();
    const Rows rows = c.rows();
    ASSERT_EQ(rows.size(), c.rowCount);
    ASSERT_LT(c.column, rows[c.row].size());
    // A cell that is not a map converts to an empty map, so it fails against any non-empty
    // expectation.
    EXPECT_EQ(rows[c.row][c.column].toMap(), c.cell);
}

// The list models' maps, as the view models make them.
const QVariantMap kPaymentActivity = map({{"customerId", s("c-1")}, {"customerName", s("منى")}, {"kind", s("دفعة")},
                                          {"date", s("15/6/2026")}, {"amount", s("50.00 ج.م")},
                                          {"status", s("مسجلة")}, {"payment", true}});
// Same shape as kPaymentActivity but with payment false; the pair shows that the pill's tone
// follows this flag (primary for payments, secondary otherwise).
const QVariantMap kInvoiceActivity = map({{"customerId", s("c-2")}, {"customerName", s("أحمد")}, {"kind", s("فاتورة")},
                                          {"date", s("14/6/2026")}, {"amount", s("300.00 ج.م")},
                                          {"status", s("مرحّلة")}, {"payment", false}});
// Passed after kSoonDue in DueLatePillIsOverdue, so it lands at row 1; this shows that duesRows
// keeps the input order and takes the pill's tone from "overdue", not from position.
const QVariantMap kLateDue = map({{"customerId", s("c-2")}, {"customerName", s("أحمد")}, {"dueDate", s("1/6/2026")},
                                  {"amount", s("100.00 ج.م")}, {"overdue", true}, {"pill", s("متأخر")}});
const QVariantMap kSoonDue = map({{"customerId", s("c-1")}, {"customerName", s("منى")}, {"dueDate", s("20/6/2026")},
                                  {"amount", s("80.00 ج.م")}, {"overdue", false}, {"pill", s("قريبًا")}});
// Uses "name" rather than "customerName"; its "tone" is copied onto the balance cell and its
// customerId onto both the person cell and the button cell.
const QVariantMap kBalance = map({{"customerId", s("c-2")}, {"name", s("أحمد")}, {"balance", s("200.00 ج.م")},
                                  {"tone", s("overdue")}});
// Carries two separate tones: remainingTone colours the remaining-amount cell, and pillTone
// colours the status pill; the phone becomes the person cell's "sub" line.
const QVariantMap kListRow = map({{"id", s("c-3")}, {"name", s("زياد")}, {"phone", s("01112223334")},
                                  {"invoiced", s("500.00 ج.م")}, {"paid", s("100.00 ج.م")},
                                  {"remaining", s("400.00 ج.م")}, {"remainingTone", s("overdue")},
                                  {"lastDealing", s("2/6/2026")}, {"pill", s("مستحق")}, {"pillTone", s("dueSoon")}});
// The posted flag decides the pill's tone (settled when true, dueSoon when false); the status text
// becomes the pill's label either way.
const QVariantMap kPostedInvoice = map({{"id", s("inv-1")}, {"number", s("3f9689fb")}, {"date", s("13/10/2026")},
                                        {"posted", true}, {"status", s("مرحّلة")}, {"value", s("27,850.00 ج.م")}});
const QVariantMap kDraftInvoice = map({{"id", s("inv-2")}, {"number", s("b51e5c24")}, {"date", s("21/7/2026")},
                                       {"posted", false}, {"status", s("مسودة")}, {"value", s("24,500.00 ج.م")}});
// Its id becomes the receipt button's receiptId, and its value is shown bold in the settled tone.
const QVariantMap kPaymentRow = map({{"id", s("pay-1")}, {"date", s("1/8/2026")}, {"description", s("دفعة نقدية")},
                                     {"value", s("1,000.00 ج.م")}});
const QVariantMap kPaymentMovement = map({{"date", s("1/8/2026")}, {"type", s("دفعة")}, {"payment", true},
                                          {"description", s("دفعة نقدية")}, {"amount", s("1,000.00 ج.م")}});
const QVariantMap kInvoiceMovement = map({{"date", s("21/7/2026")}, {"type", s("فاتورة")}, {"payment", false},
                                          {"description", s("فاتورة بيع")}, {"amount", s("24,500.00 ج.م")}});
// inFavour true gives the balance cell the primaryText tone and attaches the note; its credit
// amount is bold primaryText.
const QVariantMap kCreditLine = map({{"date", s("5/3/2024")}, {"description", s("دفعة نقدية")}, {"reference", s("REF-a")},
                                     {"debit", s("—")}, {"credit", s("150.00 ج.م")}, {"balance", s("(150.00 ج.م)")},
                                     {"inFavour", true}, {"note", s("رصيد لصالح العميل")}});
// With inFavour false the balance cell carries only its text and the empty note, and a "—" credit
// becomes a plain text cell with no bold or tone.
const QVariantMap kDebitLine = map({{"date", s("6/3/2024")}, {"description", s("فاتورة بيع")}, {"reference", s("REF-b")},
                                    {"debit", s("300.00 ج.م")}, {"credit", s("—")}, {"balance", s("150.00 ج.م")},
                                    {"inFavour", false}, {"note", QString()}});

// Each case checks one column. For example, balancesRows' column 2 echoes whichever tip string is
// passed in, and tabTableRows' second argument picks the layout: 0 gives invoices (number at
// column 0, pill at 2, open button at 4), and 1 gives payments (value at 2, receipt button at 3).
// The final lambda turns each case's name into the gtest test name.
INSTANTIATE_TEST_SUITE_P(
    Cells, CustomerTableTest,
    ::testing::Values(
        CustomerTableCase{"ActivityCustomerOpensTheAccount",
                          [] { return HomeOverviewModel::activityRows({kPaymentActivity, kInvoiceActivity}); }, 2, 1, 0,
                          map({{"person", s("أحمد")}, {"customerId", s("c-2")}})},
        CustomerTableCase{"ActivityAmountIsBold", [] { return HomeOverviewModel::activityRows({kInvoiceActivity}); }, 1, 0,
                          3, map({{"text", s("300.00 ج.م")}, {"bold", true}})},
        CustomerTableCase{"ActivityPaymentPillIsPrimary", [] { return HomeOverviewModel::activityRows({kPaymentActivity}); },
                          1, 0, 4, map({{"pill", s("مسجلة")}, {"tone", s("primary")}})},
        CustomerTableCase{"ActivityInvoicePillIsSecondary",
                          [] { return HomeOverviewModel::activityRows({kInvoiceActivity}); }, 1, 0, 4,
                          map({{"pill", s("مرحّلة")}, {"tone", s("secondary")}})},
        CustomerTableCase{"DueLatePillIsOverdue", [] { return HomeOverviewModel::duesRows({kSoonDue, kLateDue}); }, 2, 1, 3,
                          map({{"pill", s("متأخر")}, {"tone", s("overdue")}})},
        CustomerTableCase{"DueSoonPillIsDueSoon", [] { return HomeOverviewModel::duesRows({kSoonDue}); }, 1, 0, 3,
                          map({{"pill", s("قريبًا")}, {"tone", s("dueSoon")}})},
        CustomerTableCase{"DueDateAndBoldAmount", [] { return HomeOverviewModel::duesRows({kSoonDue}); }, 1, 0, 2,
                          map({{"text", s("80.00 ج.م")}, {"bold", true}})},
        CustomerTableCase{"BalanceCustomerHasAnAvatar",
                          [] { return HomeOverviewModel::balancesRows({kBalance}, s("عرض الحساب")); }, 1, 0, 0,
                          map({{"person", s("أحمد")}, {"customerId", s("c-2")}, {"avatar", true}})},
        CustomerTableCase{"BalanceInItsTone", [] { return HomeOverviewModel::balancesRows({kBalance}, s("View account")); },
                          1, 0, 1, map({{"text", s("200.00 ج.م")}, {"bold", true}, {"tone", s("overdue")}})},
        CustomerTableCase{"BalanceButtonSaysTheTip",
                          [] { return HomeOverviewModel::balancesRows({kBalance}, s("View account")); }, 1, 0, 2,
                          map({{"icon", s("chevron_right")}, {"tip", s("View account")}, {"customerId", s("c-2")}})},
        CustomerTableCase{"ListCustomerWithPhoneAndAvatar",
                          [] { return CustomersListModel::tableRows({kListRow}, nullptr); }, 1, 0, 0,
                          map({{"person", s("زياد")}, {"customerId", s("c-3")}, {"sub", s("01112223334")}, {"avatar", true}})},
        CustomerTableCase{"ListRemainingBoldInItsTone", [] { return CustomersListModel::tableRows({kListRow}, nullptr); }, 1,
                          0, 3, map({{"text", s("400.00 ج.م")}, {"bold", true}, {"tone", s("overdue")}})},
        CustomerTableCase{"ListStatusPill", [] { return CustomersListModel::tableRows({kListRow}, nullptr); }, 1, 0, 5,
                          map({{"pill", s("مستحق")}, {"tone", s("dueSoon")}})},
        CustomerTableCase{"PostedInvoicePillIsSettled",
                          [] { return CustomerDetailModel::tabTableRows({kPostedInvoice, kDraftInvoice}, 0, s("عرض الفاتورة")); },
                          2, 0, 2, map({{"pill", s("مرحّلة")}, {"tone", s("settled")}})},
        CustomerTableCase{"DraftInvoicePillIsDueSoon",
                          [] { return CustomerDetailModel::tabTableRows({kPostedInvoice, kDraftInvoice}, 0, s("عرض الفاتورة")); },
                          2, 1, 2, map({{"pill", s("مسودة")}, {"tone", s("dueSoon")}})},
        CustomerTableCase{"InvoiceNumberIsBold",
                          [] { return CustomerDetailModel::tabTableRows({kDraftInvoice}, 0, s("View invoice")); }, 1, 0, 0,
                          map({{"text", s("b51e5c24")}, {"bold", true}})},
        CustomerTableCase{"InvoiceEyeOpensIt",
                          [] { return CustomerDetailModel::tabTableRows({kDraftInvoice}, 0, s("View invoice")); }, 1, 0, 4,
                          map({{"invoiceId", s("inv-2")}, {"tip", s("View invoice")}})},
        CustomerTableCase{"PaymentValueSettledAndBold",
                          [] { return CustomerDetailModel::tabTableRows({kPaymentRow}, 1, s("طباعة الإيصال")); }, 1, 0, 2,
                          map({{"text", s("1,000.00 ج.م")}, {"bold", true}, {"tone", s("settled")}})},
        CustomerTableCase{"PaymentPrintsItsReceipt",
                          [] { return CustomerDetailModel::tabTableRows({kPaymentRow}, 1, s("طباعة الإيصال")); }, 1, 0, 3,
                          map({{"receiptId", s("pay-1")}, {"tip", s("طباعة الإيصال")}})},
        CustomerTableCase{"MovementPaymentPillSettled",
                          [] { return CustomerDetailModel::movementRows({kPaymentMovement, kInvoiceMovement}); }, 2, 0, 1,
                          map({{"pill", s("دفعة")}, {"tone", s("settled")}})},
        CustomerTableCase{"MovementInvoicePillSecondary",
                          [] { return CustomerDetailModel::movementRows({kPaymentMovement, kInvoiceMovement}); }, 2, 1, 1,
                          map({{"pill", s("فاتورة")}, {"tone", s("secondary")}})},
        CustomerTableCase{"MovementPaymentAmountSettled",
                          [] { return CustomerDetailModel::movementRows({kPaymentMovement}); }, 1, 0, 3,
                          map({{"text", s("1,000.00 ج.م")}, {"bold", true}, {"tone", s("settled")}})},
        CustomerTableCase{"MovementInvoiceAmountPlainTone",
                          [] { return CustomerDetailModel::movementRows({kInvoiceMovement}); }, 1, 0, 3,
                          map({{"text", s("24,500.00 ج.م")}, {"bold", true}})},
        CustomerTableCase{"StatementReferenceIsMuted", [] { return StatementModel::tableRows({kCreditLine}); }, 1, 0, 2,
                          map({{"text", s("REF-a")}, {"muted", true}})},
        CustomerTableCase{"StatementCreditIsBoldPrimary", [] { return StatementModel::tableRows({kCreditLine}); }, 1, 0, 4,
                          map({{"text", s("150.00 ج.م")}, {"bold", true}, {"tone", s("primaryText")}})},
        CustomerTableCase{"StatementNoCreditIsPlain", [] { return StatementModel::tableRows({kCreditLine, kDebitLine}); },
                          2, 1, 4, map({{"text", s("—")}})},
        CustomerTableCase{"StatementBalanceInFavourHasItsNote",
                          [] { return StatementModel::tableRows({kCreditLine}); }, 1, 0, 5,
                          map({{"text", s("(150.00 ج.م)")}, {"tone", s("primaryText")}, {"note", s("رصيد لصالح العميل")}})},
        CustomerTableCase{"StatementBalanceOwedIsPlain", [] { return StatementModel::tableRows({kDebitLine}); }, 1, 0, 5,
                          map({{"text", s("150.00 ج.م")}, {"note", QString()}})}),
    [](const auto &info) { return std::string(info.param.name); });

// The list table's column 6 is the row menu; it carries the customer id under "menu", the name,
// and the owner pointer that tableRows was given.
TEST(CustomerTableTest, TheCustomersMenuActsThroughItsOwner)
{
    // Lives on the stack for the whole test, and the rows hold only its address; the check
    // compares pointer identity, not contents.
    QObject owner;
    const Rows rows = CustomersListModel::tableRows({kListRow}, &owner);
    ASSERT_EQ(rows.size(), 1);
    // Index 6 is fixed by the list table's column layout; adding or moving a column there shifts
    // this cell.
    const QVariantMap menu = rows[0][6].toMap();
    EXPECT_EQ(menu.value(QStringLiteral("menu")).toString(), QStringLiteral("c-3"));
    EXPECT_EQ(menu.value(QStringLiteral("name")).toString(), QStringLiteral("زياد"));
    EXPECT_EQ(menu.value(QStringLiteral("owner")).value<QObject *>(), &owner);
}

// Every builder returns an empty list for empty input, with no placeholder row, whatever tab index
// or tip text is passed.
TEST(CustomerTableTest, EmptyListsMakeEmptyTables)
{
    EXPECT_TRUE(HomeOverviewModel::activityRows({}).isEmpty());
    EXPECT_TRUE(HomeOverviewModel::duesRows({}).isEmpty());
    EXPECT_TRUE(HomeOverviewModel::balancesRows({}, s("x")).isEmpty());
    EXPECT_TRUE(CustomersListModel::tableRows({}, nullptr).isEmpty());
    EXPECT_TRUE(CustomerDetailModel::tabTableRows({}, 0, s("x")).isEmpty());
    EXPECT_TRUE(CustomerDetailModel::movementRows({}).isEmpty());
    EXPECT_TRUE(StatementModel::tableRows({}).isEmpty());
}

} // namespace
} // namespace marqen::test
