#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace marqen::app {

// The rows of a screen's table as DesignTable draws them. Its one role, `cells`, holds a row: one map per column
// with the keys the cell delegates read ({text, bold, tone}, {person, sub, customerId, avatar}, {pill, tone}, …).
// With a single role, a delegate's `modelData` is that row, as it is for a plain list.
class TableRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role
    {
        CellsRole = Qt::UserRole + 1,
    };
    using Row = QVariantList;

    explicit TableRows(QObject *parent = nullptr);

    // Replaces every row; a change is signalled only when the rows differ.
    void setRows(QList<Row> rows);
    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }
    [[nodiscard]] int count() const { return static_cast<int>(m_rows.size()); }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The cells the screens' tables use.
    [[nodiscard]] static QVariantMap text(const QString &text, bool bold = false, const QString &tone = {});
    [[nodiscard]] static QVariantMap person(const QString &name, const QString &customerId);

signals:
    void countChanged();

private:
    QList<Row> m_rows;
};

} // namespace marqen::app
