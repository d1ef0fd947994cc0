#pragma once

#include "features/products/catalogproductlistmodel.h"
#include "features/products/catalogrepository.h"
#include "features/products/productcategorylistmodel.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace marqen::products {

// The state of the products and categories screens: the live products and categories, the search text, the
// selected category and the products both leave visible. It listens from start() until close().
class CatalogController : public QObject
{
    Q_OBJECT
    // The visible products: those of the selected category (all when none) matching the search.
    Q_PROPERTY(marqen::products::CatalogProductListModel *filtered READ filteredModel CONSTANT)
    Q_PROPERTY(marqen::products::ProductCategoryListModel *categories READ categoriesModel CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE search NOTIFY searchTextChanged)
    // Empty when every category is shown.
    Q_PROPERTY(QString selectedCategoryId READ selectedCategoryIdText WRITE selectCategoryText
                   NOTIFY selectedCategoryChanged)
    Q_PROPERTY(int totalProducts READ totalProducts NOTIFY totalProductsChanged)
    Q_PROPERTY(int totalCategories READ totalCategories NOTIFY totalCategoriesChanged)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY filteredChanged)
    // What the list shows when nothing is visible.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY totalProductsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit CatalogController(CatalogRepository repository, QObject *parent = nullptr);
    ~CatalogController() override;

    // Whether a product is visible for the search text (trimmed, ignoring case, in barcode, name or category
    // name) and the category (none: every category).
    [[nodiscard]] static bool matches(const CatalogProduct &product, const QString &search,
                                      const std::optional<QString> &categoryId);

    [[nodiscard]] CatalogProductListModel *filteredModel() { return &m_filtered; }
    [[nodiscard]] ProductCategoryListModel *categoriesModel() { return &m_categories; }
    [[nodiscard]] const std::vector<CatalogProduct> &filtered() const { return m_filtered.products(); }
    [[nodiscard]] const std::vector<CatalogProduct> &products() const { return m_products; }
    [[nodiscard]] const std::vector<ProductCategory> &categories() const { return m_categories.categories(); }
    [[nodiscard]] const QString &searchText() const { return m_search; }
    [[nodiscard]] const std::optional<QString> &selectedCategoryId() const { return m_selectedCategory; }
    [[nodiscard]] QString selectedCategoryIdText() const { return m_selectedCategory.value_or(QString()); }
    [[nodiscard]] int totalProducts() const { return static_cast<int>(m_products.size()); }
    [[nodiscard]] int totalCategories() const { return m_categories.count(); }
    [[nodiscard]] int filteredCount() const { return m_filtered.count(); }
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] bool loading() const { return m_loading; }

    Q_INVOKABLE void search(const QString &text);
    void selectCategory(std::optional<QString> categoryId);
    // An empty id selects every category ("الكل").
    Q_INVOKABLE void selectCategoryText(const QString &categoryId);

    // Listens to both lists; again after every switch of the account's database.
    Q_INVOKABLE void start();
    // Cancels both listeners.
    Q_INVOKABLE void close();

signals:
    void searchTextChanged();
    void selectedCategoryChanged();
    void totalProductsChanged();
    void totalCategoriesChanged();
    void filteredChanged();
    void errorTextChanged();
    void loadingChanged();
    // Any of the above.
    void changed();

private:
    void listen();
    void deliverProducts(std::vector<CatalogProduct> products);
    void deliverCategories(std::vector<ProductCategory> categories);
    void refilter();
    void setLoading(bool loading);
    void setErrors(QString productError, QString categoryError);

    CatalogRepository m_repository;
    CatalogProductListModel m_filtered;
    ProductCategoryListModel m_categories;
    std::unique_ptr<ledger::LocalQueryStream> m_productStream;
    std::unique_ptr<ledger::LocalQueryStream> m_categoryStream;
    QMetaObject::Connection m_databaseChanged;
    std::vector<CatalogProduct> m_products;
    QString m_search;
    std::optional<QString> m_selectedCategory;
    QString m_productError;
    QString m_categoryError;
    bool m_loading = true;
};

} // namespace marqen::products
