// The invoice and payment screens' view models over a real ledger: saving once, printing and sharing (a printer and
// a share sheet that can be made to fail stand in for the platform's), the preselected customer, the detail page.

#include "features/invoices/invoicedetailmodel.h"
#include "features/invoices/invoicedocuments.h"
#include "features/invoices/invoiceformsession.h"
#include "features/invoices/invoicespagemodel.h"
#include "features/payments/paymentformsession.h"

#include "core/documents/documentprinter.h"
#include "core/documents/documentsharer.h"
#include "core/documents/pdfservice.h"
#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "features/accounts/accountdata.h"
#include "support/pdftestsupport.h"
#include "support/testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace marqen::test {
namespace {

using settings::NoticeService;

// Stands in for the platform printer so the tests can see and steer every print. A job is recorded
// only when the outcome is Printed. fail throws a plain error and refuse throws a PrintError that
// carries a printer name and a reason, so tests can tell the generic failure notice from the
// printer-specific one.
class TestPrinter final : public documents::DocumentPrinter
{
public:
    // Checked before refuse, so when both are set the plain error wins and no PrintError is
    // thrown.
    bool fail = false;
    // The printer refuses the job, as a spooler does.
    bool refuse = false;
    // The outcome handed back when neither switch is set. Cancelled and SaveInstead return without
    // adding to jobs.
    documents::PrintOutcome answer = documents::PrintOutcome::Printed;
    // Each printed job's PDF bytes and document name, in the order they were printed. Tests read
    // the bytes back as text and compare the name.
    std::vector<std::pair<QByteArray, QString>> jobs;

    // An empty list: the tests never choose a printer by name.
    [[nodiscard]] std::vector<documents::InstalledPrinter> installedPrinters() const override { return {}; }
    // Forwards to printWithDialog and drops its outcome, so the fail and refuse switches apply
    // here too. The printer name and the int argument are ignored.
    QCoro::Task<> printDirect(QByteArray pdf, QString documentName, QString, int) override
    {
        co_await printWithDialog(std::move(pdf), std::move(documentName), QString());
    }
    QCoro::Task<documents::PrintOutcome> printWithDialog(QByteArray pdf, QString documentName, QString) override
    {
        if (fail)
            throw std::runtime_error("printer offline");
        if (refuse)
            throw documents::PrintError(QStringLiteral("Shop Thermal"), QStringLiteral("not accepting jobs"));
        if (answer == documents::PrintOutcome::Printed)
            jobs.emplace_back(std::move(pdf), std::move(documentName));
        co_return answer;
    }
};

// Stands in for the platform share sheet. It records each shared file unless fail is set, in which
// case it throws before recording, so shares stays empty on failure.
class TestSharer final : public documents::DocumentSharer
{
public:
    bool fail = false;
    // Each shared file's bytes and file name, in order. The tests compare the name against the
    // expected Invoice_ prefix and .pdf suffix.
    std::vector<std::pair<QByteArray, QString>> shares;

    QCoro::Task<> share(QByteArray bytes, QString fileName, QString, QString) override
    {
        if (fail)
            throw std::runtime_error("share sheet gone");
        shares.emplace_back(std::move(bytes), std::move(fileName));
        co_return;
    }
};

// Per-test wiring over the held ledger: settings in the test's data directory, a locale, and a
// PdfService whose printer and sharer are the two fakes. It also builds invoice documents, a DAO
// with one customer, and account data that has finished its first load before any test body runs.
class InvoiceScreensTest : public HeldLedgerTest
{
protected:
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
        m_settings = std::make_unique<settings::SettingsStore>(dataDir() + QStringLiteral("/settings.ini"));
        m_locale = std::make_unique<settings::LocaleService>(*m_settings);
        // m_printer and m_sharer are handed over here, so every print or share made through any
        // page, form or detail model ends up in the fakes.
        m_pdf = std::make_unique<documents::PdfService>(*m_settings, [] { return std::optional<QString>(); },
                                                        m_printer, m_sharer);
        m_documents = std::make_shared<app::InvoiceDocuments>(*m_pdf, invoices::InvoiceRepository(database()));
        m_dao = std::make_unique<ledger::AppDao>(m_db);
        // One customer per test; its id in m_customer is what the forms and sell() use.
        m_customer = run(m_dao->createCustomer(QStringLiteral("هالة"), std::nullopt, std::nullopt));
        m_data = std::make_unique<accounts::AccountData>(database());
        // Waiting here means every test starts from account data that has arrived, with zero
        // invoices and no balance for the new customer.
        ASSERT_TRUE(waitUntil([&] { return !m_data->loading(); }));
    }

