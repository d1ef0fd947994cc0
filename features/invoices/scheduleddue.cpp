#include "features/invoices/scheduleddue.h"

#include <QTime>

namespace marqen::invoices {

QDateTime ScheduledDue::dueDateTime() const
{
    return QDateTime(dueDate, QTime(0, 0));
}

bool ScheduledDue::overdueAt(const QDateTime &moment) const
{
    // Comparing local days is comparing the midnights that start them.
    return !isPaid() && dueDate < moment.toLocalTime().date();
}

ScheduledDue::State ScheduledDue::stateAt(const QDateTime &moment) const
{
    if (isPaid())
        return State::Paid;
    return overdueAt(moment) ? State::Overdue : State::Upcoming;
}

} // namespace marqen::invoices
