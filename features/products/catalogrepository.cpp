/*
 * Wraps the catalog data access for the screens. Each call builds a fresh CatalogDao over the
 * database the service holds at that moment, then starts one operation on it. Writes return their
 * result; the watch calls return a live query stream. The write coroutines keep their CatalogDao
 * in the coroutine frame until the write has been awaited.
 */
#include "features/products/catalogrepository.h"

#include "core/ledger/databaseservice.h"

namespace marqen::products {

CatalogRepository::CatalogRepository(ledger::DatabaseService &database)
    : m_database(&database)
{
}

ledger::CatalogDao CatalogRepository::dao() const
{
    // Built anew on every call, so a call made after the service's database changes reaches the
    // new one.
    return ledger::CatalogDao(m_database->dao().database());
}

QCoro::Task<QString> CatalogRepository::saveCategory(std::optional<QString> id, QString name) const
{
    // The data access is a value: keep it alive until its write has finished.
    ledger::CatalogDao catalog = dao();
    auto task = catalog.saveCategory(std::move(id), std::move(name));
    // An exception from the write passes through this await to whoever awaits the returned task.
    QString saved = co_await std::move(task);
    co_return saved;
}

QCoro::Task<QString> CatalogRepository::saveProduct(CatalogProductInput product) const
{
    // Same pattern as saveCategory: the dao lives in this frame until the write answers.
    ledger::CatalogDao catalog = dao();
    auto task = catalog.saveProduct(std::move(product));
    QString saved = co_await std::move(task);
    co_return saved;
}

QCoro::Task<> CatalogRepository::archive(QString id, bool isCategory) const
{
    ledger::CatalogDao catalog = dao();
    auto task = catalog.archiveCatalog(std::move(id), isCategory);
    co_await std::move(task);
}

std::unique_ptr<ledger::LocalQueryStream>
CatalogRepository::watchCategories(ledger::CatalogDao::Deliver<std::vector<ProductCategory>> onData,
                                   ledger::CatalogDao::OnError onError) const
{
    // The temporary dao is destroyed at the end of this statement, while the returned stream is
    // owned by the caller.
    return dao().watchCategories(std::move(onData), std::move(onError));
}

std::unique_ptr<ledger::LocalQueryStream>
CatalogRepository::watchProducts(ledger::CatalogDao::Deliver<std::vector<CatalogProduct>> onData,
                                 ledger::CatalogDao::OnError onError) const
{
    return dao().watchProducts(std::move(onData), std::move(onError));
}

} // namespace marqen::products
