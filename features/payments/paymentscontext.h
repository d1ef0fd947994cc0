#pragma once

#include "features/accounts/screencontext.h"
#include "features/payments/paymentrepository.h"

#include <functional>

namespace marqen::app {

// What the payments' pages are handed when they are made.
struct PaymentsContext
{
    ScreenContext screen;
    // The repository the payments route registered; null on a route without it.
    std::function<payments::PaymentRepository *()> repository;

    // The registered repository, else one over the open ledger.
    [[nodiscard]] payments::PaymentRepository paymentRepository() const;
};

} // namespace marqen::app
