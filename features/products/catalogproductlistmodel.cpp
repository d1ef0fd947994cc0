/*
 * Exposes a vector of catalog products to Qt views as a flat list model. rowCount and data read
 * straight from the held vector, and roleNames gives each role its QML name. setProducts swaps in
 * a new vector with a full model reset. countChanged fires only when the row count moves, so a
 * refresh of the same length resets the rows without touching the count.
 */
#include "features/products/catalogproductlistmodel.h"

namespace marqen::products {

CatalogProductListModel::CatalogProductListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int CatalogProductListModel::rowCount(const QModelIndex &parent) const
{
    // A list has no children: any valid parent gets zero rows, and the root gets one row per
    // product.
    return parent.isValid() ? 0 : count();
}

QVariant CatalogProductListModel::data(const QModelIndex &index, int role) const
{
    // checkIndex refuses invalid and child indexes, which keeps row inside m_products before it is
    // used as a vector subscript.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ledger::CatalogProduct &p = m_products[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return p.name;
    case IdRole:
        return p.id;
    case CategoryIdRole:
        return p.categoryId;
    case CategoryNameRole:
        return p.categoryName;
    case BarcodeRole:
        return p.barcode;
    case PriceMinorRole:
        return QVariant::fromValue<qint64>(p.priceMinor);
    case FormattedPriceRole:
        return p.formattedPrice();
    case PhotoRole:
        // A product without a photo reads as an empty string, so QML gets text either way.
        return p.photo.value_or(QString());
    case HasPhotoRole:
        // False both when there is no photo and when the photo is an empty string.
        return p.photo.has_value() && !p.photo->isEmpty();
    case DescriptionRole:
        return p.description.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogProductListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {CategoryIdRole, "categoryId"},
        {CategoryNameRole, "categoryName"},
        {BarcodeRole, "barcode"},
        {NameRole, "name"},
        {PriceMinorRole, "priceMinor"},
        {FormattedPriceRole, "formattedPrice"},
        {PhotoRole, "photo"},
        {HasPhotoRole, "hasPhoto"},
        {DescriptionRole, "description"},
    };
}

void CatalogProductListModel::setProducts(std::vector<ledger::CatalogProduct> products)
{
    // An equal list is dropped before any reset, so views keep their positions and delegates when
    // a refresh brings nothing new.
    if (products == m_products)
        return;
    const int before = count();
    beginResetModel();
    m_products = std::move(products);
    endResetModel();
    // The count is read before the reset for this comparison. For example, 5 products replaced by
    // another 5 reset the rows but emit no countChanged.
    if (count() != before)
        emit countChanged();
}

} // namespace marqen::products
