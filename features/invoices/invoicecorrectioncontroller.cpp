/*
 * Keeps the dialog state for voiding, or partly returning, one posted invoice and turns it into
 * repository writes. setInvoice takes the invoice and its lines and resets every choice. The
 * setters change the typed amount, the mode and the checked lines, and each emits changed so every
 * derived property is read again. The return amount, the problem texts and the confirmations are
 * worked out from that state on each read. voidInvoice and recordReturn start submitVoid and
 * submitReturn. These pass the base class's submitCorrection the write, a map from refusal text to
 * shown words, a success text key and a local update.
 */
#include "features/invoices/invoicecorrectioncontroller.h"

#include "core/base/moneyutils.h"
#include "core/ledger/lineamount.h"

#include <QStringList>

#include <algorithm>
#include <array>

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
    Text{"by_lines", "بنود مختارة", "Chosen lines"},
    Text{"by_amount", "مبلغ", "An amount"},
    Text{"amount_label", "قيمة المرتجع", "Return amount"},
    Text{"returnable", "المتاح للإرجاع: %1", "Can still be returned: %1"},
    Text{"return_total", "إجمالي المرتجع: %1", "Return total: %1"},
    Text{"confirm_void", "تأكيد الإلغاء", "Confirm void"},
    Text{"confirm_return", "تسجيل المرتجع", "Record return"},
    Text{"void_confirmation",
         "سيُسجَّل قيد عكسي بقيمة %1 بتاريخ اليوم وتصبح الفاتورة ملغاة. الأقساط المتبقية لا تعود مستحقة، وما دُفع يبقى رصيدًا للعميل. لا يُحذف أي شيء.",
         "A reversal of %1 is recorded today and the invoice becomes voided. Its remaining installments are no longer due; what was paid stays as the customer's credit. Nothing is deleted."},
    Text{"return_confirmation",
         "سيُسجَّل استرداد بقيمة %1 بتاريخ اليوم. تقل الأقساط المتبقية بدءًا من آخر قسط، وما يزيد عن المستحق يصبح رصيدًا للعميل.",
         "A refund of %1 is recorded today. The remaining installments shrink from the last one; anything beyond what is still due becomes the customer's credit."},
    Text{"choose_lines", "اختر بندًا واحدًا على الأقل", "Choose at least one line"},
    Text{"amount_invalid", "أدخل مبلغًا أكبر من صفر لا يزيد عن المتاح للإرجاع",
         "Enter an amount above zero, no larger than what can still be returned"},
    Text{"not_posted", "الفاتورة ليست مرحّلة؛ لا يمكن تصحيحها", "The invoice is not posted; it cannot be corrected"},
    Text{"voided", "تم إلغاء الفاتورة", "Invoice voided"},
    Text{"returned", "تم تسجيل المرتجع", "Return recorded"},
};
// clang-format on

// The return, on copies: the dialog may close while it runs.
QCoro::Task<> returnPart(InvoiceRepository repository, QString invoiceId, std::int64_t amount, QString reason,
                         QDateTime at)
{
    // The parameters are taken by value, so the coroutine frame owns them until the awaited write
    // ends.
    auto returning = repository.recordReturn(invoiceId, amount, reason, at);
    co_await std::move(returning);
}

} // namespace

InvoiceCorrectionController::InvoiceCorrectionController(InvoiceRepository repository, settings::NoticeService &notices,
                                                         settings::LocaleService &locale, QObject *parent)
    : CorrectionController(kTexts, notices, locale, parent)
    , m_repository(std::move(repository))
{
}

QString InvoiceCorrectionController::text(const QString &key, bool arabic)
{
    return textIn(kTexts, key, arabic);
}

