#pragma once

#include "core/ledger/ledgermodels.h"

#include <QString>
#include <QUuid>

namespace marqen::ledger {

// The notes an invoice's upfront payment is stored with: this text, then the invoice's id.
inline constexpr char kUpfrontPaymentNotes[] = "دفعة مقدمة للفاتورة ";

// The invoice whose upfront payment this is, read from notes stored the way such a payment is stored (the text above
// and an id); empty for every other payment.
[[nodiscard]] inline QString upfrontInvoiceId(const PaymentModel &payment)
{
    static const QString prefix = QString::fromUtf8(kUpfrontPaymentNotes);
    if (!payment.notes || !payment.notes->startsWith(prefix))
        return {};
    const QString id = payment.notes->mid(prefix.size());
    // Exactly one id in its 36-character text form: anything else was typed by someone.
    return id.size() == 36 && !QUuid::fromString(id).isNull() ? id : QString();
}

} // namespace marqen::ledger
