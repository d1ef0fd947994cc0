#pragma once

#include "features/payments/addpaymentcontroller.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace marqen::accounts {
class AccountData;
}
namespace marqen::payments {
class ReceiptActions;
}
namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::app {

struct PaymentsContext;

// One payment form for as long as it is shown, the page's one view model: the payment as it is typed (the
// controller it extends, the operation the command line uses too; so its own idempotency key), the customers and
// balances, the chosen customer, the balance before and after the typed amount, and submitting once.
class PaymentFormSession : public marqen::payments::AddPaymentController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY dataChanged)
    Q_PROPERTY(QString error READ error NOTIFY dataChanged)
    Q_PROPERTY(QVariantList customers READ customers NOTIFY customersChanged)
    Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY dataChanged)
    // A customer of the ledger is chosen: the form shows him instead of the chooser.
    Q_PROPERTY(bool customerKnown READ customerKnown NOTIFY dataChanged)
    Q_PROPERTY(QString customerName READ customerName NOTIFY dataChanged)
    Q_PROPERTY(bool balanceKnown READ balanceKnown NOTIFY dataChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY dataChanged)
    Q_PROPERTY(QString afterText READ afterText NOTIFY dataChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY dataChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY dataChanged)
    // The form takes input only once the customers and balances have arrived, and not while it submits.
    Q_PROPERTY(bool editable READ editable NOTIFY dataChanged)
    Q_PROPERTY(QString paymentDateText READ paymentDateText NOTIFY dataChanged)

public:
    explicit PaymentFormSession(QObject *parent = nullptr);
    PaymentFormSession(const PaymentsContext &context, QObject *parent);
    // `receipts`: where "حفظ وطباعة الإيصال" prints the receipt; none: it only saves.
    PaymentFormSession(payments::PaymentRepository repository, settings::NoticeService &notices,
                       accounts::AccountData &data, settings::LocaleService &locale,
                       payments::ReceiptActions *receipts = nullptr, QObject *parent = nullptr);
    ~PaymentFormSession() override;

    // The typed payment, as the command line's operation sees it.
    [[nodiscard]] payments::AddPaymentController *controller() { return this; }
    [[nodiscard]] bool loading() const;
    [[nodiscard]] QString error() const;
    [[nodiscard]] QVariantList customers() const;
    [[nodiscard]] const QString &customerId() const { return m_customerId; }
    [[nodiscard]] bool customerKnown() const;
    [[nodiscard]] QString customerName() const;
    // The chosen customer's outstanding amount; none until it has arrived, and none without a customer.
    [[nodiscard]] std::optional<std::int64_t> outstanding() const;
    [[nodiscard]] bool balanceKnown() const { return outstanding().has_value(); }
    [[nodiscard]] QString balanceText() const;
    [[nodiscard]] QString afterText() const;
    // Nothing is saved from a form that takes no input (busy, loading or its customers failed to load).
    [[nodiscard]] bool canSave() const { return editable() && balanceKnown(); }
    [[nodiscard]] bool busy() const { return submitting() || m_recorded; }
    [[nodiscard]] bool editable() const { return !busy() && !loading() && error().isEmpty(); }
    [[nodiscard]] QString paymentDateText() const;

    // The line under the amount: loading while no balance is known, else the rest after the payment or, below
    // zero, the credit in the customer's favour.
    [[nodiscard]] static QString afterPaymentText(std::optional<std::int64_t> outstanding, std::int64_t typedMinor,
                                                  bool arabic);

    void setCustomerId(const QString &id);

    // Submits once: while a submit runs, and after the payment was recorded, further presses do nothing.
    Q_INVOKABLE void save();
    // "حفظ وطباعة الإيصال": saves the same way, then prints the payment's receipt (the form has closed by then).
    Q_INVOKABLE void saveAndPrintReceipt();
    QCoro::Task<bool> saveTask(bool printReceipt = false);

signals:
    void dataChanged();
    void customersChanged();
    void closeRequested();
    // After "حفظ وطباعة الإيصال": false when the receipt failed (a notice said why).
    void receiptFinished(bool printed);

private:
    void wire();

    std::unique_ptr<accounts::AccountData> m_ownData;
    accounts::AccountData *m_data;
    settings::LocaleService &m_locale;
    payments::ReceiptActions *m_receipts = nullptr;
    QString m_customerId;
    bool m_recorded = false;
};

} // namespace marqen::app