void InvoiceCorrectionController::setInvoice(const ledger::InvoiceModel &invoice,
                                             std::vector<ledger::InvoiceItemModel> lines)
{
    m_invoice = invoice;
    // A typed amount stands without lines; its lines (if any) are not what was sold.
    m_lines = invoice.manualAmount ? std::vector<ledger::InvoiceItemModel>{} : std::move(lines);
    // There is one flag per kept line, all unchecked; an invoice with a manual amount gets none.
    m_checked.assign(m_lines.size(), false);
    // Returning by lines is the default only when there are lines; otherwise the typed amount is
    // the only mode.
    m_byLines = !m_lines.empty();
    clearReason();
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

void InvoiceCorrectionController::setAmountText(const QString &text)
{
    if (m_amountText == text)
        return;
    m_amountText = text;
    emit changed();
}

void InvoiceCorrectionController::setByLines(bool byLines)
{
    // Lines mode cannot be turned on without lines. With none, any request becomes false, and
    // nothing is emitted if that matches the current mode.
    byLines = byLines && !m_lines.empty();
    if (m_byLines == byLines)
        return;
    m_byLines = byLines;
    emit changed();
}

void InvoiceCorrectionController::reset()
{
    clearReason();
    m_amountText.clear();
    m_checked.assign(m_lines.size(), false);
    m_byLines = !m_lines.empty();
    emit changed();
}

void InvoiceCorrectionController::setLineChecked(int index, bool checked)
{
    // Out-of-range indexes and unchanged states are ignored and emit nothing.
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
        // The line amount is optional; a line that cannot be priced shows as zero.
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
    // For example, a net of 10,000 with 2,500 already returned leaves 7,500. Without an invoice,
    // nothing can be returned.
    return m_invoice ? m_invoice->netMinor() - m_invoice->returnedMinor : 0;
}

std::optional<std::int64_t> InvoiceCorrectionController::returnAmountMinor() const
{
    // In amount mode the parsed optional passes straight through, so text that cannot be parsed
    // gives no amount.
    if (!m_byLines)
        return MoneyUtils::parseToMinor(m_amountText);
    std::vector<ledger::LineAmountInput> chosen;
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_checked[i])
            chosen.push_back({m_lines[i].quantity, m_lines[i].unitPriceMinor, m_lines[i].discountMinor});
    // With no checked line there is no amount, and returnProblem reports this as choose_lines.
    if (chosen.empty())
        return std::nullopt;
    // The checked lines are summed by linesAmountMinor, which uses the same rule as one line's
    // amount.
    return ledger::linesAmountMinor(chosen);
}

QString InvoiceCorrectionController::returnAmountText() const
{
    // A missing amount shows as zero, not as an empty total.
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
    // A missing or unposted invoice is reported before the reason is checked.
    if (!available())
        return t("not_posted");
    return reasonProblem();
}

QString InvoiceCorrectionController::returnProblem() const
{
    if (!available())
        return t("not_posted");
    const std::optional<std::int64_t> amount = returnAmountMinor();
    // In lines mode, an empty choice is reported ahead of the range check.
    if (m_byLines && !std::count(m_checked.begin(), m_checked.end(), true))
        return t("choose_lines");
    // The valid range is 1 to returnableMinor inclusive. With 7,500 left, 7,500 passes, while 0 or
    // 7,501 gives amount_invalid.
    if (!amount || *amount <= 0 || *amount > returnableMinor())
        return t("amount_invalid");
    return reasonProblem();
}

void InvoiceCorrectionController::voidInvoice()
{
    // The write is dated now and started, and its bool result is dropped.
    QCoro::connect(submitVoid(QDateTime::currentDateTime()), this, [](bool) {});
}

void InvoiceCorrectionController::recordReturn()
{
    QCoro::connect(submitReturn(QDateTime::currentDateTime()), this, [](bool) {});
}

QCoro::Task<bool> InvoiceCorrectionController::submitVoid(QDateTime at)
{
    // The id is read once here, so the write's lambda captures its own copy.
    const QString invoiceId = this->invoiceId();
    auto writing = submitCorrection(
        voidProblem(),
        // The write holds its own copies: the dialog may close while it runs.
        [repository = m_repository, invoiceId, reason = reasonText(), at] {
            return repository.voidInvoice(invoiceId, reason, at);
        },
        {{"Invoice is not posted", t("not_posted")}}, "voided",
        [this] { m_invoice->status = QStringLiteral("voided"); });
    co_return co_await std::move(writing);
}

QCoro::Task<bool> InvoiceCorrectionController::submitReturn(QDateTime at)
{
    // The amount is taken before the reason is built. A missing amount becomes zero, which
    // returnProblem rejects as amount_invalid.
    const std::int64_t amount = returnAmountMinor().value_or(0);
    // The chosen lines go with the reason, so the statement says what came back.
    QString reason = reasonText().trimmed();
    if (m_byLines) {
        QStringList chosen;
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_checked[i])
                chosen.append(m_lines[i].description);
        // For example, the reason "damaged" with lines A and B checked becomes "damaged (A، B)",
        // joined with the Arabic comma.
        reason += QStringLiteral(" (") + chosen.join(QStringLiteral("، ")) + QLatin1Char(')');
    }
    const QString invoiceId = this->invoiceId();
    auto writing = submitCorrection(
        returnProblem(),
        [repository = m_repository, invoiceId, amount, reason, at] {
            return returnPart(repository, invoiceId, amount, reason, at);
        },
        {{"Invoice is not posted", t("not_posted")},
         {"Return exceeds what the invoice still holds", t("amount_invalid")}},
        "returned", [this, amount] { m_invoice->returnedMinor += amount; });
    co_return co_await std::move(writing);
}

} // namespace marqen::invoices
