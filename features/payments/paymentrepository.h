#pragma once

#include "core/database/appdao.h"
#include "core/services/serviceregistry.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace marqen::payments {

using db::PaymentModel;

class PaymentRepository
{
public:
    explicit PaymentRepository(services::ServiceRegistry &registry = services::ServiceRegistry::global());

    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchAll(std::optional<QString> search, db::AppDao::Deliver<std::vector<PaymentModel>> onData,
             db::AppDao::OnError onError) const;
    // Amount in minor units, positive. A key already stored records nothing and still succeeds.
    QCoro::Task<> addPayment(std::int64_t amountMinor, QString customerId, QString idempotencyKey,
                             std::optional<QString> notes, QDateTime paymentDate) const;

private:
    services::ServiceRegistry &m_registry;
};

} // namespace marqen::payments
