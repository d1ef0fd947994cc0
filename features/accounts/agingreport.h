#pragma once

#include "features/accounts/collectionledger.h"

#include <QDate>

#include <array>
#include <cstdint>
#include <vector>

namespace marqen::accounts {

// What every customer owes past due, by how long: 1–30, 31–60, 61–90 and over 90 days late. Amounts in minor
// units, what the shared allocation leaves of each installment.
struct AgingReport
{
    static constexpr int kBuckets = 4;
    using Buckets = std::array<std::int64_t, kBuckets>;

    struct Row
    {
        std::size_t customer = 0; // index in LedgerSnapshot::customers
        Buckets buckets{};
        std::int64_t totalMinor = 0;
    };

    QDate at;
    std::vector<Row> rows; // customers with something overdue, largest total first (then by name)
    Buckets totals{};
    std::int64_t totalMinor = 0;

    // The bucket of an installment `daysLate` days late (from 1); -1 when it is not late.
    [[nodiscard]] static int bucketOf(qint64 daysLate);
    // Installments due before `at` with something left, each in the bucket of its own days late.
    [[nodiscard]] static AgingReport build(const LedgerSnapshot &ledger, const std::vector<CustomerAccount> &accounts,
                                           const QDate &at);
};

} // namespace marqen::accounts
