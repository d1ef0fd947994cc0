#pragma once

#include "core/database/catalogdao.h"
#include "core/services/serviceregistry.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace marqen::products {

using db::CatalogProduct;
using db::CatalogProductInput;
using db::ProductCategory;

// The catalog operations the screens call. Holds no state: every call takes the database of the current account
// from the database service, so it follows account switches.
class CatalogRepository
{
public:
    explicit CatalogRepository(services::ServiceRegistry &registry = services::ServiceRegistry::global());

    // `id` none creates a category; gives its id.
    QCoro::Task<QString> saveCategory(std::optional<QString> id, QString name) const;
    // `product.id` none creates a product; gives its id. Price in minor units.
    QCoro::Task<QString> saveProduct(CatalogProductInput product) const;
    QCoro::Task<> archive(QString id, bool isCategory = false) const;

    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchCategories(db::CatalogDao::Deliver<std::vector<ProductCategory>> onData, db::CatalogDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<db::LocalQueryStream>
    watchProducts(db::CatalogDao::Deliver<std::vector<CatalogProduct>> onData, db::CatalogDao::OnError onError) const;

    [[nodiscard]] services::ServiceRegistry &registry() const { return m_registry; }

private:
    [[nodiscard]] db::CatalogDao dao() const;

    services::ServiceRegistry &m_registry;
};

} // namespace marqen::products
