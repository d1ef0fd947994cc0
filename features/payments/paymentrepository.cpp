#include "features/payments/paymentrepository.h"

#include "core/services/databaseservice.h"

namespace marqen::payments {

PaymentRepository::PaymentRepository(services::ServiceRegistry &registry)
    : m_registry(registry)
{
}

std::unique_ptr<db::LocalQueryStream> PaymentRepository::watchAll(std::optional<QString> search,
                                                                  db::AppDao::Deliver<std::vector<PaymentModel>> onData,
                                                                  db::AppDao::OnError onError) const
{
    return m_registry.get<services::DatabaseService>().dao().watchAllPayments(std::move(search), std::move(onData),
                                                                              std::move(onError));
}

QCoro::Task<> PaymentRepository::addPayment(std::int64_t amountMinor, QString customerId, QString idempotencyKey,
                                            std::optional<QString> notes, QDateTime paymentDate) const
{
    auto task = m_registry.get<services::DatabaseService>().dao().addPayment(
        amountMinor, std::move(customerId), std::move(idempotencyKey), std::move(notes), std::move(paymentDate));
    co_await std::move(task);
}

} // namespace marqen::payments