    // The models built over the database are released before the base class tears the ledger down.
    void TearDown() override
    {
        m_data.reset();
        m_documents.reset();
        m_dao.reset();
        HeldLedgerTest::TearDown();
    }

    // Each call builds a fresh session over its own repository. All sessions share m_notices and
    // m_documents, so notices and prints from any of them land in the same place.
    std::unique_ptr<app::InvoiceFormSession> invoiceForm()
    {
        return std::make_unique<app::InvoiceFormSession>(invoices::InvoiceRepository(database()), *m_data, *m_locale,
                                                         m_notices, m_documents);
    }

    std::unique_ptr<app::PaymentFormSession> paymentForm()
    {
        return std::make_unique<app::PaymentFormSession>(payments::PaymentRepository(database()), m_notices, *m_data,
                                                         *m_locale);
    }

    // Writes an invoice straight through the DAO, bypassing the form, then waits until the account
    // data shows it. Example: sell(150000, 25000, false) stores one Lamp line of 2 × 75000 and
    // raises the amount owed by 150000 − 25000 = 125000, which is the 1,250.00 the menu test looks
    // for.
    QString sell(std::int64_t total, std::int64_t discount = 0, bool manual = true)
    {
        ledger::NewInvoice in;
        in.customerId = m_customer;
        in.totalMinor = total;
        in.discountMinor = discount;
        in.invoiceDate = QDateTime(QDate(2026, 1, 5), QTime(11, 0));
        in.firstDueDate = QDateTime(QDate(2026, 2, 5), QTime(0, 0));
        in.method = QStringLiteral("credit");
        in.manualAmount = manual;
        // Only an itemised invoice gets lines. A manual amount is stored with no items.
        if (!manual)
            in.items = {{QStringLiteral("Lamp"), 2, total / 2, 0, std::nullopt}};
        // Taken before the write, so the wait below checks the change in the balance rather than
        // its absolute value.
        const std::int64_t owedBefore = owed();
        const QString id = run(m_dao->createInvoiceWithTerms(in));
        // The invoices and the balances arrive as two reads; a page that shows both needs both.
        EXPECT_TRUE(waitUntil([&] { return invoiceCount() > 0 && owed() == owedBefore + total - discount; }));
        return id;
    }

    // Counts what the account data has read, not what the ledger holds. A new invoice shows up
    // only after a reload.
    [[nodiscard]] int invoiceCount() const { return static_cast<int>(m_data->invoices().size()); }
    [[nodiscard]] std::int64_t owed() const
    {
        const auto found = m_data->balances().constFind(m_customer);
        // A customer with no entry in the balances counts as owing 0.
        return found == m_data->balances().constEnd() ? 0 : found->outstanding;
    }
    [[nodiscard]] QString lastNotice() const
    {
        // Empty when no notice has been posted yet.
        return m_notices.history().isEmpty() ? QString() : m_notices.history().constLast().message;
    }

    // A plain member shared by reference with every session and page model. Its history is what
    // the tests inspect.
    NoticeService m_notices;
    std::unique_ptr<settings::SettingsStore> m_settings;
    std::unique_ptr<settings::LocaleService> m_locale;
    // Created when the fixture is constructed, before SetUp runs, so m_pdf can take both fakes
    // when it is built.
    std::shared_ptr<TestPrinter> m_printer = std::make_shared<TestPrinter>();
    std::shared_ptr<TestSharer> m_sharer = std::make_shared<TestSharer>();
    std::unique_ptr<documents::PdfService> m_pdf;
    std::shared_ptr<app::InvoiceDocuments> m_documents;
    std::unique_ptr<ledger::AppDao> m_dao;
    std::unique_ptr<accounts::AccountData> m_data;
    QString m_customer;
};

