#pragma once

#include "features/customers/customermatcher.h"

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace marqen::app::screens {

// The suggestions of the customer chooser: the customers matching the typed text (at most 30, in the given order).
// `customers` is a list of maps with "id", "name" and "phone" (a missing phone reads as empty).
class CustomerSuggestionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList customers READ customers WRITE setCustomers NOTIFY customersChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, PhoneRole };

    explicit CustomerSuggestionModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QVariantList customers() const { return m_customersValue; }
    void setCustomers(const QVariantList &customers);
    [[nodiscard]] const QString &text() const { return m_text; }
    void setText(const QString &text);
    [[nodiscard]] int count() const { return static_cast<int>(m_rows.size()); }

    // The name of the customer with this id, or empty.
    [[nodiscard]] Q_INVOKABLE QString nameOf(const QString &id) const;
    [[nodiscard]] Q_INVOKABLE QString idAt(int row) const;
    [[nodiscard]] Q_INVOKABLE QString nameAt(int row) const;

signals:
    void customersChanged();
    void textChanged();
    void countChanged();

private:
    void refilter();

    QVariantList m_customersValue;
    std::vector<CustomerEntry> m_entries;
    std::vector<int> m_rows;
    QString m_text;
};

} // namespace marqen::app::screens
