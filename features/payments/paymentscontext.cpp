/*
 * Hands payments pages a copy of the route's registered repository, or else a new one over the
 * screen's ledger.
 */
#include "features/payments/paymentscontext.h"

namespace marqen::app {

payments::PaymentRepository PaymentsContext::paymentRepository() const
{
    if (auto *registered = repository ? repository() : nullptr)
        return *registered;
    return payments::PaymentRepository(screen.db());
}

} // namespace marqen::app
