// The void and return dialogs' state: what a return amounts to, when either is offered, what the confirmation
// says, in both languages, and what a submission writes. Also the customer page's balance correction.
#include "features/invoices/invoicecorrectioncontroller.h"

#include "core/ledger/correctiondao.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "features/customers/balancecorrectioncontroller.h"
#include "features/customers/customerrepository.h"
#include "support/testsupport.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>

namespace marqen::invoices {
namespace {

using test::run;

// Each test starts from one customer and one installment invoice of two lines on a held ledger,
// with the correction controller already loaded with that invoice. So every form starts from a
// fresh invoice worth 49000 minor with nothing returned yet.
class CorrectionFormTest : public test::HeldLedgerTest
{
protected:
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
        // The locale service reads and writes its language through this store, which is kept under
        // the test's data directory.
        m_settings = std::make_unique<settings::SettingsStore>(dataDir() + QStringLiteral("/settings.ini"));
        m_locale = std::make_unique<settings::LocaleService>(*m_settings);
        m_customer = run(customers::CustomerRepository(database()).create(QStringLiteral("هالة"), std::nullopt,
                                                                          std::nullopt));
        // Two lines: 2 × 150.00 with 10.00 off, and 1 × 200.00; sold on installments.
        ledger::NewInvoice in;
        in.customerId = m_customer;
        // 2 × 15000 − 1000 for the first line plus 1 × 20000 for the second: 29000 + 20000 =
        // 49000, the same line rule the return amounts below are checked against.
        in.totalMinor = 49000;
        in.invoiceDate = QDateTime(QDate(2026, 1, 5), QTime(0, 0));
        in.firstDueDate = QDateTime(QDate(2026, 2, 5), QTime(0, 0));
        in.method = QStringLiteral("installments");
        in.months = 2;
        // Each item is a description, a quantity, a unit price in minor units and then the line's
        // discount; the fifth field is left empty on both lines.
        in.items = {{QStringLiteral("كرسي"), 2, 15000, 1000, std::nullopt},
                    {QStringLiteral("مكتب"), 1, 20000, std::nullopt, std::nullopt}};
        m_invoice = run(InvoiceRepository(database()).createWithTerms(in));
        // The controller shares the fixture's notice service and locale. Tests read its notices
        // from m_notices and switch its language through m_locale.
        m_form = std::make_unique<InvoiceCorrectionController>(InvoiceRepository(database()), m_notices, *m_locale);
        // Loaded before any test body, so every test sees the invoice as the page first shows it.
        load();
    }
    void TearDown() override
    {
        // The form is destroyed first, while the ledger it was built on still exists.
        m_form.reset();
        HeldLedgerTest::TearDown();
    }

    // The invoice and its lines as the page reads them.
    void load()
    {
        const QString id = m_invoice;
        // The rows are read through the same dao calls the page uses, so the controller gets them
        // in the page's shape rather than the fixture's NewInvoice.
        auto invoices = m_db->run([](SQLite::Database &c) { return ledger::AppDao::readAllInvoices(c); }).result();
        auto lines = m_db->run([id](SQLite::Database &c) { return ledger::AppDao::readInvoiceItems(c, id); }).result();
        // An ASSERT here returns from this helper only. On failure the caller goes on with a form
        // that was never given the invoice.
        ASSERT_EQ(invoices.size(), 1u);
        // Line indexes used by setLineChecked refer to this list: 0 is the first item written in
        // SetUp (29000), 1 the second (20000).
        m_form->setInvoice(invoices[0], lines);
    }

