#pragma once

#include "features/payments/paymentrepository.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::payments {

// The state and the submit of one payment form. The form's idempotency key is made once, with the controller,
// and goes with every submit, so however often the form is submitted the payment is recorded at most once.
class AddPaymentController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString idempotencyKey READ idempotencyKey CONSTANT)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY amountTextChanged)
    Q_PROPERTY(QString notesText READ notesText WRITE setNotesText NOTIFY notesTextChanged)
    Q_PROPERTY(QDateTime paymentDate READ paymentDate WRITE setPaymentDate NOTIFY paymentDateChanged)
    Q_PROPERTY(bool submitting READ submitting NOTIFY submittingChanged)
    // The typed amount in minor units, 0 when the text is not an amount.
    Q_PROPERTY(qint64 amountMinor READ amountMinor NOTIFY amountTextChanged)
    Q_PROPERTY(QString formattedAmount READ formattedAmount NOTIFY amountTextChanged)

public:
    AddPaymentController(PaymentRepository repository, settings::NoticeService &notices,
                         settings::LocaleService &locale, QObject *parent = nullptr);
    // The same with a key chosen by the caller (a retried script must not record the payment twice).
    AddPaymentController(PaymentRepository repository, settings::NoticeService &notices,
                         settings::LocaleService &locale, QString idempotencyKey, QObject *parent = nullptr);
    ~AddPaymentController() override;

    [[nodiscard]] const QString &idempotencyKey() const { return m_idempotencyKey; }
    [[nodiscard]] const QString &amountText() const { return m_amountText; }
    [[nodiscard]] const QString &notesText() const { return m_notesText; }
    [[nodiscard]] const QDateTime &paymentDate() const { return m_paymentDate; }
    [[nodiscard]] bool submitting() const { return m_submitting; }
    [[nodiscard]] qint64 amountMinor() const;
    [[nodiscard]] QString formattedAmount() const;

    void setAmountText(const QString &text);
    void setNotesText(const QString &text);
    // An invalid date-time is ignored.
    void setPaymentDate(const QDateTime &date);

    // Checks the amount, records the payment under this form's key and reports through the notices. True when the
    // payment is recorded (now or by an earlier submit of this form).
    QCoro::Task<bool> submit(QString customerId);
    // The same for screens: the outcome arrives as submitFinished.
    Q_INVOKABLE void startSubmit(const QString &customerId);

signals:
    void amountTextChanged();
    void notesTextChanged();
    void paymentDateChanged();
    void submittingChanged();
    void submitFinished(bool recorded);

private:
    void setSubmitting(bool submitting);

    PaymentRepository m_repository;
    settings::NoticeService &m_notices;
    settings::LocaleService &m_locale;
    const QString m_idempotencyKey;
    QString m_amountText;
    QString m_notesText;
    QDateTime m_paymentDate;
    bool m_submitting = false;
};

} // namespace marqen::payments
