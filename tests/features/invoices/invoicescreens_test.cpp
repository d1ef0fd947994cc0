// The invoice and payment forms as a person meets them in the window: a double click saves once, the customer the
// form was opened for is chosen, the date pickers keep to their limits, and a print that fails after saving says
// so. The printer is a stand-in behind the document platform; everything else is the program's own.

#include "app/approot.h"
#include "app/components/datepickermodel.h"
#include "app/shell/navigator.h"
#include "core/documents/documentprinter.h"
#include "core/documents/documentsharer.h"
#include "core/documents/pdfservice.h"
#include "core/ledger/appdao.h"
#include "core/ledger/appdatabase.h"
#include "core/ledger/databaseservice.h"
#include "core/ledger/localquerychanges.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "features/invoices/invoiceformsession.h"
#include "features/customers/customerrepository.h"
#include "features/accounts/accountdata.h"
#include "features/invoices/invoiceformcontroller.h"
#include "startup/bindings.h"
#include "startup/serviceregistry.h"
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"
#include "support/windowfixture.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>

namespace marqen::test {
namespace {

// printDirect hands its work to printWithDialog, so both print paths share the `fail` switch and
// the `printed` counter. When `fail` is set, the coroutine throws before counting, so `printed`
// counts only prints that succeeded.
class StandInPrinter final : public documents::DocumentPrinter
{
public:
    bool fail = false;
    int printed = 0;

    // No installed printers are reported.
    [[nodiscard]] std::vector<documents::InstalledPrinter> installedPrinters() const override { return {}; }
    QCoro::Task<> printDirect(QByteArray pdf, QString name, QString, int) override
    {
        co_await printWithDialog(std::move(pdf), std::move(name), QString());
    }
    QCoro::Task<documents::PrintOutcome> printWithDialog(QByteArray, QString, QString) override
    {
        if (fail)
            throw std::runtime_error("printer offline");
        ++printed;
        co_return documents::PrintOutcome::Printed;
    }
};

// The share finishes at once and does nothing, so a share step never holds up a test.
class StandInSharer final : public documents::DocumentSharer
{
public:
    QCoro::Task<> share(QByteArray, QString, QString, QString) override { co_return; }
};

class InvoiceFormScreenTest : public WindowFixture
{
protected:
    // Registers the printer held in m_printer with the registry, so a test can set its `fail`
    // switch and read its `printed` count.
    void prepareRegistry(startup::ServiceRegistry &registry) override
    {
        useDocumentStandIns(registry, m_printer, std::make_shared<StandInSharer>());
    }

    void SetUp() override
    {
        WindowFixture::SetUp();
        // A fatal failure in the window setup leaves no app to sign up with, so setup stops there.
        if (HasFatalFailure())
            return;
        // Each run signs up with a new email and creates one customer. Every test opens its forms
        // for that customer's id.
        m_app->signUpNew(uniqueEmail(QStringLiteral("invoiceform")));
        m_customer = run(customers::CustomerRepository(database()).create(QStringLiteral("هالة"), std::nullopt,
                                                                           std::nullopt));
    }

    ledger::DatabaseService &database() { return m_app->registry().get<ledger::DatabaseService>(); }
    app::Navigator &navigator() { return m_app->registry().get<app::Navigator>(); }

    // Opens at 1280×800 unless a test asks for another size. The narrow cases pass a width of 390.
    void open(const QString &route, const QVariantMap &args, QSize size = QSize(1280, 800))
    {
        WindowFixture::open(route, args, size);
    }

