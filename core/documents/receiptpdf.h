#pragma once

#include "core/documents/pdfservice.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace marqen::documents {

// What a payment receipt says. Amounts in minor units; balances positive while the customer owes.
struct ReceiptData
{
    QString number; // the payment's id prefix
    QDateTime date;
    QString customerName;
    std::int64_t amountMinor = 0;
    std::int64_t balanceBeforeMinor = 0;
    std::int64_t balanceAfterMinor = 0;
    // The next installment still open, when there is one.
    std::optional<QDate> nextDueDate;
    std::int64_t nextDueMinor = 0;
};

// A payment receipt on the shop's paper: a 58 or 80 mm strip as long as its content, or an A4 sheet. The shop's
// name and phone head it; then the receipt number, date, customer, the amount, the balance before and after, the
// next installment when there is one, and a QR code with the receipt number, amount and date. Arabic receipts are
// laid out right to left with Arabic labels; the figures are the same in both languages.
class ReceiptPdf
{
public:
    // Throws StateError for a missing font.
    [[nodiscard]] static QByteArray generate(const ReceiptData &receipt, const settings::BusinessProfile &profile,
                                             const DocumentAssets &assets, bool arabic);
    // The QR code's text: "Receipt <number>", "Amount <amount> EGP", "Date <yyyy-MM-dd>" on three lines.
    [[nodiscard]] static QString qrText(const ReceiptData &receipt);
};

} // namespace marqen::documents
