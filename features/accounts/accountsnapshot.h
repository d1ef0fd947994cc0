#pragma once

#include "core/ledger/ledgermodels.h"
#include "features/accounts/scheduleddue.h"

#include <QHash>
#include <QString>

#include <vector>

namespace marqen::app::screens {

// What one redraw of a page reads from its account data: the lists as delivered and the dues derived from them.
struct AccountSnapshot
{
    const std::vector<ledger::CustomerModel> &customers;
    const std::vector<ledger::InvoiceModel> &invoices;
    const std::vector<ledger::PaymentModel> &payments;
    const QHash<QString, ledger::CustomerBalanceSummary> &balances;
    const std::vector<accounts::ScheduledDue> &dues;

    [[nodiscard]] const ledger::CustomerBalanceSummary *balanceOf(const QString &customerId) const
    {
        const auto found = balances.constFind(customerId);
        return found == balances.constEnd() ? nullptr : &found.value();
    }
};

// The colours the screens give meaning to; each names a colour of the current look.
enum class Tone { Settled, DueSoon, Overdue, Secondary, Plain };

[[nodiscard]] inline QString toneName(Tone tone)
{
    switch (tone) {
    case Tone::Settled:
        return QStringLiteral("settled");
    case Tone::DueSoon:
        return QStringLiteral("dueSoon");
    case Tone::Overdue:
        return QStringLiteral("overdue");
    case Tone::Secondary:
        return QStringLiteral("secondary");
    case Tone::Plain:
        break;
    }
    return QStringLiteral("text");
}

} // namespace marqen::app::screens
