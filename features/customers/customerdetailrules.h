#pragma once

#include "features/accounts/accountsnapshot.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace marqen::app::screens {

// One line of the "latest movements" panel.
struct CustomerMovement
{
    std::int64_t dateMs = 0;
    bool payment = false;
    QString description;
    std::int64_t amountMinor = 0;
};

// The rules of one customer's page.
class CustomerDetailRules
{
public:
    static constexpr int kDuesShown = 5;
    static constexpr int kMovementsShown = 4;

    [[nodiscard]] static const ledger::CustomerModel *find(const AccountSnapshot &data, const QString &id);
    // The customer's invoices, newest first.
    [[nodiscard]] static std::vector<const ledger::InvoiceModel *> invoicesOf(const AccountSnapshot &data,
                                                                              const QString &id);
    // The customer's payments, newest first.
    [[nodiscard]] static std::vector<const ledger::PaymentModel *> paymentsOf(const AccountSnapshot &data,
                                                                              const QString &id);
    // "all" passes every invoice; otherwise the status must equal the filter.
    [[nodiscard]] static bool passes(const ledger::InvoiceModel &invoice, const QString &filter);
    // One movement per invoice and per payment, newest first.
    [[nodiscard]] static std::vector<CustomerMovement>
    movements(const std::vector<const ledger::InvoiceModel *> &invoices,
              const std::vector<const ledger::PaymentModel *> &payments, bool arabic);
    // The payment's notes, or "دفعة من العميل".
    [[nodiscard]] static QString paymentDescription(const ledger::PaymentModel &payment, bool arabic);
    // The remaining amounts of the customer's dues overdue at `now`.
    [[nodiscard]] static std::int64_t overdueAmount(const std::vector<accounts::ScheduledDue> &dues, const QString &id,
                                                    const QDateTime &now);
    // At most five of the customer's dues with something left, in the order given.
    [[nodiscard]] static std::vector<accounts::ScheduledDue> openDues(const std::vector<accounts::ScheduledDue> &dues,
                                                                      const QString &id);
    // "المتبقي على العميل", or "رصيد دائن للعميل" for a customer in credit.
    [[nodiscard]] static QString outstandingLabel(const ledger::CustomerBalanceSummary *balance, bool arabic);
};

} // namespace marqen::app::screens
