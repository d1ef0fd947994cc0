/*
 * Keeps the catalog screens' state. Two live queries fill the stored products and categories, and
 * the filtered model is rebuilt whenever the products, the search text or the selected category
 * change. start() subscribes and reconnects to the database switch signal, so a new ledger
 * restarts both queries. close(), also run by the destructor, drops that connection and both
 * streams. The two queries' errors are kept apart.
 */
#include "features/products/catalogcontroller.h"

#include "core/ledger/databaseservice.h"
#include "core/base/errors.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCatalog, "marqen.products")

namespace marqen::products {

namespace {

const QString kProductsFailed = QStringLiteral("تعذر تحميل المنتجات");
const QString kCategoriesFailed = QStringLiteral("تعذر تحميل الأقسام");
const QString kNoProductsYet = QStringLiteral("ابدأ بإضافة قسم ثم أول منتج.");
const QString kNoMatch = QStringLiteral("لا توجد منتجات تطابق البحث.");

} // namespace

CatalogController::CatalogController(CatalogRepository repository, QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
{
    // Each specific signal is re-emitted as changed, so a listener that wants any change needs
    // only one connection.
    for (auto signal : {&CatalogController::searchTextChanged, &CatalogController::selectedCategoryChanged,
                        &CatalogController::totalProductsChanged, &CatalogController::totalCategoriesChanged,
                        &CatalogController::filteredChanged, &CatalogController::errorTextChanged,
                        &CatalogController::loadingChanged})
        connect(this, signal, this, &CatalogController::changed);
    // The category count lives in the category model, so that model's own count signal drives
    // totalCategoriesChanged.
    connect(&m_categories, &ProductCategoryListModel::countChanged, this, &CatalogController::totalCategoriesChanged);
}

CatalogController::~CatalogController()
{
    close();
}

bool CatalogController::matches(const CatalogProduct &product, const QString &search,
                                const std::optional<QString> &categoryId)
{
    if (categoryId && product.categoryId != *categoryId)
        return false;
    // For example, the search "  ABC " becomes "abc" and matches barcode "xabc1"; a blank search
    // matches every product left by the category filter.
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    return product.barcode.toLower().contains(needle) || product.name.toLower().contains(needle)
        || product.categoryName.toLower().contains(needle);
}

QString CatalogController::emptyText() const
{
    // With no products at all, the list invites adding the first one; with products but none
    // visible, it says nothing matches.
    return m_products.empty() ? kNoProductsYet : kNoMatch;
}

QString CatalogController::errorText() const
{
    // Only one error shows: the products error wins, and the categories error shows only while
    // products read fine.
    return m_productError.isEmpty() ? m_categoryError : m_productError;
}

void CatalogController::search(const QString &text)
{
    if (m_search == text)
        return;
    m_search = text;
    emit searchTextChanged();
    refilter();
}

void CatalogController::selectCategory(std::optional<QString> categoryId)
{
    if (m_selectedCategory == categoryId)
        return;
    m_selectedCategory = std::move(categoryId);
    emit selectedCategoryChanged();
    refilter();
}

void CatalogController::selectCategoryText(const QString &categoryId)
{
    selectCategory(categoryId.isEmpty() ? std::nullopt : std::optional<QString>(categoryId));
}

void CatalogController::start()
{
    // The signal is connected once, so repeated start() calls do not stack reconnections.
    if (!m_databaseChanged) {
        m_databaseChanged = connect(&m_repository.database(), &ledger::DatabaseService::databaseChanged, this,
                                    &CatalogController::listen);
    }
    listen();
}

void CatalogController::close()
{
    disconnect(m_databaseChanged);
    m_databaseChanged = {};
    m_productStream.reset();
    m_categoryStream.reset();
}

void CatalogController::listen()
{
    m_productStream.reset();
    m_categoryStream.reset();
    try {
        m_productStream = m_repository.watchProducts(
            [this](std::vector<CatalogProduct> products) { deliverProducts(std::move(products)); },
            [this](const QString &message) {
                qCWarning(lcCatalog) << "Reading products failed:" << message;
                setErrors(kProductsFailed, m_categoryError);
                setLoading(false);
            });
        m_categoryStream = m_repository.watchCategories(
            [this](std::vector<ProductCategory> categories) { deliverCategories(std::move(categories)); },
            [this](const QString &message) {
                qCWarning(lcCatalog) << "Reading categories failed:" << message;
                setErrors(m_productError, kCategoriesFailed);
                setLoading(false);
            });
    } catch (const std::exception &e) {
        // No database to read from.
        qCWarning(lcCatalog) << "Cannot read the catalog:" << marqen::errorText(e);
        // A throw can come after the product stream was opened, so both streams are cleared to
        // match the two errors reported.
        m_productStream.reset();
        m_categoryStream.reset();
        setErrors(kProductsFailed, kCategoriesFailed);
        setLoading(false);
    }
}

void CatalogController::deliverProducts(std::vector<CatalogProduct> products)
{
    // The total signal fires only when the count moves: 12 products before and 12 after emit
    // nothing for it.
    const bool totalChanged = products.size() != m_products.size();
    m_products = std::move(products);
    m_categories.setProducts(m_products);
    if (totalChanged)
        emit totalProductsChanged();
    refilter();
    // Only a products delivery clears the product error and ends loading; a categories delivery
    // never touches loading.
    setErrors(QString(), m_categoryError);
    setLoading(false);
}

void CatalogController::deliverCategories(std::vector<ProductCategory> categories)
{
    m_categories.setCategories(std::move(categories));
    setErrors(m_productError, QString());
}

void CatalogController::refilter()
{
    std::vector<CatalogProduct> visible;
    for (const CatalogProduct &p : m_products) {
        if (matches(p, m_search, m_selectedCategory))
            visible.push_back(p);
    }
    // Comparing with the shown list avoids resetting the model and emitting filteredChanged when
    // the visible products stay equal.
    if (visible == m_filtered.products())
        return;
    m_filtered.setProducts(std::move(visible));
    emit filteredChanged();
}

void CatalogController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void CatalogController::setErrors(QString productError, QString categoryError)
{
    const QString before = errorText();
    m_productError = std::move(productError);
    m_categoryError = std::move(categoryError);
    // The shown text is compared before and after, so a swap in which list failed emits nothing
    // while the text stays the same.
    if (errorText() != before)
        emit errorTextChanged();
}

} // namespace marqen::products
