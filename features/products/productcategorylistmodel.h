/*
 * Declares the category list model, whose rows are the categories given to it and whose product
 * counts come from a separate product list; count follows the number of categories for QML.
 */
#pragma once

#include "core/ledger/catalogmodels.h"

#include <QAbstractListModel>
#include <QHash>

#include <vector>

namespace marqen::products {

// The category chips and cards: one row per live category, with the number of its live products.
class ProductCategoryListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // Roles start above Qt::UserRole to stay clear of Qt's own roles.
        IdRole = Qt::UserRole + 1,
        NameRole,
        // Not stored per row: it is looked up by category id when asked for.
        ProductCountRole,
    };
    Q_ENUM(Role)

    explicit ProductCategoryListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] int count() const { return static_cast<int>(m_categories.size()); }
    [[nodiscard]] const std::vector<ledger::ProductCategory> &categories() const { return m_categories; }
    // QHash::value gives 0 for an id that has no tally, so unknown or empty categories read as
    // zero.
    [[nodiscard]] int productCount(const QString &categoryId) const { return m_productCounts.value(categoryId); }

    // Replaces the rows only; the product counts already held stay and apply to the new rows by
    // id.
    void setCategories(std::vector<ledger::ProductCategory> categories);
    // Recounts the live products of each category.
    void setProducts(const std::vector<ledger::CatalogProduct> &products);

signals:
    void countChanged();

private:
    std::vector<ledger::ProductCategory> m_categories;
    // Keyed by category id and rebuilt whole by setProducts. It is kept across setCategories, so
    // the counts survive a category refresh.
    QHash<QString, int> m_productCounts;
};

} // namespace marqen::products
