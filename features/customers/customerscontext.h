#pragma once

#include "features/accounts/screencontext.h"

#include <functional>

namespace marqen::auth {
class AuthService;
}
namespace marqen::documents {
class PdfService;
}
namespace marqen::customers {
class CustomerRepository;
}

namespace marqen::app {

// What the customers' pages and the home overview are handed when they are made.
struct CustomersContext
{
    ScreenContext screen;
    // The signed-in account, for the greeting; null before sign-in is set up.
    auth::AuthService *auth = nullptr;
    // The statement's print and share.
    documents::PdfService *pdf = nullptr;
    // The repository the customers route registered; null on a route without it.
    std::function<customers::CustomerRepository *()> repository;
};

} // namespace marqen::app
