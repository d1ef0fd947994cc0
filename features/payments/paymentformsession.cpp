/*
 * Extends the payment controller with what the payment page shows around it: the customers, the
 * chosen customer, that customer's outstanding balance and the balance after the typed amount.
 * Account data is either created and owned by the session (context constructor) or passed in by
 * the caller, who must keep it alive. wire funnels data, loading, error, amount, submitting, date
 * and locale changes into dataChanged, the notify signal of most properties. saveTask adds a
 * one-shot guard on top of submit, then asks the page to close and can print the receipt.
 */
#include "features/payments/paymentformsession.h"
#include "features/accounts/accountdatasession.h"

#include "features/payments/paymentscontext.h"
#include "features/payments/paymenttexts.h"

#include "core/base/localday.h"
#include "core/base/moneyutils.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "features/accounts/accountdata.h"
#include "features/payments/receiptactions.h"

#include <QPointer>
#include <QVariantMap>

namespace marqen::app {

PaymentFormSession::PaymentFormSession(QObject *parent)
    : PaymentFormSession(ContextSource<PaymentsContext>::current(), parent)
{
}

PaymentFormSession::PaymentFormSession(const PaymentsContext &context, QObject *parent)
    : AddPaymentController(context.paymentRepository(), context.screen.notify(), context.screen.language(), parent)
    , m_ownData(std::make_unique<accounts::AccountData>(context.screen.db()))
    , m_data(m_ownData.get())
    , m_locale(context.screen.language())
    , m_receipts(context.receipts)
{
    wire();
}

PaymentFormSession::PaymentFormSession(payments::PaymentRepository repository, settings::NoticeService &notices,
                                       accounts::AccountData &data, settings::LocaleService &locale,
                                       payments::ReceiptActions *receipts, QObject *parent)
    : AddPaymentController(std::move(repository), notices, locale, parent)
    , m_data(&data)
    , m_locale(locale)
    , m_receipts(receipts)
{
    wire();
}

PaymentFormSession::~PaymentFormSession() = default;

void PaymentFormSession::wire()
{
    // Only a data change refreshes the customer list; loading and error changes touch just the
    // derived state.
    connect(m_data, &accounts::AccountData::changed, this, &PaymentFormSession::dataChanged);
    connect(m_data, &accounts::AccountData::changed, this, &PaymentFormSession::customersChanged);
    connect(m_data, &accounts::AccountData::loadingChanged, this, &PaymentFormSession::dataChanged);
    connect(m_data, &accounts::AccountData::errorChanged, this, &PaymentFormSession::dataChanged);
    connect(this, &AddPaymentController::amountTextChanged, this, &PaymentFormSession::dataChanged);
    connect(this, &AddPaymentController::submittingChanged, this, &PaymentFormSession::dataChanged);
    connect(this, &AddPaymentController::paymentDateChanged, this, &PaymentFormSession::dataChanged);
    connect(&m_locale, &settings::LocaleService::localeChanged, this, &PaymentFormSession::dataChanged);
}

bool PaymentFormSession::loading() const
{
    return m_data->loading();
}

QString PaymentFormSession::error() const
{
    // A non-empty text here is what turns editable, and so canSave, false.
    return m_data->hasError() ? PaymentTexts::text(QStringLiteral("load_error"), m_locale.isArabic()) : QString();
}

QVariantList PaymentFormSession::customers() const
{
    return screens::AccountDataSession::customerEntries(*m_data);
}

bool PaymentFormSession::customerKnown() const
{
    return screens::AccountDataSession::customerById(*m_data, m_customerId) != nullptr;
}

QString PaymentFormSession::customerName() const
{
    const ledger::CustomerModel *customer = screens::AccountDataSession::customerById(*m_data, m_customerId);
    return customer ? customer->name : QString();
}

std::optional<std::int64_t> PaymentFormSession::outstanding() const
{
    // No balance is given for an id that matches no customer, even if the balances map holds that
    // id.
    if (!customerKnown())
        return std::nullopt;
    const auto found = m_data->balances().constFind(m_customerId);
    if (found == m_data->balances().constEnd())
        return std::nullopt;
    return found->outstanding;
}

QString PaymentFormSession::balanceText() const
{
    const auto balance = outstanding();
    return balance ? base::MoneyUtils::formatMinor(*balance) : QStringLiteral("—");
}

QString PaymentFormSession::afterPaymentText(std::optional<std::int64_t> outstanding, std::int64_t typedMinor,
                                             bool arabic)
{
    if (!outstanding)
        return PaymentTexts::text(QStringLiteral("balance_loading"), arabic);
    // For example, outstanding 1000 with 300 typed gives 700 under the after-payment label, and
    // 1500 typed gives −500 under the credit label; a rest of exactly 0 still uses the
    // after-payment label.
    const std::int64_t rest = *outstanding - typedMinor;
    const QString label =
        PaymentTexts::text(rest >= 0 ? QStringLiteral("after_payment") : QStringLiteral("credit_after_payment"), arabic);
    return label + QStringLiteral(": ") + base::MoneyUtils::formatMinor(rest);
}

QString PaymentFormSession::afterText() const
{
    // Nothing is loading while no customer is chosen: the form waits for one.
    if (m_customerId.isEmpty())
        return PaymentTexts::text(QStringLiteral("customer_first"), m_locale.isArabic());
    return afterPaymentText(outstanding(), amountMinor(), m_locale.isArabic());
}

QString PaymentFormSession::paymentDateText() const
{
    return base::LocalDay::shown(paymentDate().date());
}

void PaymentFormSession::setCustomerId(const QString &id)
{
    if (id == m_customerId)
        return;
    m_customerId = id;
    // The chosen id feeds customerKnown, customerName, the balance texts and canSave, all of which
    // are notified through dataChanged.
    emit dataChanged();
}

void PaymentFormSession::save()
{
    // The result is dropped; the screen learns the outcome through notices, dataChanged and
    // closeRequested.
    QCoro::connect(saveTask(), this, [](bool) {});
}

void PaymentFormSession::saveAndPrintReceipt()
{
    QCoro::connect(saveTask(true), this, [](bool) {});
}

QCoro::Task<bool> PaymentFormSession::saveTask(bool printReceipt)
{
    // busy covers both a running submit and a payment this session already recorded, so a second
    // press, or a press after success, returns false.
    if (busy())
        co_return false;
    QPointer<PaymentFormSession> self(this);
    auto recording = submit(m_customerId);
    const bool recorded = co_await std::move(recording);
    if (!self || !recorded)
        co_return false;
    // Set first, so busy stays true from here on and the form cannot submit again.
    m_recorded = true;
    emit dataChanged();
    // The key and the receipts pointer are copied into the frame before closeRequested, whose
    // handlers may destroy this form; after that, only these locals and the self guard are used.
    const QString key = idempotencyKey();
    payments::ReceiptActions *receipts = m_receipts; // one for the program: outlives the form
    emit closeRequested();
    if (printReceipt && receipts) {
        auto printing = receipts->printSaved(key);
        const bool printed = co_await std::move(printing);
        // The print result is reported only while the form still exists; the printing itself does
        // not depend on the form.
        if (self)
            emit self->receiptFinished(printed);
    }
    co_return true;
}

} // namespace marqen::app
