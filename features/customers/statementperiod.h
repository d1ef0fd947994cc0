#pragma once

#include <QDate>
#include <QDateTime>

namespace marqen::app::screens {

// The statement's period panel: the dates being chosen and the period the statement is computed for. Choosing a
// date changes nothing shown until the choice is applied; an end before the start cannot be applied.
class StatementPeriod
{
public:
    // The current month up to today, chosen and applied.
    explicit StatementPeriod(QDate today);

    [[nodiscard]] const QDateTime &chosenStart() const { return m_chosenStart; }
    [[nodiscard]] const QDateTime &chosenEnd() const { return m_chosenEnd; }
    [[nodiscard]] const QDateTime &appliedFrom() const { return m_appliedFrom; }
    [[nodiscard]] const QDateTime &appliedTo() const { return m_appliedTo; }

    // A picked day replaces the choice (as local midnight); days outside the picker's limits are refused.
    bool pickStart(QDate day);
    bool pickEnd(QDate day);
    [[nodiscard]] bool canApply() const { return m_chosenEnd >= m_chosenStart; }
    // Applies the choice; false (and the applied period kept) while the end is before the start.
    bool apply();
    // First day of today's month to today, chosen and applied at once.
    void thisMonth(QDate today);

    // The picker's limits.
    [[nodiscard]] static QDate earliest() { return {2000, 1, 1}; }
    [[nodiscard]] static QDate latest() { return {2100, 1, 1}; }

private:
    QDateTime m_chosenStart;
    QDateTime m_chosenEnd;
    QDateTime m_appliedFrom;
    QDateTime m_appliedTo;
};

} // namespace marqen::app::screens