// An installment invoice of 600.00 over 6 months, typed as one amount.
void fill(invoices::InvoiceFormController &form)
{
    // Manual amount is set first, so the amount text is read as the whole total rather than
    // derived from lines.
    form.setManualAmount(true);
    form.setAmountText(QStringLiteral("600"));
    form.setMethod(QStringLiteral("installments"));
    form.setMonths(6);
}

// The first two presses come before the event loop runs, so the second arrives while the first
// save is still running. The third comes after the form asked to close. Only one invoice and one
// close may result, and save(false) must print nothing.
TEST_F(InvoiceScreensTest, PressingSaveRepeatedlyStoresOneInvoice)
{
    auto session = invoiceForm();
    session->setCustomerId(m_customer);
    fill(*session->controller());
    QSignalSpy closed(session.get(), &app::InvoiceFormSession::closeRequested);
    // A double click: the second press arrives while the first save runs; Enter once more after it finished.
    session->save(false);
    session->save(false);
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    // The session stays busy after it closes, which is what turns the later press into a no-op.
    EXPECT_TRUE(session->busy());
    session->save(false);
    ASSERT_TRUE(waitUntil([&] { return invoiceCount() == 1; }));
    // Gives a stray second save time to land before the count is checked again.
    settle(200);
    EXPECT_EQ(invoiceCount(), 1);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(m_printer->jobs.empty());
}

// save(true) prints after storing. The page carries the 600.00 typed by fill(), and the job uses
// the service's default document name.
TEST_F(InvoiceScreensTest, SaveAndPrintPrintsTheStoredInvoice)
{
    auto session = invoiceForm();
    session->setCustomerId(m_customer);
    fill(*session->controller());
    QSignalSpy printed(session.get(), &app::InvoiceFormSession::printFinished);
    session->save(true);
    ASSERT_TRUE(waitUntil([&] { return printed.count() == 1; }));
    EXPECT_TRUE(printed.at(0).at(0).toBool());
    ASSERT_EQ(m_printer->jobs.size(), 1u);
    EXPECT_EQ(m_printer->jobs[0].second, documents::PdfService::kDefaultDocumentName);
    EXPECT_TRUE(pdf::text(m_printer->jobs[0].first).contains(QStringLiteral("600.00")));
}

// A throwing printer must not undo the save. The form still closes, reports printFinished(false),
// posts a notice, and the invoice appears in the account data.
TEST_F(InvoiceScreensTest, AFailedPrintKeepsTheInvoiceAndSaysSo)
{
    m_printer->fail = true;
    auto session = invoiceForm();
    session->setCustomerId(m_customer);
    fill(*session->controller());
    QSignalSpy closed(session.get(), &app::InvoiceFormSession::closeRequested);
    QSignalSpy printed(session.get(), &app::InvoiceFormSession::printFinished);
    session->save(true);
    ASSERT_TRUE(waitUntil([&] { return printed.count() == 1; }));
    EXPECT_FALSE(printed.at(0).at(0).toBool());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(lastNotice(), QStringLiteral("تم الحفظ محليًا، وتعذرت الطباعة. يمكنك إعادة الطباعة من الفاتورة."));
    ASSERT_TRUE(waitUntil([&] { return invoiceCount() == 1; }));
}

