#include "features/invoices/invoicecorrectioncontroller.h"

#include "core/base/moneyutils.h"
#include "core/ledger/lineamount.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "features/accounts/bilingualtext.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <array>
#include <string_view>

namespace marqen::invoices {

namespace {

using base::MoneyUtils;

using Text = app::BilingualText;

// clang-format off
constexpr std::array kTexts{
    Text{"void_action", "إلغاء الفاتورة", "Void invoice"},
    Text{"void_title", "إلغاء الفاتورة", "Void this invoice"},
    Text{"return_action", "مرتجع", "Return goods"},
    Text{"return_title", "مرتجع من الفاتورة", "Return part of the invoice"},
    Text{"reason_label", "سبب التصحيح", "Reason"},
    Text{"reason_hint", "اكتب السبب (مطلوب)", "Write the reason (required)"},
    Text{"by_lines", "بنود مختارة", "Chosen lines"},
    Text{"by_amount", "مبلغ", "An amount"},
    Text{"amount_label", "قيمة المرتجع", "Return amount"},
    Text{"returnable", "المتاح للإرجاع: %1", "Can still be returned: %1"},
    Text{"return_total", "إجمالي المرتجع: %1", "Return total: %1"},
    Text{"confirm_void", "تأكيد الإلغاء", "Confirm void"},
    Text{"confirm_return", "تسجيل المرتجع", "Record return"},
    Text{"cancel", "تراجع", "Cancel"},
    Text{"void_confirmation",
         "سيُسجَّل قيد عكسي بقيمة %1 بتاريخ اليوم وتصبح الفاتورة ملغاة. الأقساط المتبقية لا تعود مستحقة، وما دُفع يبقى رصيدًا للعميل. لا يُحذف أي شيء.",
         "A reversal of %1 is recorded today and the invoice becomes voided. Its remaining installments are no longer due; what was paid stays as the customer's credit. Nothing is deleted."},
    Text{"return_confirmation",
         "سيُسجَّل استرداد بقيمة %1 بتاريخ اليوم. تقل الأقساط المتبقية بدءًا من آخر قسط، وما يزيد عن المستحق يصبح رصيدًا للعميل.",
         "A refund of %1 is recorded today. The remaining installments shrink from the last one; anything beyond what is still due becomes the customer's credit."},
    Text{"reason_required", "اكتب سبب التصحيح", "Write the reason for the correction"},
    Text{"choose_lines", "اختر بندًا واحدًا على الأقل", "Choose at least one line"},
    Text{"amount_invalid", "أدخل مبلغًا أكبر من صفر لا يزيد عن المتاح للإرجاع",
         "Enter an amount above zero, no larger than what can still be returned"},
    Text{"not_posted", "الفاتورة ليست مرحّلة؛ لا يمكن تصحيحها", "The invoice is not posted; it cannot be corrected"},
    Text{"voided", "تم إلغاء الفاتورة", "Invoice voided"},
    Text{"returned", "تم تسجيل المرتجع", "Return recorded"},
    Text{"failed", "تعذر حفظ التصحيح", "Could not save the correction"},
};
// clang-format on

} // namespace

InvoiceCorrectionController::InvoiceCorrectionController(InvoiceRepository repository, settings::NoticeService &notices,
                                                         settings::LocaleService &locale, QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_notices(notices)
    , m_locale(locale)
{
    connect(&m_locale, &settings::LocaleService::localeChanged, this, &InvoiceCorrectionController::changed);
}

QString InvoiceCorrectionController::text(const QString &key, bool arabic)
{
    return app::bilingualText(kTexts, key, arabic);
}

bool InvoiceCorrectionController::arabic() const
{
    return m_locale.isArabic();
}

QString InvoiceCorrectionController::t(const char *key) const
{
    return text(QLatin1String(key), arabic());
}

void InvoiceCorrectionController::setInvoice(const ledger::InvoiceModel &invoice,
                                             std::vector<ledger::InvoiceItemModel> lines)
{
    m_invoice = invoice;
    // A typed amount stands without lines; its lines (if any) are not what was sold.
    m_lines = invoice.manualAmount ? std::vector<ledger::InvoiceItemModel>{} : std::move(lines);
    m_checked.assign(m_lines.size(), false);
    m_byLines = !m_lines.empty();
    m_reason.clear();
    m_amountText.clear();
    emit changed();
}

QString InvoiceCorrectionController::invoiceId() const
{
    return m_invoice ? m_invoice->id : QString();
}

bool InvoiceCorrectionController::available() const
{
    return m_invoice && m_invoice->isPosted();
}

void InvoiceCorrectionController::setReasonText(const QString &text)
{
    if (m_reason == text)
        return;
    m_reason = text;
    emit changed();
}

void InvoiceCorrectionController::setAmountText(const QString &text)
{
    if (m_amountText == text)
        return;
    m_amountText = text;
    emit changed();
}

void InvoiceCorrectionController::setByLines(bool byLines)
{
    byLines = byLines && !m_lines.empty();
    if (m_byLines == byLines)
        return;
    m_byLines = byLines;
    emit changed();
}

void InvoiceCorrectionController::reset()
{
    m_reason.clear();
    m_amountText.clear();
    m_checked.assign(m_lines.size(), false);
    m_byLines = !m_lines.empty();
    emit changed();
}

void InvoiceCorrectionController::setLineChecked(int index, bool checked)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_checked.size() || m_checked[std::size_t(index)] == checked)
        return;
    m_checked[std::size_t(index)] = checked;
    emit changed();
}

