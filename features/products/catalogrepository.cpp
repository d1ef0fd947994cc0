#include "features/products/catalogrepository.h"

#include "core/services/databaseservice.h"

namespace marqen::products {

CatalogRepository::CatalogRepository(services::ServiceRegistry &registry)
    : m_registry(registry)
{
}

db::CatalogDao CatalogRepository::dao() const
{
    return db::CatalogDao(m_registry.get<services::DatabaseService>().dao().database());
}

QCoro::Task<QString> CatalogRepository::saveCategory(std::optional<QString> id, QString name) const
{
    // The data access is a value: keep it alive until its write has finished.
    db::CatalogDao catalog = dao();
    auto task = catalog.saveCategory(std::move(id), std::move(name));
    QString saved = co_await std::move(task);
    co_return saved;
}

QCoro::Task<QString> CatalogRepository::saveProduct(CatalogProductInput product) const
{
    db::CatalogDao catalog = dao();
    auto task = catalog.saveProduct(std::move(product));
    QString saved = co_await std::move(task);
    co_return saved;
}

QCoro::Task<> CatalogRepository::archive(QString id, bool isCategory) const
{
    db::CatalogDao catalog = dao();
    auto task = catalog.archiveCatalog(std::move(id), isCategory);
    co_await std::move(task);
}

std::unique_ptr<db::LocalQueryStream>
CatalogRepository::watchCategories(db::CatalogDao::Deliver<std::vector<ProductCategory>> onData,
                                   db::CatalogDao::OnError onError) const
{
    return dao().watchCategories(std::move(onData), std::move(onError));
}

std::unique_ptr<db::LocalQueryStream>
CatalogRepository::watchProducts(db::CatalogDao::Deliver<std::vector<CatalogProduct>> onData,
                                 db::CatalogDao::OnError onError) const
{
    return dao().watchProducts(std::move(onData), std::move(onError));
}

} // namespace marqen::products
