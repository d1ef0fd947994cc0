/*
 * Models one editable invoice line held as whole numbers, with prices and discount in minor units.
 * edited and withQuantity copy the draft and keep its key, so a list can follow the same line
 * across edits. Typed text is parsed here, and anything unreadable becomes zero.
 */
#include "features/invoices/lineitemdraft.h"

#include "core/ledger/lineamount.h"

#include "core/base/moneyutils.h"

#include <atomic>
#include <limits>

namespace marqen::invoices {

namespace {

// The first key is 1 and every later draft gets the next one. The counter is atomic, so drafts
// built concurrently still receive distinct keys.
quint64 nextKey()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

} // namespace

LineItemDraft::LineItemDraft()
    : m_key(nextKey())
{
}

LineItemDraft::LineItemDraft(QString description, std::int64_t quantity, std::int64_t unitPriceMinor,
                             std::int64_t discountMinor)
    : m_key(nextKey())
    , m_description(std::move(description))
    , m_quantity(quantity)
    , m_unitPriceMinor(unitPriceMinor)
    , m_discountMinor(discountMinor)
{
}

std::optional<std::int64_t> LineItemDraft::lineTotalMinor() const
{
    return ledger::lineAmountMinor(m_quantity, m_unitPriceMinor, m_discountMinor);
}

bool LineItemDraft::isComplete() const
{
    // The discount is not checked here, so a line with no discount still counts as complete.
    return !m_description.trimmed().isEmpty() && m_quantity > 0 && m_unitPriceMinor > 0;
}

LineItemDraft LineItemDraft::edited(const QString &description, const QString &quantityText,
                                    const QString &priceText) const
{
    LineItemDraft next = *this;
    next.m_description = description;
    // Text that cannot be read gives 0, and a quantity of 0 fails isComplete. For example, "abc"
    // leaves the line incomplete instead of keeping the old quantity.
    next.m_quantity = parseWholeNumber(quantityText).value_or(0);
    next.m_unitPriceMinor = base::MoneyUtils::parseToMinor(priceText).value_or(0);
    // Editing from text always clears any discount.
    next.m_discountMinor = 0;
    return next;
}

LineItemDraft LineItemDraft::withQuantity(std::int64_t quantity) const
{
    LineItemDraft next = *this;
    next.m_quantity = quantity;
    return next;
}

std::optional<std::int64_t> LineItemDraft::steppedQuantity(const QString &quantityText, int delta)
{
    // An empty or unreadable field steps from 1. For example, "" with +1 gives 2, and "1" with -1
    // gives 0, which is rejected.
    const std::int64_t current = parseWholeNumber(quantityText).value_or(1);
    std::int64_t next = 0;
    if (__builtin_add_overflow(current, static_cast<std::int64_t>(delta), &next) || next <= 0)
        return std::nullopt;
    return next;
}

std::optional<std::int64_t> LineItemDraft::parseWholeNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        i = 1;
    }
    if (i == t.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= 0x0660 && c <= 0x0669) // Arabic-Indic
            digit = c - 0x0660;
        else if (c >= 0x06F0 && c <= 0x06F9) // extended Arabic-Indic
            digit = c - 0x06F0;
        if (digit < 0)
            return std::nullopt;
        // Any character other than a digit, such as a space or a decimal point, has already
        // returned nullopt. For example, "١٢" gives 12.
        if (__builtin_mul_overflow(value, std::int64_t{10}, &value) || __builtin_add_overflow(value, digit, &value))
            return std::nullopt;
    }
    // The value never exceeds the int64 maximum, so the negation cannot overflow.
    return negative ? -value : value;
}

} // namespace marqen::invoices
