#pragma once

#include "features/accounts/collectionledger.h"

#include <QDate>

#include <cstdint>
#include <optional>
#include <vector>

namespace marqen::collections {

// One calendar month of collecting. Amounts in minor units.
struct MonthCollection
{
    int year = 0;
    int month = 0; // 1..12
    std::int64_t expectedMinor = 0; // installments falling due in the month, in full
    // Payments received in the month, less what was paid upfront at the month's sales (a sale is not a collection);
    // never below 0.
    std::int64_t collectedMinor = 0;
    // collected ÷ expected as a percentage, rounded to a whole number; none when nothing was expected. It passes
    // 100 when customers paid ahead or caught up on earlier months.
    std::optional<int> ratePercent;
};

class MonthlyCollections
{
public:
    // The last `months` calendar months ending with `today`'s month, oldest first (months clamped to 1..120).
    [[nodiscard]] static std::vector<MonthCollection> build(const accounts::LedgerSnapshot &ledger,
                                                            const std::vector<accounts::CustomerAccount> &accounts,
                                                            const QDate &today, int months);
};

} // namespace marqen::collections
