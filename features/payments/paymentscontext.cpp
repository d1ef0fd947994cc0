#include "features/payments/paymentscontext.h"

namespace marqen::app {

namespace {
ContextSource<PaymentsContext> &source()
{
    static ContextSource<PaymentsContext> s;
    return s;
}
} // namespace

payments::PaymentRepository PaymentsContext::paymentRepository() const
{
    if (auto *registered = repository ? repository() : nullptr)
        return *registered;
    return payments::PaymentRepository(screen.db());
}

void PaymentsContext::provide(std::function<PaymentsContext()> make)
{
    source().provide(std::move(make));
}

PaymentsContext PaymentsContext::current()
{
    return source().current();
}

} // namespace marqen::app