// How "حفظ وطباعة" ends for each way the print can end: only a failure says anything, and a refused job names the
// printer.
TEST_F(InvoiceScreensTest, SaveAndPrintEndsAsThePrintEnds)
{
    // printed is the expected printFinished argument, notice the expected sole error notice (empty
    // for none), and shares how many times the sharer should be called.
    struct Case
    {
        const char *name;
        bool refuse;
        documents::PrintOutcome answer;
        bool printed;
        QString notice;
        int shares;
    };
    // Saving as a PDF counts as printed and goes through the sharer once. A cancelled dialog
    // reports false but raises no error.
    const std::vector<Case> cases{
        {"the dialog cancelled", false, documents::PrintOutcome::Cancelled, false, QString(), 0},
        {"saved as a PDF instead", false, documents::PrintOutcome::SaveInstead, true, QString(), 1},
        {"the printer refused the job", true, documents::PrintOutcome::Printed, false,
         QStringLiteral("تم الحفظ محليًا. تعذرت الطباعة على «\u2068Shop Thermal\u2069»: \u2068not accepting jobs\u2069"),
         0},
    };
    // The ledger keeps every case's invoice, so the expected count grows by one per iteration.
    int saved = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_printer->refuse = c.refuse;
        m_printer->answer = c.answer;
        // The sharer and notice history are reset per case so each one checks only its own output;
        // the printer's switches are set fresh above.
        m_sharer->shares.clear();
        m_notices.clearHistory();
        auto session = invoiceForm();
        session->setCustomerId(m_customer);
        fill(*session->controller());
        QSignalSpy printed(session.get(), &app::InvoiceFormSession::printFinished);
        session->save(true);
        ASSERT_TRUE(waitUntil([&] { return printed.count() == 1; }));
        ++saved;
        EXPECT_EQ(printed.at(0).at(0).toBool(), c.printed);
        EXPECT_EQ(m_sharer->shares.size(), size_t(c.shares));
        // The save's own success notice comes first; what follows is about the print.
        QStringList errors;
        for (const NoticeService::Notice &notice : m_notices.history())
            if (notice.kind == NoticeService::Kind::Error)
                errors << notice.message;
        EXPECT_EQ(errors, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        ASSERT_TRUE(waitUntil([&] { return invoiceCount() == saved; }));
    }
}

// Without a customer, the save stops before storing anything: no close, not left busy, and a
// notice asking for a customer.
TEST_F(InvoiceScreensTest, AFormWithoutCustomerSavesNothingAndStaysOpen)
{
    auto session = invoiceForm();
    fill(*session->controller());
    QSignalSpy closed(session.get(), &app::InvoiceFormSession::closeRequested);
    session->save(false);
    settle(200);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_FALSE(session->busy());
    EXPECT_EQ(lastNotice(), QStringLiteral("اختر العميل أولاً"));
    EXPECT_EQ(invoiceCount(), 0);
}

// The balance is 1000.00 from sell(100000). Typing 1500 would leave 1000 − 1500 = −500, shown in
// parentheses as credit to the customer. Saving 400 twice records one payment, and the balance
// then reads 1000 − 400 = 600.00.
TEST_F(InvoiceScreensTest, PaymentFormWithAPreselectedCustomerShowsHisBalanceAndRecordsOnce)
{
    sell(100000);
    auto session = paymentForm();
    session->setCustomerId(m_customer);
    EXPECT_TRUE(session->customerKnown());
    EXPECT_EQ(session->customerName(), QStringLiteral("هالة"));
    ASSERT_TRUE(waitUntil([&] { return session->balanceKnown(); }));
    EXPECT_EQ(session->balanceText(), QStringLiteral("1,000.00 ج.م"));
    EXPECT_TRUE(session->canSave());

    session->controller()->setAmountText(QStringLiteral("1500"));
    EXPECT_EQ(session->afterText(), QStringLiteral("رصيد لصالح العميل بعد الدفع: (500.00 ج.م)"));
    session->controller()->setAmountText(QStringLiteral("400"));
    QSignalSpy closed(session.get(), &app::PaymentFormSession::closeRequested);
    session->save();
    session->save();
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    // After closing, the form refuses further saves, so the third call records nothing.
    EXPECT_FALSE(session->canSave());
    session->save();
    ASSERT_TRUE(waitUntil([&] { return m_data->payments().size() == 1; }));
    settle(200);
    EXPECT_EQ(m_data->payments().size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return session->balanceText() == QStringLiteral("600.00 ج.م"); }));
}

