/*
 * Holds the chosen and applied start and end of a statement period as local midnights. It refuses
 * days outside the picker's limits and applies a choice only when its end is not before its start.
 */
#include "features/customers/statementperiod.h"

namespace marqen::app::screens {

namespace {

QDateTime midnight(QDate day)
{
    return day.startOfDay();
}

bool allowed(QDate day)
{
    // Both limits are inclusive, and an invalid date is refused.
    return day.isValid() && day >= StatementPeriod::earliest() && day <= StatementPeriod::latest();
}

} // namespace

StatementPeriod::StatementPeriod(QDate today)
{
    thisMonth(today);
}

bool StatementPeriod::pickStart(QDate day)
{
    if (!allowed(day))
        return false;
    m_chosenStart = midnight(day);
    return true;
}

bool StatementPeriod::pickEnd(QDate day)
{
    if (!allowed(day))
        return false;
    m_chosenEnd = midnight(day);
    return true;
}

bool StatementPeriod::apply()
{
    if (!canApply())
        return false;
    m_appliedFrom = m_chosenStart;
    m_appliedTo = m_chosenEnd;
    return true;
}

void StatementPeriod::thisMonth(QDate today)
{
    // For example, a today on the 17th gives the 1st of the same month through the 17th, chosen
    // and applied.
    m_chosenStart = midnight(QDate(today.year(), today.month(), 1));
    m_chosenEnd = midnight(today);
    m_appliedFrom = m_chosenStart;
    m_appliedTo = m_chosenEnd;
}

} // namespace marqen::app::screens
