#pragma once

#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace marqen::payments {

using ledger::PaymentModel;

class PaymentRepository
{
public:
    explicit PaymentRepository(ledger::DatabaseService &database);

    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchAll(std::optional<QString> search, ledger::AppDao::Deliver<std::vector<PaymentModel>> onData,
             ledger::AppDao::OnError onError) const;
    // Amount in minor units, positive. A key already stored records nothing and still succeeds.
    QCoro::Task<> addPayment(std::int64_t amountMinor, QString customerId, QString idempotencyKey,
                             std::optional<QString> notes, QDateTime paymentDate) const;
    // The id of the payment recorded under this idempotency key; none when there is none.
    [[nodiscard]] QCoro::Task<std::optional<QString>> paymentIdForKey(QString idempotencyKey) const;

private:
    ledger::DatabaseService *m_database;
};

} // namespace marqen::payments
