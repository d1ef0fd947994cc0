#include "features/accounts/paymentschedule.h"

#include "core/base/errors.h"

#include "core/base/localday.h"

namespace marqen::accounts {

std::vector<std::int64_t> installmentAmounts(std::int64_t principal, int months)
{
    if (principal < 0 || months < 1 || months > 120)
        throw ArgumentError("Invalid installment plan");
    std::vector<std::int64_t> amounts(static_cast<std::size_t>(months), principal / months);
    amounts.back() += principal % months;
    return amounts;
}

QDateTime installmentDate(const QDateTime &base, int index)
{
    if (!base.isValid())
        throw ArgumentError("Invalid installment date");
    if (index < 0)
        throw ArgumentError("Invalid installment index");
    // QDate::addMonths carries into the year and keeps the day, or takes the last day of a shorter month.
    return base::LocalDay::start(base::LocalDay::of(base).addMonths(index));
}

} // namespace marqen::accounts
