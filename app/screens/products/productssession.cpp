/*
 * Backs the products screen. The constructor builds a CatalogController over a CatalogRepository
 * on the registry's database and starts it, and the destructor closes it. The screen's words come
 * from kRows and are rebuilt into a key-to-text map on each locale change, followed by
 * textsChanged.
 */
#include "productssession.h"

#include "productformrules.h"

#include "app/qmltypes.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "features/products/catalogrepository.h"

#include <QQmlEngine>

#include <array>

namespace marqen::app {

namespace {

struct Row
{
    const char *key;
    const char *arabic;
    const char *english;
};

// clang-format off
constexpr std::array kRows{
    Row{"title", "المنتجات", "Products"},
    Row{"subtitle", "منتجاتك وأقسامك، منظمة في مكان واحد", "Your products and categories, organised in one place"},
    Row{"total_products", "إجمالي المنتجات", "Total products"},
    Row{"categories", "الأقسام", "Categories"},
    Row{"list", "قائمة المنتجات", "Product list"},
    Row{"search_hint", "ابحث بالباركود أو اسم المنتج أو القسم", "Search by barcode, product name or category"},
    Row{"all", "الكل", "All"},
    Row{"count_suffix", " منتج", " products"},
};
// clang-format on

} // namespace

ProductsSession::ProductsSession(QObject *parent)
    : QObject(parent)
{
    auto &registry = qmlServiceRegistry();
    // get<T>() hands back references, unlike find<T>()'s pointers, so the database and locale
    // services are required here.
    m_controller = std::make_unique<products::CatalogController>(
        products::CatalogRepository(registry.get<ledger::DatabaseService>()));
    // The controller is marked as C++-owned so the QML engine never deletes what m_controller
    // owns.
    QQmlEngine::setObjectOwnership(m_controller.get(), QQmlEngine::CppOwnership);
    m_controller->start();
    auto &locale = registry.get<settings::LocaleService>();
    m_arabic = locale.isArabic();
    m_texts = texts(m_arabic);
    // locale is captured by reference, so the locale service must outlive this session.
    connect(&locale, &settings::LocaleService::localeChanged, this, [this, &locale] {
        m_arabic = locale.isArabic();
        m_texts = texts(m_arabic);
        emit textsChanged();
    });
}

ProductsSession::~ProductsSession()
{
    m_controller->close();
}

QVariantMap ProductsSession::texts(bool arabic)
{
    QVariantMap map;
    for (const Row &row : kRows)
        map.insert(QString::fromLatin1(row.key), QString::fromUtf8(arabic ? row.arabic : row.english));
    return map;
}

int ProductsSession::gridColumns(double availableWidth)
{
    return ProductFormRules::gridColumns(availableWidth);
}

QString ProductsSession::countText(int count) const
{
    // For example, a count of 3 in English gives "3 products". The suffix carries its own leading
    // space.
    return QString::number(count) + m_texts.value(QStringLiteral("count_suffix")).toString();
}

} // namespace marqen::app
