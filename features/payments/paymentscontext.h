#pragma once

#include "features/accounts/screencontext.h"
#include "features/payments/paymentrepository.h"

#include <functional>

namespace marqen::payments {
class ReceiptActions;
}

namespace marqen::app {

// What the payments' pages are handed when they are made.
struct PaymentsContext
{
    ScreenContext screen;
    // The repository the payments route registered; null on a route without it.
    std::function<payments::PaymentRepository *()> repository;
    // The program's receipt printing, for "حفظ وطباعة الإيصال"; null: the form only saves.
    payments::ReceiptActions *receipts = nullptr;

    // The registered repository, else one over the open ledger.
    [[nodiscard]] payments::PaymentRepository paymentRepository() const;
};

} // namespace marqen::app
