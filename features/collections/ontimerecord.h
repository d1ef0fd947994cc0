#pragma once

#include "features/accounts/collectionledger.h"

#include <QDate>

#include <optional>

namespace marqen::collections {

// How a customer has paid the installments that fell due in the last 12 months (before `today`).
struct OnTimeRecord
{
    int installments = 0; // installments that fell due in the period
    int onTime = 0; // of them, covered in full by the end of their due day
    // onTime ÷ installments as a whole percentage; none without installments in the period.
    std::optional<int> onTimePercent;
    // The average days late of the late ones (paid late, or still open counting to `today`); 0 when none was late.
    double averageDaysLate = 0;

    // Installments due from the same day 12 months before `today` up to the day before `today`.
    [[nodiscard]] static OnTimeRecord of(const accounts::CustomerAccount &account, const QDate &today);
};

} // namespace marqen::collections
