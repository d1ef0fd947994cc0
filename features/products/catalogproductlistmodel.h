/*
 * Declares the product list model: a read-only QAbstractListModel over a vector of catalog
 * products, with a count property for QML that follows the vector's size.
 */
#pragma once

#include "core/ledger/catalogmodels.h"

#include <QAbstractListModel>

#include <vector>

namespace marqen::products {

// The product cards: one row per product, in the order given.
class CatalogProductListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // Roles start above Qt::UserRole so none clashes with Qt's own roles; each later role is
        // the previous one plus one.
        IdRole = Qt::UserRole + 1,
        CategoryIdRole,
        CategoryNameRole,
        BarcodeRole,
        NameRole,
        PriceMinorRole,
        FormattedPriceRole,
        // Base64 text of the WebP photo, empty without one.
        PhotoRole,
        // Derived from the photo: true only when a non-empty photo is present.
        HasPhotoRole,
        DescriptionRole,
    };
    Q_ENUM(Role)

    explicit CatalogProductListModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The size is narrowed to int because Qt's row counts are int.
    [[nodiscard]] int count() const { return static_cast<int>(m_products.size()); }
    [[nodiscard]] const std::vector<ledger::CatalogProduct> &products() const { return m_products; }

    void setProducts(std::vector<ledger::CatalogProduct> products);

signals:
    void countChanged();

private:
    // Replaced only as a whole, through setProducts; rows follow its order.
    std::vector<ledger::CatalogProduct> m_products;
};

} // namespace marqen::products