    settings::NoticeService m_notices;
    std::unique_ptr<settings::SettingsStore> m_settings;
    std::unique_ptr<settings::LocaleService> m_locale;
    QString m_customer;
    QString m_invoice;
    std::unique_ptr<InvoiceCorrectionController> m_form;
};

// One state of the return dialog. fill sets the form up; amount is what returnAmountMinor should
// give, nullopt when no amount can be read; problem is the Arabic text that blocks the return.
struct ReturnCase
{
    const char *name;
    std::function<void(InvoiceCorrectionController &)> fill;
    std::optional<std::int64_t> amount;
    const char *problem; // Arabic; nullptr: offered
};

void PrintTo(const ReturnCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReturnChoiceTest : public CorrectionFormTest, public ::testing::WithParamInterface<ReturnCase>
{
};

TEST_P(ReturnChoiceTest, AmountsAndProblems)
{
    // fill runs against the fixture's freshly loaded form, so each case starts with no line
    // checked, no reason and the by-lines choice as the controller sets it.
    GetParam().fill(*m_form);
    EXPECT_EQ(m_form->returnAmountMinor(), GetParam().amount);
    // A problem and canReturn always agree: any problem text means the return is not offered, and
    // an empty one means it is.
    if (GetParam().problem) {
        EXPECT_EQ(m_form->returnProblem(), QString::fromUtf8(GetParam().problem));
        EXPECT_FALSE(m_form->canReturn());
    } else {
        EXPECT_TRUE(m_form->returnProblem().isEmpty()) << m_form->returnProblem().toStdString();
        EXPECT_TRUE(m_form->canReturn());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnChoiceTest,
    ::testing::Values(
        ReturnCase{"nothing_chosen", [](auto &) {}, std::nullopt, "اختر بندًا واحدًا على الأقل"},
        // The line's amount is quantity × price − its discount, the rule every part of the program uses.
        ReturnCase{"first_line_with_its_discount",
                   [](auto &f) {
                       f.setLineChecked(0, true);
                       f.setReasonText(QStringLiteral("مكسور"));
                   },
                   29000, nullptr},
        ReturnCase{"both_lines",
                   [](auto &f) {
                       f.setLineChecked(0, true);
                       f.setLineChecked(1, true);
                       // 29000 + 20000 = 49000, the whole invoice.
                       f.setReasonText(QStringLiteral("مرتجع كامل"));
                   },
                   49000, nullptr},
        ReturnCase{"chosen_without_reason", [](auto &f) { f.setLineChecked(1, true); }, 20000, "اكتب سبب التصحيح"},
        ReturnCase{"typed_amount_in_arabic_digits",
                   [](auto &f) {
                       // Leaving line mode makes the typed amount, not the checked lines, the
                       // amount of the return.
                       f.setByLines(false);
                       // Arabic-Indic digits with the Arabic decimal separator read as 123.5, that
                       // is 12350 minor.
                       f.setAmountText(QStringLiteral("١٢٣٫٥"));
                       f.setReasonText(QStringLiteral("فرق"));
                   },
                   12350, nullptr},
        ReturnCase{"typed_text",
                   [](auto &f) {
                       f.setByLines(false);
                       // Text that is no number gives no amount at all and the amount problem,
                       // even though a reason is written.
                       f.setAmountText(QStringLiteral("كثير"));
                       f.setReasonText(QStringLiteral("فرق"));
                   },
                   std::nullopt, "أدخل مبلغًا أكبر من صفر لا يزيد عن المتاح للإرجاع"},
        ReturnCase{"typed_amount",
                   [](auto &f) {
                       f.setByLines(false);
                       f.setAmountText(QStringLiteral("123.50"));
                       f.setReasonText(QStringLiteral("فرق"));
                   },
                   12350, nullptr},
        ReturnCase{"typed_amount_above_the_invoice",
                   [](auto &f) {
                       f.setByLines(false);
                       // 49001 is one minor unit above the 49000 still returnable, so the amount
                       // is read but refused.
                       f.setAmountText(QStringLiteral("490.01"));
                       f.setReasonText(QStringLiteral("فرق"));
                   },
                   49001, "أدخل مبلغًا أكبر من صفر لا يزيد عن المتاح للإرجاع"},
        ReturnCase{"typed_zero",
                   [](auto &f) {
                       f.setByLines(false);
                       // Zero is read as an amount of 0 yet refused, because the amount must be
                       // above zero.
                       f.setAmountText(QStringLiteral("0"));
                       f.setReasonText(QStringLiteral("فرق"));
                   },
                   0, "أدخل مبلغًا أكبر من صفر لا يزيد عن المتاح للإرجاع"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CorrectionFormTest, AVoidNeedsAReasonAndSaysWhatHappensInBothLanguages)
{
    // The reason is empty on a fresh form, so the void is not offered and its problem asks for the
    // reason.
    EXPECT_FALSE(m_form->canVoid());
    EXPECT_EQ(m_form->voidProblem(), QStringLiteral("اكتب سبب التصحيح"));
    // The confirmation shows the invoice's 49000 minor as 490.00 with the currency mark. It is
    // readable before any reason is typed.
    EXPECT_EQ(m_form->voidConfirmation(),
              QStringLiteral("سيُسجَّل قيد عكسي بقيمة 490.00 ج.م بتاريخ اليوم وتصبح الفاتورة ملغاة. الأقساط المتبقية لا "
                             "تعود مستحقة، وما دُفع يبقى رصيدًا للعميل. لا يُحذف أي شيء."));
    // Switching the language changes the problem, the confirmation and texts() without the invoice
    // being loaded again.
    m_locale->setEnglish();
    EXPECT_EQ(m_form->voidProblem(), QStringLiteral("Write the reason for the correction"));
    EXPECT_TRUE(m_form->voidConfirmation().startsWith(QStringLiteral("A reversal of 490.00")))
        << m_form->voidConfirmation().toStdString();
    EXPECT_EQ(m_form->texts().value(QStringLiteral("void_action")).toString(), QStringLiteral("Void invoice"));
    // Back to Arabic, to show the action text follows the language both ways.
    m_locale->setArabic();
    EXPECT_EQ(m_form->texts().value(QStringLiteral("void_action")).toString(), QStringLiteral("إلغاء الفاتورة"));
}

TEST_F(CorrectionFormTest, AReturnThenAVoidAreWrittenAndTheFormFollows)
{
    // Only the second line is returned: 1 × 20000.
    m_form->setLineChecked(1, true);
    m_form->setReasonText(QStringLiteral("مقاس خطأ"));
    // The return date is passed in, so the written entry does not depend on the clock.
    ASSERT_TRUE(run(m_form->submitReturn(QDateTime(QDate(2026, 2, 1), QTime(10, 0)))));
    EXPECT_EQ(m_notices.history().constLast().message, QStringLiteral("تم تسجيل المرتجع"));
    // The refund entry stores the amount, and the reason with the returned line's description
    // appended in parentheses.
    EXPECT_EQ(scalar("SELECT amount_minor || '|' || notes FROM ledger_entries WHERE event_type = 'refund'"),
              "20000|مقاس خطأ (مكتب)");
    // What can still be returned shrank; the form was cleared for the next dialog.
    EXPECT_EQ(m_form->returnableMinor(), 29000);
    EXPECT_TRUE(m_form->reasonText().isEmpty());

    m_form->setReasonText(QStringLiteral("ألغى الشراء"));
    // The void reverses only what is left: 49000 − 20000 = 29000, as the next check reads.
    ASSERT_TRUE(run(m_form->submitVoid(QDateTime(QDate(2026, 2, 2), QTime(10, 0)))));
    EXPECT_EQ(scalar("SELECT amount_minor FROM ledger_entries WHERE event_type = 'reversal'"), "29000");
    // Once voided, the invoice is no longer available for corrections.
    EXPECT_FALSE(m_form->available());
    // A second void is not offered, and not written when forced.
    m_form->setReasonText(QStringLiteral("مرة أخرى"));
    EXPECT_FALSE(m_form->canVoid());
    // Forced through submitVoid although canVoid is false, the submission returns false and writes
    // nothing.
    EXPECT_FALSE(run(m_form->submitVoid(QDateTime(QDate(2026, 2, 3), QTime(10, 0)))));
    // The forced second void adds no entry, so the count stays where the return and the first void
    // left it.
    EXPECT_EQ(count("ledger_entries"), 3);
}

TEST_F(CorrectionFormTest, ARefusedVoidShowsItsNoticeAndWritesNothing)
{
    // Voided elsewhere meanwhile: the form still holds the posted invoice.
    ledger::CorrectionDao other(m_db);
    // A separate CorrectionDao on the same database voids the invoice directly. The form's loaded
    // copy is not refreshed.
    run(other.voidInvoice(m_invoice, QStringLiteral("جهاز آخر"), QDateTime(QDate(2026, 2, 1), QTime(9, 0))));
    m_form->setReasonText(QStringLiteral("خطأ"));
    // The submission is refused although the form still holds the invoice as posted.
    EXPECT_FALSE(run(m_form->submitVoid(QDateTime(QDate(2026, 2, 1), QTime(10, 0)))));
    // The refusal is reported through the notices with the "not posted" message.
    EXPECT_EQ(m_notices.history().constLast().message, QStringLiteral("الفاتورة ليست مرحّلة؛ لا يمكن تصحيحها"));
    // Still two entries, as after the other void alone: the refused submission writes none.
    EXPECT_EQ(count("ledger_entries"), 2);
}

// One balance correction: the typed amount text, whether it raises or lowers the balance, the
// reason, and the signed change expected to be written, nullopt when the form must refuse.
struct BalanceCase
{
    const char *name;
    const char *amount;
    bool raises;
    const char *reason;
    std::optional<std::int64_t> change; // written when set
};

void PrintTo(const BalanceCase &c, std::ostream *os)
{
    *os << c.name;
}

class BalanceCorrectionTest : public CorrectionFormTest, public ::testing::WithParamInterface<BalanceCase>
{
};

TEST_P(BalanceCorrectionTest, WritesTheSignedChangeWithItsReason)
{
    // A separate controller for the customer's page, on the same database, notices and locale,
    // pointed at the fixture's customer.
    customers::BalanceCorrectionController form(customers::CustomerRepository(database()), m_notices, *m_locale);
    form.setCustomerId(m_customer);
    form.setAmountText(QString::fromUtf8(GetParam().amount));
    form.setRaises(GetParam().raises);
    form.setReasonText(QString::fromUtf8(GetParam().reason));
    const auto &expected = GetParam().change;
    // canSubmit and submitAt agree: both are true exactly when a change is expected.
    EXPECT_EQ(form.canSubmit(), expected.has_value());
    EXPECT_EQ(run(form.submitAt(QDateTime(QDate(2026, 3, 1), QTime(12, 0)))), expected.has_value());
    if (expected) {
        // Stored with the sign that lowers the balance when positive.
        EXPECT_EQ(scalar("SELECT amount_minor || '|' || notes FROM ledger_entries WHERE event_type = 'adjustment'"),
                  std::to_string(-*expected) + "|" + GetParam().reason);
    } else {
        // A refused submission writes no adjustment at all.
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM ledger_entries WHERE event_type = 'adjustment'"), "0");
    }
}

// "no_reason" has only a space, so a blank reason counts as none. "zero" and "negative_typed" are
// refused whatever the direction chosen.
INSTANTIATE_TEST_SUITE_P(Cases, BalanceCorrectionTest,
                         ::testing::Values(BalanceCase{"raise", "50", true, "فرق سعر", 5000},
                                           BalanceCase{"lower", "12.5", false, "خصم", -1250},
                                           BalanceCase{"no_reason", "50", true, " ", std::nullopt},
                                           BalanceCase{"zero", "0", false, "خصم", std::nullopt},
                                           BalanceCase{"negative_typed", "-5", true, "خصم", std::nullopt}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::invoices
