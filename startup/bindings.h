#pragma once

#include "startup/initservices.h"

#include <QString>

#include <memory>

namespace marqen::documents {
class DocumentPrinter;
class DocumentSharer;
}

namespace marqen::startup {

class ServiceRegistry;

// The platform's printer and share sheet, as the document services reach them. Registered once at the root; a
// test puts its own before the root binding runs.
struct DocumentPlatform
{
    std::shared_ptr<documents::DocumentPrinter> printer;
    std::shared_ptr<documents::DocumentSharer> sharer;
};

// The registrations made when a route opens. Lazy ones are created at their first lookup and belong to the route
// that registered them: they are removed (and closed) with it. A registration another open route already made is
// kept as it is.
class RouteBinding
{
public:
    virtual ~RouteBinding() = default;
    virtual void dependencies(ServiceRegistry &registry, const QString &route) const = 0;
};

// The first binding of the application root. Registers permanently, each only when no instance of its type is
// there yet, in this order: theme, language, the database holder (empty), connectivity, the backend client
// holder, authentication, sync and the daily backup; then what every route shares: the notices, the window's save
// and print prompts, the document platform (whose printer asks the print prompt), the PDF service and the
// payments' receipts. After initServices only the daily backup and the shared ones are new.
class AppBinding
{
public:
    // `options`: the data folder and backend of this run, used for what start-up did not register.
    static void dependencies(ServiceRegistry &registry, const StartupOptions &options);
};

// "/customers": the customer repository and the customers list controller.
class CustomersBinding final : public RouteBinding
{
public:
    void dependencies(ServiceRegistry &registry, const QString &route) const override;
};

// "/invoices", "/invoices/create", "/invoices/detail": the invoice repository, the invoice form controller and
// the workbook export of the invoices page.
class InvoicesBinding final : public RouteBinding
{
public:
    void dependencies(ServiceRegistry &registry, const QString &route) const override;
};

// "/payments", "/payments/create": the payment repository and the payment form controller.
class PaymentsBinding final : public RouteBinding
{
public:
    void dependencies(ServiceRegistry &registry, const QString &route) const override;
};

// "/settings": the backup file service and its controller, and the business profile's controller.
class SettingsBinding final : public RouteBinding
{
public:
    void dependencies(ServiceRegistry &registry, const QString &route) const override;
};

// "/auth/login": the authentication service permanently when it is missing, and the sign-in controller.
class AuthBinding final : public RouteBinding
{
public:
    void dependencies(ServiceRegistry &registry, const QString &route) const override;
};

} // namespace marqen::startup
