/*
 * Holds the state of the invoice form and derives every figure from it: the typed texts parse to
 * minor units, and the lines or the manual amount give the total. Total minus discount minus
 * upfront gives the principal, which is split over the months into a preview plan. Every setter
 * that touches an amount goes through amountsChanged, so totals and plan are refreshed together.
 * The first due date is fixed lazily on first use. save runs the validations, builds a NewInvoice
 * and writes it through the repository, reporting outcomes through the notice service.
 */
#include "features/invoices/invoiceformcontroller.h"

#include "core/settings/noticeservice.h"
#include "core/base/errors.h"
#include "core/base/localday.h"
#include "core/base/moneyutils.h"
#include "features/accounts/paymentschedule.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVariantMap>

#include <algorithm>

Q_LOGGING_CATEGORY(lcInvoiceForm, "marqen.invoices")

namespace marqen::invoices {

using base::MoneyUtils;

namespace {

// User-facing error notices, one for each failed save stage: no customer, bad lines or amounts,
// bad terms, failed write.
const QString kChooseCustomer = QStringLiteral("اختر العميل أولاً");
const QString kCheckLines = QStringLiteral("راجع بنود الفاتورة والمبلغ والخصم");
const QString kCheckTerms = QStringLiteral("راجع المقدم وعدد الشهور وتاريخ أول قسط");
const QString kSaveFailed = QStringLiteral("تعذر حفظ الفاتورة؛ حاول مجددًا");

// Empty or unparsable text yields nullopt, and the callers choose the fallback, usually 0.
std::optional<qint64> parse(const QString &text)
{
    return MoneyUtils::parseToMinor(text);
}

} // namespace

InvoiceFormController::InvoiceFormController(InvoiceRepository repository, settings::NoticeService &notices,
                                             QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_notices(notices)
    , m_items(new LineItemListModel(this))
    , m_invoiceDate(QDateTime::currentDateTime())
{
    // Builds the preview once at construction so the plan model is populated before any edit.
    refreshPlan();
}

InvoiceFormController::~InvoiceFormController() = default;

QDateTime InvoiceFormController::firstDueDate() const
{
    // The default is cached in the mutable optional on first read, so it stops following later
    // invoice-date changes; an invalid invoice date is not cached, so a later valid date can still
    // supply it.
    if (!m_firstDueDate) {
        // No default from a date that cannot be read; the save refuses it instead.
        if (!m_invoiceDate.isValid())
            return {};
        m_firstDueDate = accounts::installmentDate(m_invoiceDate, 1);
    }
    return *m_firstDueDate;
}

qint64 InvoiceFormController::totalMinor() const
{
    // Manual mode ignores the lines entirely.
    if (m_manualAmount)
        return parse(m_amountText).value_or(0);
    std::int64_t sum = 0;
    for (const auto &line : m_items->items()) {
        const auto lineTotal = line.lineTotalMinor();
        // A line without a computable total, or a sum overflowing int64, makes the whole total 0
        // rather than a partial sum; e.g. lines of 1500 and 2500 give 4000, but one incomplete
        // line gives 0.
        if (!lineTotal || __builtin_add_overflow(sum, *lineTotal, &sum))
            return 0;
    }
    // Sums past the range MoneyUtils treats as safe also collapse to 0, so out-of-range totals
    // fail the positive-total check at save.
    if (sum > MoneyUtils::kMaxSafeMinor || sum < -MoneyUtils::kMaxSafeMinor)
        return 0;
    return sum;
}

qint64 InvoiceFormController::discountMinor() const
{
    return parse(m_discountText).value_or(0);
}

qint64 InvoiceFormController::netMinor() const
{
    return totalMinor() - discountMinor();
}

qint64 InvoiceFormController::upfrontMinor() const
{
    // With cash the whole net is paid upfront, so the principal becomes 0; e.g. total 10000,
    // discount 1000 gives upfront 9000 and principal 0.
    if (m_method == u"cash")
        return netMinor();
    return parse(m_upfrontText).value_or(0);
}

qint64 InvoiceFormController::principalMinor() const
{
    return totalMinor() - discountMinor() - upfrontMinor();
}

QString InvoiceFormController::formattedTotal() const
{
    return MoneyUtils::formatMinor(totalMinor());
}

QString InvoiceFormController::formattedDiscount() const
{
    return MoneyUtils::formatMinor(discountMinor());
}

QString InvoiceFormController::formattedNet() const
{
    return MoneyUtils::formatMinor(netMinor());
}

QString InvoiceFormController::formattedUpfront() const
{
    return MoneyUtils::formatMinor(upfrontMinor());
}

QString InvoiceFormController::formattedPrincipal() const
{
    return MoneyUtils::formatMinor(principalMinor());
}

std::vector<std::int64_t> InvoiceFormController::planAmounts() const
{
    const qint64 principal = principalMinor();
    // A negative principal (upfront or discount above total) yields no plan instead of negative
    // installments.
    if (principal < 0)
        return {};
    return accounts::installmentAmounts(principal, m_months);
}

QDateTime InvoiceFormController::plannedFirstDueDate() const
{
    // Unlike firstDueDate, this never caches, so the preview tracks the invoice date until the due
    // date is fixed.
    if (m_firstDueDate)
        return *m_firstDueDate;
    return m_invoiceDate.isValid() ? accounts::installmentDate(m_invoiceDate, 1) : QDateTime();
}

void InvoiceFormController::refreshPlan()
{
    const auto amounts = planAmounts();
    const QDateTime base = plannedFirstDueDate();
    std::vector<InstallmentPlanModel::Row> rows;
    // Without a valid start date the plan is cleared, but planChanged is still emitted so the
    // screen drops stale rows.
    if (!base.isValid()) {
        m_planModel.setRows(std::move(rows));
        emit planChanged();
        return;
    }
    rows.reserve(amounts.size());
    // Row k+1 is dated k months from the first due date, so row 1 falls on the first due date
    // itself.
    for (std::size_t k = 0; k < amounts.size(); ++k)
        rows.push_back({static_cast<int>(k) + 1, accounts::installmentDate(base, static_cast<int>(k)), amounts[k],
                        MoneyUtils::formatMinor(amounts[k])});
    m_planModel.setRows(std::move(rows));
    emit planChanged();
}

qint64 InvoiceFormController::monthlyInstallmentMinor() const
{
    const auto amounts = planAmounts();
    return amounts.empty() ? 0 : amounts.front();
}

QString InvoiceFormController::formattedMonthlyInstallment() const
{
    return MoneyUtils::formatMinor(monthlyInstallmentMinor());
}

QDateTime InvoiceFormController::lastInstallmentDate() const
{
    const QDateTime first = plannedFirstDueDate();
    // The last date is months−1 steps from the first; with 6 months that is 5 steps on.
    return first.isValid() ? accounts::installmentDate(first, m_months - 1) : QDateTime();
}

void InvoiceFormController::setManualAmount(bool manual)
{
    if (m_manualAmount == manual)
        return;
    m_manualAmount = manual;
    emit manualAmountChanged();
    // Switching between manual amount and lines changes which source totalMinor reads, so totals
    // and plan must be recomputed.
    amountsChanged();
}

void InvoiceFormController::setMethod(const QString &method)
{
    // Only these three method strings are accepted; unknown ones are logged and leave the method
    // unchanged.
    if (method != u"cash" && method != u"credit" && method != u"installments") {
        qCWarning(lcInvoiceForm) << "Ignoring unknown payment method" << method;
        return;
    }
    if (m_method == method)
        return;
    m_method = method;
    emit methodChanged();
    amountsChanged();
}

void InvoiceFormController::setMonths(int months)
{
    // Out-of-range requests are clamped, not rejected; e.g. 0 becomes 1 and 200 becomes 120. A
    // clamp to the current value emits nothing.
    months = std::clamp(months, kMinMonths, kMaxMonths);
    if (m_months == months)
        return;
    m_months = months;
    emit monthsChanged();
    refreshPlan();
}

void InvoiceFormController::setInvoiceDate(const QDateTime &date)
{
    // Kept even when invalid, so that saving refuses it rather than storing the date shown before.
    if (m_invoiceDate == date)
        return;
    m_invoiceDate = date;
    emit invoiceDateChanged();
    // The shown first due date and the plan only depend on the invoice date while no first due
    // date has been fixed.
    if (!m_firstDueDate) {
        emit firstDueDateChanged();
        refreshPlan();
    }
}

void InvoiceFormController::setFirstDueDate(const QDateTime &date)
{
    // Kept even when invalid, as the invoice date is.
    if (m_firstDueDate && *m_firstDueDate == date)
        return;
    // Setting any value, even an invalid one, fixes the first due date, so later invoice-date
    // changes no longer move it.
    m_firstDueDate = date;
    emit firstDueDateChanged();
    refreshPlan();
}

void InvoiceFormController::setAmountText(const QString &text)
{
    if (m_amountText == text)
        return;
    m_amountText = text;
    emit amountTextChanged();
    amountsChanged();
}

void InvoiceFormController::setDiscountText(const QString &text)
{
    if (m_discountText == text)
        return;
    m_discountText = text;
    emit discountTextChanged();
    amountsChanged();
}

void InvoiceFormController::setUpfrontText(const QString &text)
{
    if (m_upfrontText == text)
        return;
    m_upfrontText = text;
    emit upfrontTextChanged();
    amountsChanged();
}

void InvoiceFormController::setNotesText(const QString &text)
{
    if (m_notesText == text)
        return;
    m_notesText = text;
    emit notesTextChanged();
}

void InvoiceFormController::addItem(LineItemDraft draft)
{
    // itemsChanged notifies itemCount; amountsChanged then refreshes totals and plan.
    m_items->append(std::move(draft));
    emit itemsChanged();
    amountsChanged();
}

bool InvoiceFormController::replaceItem(int index, LineItemDraft draft)
{
    // No itemsChanged here: replacing a line keeps the count the same, and only the totals depend
    // on its content.
    if (!m_items->replace(index, std::move(draft)))
        return false;
    amountsChanged();
    return true;
}

bool InvoiceFormController::removeItem(int index)
{
    if (!m_items->remove(index))
        return false;
    emit itemsChanged();
    amountsChanged();
    return true;
}

void InvoiceFormController::addNewItem()
{
    // Leaving manual mode first makes the new line count toward the total right away.
    setManualAmount(false);
    addItem(LineItemDraft());
}

bool InvoiceFormController::editItem(int index, const QString &description, const QString &quantityText,
                                     const QString &priceText)
{
    // Bounds are checked here because indexing the vector with a bad index would be undefined.
    if (index < 0 || index >= itemCount())
        return false;
    const LineItemDraft &line = items()[static_cast<std::size_t>(index)];
    return replaceItem(index, line.edited(description, quantityText, priceText));
}

bool InvoiceFormController::stepQuantity(int index, const QString &quantityText, int delta)
{
    if (index < 0 || index >= itemCount())
        return false;
    const auto quantity = LineItemDraft::steppedQuantity(quantityText, delta);
    // No quantity from the stepper means the step is refused and the line stays as it was.
    if (!quantity)
        return false;
    const LineItemDraft &line = items()[static_cast<std::size_t>(index)];
    return replaceItem(index, line.withQuantity(*quantity));
}

bool InvoiceFormController::linesAndAmountsValid() const
{
    const qint64 total = totalMinor();
    // The raw parse is kept so a typed negative discount can be told apart from an unparsable one,
    // which counts as 0.
    const auto discount = parse(m_discountText);
    // Net must stay positive; e.g. total 5000 with discount 5000 fails.
    if (total - discount.value_or(0) <= 0)
        return false;
    if (discount && *discount < 0)
        return false;
    if (total <= 0)
        return false;
    // Manual amounts need no lines; otherwise there must be at least one line and every line must
    // be complete.
    if (m_manualAmount)
        return true;
    const auto &lines = items();
    return !lines.empty() && std::all_of(lines.begin(), lines.end(), [](const auto &l) { return l.isComplete(); });
}

bool InvoiceFormController::termsValid() const
{
    // Both dates are stored whatever the method; one that cannot be read is refused, never replaced.
    if (!m_invoiceDate.isValid() || !firstDueDate().isValid())
        return false;
    const qint64 upfront = upfrontMinor();
    // Upfront must lie between 0 and the net amount.
    if (upfront < 0)
        return false;
    if (upfront > totalMinor() - discountMinor())
        return false;
    if (m_method == u"installments") {
        // Installments need a principal of at least one minor unit per month; e.g. 6 months need a
        // principal of at least 6.
        if (principalMinor() < m_months)
            return false;
        // The first installment may fall on the invoice day but not before its start.
        if (firstDueDate() < base::LocalDay::startOf(m_invoiceDate))
            return false;
    }
    return true;
}

ledger::NewInvoice InvoiceFormController::buildInvoice(const QString &customerId) const
{
    ledger::NewInvoice invoice;
    invoice.customerId = customerId;
    invoice.discountMinor = discountMinor();
    invoice.firstDueDate = firstDueDate();
    invoice.invoiceDate = m_invoiceDate;
    invoice.manualAmount = m_manualAmount;
    // Lines are stored only for line-based invoices; each is copied with its own discount, and its
    // last field is left empty.
    if (!m_manualAmount) {
        for (const auto &line : items())
            invoice.items.push_back({line.description(), line.quantity(), line.unitPriceMinor(),
                                     line.discountMinor(), std::nullopt});
    }
    invoice.method = m_method;
    // Non-installment methods are stored as one month whatever the months field shows.
    invoice.months = m_method == u"installments" ? m_months : 1;
    const QString notes = m_notesText.trimmed();
    // Blank or whitespace-only notes are left unset instead of stored empty.
    if (!notes.isEmpty())
        invoice.notes = notes;
    invoice.totalMinor = totalMinor();
    invoice.upfrontMinor = upfrontMinor();
    return invoice;
}

QCoro::Task<bool> InvoiceFormController::save(QString customerId)
{
    // A second save while one is under way returns false without any notice.
    if (m_saving)
        co_return false;
    if (customerId.trimmed().isEmpty()) {
        m_notices.showErrorSnack(kChooseCustomer);
        co_return false;
    }
    if (!linesAndAmountsValid()) {
        m_notices.showErrorSnack(kCheckLines);
        co_return false;
    }
    if (!termsValid()) {
        m_notices.showErrorSnack(kCheckTerms);
        co_return false;
    }

    setSaving(true);
    ledger::NewInvoice invoice = buildInvoice(customerId);
    // The write outlives the form if the user leaves meanwhile: keep what it needs in this frame.
    QPointer<InvoiceFormController> self(this);
    const InvoiceRepository repository = m_repository;
    std::optional<QString> storedId;
    QString failure;
    try {
        auto writing = repository.createWithTerms(std::move(invoice));
        storedId = co_await std::move(writing);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    // If the form is gone, no member or notice is touched; only the outcome is returned.
    if (!self)
        co_return storedId.has_value();

    if (!storedId) {
        qCWarning(lcInvoiceForm) << "Saving the invoice failed:" << failure;
        m_notices.showErrorSnack(kSaveFailed);
        setSaving(false);
        co_return false;
    }
    // The new id is published before saving clears, so listeners of savingChanged already see it.
    if (m_lastSavedInvoiceId != *storedId) {
        m_lastSavedInvoiceId = *storedId;
        emit lastSavedInvoiceIdChanged();
    }
    setSaving(false);
    co_return true;
}

void InvoiceFormController::startSave(const QString &customerId)
{
    // The task's result is forwarded as saveFinished, with this object as the connection's
    // context.
    QCoro::connect(save(customerId), this, [this](bool stored) { emit saveFinished(stored); });
}

void InvoiceFormController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

// Totals and plan are always refreshed together because the plan depends on every amount.
void InvoiceFormController::amountsChanged()
{
    emit totalsChanged();
    refreshPlan();
}

} // namespace marqen::invoices