// With no customer the form cannot save and shows a dash for the balance. An unknown id leaves it
// waiting for a balance that never comes. The real customer, with no entries, can pay against
// 0.00.
TEST_F(InvoiceScreensTest, PaymentFormWithoutCustomerCannotSaveUntilOneIsChosen)
{
    auto session = paymentForm();
    EXPECT_FALSE(session->customerKnown());
    EXPECT_FALSE(session->canSave());
    EXPECT_EQ(session->balanceText(), QStringLiteral("—"));
    EXPECT_EQ(session->afterText(), QStringLiteral("اختر العميل أولاً"));
    session->setCustomerId(QStringLiteral("no-such-customer"));
    EXPECT_EQ(session->afterText(), QStringLiteral("جارٍ تحميل الرصيد…"));
    EXPECT_FALSE(session->canSave());
    // A customer without entries owes 0.00: he can pay.
    session->setCustomerId(m_customer);
    ASSERT_TRUE(waitUntil([&] { return session->canSave(); }));
    EXPECT_EQ(session->balanceText(), QStringLiteral("0.00 ج.م"));
}

// share picks the sharer over the printer. fail makes both fakes throw, whichever one the case
// uses.
struct DocumentCase
{
    const char *name;
    bool share;
    bool fail;
};

// Lets gtest print the case by its name in failure messages.
void PrintTo(const DocumentCase &c, std::ostream *os)
{
    *os << c.name;
}

class InvoiceMenuDocumentTest : public InvoiceScreensTest, public ::testing::WithParamInterface<DocumentCase>
{};

// The page's document menu either prints, shares, or reports failure. On failure it posts one
// generic notice, and neither fake records anything because both throw first. On success it posts
// no notice at all.
TEST_P(InvoiceMenuDocumentTest, PrintsOrSharesOrSaysItCouldNot)
{
    const DocumentCase &c = GetParam();
    const QString id = sell(150000, 25000, false);
    m_printer->fail = c.fail;
    m_sharer->fail = c.fail;
    app::InvoicesPageModel page(*m_data, *m_locale, m_notices, m_documents.get());
    const bool done = run(page.runDocument(id, c.share));
    EXPECT_EQ(done, !c.fail);
    if (c.fail) {
        EXPECT_EQ(lastNotice(), QStringLiteral("تعذر تجهيز المستند"));
        EXPECT_TRUE(m_printer->jobs.empty());
        EXPECT_TRUE(m_sharer->shares.empty());
        return;
    }
    // Reads the bytes from whichever fake the case used; at(0) fails loudly if nothing was
    // recorded.
    const QByteArray pdf = c.share ? m_sharer->shares.at(0).first : m_printer->jobs.at(0).first;
    if (c.share)
        EXPECT_EQ(m_sharer->shares.at(0).second, QStringLiteral("Invoice_") + id + QStringLiteral(".pdf"));
    else
        EXPECT_EQ(m_printer->jobs.at(0).second, documents::PdfService::kDefaultDocumentName);
    const QString text = pdf::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Lamp")));
    // The net amount: 150000 − 25000 minor units.
    EXPECT_TRUE(text.contains(QStringLiteral("1,250.00")));
    EXPECT_TRUE(m_notices.history().isEmpty());
}

