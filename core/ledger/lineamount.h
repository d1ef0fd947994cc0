#pragma once

#include <cstdint>
#include <optional>
#include <span>

// What one invoice line is worth, the one rule shared by the invoice form, the ledger writes, the invoice PDF and
// the ledger document check: quantity × unit price − line discount, in minor units.
namespace marqen::ledger {

inline constexpr std::int64_t kMaxLineAmountMinor = 9007199254740991; // 2^53 - 1, the largest amount we keep

// None when the amount leaves the range of amounts (beyond 2^53 − 1 in magnitude).
[[nodiscard]] constexpr std::optional<std::int64_t> lineAmountMinor(std::int64_t quantity, std::int64_t unitPriceMinor,
                                                                    std::int64_t discountMinor)
{
    std::int64_t product = 0;
    std::int64_t amount = 0;
    if (__builtin_mul_overflow(quantity, unitPriceMinor, &product) || __builtin_sub_overflow(product, discountMinor, &amount))
        return std::nullopt;
    if (amount > kMaxLineAmountMinor || amount < -kMaxLineAmountMinor)
        return std::nullopt;
    return amount;
}

struct LineAmountInput
{
    std::int64_t quantity = 1;
    std::int64_t unitPriceMinor = 0;
    std::int64_t discountMinor = 0;
};

// The sum of the lines' amounts; none when a line or the sum leaves the range of amounts.
[[nodiscard]] constexpr std::optional<std::int64_t> linesAmountMinor(std::span<const LineAmountInput> lines)
{
    std::int64_t sum = 0;
    for (const LineAmountInput &line : lines) {
        const std::optional<std::int64_t> amount = lineAmountMinor(line.quantity, line.unitPriceMinor, line.discountMinor);
        if (!amount || __builtin_add_overflow(sum, *amount, &sum) || sum > kMaxLineAmountMinor || sum < -kMaxLineAmountMinor)
            return std::nullopt;
    }
    return sum;
}

} // namespace marqen::ledger
