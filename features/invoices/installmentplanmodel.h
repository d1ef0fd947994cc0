#pragma once

#include <QAbstractListModel>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace marqen::invoices {

// The installment plan an invoice form would save, one row per month, for the form's live preview.
class InstallmentPlanModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        NumberRole = Qt::UserRole + 1, // 1 for the first installment
        DueDateRole,
        AmountMinorRole,
        FormattedAmountRole,
    };
    Q_ENUM(Role)

    struct Row
    {
        int number = 0;
        QDateTime dueDate;
        std::int64_t amountMinor = 0;
        QString formattedAmount;

        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit InstallmentPlanModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const std::vector<Row> &rows() const { return m_rows; }
    // Replaces the rows; views are told only when something changed.
    void setRows(std::vector<Row> rows);

private:
    std::vector<Row> m_rows;
};

} // namespace marqen::invoices
