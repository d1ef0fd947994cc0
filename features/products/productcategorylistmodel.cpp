/*
 * Presents catalog categories as a flat list model and attaches to each row the number of products
 * whose categoryId matches it. Categories and products arrive separately. setCategories replaces
 * the rows with a full reset. setProducts recounts per category and signals a change of only the
 * productCount role, so views keep their rows.
 */
#include "features/products/productcategorylistmodel.h"

namespace marqen::products {

ProductCategoryListModel::ProductCategoryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ProductCategoryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ProductCategoryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ledger::ProductCategory &c = m_categories[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return c.name;
    case IdRole:
        return c.id;
    case ProductCountRole:
        // Read from the tally built by setProducts; a category with no products gives zero.
        return productCount(c.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductCategoryListModel::roleNames() const
{
    return {{IdRole, "id"}, {NameRole, "name"}, {ProductCountRole, "productCount"}};
}

void ProductCategoryListModel::setCategories(std::vector<ledger::ProductCategory> categories)
{
    // Equal lists skip the reset, and countChanged fires only when the number of categories moves.
    if (categories == m_categories)
        return;
    const int before = count();
    beginResetModel();
    m_categories = std::move(categories);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void ProductCategoryListModel::setProducts(const std::vector<ledger::CatalogProduct> &products)
{
    // Tallies products per category id. For example, three products in A and one in B give {A: 3,
    // B: 1}. Ids that have no category row are counted too and are simply never read.
    QHash<QString, int> counts;
    for (const ledger::CatalogProduct &p : products)
        ++counts[p.categoryId];
    // An unchanged tally emits nothing.
    if (counts == m_productCounts)
        return;
    m_productCounts = std::move(counts);
    // All rows are marked changed at once for the count role only. With no rows there is nothing
    // to signal, but the counts are still kept for categories set later.
    if (!m_categories.empty())
        emit dataChanged(index(0), index(count() - 1), {ProductCountRole});
}

} // namespace marqen::products
