// The products tab on the program's window: the grid's columns by width and the chips' filter.
#include "app/approot.h"
#include "core/ledger/databaseservice.h"
#include "features/products/catalogrepository.h"
#include "startup/serviceregistry.h"
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace marqen::test {
namespace {

// One row of the width table: `name` becomes the test's suffix, `windowWidth` is the window's
// width in pixels, and `perRow` is how many distinct card x positions the grid must show.
struct GridCase
{
    const char *name;
    int windowWidth;
    int perRow;
};

class ProductsGridTest : public ::testing::TestWithParam<GridCase>
{
protected:
    // Each case signs up a fresh account in its own temporary folder, so the ledger holds only the
    // three products saved below; the wait for exactly three cards depends on that count.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<AppInstance>(m_dir.path(), BackendEnv::instance().config());
        app::prepareRoot(m_app->registry());
        m_app->signUpNew(uniqueEmail(QStringLiteral("products")));
        products::CatalogRepository repository(m_app->registry().get<ledger::DatabaseService>());
        const QString drinks = run(repository.saveCategory(std::nullopt, QStringLiteral("مشروبات")));
        for (int i = 0; i < 3; ++i) {
            ledger::CatalogProductInput p;
            p.categoryId = drinks;
            // The barcodes come out as 622100, 622101 and 622102, one per product, so no two
            // clash.
            p.barcode = QStringLiteral("62210%1").arg(i);
            p.name = QStringLiteral("منتج %1").arg(i);
            p.priceMinor = 1250;
            run(repository.saveProduct(p));
        }
    }

    // The engine goes first so the window loaded from `m_app`'s registry is gone before that
    // registry is destroyed.
    void TearDown() override
    {
        m_engine.reset();
        m_app.reset();
    }

    // Depth-first walk that stops at any invisible item, so a hidden item and its whole subtree
    // never count as shown.
    static void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
    {
        if (!item->isVisible())
            return;
        if (item->objectName() == name)
            found << item;
        for (QQuickItem *child : item->childItems())
            collect(child, name, found);
    }

    QList<QQuickItem *> shownItems(const QString &name) const
    {
        QList<QQuickItem *> found;
        collect(m_window->contentItem(), name, found);
        return found;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<AppInstance> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Set only by the test body's `loadRoot`; `shownItems` dereferences it, so it may be called
    // only after a successful load.
    QQuickWindow *m_window = nullptr;
};

TEST_P(ProductsGridTest, CardsPerRowFollowTheWidth)
{
    const GridCase &c = GetParam();
    app::RootOptions options;
    options.initialRoute = QStringLiteral("/products");
    options.size = QSize(c.windowWidth, 900);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_window = app::loadRoot(*m_engine, m_app->registry(), options);
    ASSERT_NE(m_window, nullptr);
    QList<QQuickItem *> cards;
    // The list is assigned inside the predicate so the poll that sees three cards leaves them in
    // `cards` for the layout check.
    ASSERT_TRUE(waitUntil([&] { return (cards = shownItems(QStringLiteral("productCard"))).size() == 3; }));
    // Let the grid lay the cards out before reading their places.
    ASSERT_TRUE(waitUntil([&] {
        // Cards in one column share an x, so the distinct x values give cards per row: at 800
        // pixels, two cards sit side by side and the third goes under the first, leaving two
        // values; at 500 all three stack on one x.
        std::set<qreal> xs;
        for (QQuickItem *card : cards)
            xs.insert(card->x());
        return int(xs.size()) == c.perRow;
    })) << "cards per row differ from " << c.perRow;
}

// The name generator gives readable instance names such as
// `Widths/ProductsGridTest.CardsPerRowFollowTheWidth/Window800`.
INSTANTIATE_TEST_SUITE_P(Widths, ProductsGridTest,
                         ::testing::Values(GridCase{"Window800", 800, 2}, GridCase{"Window500", 500, 1},
                                           GridCase{"Window1600", 1600, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace marqen::test