    // The number of invoices (or payments) in the ledger, read the way the screens read it. A second save, had the
    // form let one through, is queued on the ledger's thread behind the first or waits for an event: the counts
    // are taken once three reads in a row, with the pending events delivered between them, agree.
    std::pair<int, int> ledgerCounts()
    {
        // `counts` starts at {-1, -1}, which no read can equal. The first read therefore sets
        // `agreeing` to 1, and two more matching reads end the loop. For example, reads of 1, 1, 1
        // stop on the third, while 1, 2 starts the count again from the 2.
        std::pair<int, int> counts{-1, -1};
        for (int agreeing = 0; agreeing < 3;) {
            // A new AccountData is built for each read, so each count comes from a fresh load
            // rather than from a cached list.
            accounts::AccountData data(database());
            EXPECT_TRUE(waitUntil([&] { return !data.loading(); }));
            const std::pair<int, int> read{static_cast<int>(data.invoices().size()),
                                           static_cast<int>(data.payments().size())};
            agreeing = read == counts ? agreeing + 1 : 1;
            counts = read;
            // Delivers pending events between reads, so a queued second save has a chance to land
            // before the counts are taken.
            QCoreApplication::processEvents();
        }
        return counts;
    }

    // Reads the page's "form" property as an InvoiceFormSession and returns its controller. It
    // returns null when the page or its form is missing, which callers check with ASSERT_NE.
    invoices::InvoiceFormController *formOf(QQuickItem *page)
    {
        auto *form = page ? page->property("form").value<app::InvoiceFormSession *>() : nullptr;
        return form ? form->controller() : nullptr;
    }

    // Sets a manual amount of 600 and the installments method. The save and print tests fill in
    // this much before they press a button.
    void fillInstallments(invoices::InvoiceFormController &form)
    {
        form.setManualAmount(true);
        form.setAmountText(QStringLiteral("600"));
        form.setMethod(QStringLiteral("installments"));
    }

    // Emits the button's clicked signal directly, without going through the event loop. Two
    // presses therefore both run before anything the first save queued gets to run.
    static void press(QQuickItem *button) { QMetaObject::invokeMethod(button, "clicked"); }

