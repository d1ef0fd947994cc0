#pragma once

#include "core/documents/documentplatform.h"
#include "startup/initservices.h"

#include <QString>

#include <memory>

namespace marqen::startup {

class ServiceRegistry;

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

// "/invoices", "/invoices/create", "/invoices/detail": the invoice repository and the workbook export of the
// invoices page (each form makes its own controller).
class InvoicesBinding final : public RouteBinding
{
public:
    void dependencies(ServiceRegistry &registry, const QString &route) const override;
};

// "/payments", "/payments/create": the payment repository (the payment form makes its own controller).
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
