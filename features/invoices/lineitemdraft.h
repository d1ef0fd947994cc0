#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace marqen::invoices {

// One editable invoice line. Immutable: an edit makes a new draft that replaces the old one, keeping its
// identity so the line keeps its editor while the list changes. Amounts in minor units.
class LineItemDraft
{
    Q_GADGET
    Q_PROPERTY(quint64 key READ key CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(qint64 quantity READ quantity CONSTANT)
    Q_PROPERTY(qint64 unitPriceMinor READ unitPriceMinor CONSTANT)
    Q_PROPERTY(qint64 discountMinor READ discountMinor CONSTANT)

public:
    // A new line: empty description, quantity 1, unit price 0, discount 0, and an identity of its own.
    LineItemDraft();
    LineItemDraft(QString description, std::int64_t quantity, std::int64_t unitPriceMinor,
                  std::int64_t discountMinor = 0);

    // The opaque identity token; equal for every edit of one line.
    [[nodiscard]] quint64 key() const { return m_key; }
    // As typed, not trimmed.
    [[nodiscard]] const QString &description() const { return m_description; }
    [[nodiscard]] std::int64_t quantity() const { return m_quantity; }
    [[nodiscard]] std::int64_t unitPriceMinor() const { return m_unitPriceMinor; }
    [[nodiscard]] std::int64_t discountMinor() const { return m_discountMinor; }

    // quantity × unit price − line discount (the ledger's one rule for a line); none when it leaves the range of
    // amounts (beyond 2^53 − 1 in magnitude).
    [[nodiscard]] std::optional<std::int64_t> lineTotalMinor() const;
    // A line the invoice can be saved with: a description that is not blank, quantity and unit price above 0.
    [[nodiscard]] bool isComplete() const;

    // The line editor's edit: this line's identity, the description as typed, the quantity text read as a whole
    // number (0 when it is not one), the price text parsed as an amount (0 when it is not one), discount 0.
    [[nodiscard]] LineItemDraft edited(const QString &description, const QString &quantityText,
                                       const QString &priceText) const;
    // This line with another quantity, everything else kept.
    [[nodiscard]] LineItemDraft withQuantity(std::int64_t quantity) const;

    // The quantity stepper: the text read as a whole number (1 when it is not one) plus `delta`; none when the
    // result is not above 0 (the stepper then leaves the line alone).
    [[nodiscard]] static std::optional<std::int64_t> steppedQuantity(const QString &quantityText, int delta);
    // A whole number typed with Western or Arabic-Indic digits and an optional sign; none otherwise.
    [[nodiscard]] static std::optional<std::int64_t> parseWholeNumber(const QString &text);

    // Same identity and same values.
    friend bool operator==(const LineItemDraft &, const LineItemDraft &) = default;

private:
    quint64 m_key;
    QString m_description;
    std::int64_t m_quantity = 1;
    std::int64_t m_unitPriceMinor = 0;
    std::int64_t m_discountMinor = 0;
};

} // namespace marqen::invoices

Q_DECLARE_METATYPE(marqen::invoices::LineItemDraft)