    std::shared_ptr<StandInPrinter> m_printer = std::make_shared<StandInPrinter>();
    QString m_customer;
};

TEST_F(InvoiceFormScreenTest, ADoubleClickOnSaveStoresOneInvoiceAndClosesTheForm)
{
    open(QStringLiteral("/home"), {});
    // Opens the invoice form for the created customer, starting from /home. The form returns there
    // once it is saved.
    navigator().customerAction(QStringLiteral("/invoices/create"), m_customer);
    QQuickItem *page = shown(QStringLiteral("invoiceForm"));
    auto *form = formOf(page);
    ASSERT_NE(form, nullptr);
    fillInstallments(*form);
    QQuickItem *save = shown(QStringLiteral("saveInvoice"));
    ASSERT_NE(save, nullptr);
    press(save);
    // The second press arrives while the first save is still in progress. It must neither store a
    // second invoice nor break the return to /home.
    press(save);
    ASSERT_TRUE(waitUntil([&] { return navigator().currentRoute() == QStringLiteral("/home"); }));
    EXPECT_EQ(ledgerCounts().first, 1);
}

TEST_F(InvoiceFormScreenTest, EnterPressedTwiceInTheAmountStoresOneInvoice)
{
    open(QStringLiteral("/home"), {});
    navigator().customerAction(QStringLiteral("/invoices/create"), m_customer);
    QQuickItem *page = shown(QStringLiteral("invoiceForm"));
    auto *form = formOf(page);
    ASSERT_NE(form, nullptr);
    fillInstallments(*form);
    QQuickItem *amount = shown(QStringLiteral("invoiceAmount"));
    ASSERT_NE(amount, nullptr);
    // Emits the amount field's accepted signal, as pressing Enter does, twice in a row with no
    // events in between.
    QMetaObject::invokeMethod(amount, "accepted");
    QMetaObject::invokeMethod(amount, "accepted");
    ASSERT_TRUE(waitUntil([&] { return navigator().currentRoute() == QStringLiteral("/home"); }));
    EXPECT_EQ(ledgerCounts().first, 1);
}

TEST_F(InvoiceFormScreenTest, TheFormsShowTheCustomerTheyWereOpenedFor)
{
    open(QStringLiteral("/home"), {});
    navigator().customerAction(QStringLiteral("/invoices/create"), m_customer);
    QQuickItem *chooser = shown(QStringLiteral("invoiceCustomer"));
    ASSERT_NE(chooser, nullptr);
    // The chooser fills in only once the customers have loaded, so the test waits for the name to
    // appear.
    EXPECT_TRUE(waitUntil([&] { return chooser->property("text").toString() == QStringLiteral("هالة"); }));
    navigator().back();

    navigator().customerAction(QStringLiteral("/payments/create"), m_customer);
    QQuickItem *name = shown(QStringLiteral("paymentCustomerName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), QStringLiteral("هالة"));
    QQuickItem *before = shown(QStringLiteral("balanceBefore"));
    ASSERT_NE(before, nullptr);
    // A new customer has no entries, so the balance before the payment loads as 0.00.
    EXPECT_TRUE(waitUntil([&] { return before->property("text").toString() == QStringLiteral("0.00 ج.م"); }));
}

TEST_F(InvoiceFormScreenTest, EveryDateFieldKeepsToTheSameLimits)
{
    open(QStringLiteral("/home"), {});
    navigator().customerAction(QStringLiteral("/invoices/create"), m_customer);
    // Both date pickers on the invoice form must share the limits 2020-01-01 to 2100-01-01.
    for (const char *name : {"invoiceDate", "firstDueDate"}) {
        QQuickItem *field = shown(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        auto *model = field->property("model").value<app::DatePickerModel *>();
        ASSERT_NE(model, nullptr) << name;
        EXPECT_EQ(model->minimumDate(), QDate(2020, 1, 1)) << name;
        EXPECT_EQ(model->maximumDate(), QDate(2100, 1, 1)) << name;
    }
    // A picked day reaches the form's invoice date; a day outside the limits cannot be picked.
    auto *form = formOf(shown(QStringLiteral("invoiceForm")));
    ASSERT_NE(form, nullptr);
    auto *picker = shown(QStringLiteral("invoiceDate"))->property("model").value<app::DatePickerModel *>();
    const QTime time = form->invoiceDate().time();
    // Keeps the form's current time of day, so the comparison after picking checks only the day.
    picker->setValue(QDateTime(QDate(2020, 1, 1), time));
    // The day is already the minimum, so moving back one day leaves the focus on 2020-01-01.
    picker->move(app::DatePickerModel::PreviousDay);
    EXPECT_EQ(picker->focusDate(), QDate(2020, 1, 1));
    ASSERT_TRUE(picker->pickFocused());
    // Picking the focused day writes it to the form's invoice date, and the time of day is kept.
    EXPECT_EQ(form->invoiceDate(), QDateTime(QDate(2020, 1, 1), time));
    navigator().back();

    navigator().customerAction(QStringLiteral("/payments/create"), m_customer);
    QQuickItem *payment = shown(QStringLiteral("paymentDate"));
    ASSERT_NE(payment, nullptr);
    auto *paymentPicker = payment->property("model").value<app::DatePickerModel *>();
    ASSERT_NE(paymentPicker, nullptr);
    paymentPicker->setValue(QDateTime(QDate(2100, 1, 1), QTime(9, 0)));
    // At the maximum date, the payment picker cannot move forward.
    EXPECT_FALSE(paymentPicker->canGoNext());
}

TEST_F(InvoiceFormScreenTest, APrintThatFailsAfterSavingKeepsTheInvoiceAndSaysSo)
{
    // Every print now throws, so the save succeeds and then the print fails.
    m_printer->fail = true;
    open(QStringLiteral("/home"), {});
    navigator().customerAction(QStringLiteral("/invoices/create"), m_customer);
    auto *form = formOf(shown(QStringLiteral("invoiceForm")));
    ASSERT_NE(form, nullptr);
    fillInstallments(*form);
    QQuickItem *savePrint = shown(QStringLiteral("saveAndPrint"));
    ASSERT_NE(savePrint, nullptr);
    press(savePrint);
    auto &notices = m_app->registry().get<settings::NoticeService>();
    const QString expected = QStringLiteral("تم الحفظ محليًا، وتعذرت الطباعة. يمكنك إعادة الطباعة من الفاتورة.");
    ASSERT_TRUE(waitUntil([&] {
        // Only the latest notice is compared, so an earlier notice left in the history cannot make
        // the test pass.
        return !notices.history().isEmpty() && notices.history().constLast().message == expected;
    }));
    EXPECT_EQ(navigator().currentRoute(), QStringLiteral("/home"));
    EXPECT_EQ(ledgerCounts().first, 1);
    // The printer threw before counting, so no print is recorded even though the invoice was
    // saved.
    EXPECT_EQ(m_printer->printed, 0);
}

TEST_F(InvoiceFormScreenTest, ADoubleClickOnSavePaymentRecordsOnePayment)
{
    open(QStringLiteral("/home"), {});
    navigator().customerAction(QStringLiteral("/payments/create"), m_customer);
    QQuickItem *page = shown(QStringLiteral("paymentForm"));
    ASSERT_NE(page, nullptr);
    auto *payment = page->property("form").value<QObject *>();
    ASSERT_NE(payment, nullptr);
    // The payment form is reached as a plain QObject, and only its amountText property is set.
    payment->setProperty("amountText", QStringLiteral("250"));
    QQuickItem *save = shown(QStringLiteral("savePayment"));
    ASSERT_NE(save, nullptr);
    // Waits until the button is enabled, because a press on a disabled button would save nothing
    // and prove nothing.
    ASSERT_TRUE(waitUntil([&] { return save->isEnabled(); }));
    press(save);
    press(save);
    ASSERT_TRUE(waitUntil([&] { return navigator().currentRoute() == QStringLiteral("/home"); }));
    EXPECT_EQ(ledgerCounts().second, 1);
}

// Narrow windows choose the month in a sheet opened by the calendar button beside the method filter.
TEST_F(InvoiceFormScreenTest, NarrowWindowsChooseTheMonthInABottomSheet)
{
    // One credit invoice dated March 2026 gives the month sheet two entries: all months and that
    // one month.
    ledger::NewInvoice sale;
    sale.customerId = m_customer;
    sale.totalMinor = 50000;
    sale.invoiceDate = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    sale.firstDueDate = QDateTime(QDate(2026, 4, 10), QTime(0, 0));
    sale.method = QStringLiteral("credit");
    sale.manualAmount = true;
    (void)run(database().dao().createInvoiceWithTerms(sale));

    open(QStringLiteral("/invoices"), {}, QSize(390, 844));
    QQuickItem *line = shown(QStringLiteral("monthFilterLine"));
    ASSERT_NE(line, nullptr);
    // Before any choice, the line reads "all months".
    EXPECT_EQ(line->property("text").toString(), QStringLiteral("كل الشهور"));
    QQuickItem *calendar = shown(QStringLiteral("chooseMonth"));
    ASSERT_NE(calendar, nullptr);
    press(calendar);
    // The sheet lives in the window's overlay, beside the content.
    QQuickItem *top = m_window->contentItem()->parentItem() ? m_window->contentItem()->parentItem()
                                                            : m_window->contentItem();
    // Collects the entries again on each poll, so the count reflects the sheet as it is right now.
    QList<QQuickItem *> entries;
    ASSERT_TRUE(waitUntil([&] {
        entries.clear();
        collect(top, QStringLiteral("monthEntry"), entries);
        return entries.size() == 2;
    })) << entries.size();
    // Entry 1 is the invoice's month, not the "all months" entry.
    const QString month = entries.at(1)->property("text").toString();
    EXPECT_NE(month, QStringLiteral("كل الشهور"));
    press(entries.at(1));
    EXPECT_TRUE(waitUntil([&] { return line->property("text").toString() == month; }));
    EXPECT_TRUE(waitUntil([&] {
        QList<QQuickItem *> left;
        collect(top, QStringLiteral("monthEntry"), left);
        // After a choice, no month entry is left anywhere in the overlay.
        return left.isEmpty();
    })) << "the sheet closes after a choice";
}

// Every query of the ledger's watched lists fails from now on, as when the ledger file is damaged.
void breakTheLedger(ledger::DatabaseService &database)
{
    // Drops the table on the ledger's own thread and waits for that to finish before going on.
    database.db()->run([](SQLite::Database &c) { c.exec("DROP TABLE invoice_terms"); }).waitForFinished();
    // Sends the change notice only after the drop, so every watched query runs again against the
    // missing table and fails.
    database.db()->changes()->notify();
}

TEST_F(InvoiceFormScreenTest, TheInvoicesPageShowsItsLoadErrorInPlaceOfItsContent)
{
    open(QStringLiteral("/invoices"), {});
    // The test first confirms the page loaded normally, so the error shown later comes from the
    // broken ledger.
    ASSERT_NE(shown(QStringLiteral("invoicesScroll")), nullptr);
    EXPECT_FALSE(isShown(QStringLiteral("invoicesLoadError")));

    breakTheLedger(database());
    QQuickItem *error = shown(QStringLiteral("invoicesLoadError"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->property("text").toString(), QStringLiteral("تعذر تحميل البيانات"));
    EXPECT_FALSE(isShown(QStringLiteral("invoicesScroll")));
    // Switching to English retranslates the error text already on screen, without the page loading
    // again.
    m_app->registry().get<settings::LocaleService>().setEnglish();
    EXPECT_TRUE(waitUntil([&] { return error->property("text").toString() == QStringLiteral("Could not load the data"); }));
}

// Each case names a route, the error label the form shows, a field and the form's save button.
struct BrokenFormCase
{
    const char *name;
    const char *route;
    const char *error;
    // A field and the button that saves.
    const char *field;
    const char *save;
};

void PrintTo(const BrokenFormCase &c, std::ostream *os)
{
    *os << c.name;
}

class BrokenFormTest : public InvoiceFormScreenTest, public ::testing::WithParamInterface<BrokenFormCase>
{};

// A form whose customers could not be read shows why and takes no input: nothing typed there could be saved.
TEST_P(BrokenFormTest, AFormWhoseCustomersFailedToLoadTakesNoInput)
{
    const BrokenFormCase &c = GetParam();
    open(QStringLiteral("/home"), {});
    navigator().customerAction(QString::fromLatin1(c.route), m_customer);
    QQuickItem *field = shown(QString::fromLatin1(c.field));
    QQuickItem *save = shown(QString::fromLatin1(c.save));
    ASSERT_TRUE(field && save);
    // Waits until both are enabled, so their being disabled later comes from the failed load and
    // not from a load still in progress.
    ASSERT_TRUE(waitUntil([&] { return field->isEnabled() && save->isEnabled(); }));

    breakTheLedger(database());
    QQuickItem *error = shown(QString::fromLatin1(c.error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->property("text").toString(), QStringLiteral("تعذر تحميل البيانات"));
    EXPECT_FALSE(field->isEnabled());
    // Both the field and the save button are disabled, so nothing can be typed or saved.
    EXPECT_FALSE(save->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, BrokenFormTest,
    ::testing::Values(BrokenFormCase{"Invoice", "/invoices/create", "invoiceFormLoadError", "invoiceNotes", "saveInvoice"},
                      BrokenFormCase{"Payment", "/payments/create", "paymentFormLoadError", "paymentAmount",
                                     "savePayment"}),
    [](const auto &info) { return std::string(info.param.name); });

struct KeyCase
{
    const char *name;
    // The key sent to the focused link. Both cases expect it to open the customer.
    Qt::Key key;
};

void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.name;
}

class CustomerLinkKeyTest : public InvoiceFormScreenTest, public ::testing::WithParamInterface<KeyCase>
{};

// The customer's name in the invoices table is a link a keyboard reaches and opens, named as it reads.
TEST_P(CustomerLinkKeyTest, TheCustomerNameInTheTableOpensFromTheKeyboard)
{
    // One invoice for the customer puts a row, and with it a customer link, in the table.
    ledger::NewInvoice sale;
    sale.customerId = m_customer;
    sale.totalMinor = 50000;
    sale.invoiceDate = QDateTime(QDate(2026, 3, 10), QTime(10, 0));
    sale.firstDueDate = QDateTime(QDate(2026, 4, 10), QTime(0, 0));
    sale.method = QStringLiteral("credit");
    sale.manualAmount = true;
    (void)run(database().dao().createInvoiceWithTerms(sale));

    open(QStringLiteral("/invoices"), {});
    QQuickItem *link = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        link = shown(QStringLiteral("customerLink"), 100);
        return link && link->property("text").toString() == QStringLiteral("هالة");
    }));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(accessible, nullptr);
    // Screen readers are given the same name the link shows.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("هالة"));
    EXPECT_TRUE(link->activeFocusOnTab());

    // Gives the link focus as the Tab key would, then sends the key to the window.
    link->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return link->hasActiveFocus(); }));
    QTest::keyClick(m_window, GetParam().key);
    EXPECT_TRUE(waitUntil([&] { return navigator().currentRoute() == QLatin1String("/customers/detail"); }));
}

INSTANTIATE_TEST_SUITE_P(Keys, CustomerLinkKeyTest,
                         ::testing::Values(KeyCase{"Enter", Qt::Key_Return}, KeyCase{"Space", Qt::Key_Space}),
                         [](const auto &info) { return std::string(info.param.name); });

// `listWidth` is the width the list must have at that window width: 358 at 390 wide, 760 at 1280
// wide.
struct PaymentsWidthCase
{
    const char *name;
    int width;
    qreal listWidth;
};

void PrintTo(const PaymentsWidthCase &c, std::ostream *os)
{
    *os << c.name;
}

class PaymentsPageWidthTest : public InvoiceFormScreenTest, public ::testing::WithParamInterface<PaymentsWidthCase>
{};

// The payments page reads as one column on a wide window, and its last card scrolls clear of the floating button.
TEST_P(PaymentsPageWidthTest, ListIsReadableAndItsLastCardClearsTheButton)
{
    const PaymentsWidthCase &c = GetParam();
    // Twelve payments dated 1 to 12 Mar 2026, with amounts 1000 to 1011 and the keys key-0 to
    // key-11.
    for (int i = 0; i < 12; ++i) {
        run(database().dao().addPayment(1000 + i, m_customer, QStringLiteral("key-%1").arg(i), std::nullopt,
                                        QDateTime(QDate(2026, 3, 1 + i), QTime(10, 0))));
    }
    open(QStringLiteral("/payments"), {}, QSize(c.width, 800));
    QQuickItem *list = shown(QStringLiteral("paymentsList"));
    QQuickItem *button = shown(QStringLiteral("addPayment"));
    ASSERT_TRUE(list && button);
    ASSERT_TRUE(waitUntil([&] { return list->property("count").toInt() == 12; }));
    EXPECT_EQ(list->width(), c.listWidth);

    // Scrolls the list to its end so the last card is placed where it sits under the floating
    // button.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QQuickItem *last = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Asks the list for the item at index 11, the last card. Polling keeps asking until the
        // list has created that item.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, last), Q_ARG(int, 11));
        return last != nullptr;
    }));
    const QRectF card = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    const QRectF fab = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    // Both rectangles are in scene coordinates, so they can be compared even though the card and
    // the button have different parents.
    EXPECT_FALSE(card.intersects(fab)) << "card " << card.y() << "+" << card.height() << ", button " << fab.y();
}

INSTANTIATE_TEST_SUITE_P(Widths, PaymentsPageWidthTest,
                         ::testing::Values(PaymentsWidthCase{"Phone390", 390, 358},
                                           PaymentsWidthCase{"Wide1280", 1280, 760}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
