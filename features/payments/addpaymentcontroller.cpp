/*
 * Holds one payment form's typed amount, notes and date, and turns them into at most one recorded
 * payment through the repository. The setters emit only on a real change, and amountMinor and
 * formattedAmount are derived from the amount text on every read. submit validates its input,
 * raises the submitting flag, awaits the repository write under the fixed key and reports the
 * outcome through notices. startSubmit wraps it for screens.
 */
#include "features/payments/addpaymentcontroller.h"

#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/base/errors.h"
#include "core/base/moneyutils.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUuid>

Q_LOGGING_CATEGORY(lcPaymentForm, "marqen.payments")

namespace marqen::payments {

using base::MoneyUtils;

namespace {

const QString kChooseCustomer = QStringLiteral("اختر العميل أولاً");

} // namespace

AddPaymentController::AddPaymentController(PaymentRepository repository, settings::NoticeService &notices,
                                           settings::LocaleService &locale, QObject *parent)
    : AddPaymentController(std::move(repository), notices, locale,
                           QUuid::createUuid().toString(QUuid::WithoutBraces), parent)
{
}

AddPaymentController::AddPaymentController(PaymentRepository repository, settings::NoticeService &notices,
                                           settings::LocaleService &locale, QString idempotencyKey, QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_notices(notices)
    , m_locale(locale)
    , m_idempotencyKey(std::move(idempotencyKey))
    , m_paymentDate(QDateTime::currentDateTime())
{
}

AddPaymentController::~AddPaymentController() = default;

qint64 AddPaymentController::amountMinor() const
{
    // Empty or unparseable text yields 0, which submit refuses as no amount.
    return MoneyUtils::parseToMinor(m_amountText).value_or(0);
}

QString AddPaymentController::formattedAmount() const
{
    return MoneyUtils::formatMinor(amountMinor());
}

void AddPaymentController::setAmountText(const QString &text)
{
    if (m_amountText == text)
        return;
    m_amountText = text;
    emit amountTextChanged();
}

void AddPaymentController::setNotesText(const QString &text)
{
    if (m_notesText == text)
        return;
    m_notesText = text;
    emit notesTextChanged();
}

void AddPaymentController::setPaymentDate(const QDateTime &date)
{
    // Kept even when invalid: the write refuses it, where ignoring it would record the payment on the date
    // shown before (today, by default).
    if (m_paymentDate == date)
        return;
    m_paymentDate = date;
    emit paymentDateChanged();
}

QCoro::Task<bool> AddPaymentController::submit(QString customerId)
{
    // While a submit is in flight, further calls return false at once with no notice.
    if (m_submitting)
        co_return false;
    if (customerId.trimmed().isEmpty()) {
        m_notices.showErrorSnack(kChooseCustomer);
        co_return false;
    }
    const qint64 amount = amountMinor();
    // Catches both non-positive amounts and text that did not parse, since those read as 0.
    if (amount <= 0) {
        m_notices.showErrorSnack(m_locale.text(QStringLiteral("validation_amount_required")));
        co_return false;
    }

    // Raised before the first await, so a second submit started during the write hits the guard
    // above.
    setSubmitting(true);
    const QString trimmedNotes = m_notesText.trimmed();
    std::optional<QString> notes;
    if (!trimmedNotes.isEmpty())
        notes = trimmedNotes;
    // The write outlives the form if the user leaves meanwhile: keep what it needs in this frame.
    QPointer<AddPaymentController> self(this);
    const PaymentRepository repository = m_repository;
    bool recorded = false;
    QString failure;
    try {
        auto writing = repository.addPayment(amount, customerId, m_idempotencyKey, std::move(notes), m_paymentDate);
        co_await std::move(writing);
        recorded = true;
    } catch (const std::exception &e) {
        // Any std::exception from starting or awaiting the write ends up here, and its text
        // becomes part of the error notice.
        failure = errorText(e);
    }
    // If the controller was destroyed during the write, the outcome is returned without touching
    // its notices, locale or submitting flag.
    if (!self)
        co_return recorded;

    if (recorded) {
        m_notices.showSuccessSnack(m_locale.text(QStringLiteral("payment_title")));
    } else {
        qCWarning(lcPaymentForm) << "Recording the payment failed:" << failure;
        m_notices.showErrorSnack(m_locale.text(QStringLiteral("error_generic")) + QStringLiteral(": ") + failure);
    }
    // Cleared on both outcomes, so the form can be submitted again, and a retry reuses the same
    // idempotency key.
    setSubmitting(false);
    co_return recorded;
}

void AddPaymentController::startSubmit(const QString &customerId)
{
    // This object is QCoro's context for the callback, which emits submit's boolean result as
    // submitFinished.
    QCoro::connect(submit(customerId), this, [this](bool recorded) { emit submitFinished(recorded); });
}

void AddPaymentController::setSubmitting(bool submitting)
{
    if (m_submitting == submitting)
        return;
    m_submitting = submitting;
    emit submittingChanged();
}

} // namespace marqen::payments
