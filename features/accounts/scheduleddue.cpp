#include "features/accounts/scheduleddue.h"

#include "core/base/localday.h"

namespace marqen::accounts {

QDateTime ScheduledDue::dueDateTime() const
{
    return base::LocalDay::start(dueDate);
}

bool ScheduledDue::overdueAt(const QDateTime &moment) const
{
    // Comparing local days is comparing the instants that start them.
    return !isPaid() && dueDate < base::LocalDay::of(moment);
}

ScheduledDue::State ScheduledDue::stateAt(const QDateTime &moment) const
{
    if (isPaid())
        return State::Paid;
    return overdueAt(moment) ? State::Overdue : State::Upcoming;
}

} // namespace marqen::accounts