// Each case's name becomes its test suffix, so a failure shows which path broke.
INSTANTIATE_TEST_SUITE_P(Menu, InvoiceMenuDocumentTest,
                         ::testing::Values(DocumentCase{"Print", false, false}, DocumentCase{"Share", true, false},
                                           DocumentCase{"PrintFails", false, true},
                                           DocumentCase{"ShareFails", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Opening the schedule for one invoice switches to view 1, resets the page from 3 back to 0, and
// puts the invoice id in the search text, while the list's method filter is kept.
TEST_F(InvoiceScreensTest, TheScheduleEntryShowsOnlyThatInvoicesInstallments)
{
    const QString credit = sell(90000);
    app::InvoicesPageModel page(*m_data, *m_locale, m_notices, m_documents.get());
    page.setMethodFilter(QStringLiteral("credit"));
    page.setPage(3);
    page.showSchedule(credit);
    EXPECT_EQ(page.view(), 1);
    EXPECT_EQ(page.page(), 0);
    EXPECT_EQ(page.searchText(), credit);
    // A credit invoice has no installments.
    EXPECT_TRUE(page.dueRows().isEmpty());
    // The method filter stays for the list but does not touch the schedule.
    EXPECT_EQ(page.methodFilter(), QStringLiteral("credit"));
}

// Where the page's account data stands when the screen looks at it.
enum class DataState { Loading, Failed, Arrived };

// ready is expected of the page and of both forms alike.
struct DataStateCase
{
    const char *name;
    DataState state;
    // The page shows its content and the forms take input.
    bool ready;
};

void PrintTo(const DataStateCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs the same page and form checks against account data that is still loading, that failed, or
// that has arrived.
class DataStateTest : public InvoiceScreensTest, public ::testing::WithParamInterface<DataStateCase>
{
protected:
    // Account data in the case's state: just made (nothing has arrived yet), over no ledger at all, or arrived.
    accounts::AccountData &data()
    {
        switch (GetParam().state) {
        case DataState::Loading:
            // Built without running the event loop, so it must still report loading when returned.
            m_caseData = std::make_unique<accounts::AccountData>(database());
            EXPECT_TRUE(m_caseData->loading());
            return *m_caseData;
        case DataState::Failed:
            // A database service over an empty temporary directory has no ledger open, and the
            // account data is expected to report an error straight away.
            m_caseData = std::make_unique<accounts::AccountData>(m_nothingOpen);
            EXPECT_TRUE(m_caseData->hasError());
            return *m_caseData;
        case DataState::Arrived:
            // Uses the fixture's data, already loaded in SetUp.
            break;
        }
        return *m_data;
    }

    void TearDown() override
    {
        // Released before the base TearDown, like the fixture's own account data.
        m_caseData.reset();
        InvoiceScreensTest::TearDown();
    }

    // Declared before m_nothingOpen so the directory exists when the service is constructed, since
    // members are initialised in declaration order.
    QTemporaryDir m_emptyDir;
    ledger::DatabaseService m_nothingOpen{m_emptyDir.path()};
    std::unique_ptr<accounts::AccountData> m_caseData;
};

TEST_P(DataStateTest, ScreensTakeInputOnlyOnceTheirDataHasArrived)
{
    const DataStateCase &c = GetParam();
    accounts::AccountData &accountData = data();
    app::InvoicesPageModel page(accountData, *m_locale, m_notices, m_documents.get());
    // The page, the invoice form and the payment form all follow the same data state.
    EXPECT_EQ(page.ready(), c.ready);

    app::InvoiceFormSession invoice(invoices::InvoiceRepository(database()), accountData, *m_locale, m_notices,
                                    m_documents);
    invoice.setCustomerId(m_customer);
    EXPECT_EQ(invoice.editable(), c.ready);

    app::PaymentFormSession payment(payments::PaymentRepository(database()), m_notices, accountData, *m_locale);
    payment.setCustomerId(m_customer);
    EXPECT_EQ(payment.editable(), c.ready);

    // Only loading data can still change. Failed and arrived data stay as they were.
    if (c.state != DataState::Loading)
        return;
    // Once the lists arrive, all three say so.
    QSignalSpy invoiceEditable(&invoice, &app::InvoiceFormSession::editableChanged);
    ASSERT_TRUE(waitUntil([&] { return !accountData.loading(); }));
    EXPECT_TRUE(page.ready());
    EXPECT_TRUE(invoice.editable());
    EXPECT_TRUE(payment.editable());
    // At least once, because the signal may fire more than once while the lists arrive.
    EXPECT_GE(invoiceEditable.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Data, DataStateTest,
                         ::testing::Values(DataStateCase{"Loading", DataState::Loading, false},
                                           DataStateCase{"Failed", DataState::Failed, false},
                                           DataStateCase{"Arrived", DataState::Arrived, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// After a save succeeds and the form asks to close, it no longer takes input.
TEST_F(InvoiceScreensTest, AFormThatSavedTakesNoMoreInput)
{
    auto session = invoiceForm();
    session->setCustomerId(m_customer);
    fill(*session->controller());
    ASSERT_TRUE(session->editable());
    QSignalSpy closed(session.get(), &app::InvoiceFormSession::closeRequested);
    session->save(false);
    ASSERT_TRUE(waitUntil([&] { return closed.count() == 1; }));
    EXPECT_FALSE(session->editable());
}

// sell(150000, 0, false) gives one Lamp line and no discount, so total and net read the same. The
// date comes from sell()'s invoice date. With no invoice number, the detail page names its print
// job Invoice_ plus the id's first 8 characters, and the shared file adds .pdf. A throwing sharer
// and a refused job each emit documentFailed with their own text; a cancelled dialog returns true
// and emits nothing.
TEST_F(InvoiceScreensTest, DetailReadsTheInvoiceOnceAndNamesItsDocuments)
{
    const QString id = sell(150000, 0, false);
    app::InvoiceDetailModel detail(m_documents);
    detail.setInvoiceId(id);
    ASSERT_TRUE(waitUntil([&] { return !detail.loading(); }));
    ASSERT_TRUE(detail.found());
    EXPECT_EQ(detail.lines().size(), 1);
    EXPECT_FALSE(detail.hasDiscount());
    EXPECT_EQ(detail.totalText(), detail.netText());
    EXPECT_EQ(detail.dateText(), QStringLiteral("2026-01-05"));
    // No invoice number: the first 8 characters of the id.
    EXPECT_EQ(detail.displayNumber(), id.left(8));

    ASSERT_TRUE(run(detail.run(app::InvoiceDetailModel::Action::Print)));
    ASSERT_TRUE(run(detail.run(app::InvoiceDetailModel::Action::Share)));
    EXPECT_EQ(m_printer->jobs.at(0).second, QStringLiteral("Invoice_") + id.left(8));
    EXPECT_EQ(m_sharer->shares.at(0).second, QStringLiteral("Invoice_") + id.left(8) + QStringLiteral(".pdf"));

    m_sharer->fail = true;
    QSignalSpy failed(&detail, &app::InvoiceDetailModel::documentFailed);
    EXPECT_FALSE(run(detail.run(app::InvoiceDetailModel::Action::Share)));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), QStringLiteral("تعذر تجهيز المستند"));

    // A refused job names the printer; a cancelled dialog is no failure.
    m_printer->refuse = true;
    EXPECT_FALSE(run(detail.run(app::InvoiceDetailModel::Action::Print)));
    ASSERT_EQ(failed.count(), 2);
    EXPECT_EQ(failed.at(1).at(0).toString(),
              QStringLiteral("تعذرت الطباعة على «\u2068Shop Thermal\u2069»: \u2068not accepting jobs\u2069"));
    m_printer->refuse = false;
    m_printer->answer = documents::PrintOutcome::Cancelled;
    EXPECT_TRUE(run(detail.run(app::InvoiceDetailModel::Action::Print)));
    EXPECT_EQ(failed.count(), 2);
}

// An invoice typed as a manual amount shows no lines even though items were stored with it. An
// unknown id and an empty id both finish loading and report not found.
TEST_F(InvoiceScreensTest, DetailOfAManualAmountShowsNoLinesAndAnUnknownIdIsNotFound)
{
    ledger::NewInvoice in;
    in.customerId = m_customer;
    in.totalMinor = 5000;
    in.invoiceDate = QDateTime(QDate(2026, 1, 5), QTime(11, 0));
    in.firstDueDate = QDateTime(QDate(2026, 2, 5), QTime(0, 0));
    in.method = QStringLiteral("credit");
    in.manualAmount = true;
    in.items = {{QStringLiteral("Kept but not shown"), 1, 5000, 0, std::nullopt}};
    const QString id = run(m_dao->createInvoiceWithTerms(in));

    app::InvoiceDetailModel manual(m_documents);
    manual.setInvoiceId(id);
    ASSERT_TRUE(waitUntil([&] { return !manual.loading(); }));
    EXPECT_TRUE(manual.found());
    EXPECT_TRUE(manual.lines().isEmpty());

    app::InvoiceDetailModel unknown(m_documents);
    unknown.setInvoiceId(QStringLiteral("no-such-invoice"));
    ASSERT_TRUE(waitUntil([&] { return !unknown.loading(); }));
    EXPECT_FALSE(unknown.found());
    // An empty id must still end loading, or the wait below would time out.
    app::InvoiceDetailModel empty(m_documents);
    empty.setInvoiceId(QString());
    ASSERT_TRUE(waitUntil([&] { return !empty.loading(); }));
    EXPECT_FALSE(empty.found());
}

} // namespace
} // namespace marqen::test
