#pragma once

#include "core/base/moneyutils.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

// Plain records of the ledger as the queries read them. Times stay milliseconds since the epoch (cheap to read,
// sort and compare); the accessors give local date-times. Amounts are minor units.
namespace marqen::ledger {

[[nodiscard]] inline QDateTime localTime(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms);
}

struct CustomerModel
{
    QString id;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> notes;
    std::int64_t createdAtMs = 0;

    [[nodiscard]] QDateTime createdAt() const { return localTime(createdAtMs); }
};

struct InvoiceModel
{
    QString id;
    QString customerId;
    std::optional<QString> customerName;
    std::optional<QString> invoiceNumber;
    QString status;
    std::int64_t totalMinor = 0;
    std::int64_t discountMinor = 0;
    std::optional<QString> notes;
    bool manualAmount = false;
    std::int64_t invoiceDateMs = 0;
    std::optional<std::int64_t> dueDateMs;
    // The sum of the returns recorded against the invoice (its "refund" entries), minor units.
    std::int64_t returnedMinor = 0;
    std::int64_t createdAtMs = 0; // the second sort key of invoice lists, after the invoice date

    [[nodiscard]] bool isDraft() const { return status == u"draft"; }
    [[nodiscard]] bool isPosted() const { return status == u"posted"; }
    [[nodiscard]] bool isVoided() const { return status == u"voided"; }
    [[nodiscard]] std::int64_t netMinor() const { return totalMinor - discountMinor; }
    [[nodiscard]] QDateTime invoiceDate() const { return localTime(invoiceDateMs); }
    [[nodiscard]] std::optional<QDateTime> dueDate() const
    {
        return dueDateMs ? std::optional(localTime(*dueDateMs)) : std::nullopt;
    }
    [[nodiscard]] QString formattedTotal() const { return base::MoneyUtils::formatMinor(totalMinor); }
    [[nodiscard]] QString formattedNet() const { return base::MoneyUtils::formatMinor(netMinor()); }
    // The stored number when there is one, else the first 8 characters of the id.
    [[nodiscard]] QString displayNumber() const
    {
        if (invoiceNumber && !invoiceNumber->isEmpty())
            return *invoiceNumber;
        return id.left(8);
    }
};

struct InvoiceItemModel
{
    QString description;
    std::int64_t quantity = 1;
    std::int64_t unitPriceMinor = 0;
    std::int64_t discountMinor = 0;
};

struct PaymentModel
{
    QString id;
    QString customerId;
    std::optional<QString> customerName;
    std::int64_t amountMinor = 0;
    std::optional<QString> notes;
    std::int64_t paymentDateMs = 0;
    std::int64_t createdAtMs = 0; // the second sort key of payment lists, after the payment date

    [[nodiscard]] QDateTime paymentDate() const { return localTime(paymentDateMs); }
    [[nodiscard]] QString formattedAmount() const { return base::MoneyUtils::formatMinor(amountMinor); }
};

// One row of the balance aggregate.
struct CustomerBalance
{
    QString customerId;
    std::int64_t invoiced = 0;
    std::int64_t discounts = 0;
    std::int64_t payments = 0;
    std::int64_t adjustments = 0;
};

struct CustomerBalanceSummary
{
    std::int64_t invoiced = 0;
    std::int64_t discounts = 0;
    std::int64_t payments = 0;
    // Positive: the customer owes; negative: a credit in the customer's favour.
    std::int64_t outstanding = 0;

    [[nodiscard]] static CustomerBalanceSummary fromBalance(const CustomerBalance &b)
    {
        return {b.invoiced, b.discounts, b.payments, b.invoiced - b.discounts - b.payments - b.adjustments};
    }
    [[nodiscard]] QString formattedInvoiced() const { return base::MoneyUtils::formatMinor(invoiced); }
    [[nodiscard]] QString formattedDiscounts() const { return base::MoneyUtils::formatMinor(discounts); }
    [[nodiscard]] QString formattedPayments() const { return base::MoneyUtils::formatMinor(payments); }
    [[nodiscard]] QString formattedOutstanding() const
    {
        return base::MoneyUtils::formatMinor(outstanding < 0 ? -outstanding : outstanding);
    }
    friend bool operator==(const CustomerBalanceSummary &, const CustomerBalanceSummary &) = default;
};

struct WorkspaceStats
{
    std::int64_t customers = 0;
    std::int64_t invoices = 0;
    std::int64_t payments = 0;
    std::int64_t invoicedMinor = 0;
    std::int64_t collectedMinor = 0;
};

struct LedgerEntryRow
{
    std::optional<QString> displayReference; // the source invoice's number, when it has one
    QString id;
    QString sourceId;
    QString eventType;
    std::int64_t amountMinor = 0; // signed as stored
    std::int64_t occurredAtMs = 0;
    QString customerId;
    std::optional<QString> notes; // a correction's reason
    std::int64_t createdAtMs = 0;

    [[nodiscard]] QDateTime occurredAt() const { return localTime(occurredAtMs); }
};

} // namespace marqen::ledger