QVariantList InvoiceCorrectionController::lines() const
{
    QVariantList out;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const auto &line = m_lines[i];
        const auto amount = ledger::lineAmountMinor(line.quantity, line.unitPriceMinor, line.discountMinor);
        out.append(QVariantMap{{QStringLiteral("description"),
                                QStringLiteral("%1 × %2").arg(line.description).arg(line.quantity)},
                               {QStringLiteral("amount"), MoneyUtils::formatMinor(amount.value_or(0))},
                               {QStringLiteral("checked"), bool(m_checked[i])}});
    }
    return out;
}

std::int64_t InvoiceCorrectionController::returnableMinor() const
{
    return m_invoice ? m_invoice->netMinor() - m_invoice->returnedMinor : 0;
}

std::optional<std::int64_t> InvoiceCorrectionController::returnAmountMinor() const
{
    if (!m_byLines)
        return MoneyUtils::parseToMinor(m_amountText);
    std::vector<ledger::LineAmountInput> chosen;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_checked[i])
            chosen.push_back({m_lines[i].quantity, m_lines[i].unitPriceMinor, m_lines[i].discountMinor});
    if (chosen.empty())
        return std::nullopt;
    return ledger::linesAmountMinor(chosen);
}

QString InvoiceCorrectionController::returnAmountText() const
{
    return t("return_total").arg(MoneyUtils::formatMinor(returnAmountMinor().value_or(0)));
}

QString InvoiceCorrectionController::returnableText() const
{
    return t("returnable").arg(MoneyUtils::formatMinor(returnableMinor()));
}

QString InvoiceCorrectionController::voidConfirmation() const
{
    return t("void_confirmation").arg(MoneyUtils::formatMinor(returnableMinor()));
}

QString InvoiceCorrectionController::returnConfirmation() const
{
    return t("return_confirmation").arg(MoneyUtils::formatMinor(returnAmountMinor().value_or(0)));
}

QString InvoiceCorrectionController::voidProblem() const
{
    if (!available())
        return t("not_posted");
    if (m_reason.trimmed().isEmpty())
        return t("reason_required");
    return {};
}

QString InvoiceCorrectionController::returnProblem() const
{
    if (!available())
        return t("not_posted");
    const std::optional<std::int64_t> amount = returnAmountMinor();
    if (m_byLines && !std::count(m_checked.begin(), m_checked.end(), true))
        return t("choose_lines");
    if (!amount || *amount <= 0 || *amount > returnableMinor())
        return t("amount_invalid");
    if (m_reason.trimmed().isEmpty())
        return t("reason_required");
    return {};
}

QVariantMap InvoiceCorrectionController::texts() const
{
    return app::bilingualTexts(kTexts, arabic());
}

void InvoiceCorrectionController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit changed();
}

void InvoiceCorrectionController::voidInvoice()
{
    QCoro::connect(submitVoid(QDateTime::currentDateTime()), this, [](bool) {});
}

void InvoiceCorrectionController::recordReturn()
{
    QCoro::connect(submitReturn(QDateTime::currentDateTime()), this, [](bool) {});
}

QCoro::Task<bool> InvoiceCorrectionController::submitVoid(QDateTime at)
{
    if (m_busy)
        co_return false;
    if (const QString problem = voidProblem(); !problem.isEmpty()) {
        m_notices.showErrorSnack(problem);
        co_return false;
    }
    setBusy(true);
    // The dialog's page may close while the write runs: what comes after it checks that this is still there.
    QPointer<InvoiceCorrectionController> self(this);
    settings::NoticeService &notices = m_notices;
    const QString notPosted = t("not_posted");
    const QString failed = t("failed");
    bool done = false;
    try {
        // GCC 12 destroys temporaries of a co_await expression twice: the task gets a statement of its own.
        auto voiding = m_repository.voidInvoice(m_invoice->id, m_reason, at);
        co_await std::move(voiding);
        done = true;
    } catch (const std::exception &e) {
        notices.showErrorSnack(std::string_view(e.what()) == "Invoice is not posted" ? notPosted : failed);
    }
    if (!self)
        co_return done;
    setBusy(false);
    if (done) {
        m_invoice->status = QStringLiteral("voided");
        m_notices.showSuccessSnack(t("voided"));
        reset();
        emit corrected();
    }
    co_return done;
}

QCoro::Task<bool> InvoiceCorrectionController::submitReturn(QDateTime at)
{
    if (m_busy)
        co_return false;
    if (const QString problem = returnProblem(); !problem.isEmpty()) {
        m_notices.showErrorSnack(problem);
        co_return false;
    }
    const std::int64_t amount = *returnAmountMinor();
    // The chosen lines go with the reason, so the statement says what came back.
    QString reason = m_reason.trimmed();
    if (m_byLines) {
        QStringList chosen;
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_checked[i])
                chosen.append(m_lines[i].description);
        reason += QStringLiteral(" (") + chosen.join(QStringLiteral("، ")) + QLatin1Char(')');
    }
    setBusy(true);
    QPointer<InvoiceCorrectionController> self(this);
    settings::NoticeService &notices = m_notices;
    const QString notPosted = t("not_posted");
    const QString tooMuch = t("amount_invalid");
    const QString failed = t("failed");
    bool done = false;
    try {
        auto returning = m_repository.recordReturn(m_invoice->id, amount, reason, at);
        co_await std::move(returning);
        done = true;
    } catch (const std::exception &e) {
        const std::string_view message(e.what());
        notices.showErrorSnack(message == "Invoice is not posted"                          ? notPosted
                               : message == "Return exceeds what the invoice still holds" ? tooMuch
                                                                                          : failed);
    }
    if (!self)
        co_return done;
    setBusy(false);
    if (done) {
        m_invoice->returnedMinor += amount;
        m_notices.showSuccessSnack(t("returned"));
        reset();
        emit corrected();
    }
    co_return done;
}

} // namespace marqen::invoices
