#pragma once

#include "core/ledger/catalogdao.h"
#include "core/ledger/databaseservice.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace marqen::products {

using ledger::CatalogProduct;
using ledger::CatalogProductInput;
using ledger::ProductCategory;

// The catalog operations the screens call. Holds no state: every call takes the database of the current account
// from the database service, so it follows account switches.
class CatalogRepository
{
public:
    explicit CatalogRepository(ledger::DatabaseService &database);

    // `id` none creates a category; gives its id.
    QCoro::Task<QString> saveCategory(std::optional<QString> id, QString name) const;
    // `product.id` none creates a product; gives its id. Price in minor units.
    QCoro::Task<QString> saveProduct(CatalogProductInput product) const;
    QCoro::Task<> archive(QString id, bool isCategory = false) const;

    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchCategories(ledger::CatalogDao::Deliver<std::vector<ProductCategory>> onData, ledger::CatalogDao::OnError onError) const;
    [[nodiscard]] std::unique_ptr<ledger::LocalQueryStream>
    watchProducts(ledger::CatalogDao::Deliver<std::vector<CatalogProduct>> onData, ledger::CatalogDao::OnError onError) const;

    [[nodiscard]] ledger::DatabaseService &database() const { return *m_database; }

private:
    [[nodiscard]] ledger::CatalogDao dao() const;

    ledger::DatabaseService *m_database;
};

} // namespace marqen::products
