/*
 * Builds ledger lists by hand so screen rules can be tested against an AccountSnapshot without a
 * database. Tests call the helper methods to append customers, invoices, payments, balances and
 * dues, then call view() to get a snapshot over what has been added so far.
 */
#pragma once

#include "features/accounts/accountsnapshot.h"

#include <QDateTime>

#include <vector>

namespace marqen::test {

// Ledger lists made by hand for the screens' rules, read through one AccountSnapshot.
struct SnapshotLists
{
    std::vector<ledger::CustomerModel> customers;
    std::vector<ledger::InvoiceModel> invoices;
    std::vector<ledger::PaymentModel> payments;
    QHash<QString, ledger::CustomerBalanceSummary> balances;
    std::vector<accounts::ScheduledDue> dues;

    // Call this after the lists are filled; the snapshot is made from the five containers as they
    // stand at the time of the call.
    [[nodiscard]] app::screens::AccountSnapshot view() const { return {customers, invoices, payments, balances, dues}; }

    static std::int64_t ms(const QDateTime &at) { return at.toMSecsSinceEpoch(); }

    void customer(const QString &id, const QString &name, const QDateTime &created, std::optional<QString> phone = {})
    {
        customers.push_back({id, name, std::move(phone), std::nullopt, ms(created)});
    }
    // The arguments start with outstanding, but the summary is stored as invoiced, a zero, paid,
    // outstanding. A second call for the same id replaces the first, as QHash::insert does.
    void balance(const QString &id, std::int64_t outstanding, std::int64_t paid = 0, std::int64_t invoiced = 0)
    {
        balances.insert(id, {invoiced, 0, paid, outstanding});
    }
    void invoice(const QString &id, const QString &customerId, const QDateTime &date, std::int64_t total,
                 const QString &status = QStringLiteral("posted"), std::int64_t discount = 0)
    {
        ledger::InvoiceModel invoice;
        invoice.id = id;
        invoice.customerId = customerId;
        invoice.status = status;
        invoice.totalMinor = total;
        invoice.discountMinor = discount;
        invoice.invoiceDateMs = ms(date);
        invoices.push_back(invoice);
    }
    void payment(const QString &id, const QString &customerId, const QDateTime &date, std::int64_t amount,
                 std::optional<QString> notes = {})
    {
        payments.push_back({id, customerId, std::nullopt, amount, std::move(notes), ms(date)});
    }
    // A non-positive amount means the due was for exactly what remains; for example, due(c, d,
    // 250) stores amount 250 and remaining 250. The last field is the due's 1-based position in
    // the list, so the first due gets 1 and the second gets 2.
    void due(const QString &customerId, const QDate &date, std::int64_t remaining, std::int64_t amount = 0,
             const QString &invoiceId = QStringLiteral("inv"))
    {
        dues.push_back({invoiceId, customerId, date, amount > 0 ? amount : remaining, remaining,
                        static_cast<int>(dues.size()) + 1});
    }
};

} // namespace marqen::test
