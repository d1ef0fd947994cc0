#pragma once

#include "features/accounts/correctioncontroller.h"
#include "features/customers/customerrepository.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

namespace marqen::customers {

// A balance correction of one customer from the customer's page: a positive amount that raises or lowers what the
// customer owes, with its reason (required). It is a dated "adjustment"; no earlier entry changes. Words follow
// the current language; amounts are minor units.
class BalanceCorrectionController final : public marqen::accounts::CorrectionController
{
    Q_OBJECT
    Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    // True: the customer owes more; false: the customer owes less.
    Q_PROPERTY(bool raises READ raises WRITE setRaises NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString confirmation READ confirmation NOTIFY changed)

public:
    BalanceCorrectionController(CustomerRepository repository, settings::NoticeService &notices,
                                settings::LocaleService &locale, QObject *parent = nullptr);

    [[nodiscard]] const QString &customerId() const { return m_customerId; }
    void setCustomerId(const QString &id);
    [[nodiscard]] const QString &amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    [[nodiscard]] bool raises() const { return m_raises; }
    void setRaises(bool raises);
    [[nodiscard]] bool canSubmit() const { return problem().isEmpty() && !busy(); }
    [[nodiscard]] QString problem() const;
    [[nodiscard]] QString confirmation() const;

    // The signed change of the balance (positive: owes more); none when the amount is not above 0.
    [[nodiscard]] std::optional<std::int64_t> changeMinor() const;

    Q_INVOKABLE void reset() override;
    Q_INVOKABLE void submit();
    // Dated `at`. True when written; a refusal shows an error notice and changes nothing.
    QCoro::Task<bool> submitAt(QDateTime at);

    [[nodiscard]] static QString text(const QString &key, bool arabic);

private:
    CustomerRepository m_repository;
    QString m_customerId;
    QString m_amountText;
    bool m_raises = false;
};

} // namespace marqen::customers
