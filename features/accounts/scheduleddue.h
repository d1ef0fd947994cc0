#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace marqen::accounts {

// One installment of one invoice with what payments have left of it. Amounts in minor units.
struct ScheduledDue
{
    enum class State { Paid, Overdue, Upcoming };

    QString invoiceId;
    QString customerId;
    QDate dueDate; // local calendar day; the due falls at its first instant
    std::int64_t amountMinor = 0;
    std::int64_t remainingMinor = 0; // 0 to amountMinor
    int number = 1; // position within the invoice, from 1

    [[nodiscard]] bool isPaid() const { return remainingMinor < 1; }
    // The first instant of the due day (local midnight, or 01:00 on a day whose midnight is skipped).
    [[nodiscard]] QDateTime dueDateTime() const;
    // Not fully paid and due before the local day of `moment`; a due falling that day is not overdue yet.
    [[nodiscard]] bool overdueAt(const QDateTime &moment) const;
    [[nodiscard]] State stateAt(const QDateTime &moment) const;

    friend bool operator==(const ScheduledDue &, const ScheduledDue &) = default;
};

} // namespace marqen::accounts
