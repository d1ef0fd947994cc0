/*
 * Exercises a catalog controller that reads products and categories through a `CatalogRepository`.
 * It offers a filtered product model and a categories model, narrowing products by a trimmed,
 * case-insensitive search over barcode, name and category name, combined with one selected
 * category. Each test seeds rows, then `startController` builds the controller, attaches Qt model
 * testers to both models, calls `start` and waits until loading ends. After that, writes,
 * archives, direct SQL followed by `notify()`, and a switch of the attached database must all
 * reach the lists without starting again. A failed product read surfaces as `errorText` and still
 * ends loading.
 */
#include "features/products/catalogcontroller.h"

#include "core/ledger/appdao.h"
#include "core/ledger/localquerychanges.h"
#include "core/ledger/databaseservice.h"
#include "support/testsupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <optional>

namespace marqen::test {
namespace {

using products::CatalogController;
using products::CatalogProductListModel;
using products::CatalogRepository;
using products::ProductCategoryListModel;

class CatalogControllerTest : public HeldLedgerTest
{
protected:
    void SetUp() override
    {
        HeldLedgerTest::SetUp();
    }

    void TearDown() override
    {
        // The controller reads through the test's ledger, so it goes before the base teardown
        // releases that ledger.
        controller.reset();
        HeldLedgerTest::TearDown();
    }

    // Over this test's ledger, or over `holder`.
    CatalogController &startController(ledger::DatabaseService *holder = nullptr)
    {
        // `holder` lets a test point the controller at another database service, such as one with
        // nothing open.
        controller = std::make_unique<CatalogController>(CatalogRepository(holder ? *holder : database()));
        // The testers are fatal and attached before `start`, so any inconsistent model signal
        // during the first fill or later updates aborts the test.
        productTester = std::make_unique<QAbstractItemModelTester>(
            controller->filteredModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        categoryTester = std::make_unique<QAbstractItemModelTester>(
            controller->categoriesModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Loading is true from construction until the first reads finish.
        EXPECT_TRUE(controller->loading());
        controller->start();
        EXPECT_TRUE(waitUntil([&] { return !controller->loading(); }));
        return *controller;
    }

    // Saving with no id creates a new category and returns its id.
    QString category(const QString &name) { return run(CatalogRepository(database()).saveCategory(std::nullopt, name)); }

    QString product(const QString &categoryId, const QString &barcode, const QString &name)
    {
        ledger::CatalogProductInput p;
        p.categoryId = categoryId;
        p.barcode = barcode;
        p.name = name;
        // Every seeded product costs 1250, which `ListsFollowWritesAndArchives` checks through
        // `PriceMinorRole`.
        p.priceMinor = 1250;
        return run(CatalogRepository(database()).saveProduct(p));
    }

    // Names in the filtered model, read through the model's roles.
    std::vector<QString> shownNames() const
    {
        std::vector<QString> names;
        const CatalogProductListModel *model = controller->filteredModel();
        for (int row = 0; row < model->rowCount(); ++row)
            names.push_back(model->data(model->index(row), CatalogProductListModel::NameRole).toString());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::unique_ptr<CatalogController> controller;
    std::unique_ptr<QAbstractItemModelTester> productTester;
    std::unique_ptr<QAbstractItemModelTester> categoryTester;
};

struct FilterCase
{
    const char *label;
    QString search;
    // Cases name a category by key, since real ids exist only after seeding; the test maps "tools"
    // to its id and any other key to toys.
    std::optional<const char *> category; // key of the seeded category, none: all
    std::vector<QString> shown;            // sorted
};

void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.label;
}

class CatalogFilter : public CatalogControllerTest, public ::testing::WithParamInterface<FilterCase>
{
};

TEST_P(CatalogFilter, SearchAndCategoryCombine)
{
    const QString tools = category(QStringLiteral("أدوات كهربائية"));
    const QString toys = category(QStringLiteral("ألعاب"));
    product(tools, QStringLiteral("ABC-100"), QStringLiteral("Drill"));
    product(tools, QStringLiteral("XYZ-200"), QStringLiteral("مثقاب صغير"));
    product(toys, QStringLiteral("abc-300"), QStringLiteral("Ball"));
    CatalogController &c = startController();
    ASSERT_EQ(c.totalProducts(), 3);

    const FilterCase &f = GetParam();
    QSignalSpy filtered(&c, &CatalogController::filteredChanged);
    c.search(f.search);
    if (f.category)
        c.selectCategory(QString::fromUtf8(*f.category) == u"tools" ? tools : toys);
    EXPECT_EQ(shownNames(), f.shown);
    EXPECT_EQ(c.filteredCount(), static_cast<int>(f.shown.size()));
    EXPECT_EQ(c.totalProducts(), 3);
    // Hiding any product must announce `filteredChanged` at least once; when all three stay shown,
    // no emission is required.
    if (f.shown.size() != 3) {
        EXPECT_GE(filtered.count(), 1);
    }
    if (f.shown.empty()) {
        // This text is for a filter that matches nothing, distinct from the empty-catalog text
        // checked in `ListsFollowWritesAndArchives`.
        EXPECT_EQ(c.emptyText(), QStringLiteral("لا توجد منتجات تطابق البحث."));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Catalog, CatalogFilter,
    ::testing::Values(
        FilterCase{"everything", QString(), std::nullopt,
                   {QStringLiteral("Ball"), QStringLiteral("Drill"), QStringLiteral("مثقاب صغير")}},
        FilterCase{"spaces_only", QStringLiteral("   "), std::nullopt,
                   {QStringLiteral("Ball"), QStringLiteral("Drill"), QStringLiteral("مثقاب صغير")}},
        FilterCase{"barcode_any_case", QStringLiteral("aBc"), std::nullopt,
                   {QStringLiteral("Ball"), QStringLiteral("Drill")}},
        FilterCase{"trimmed", QStringLiteral("  ABC-1 "), std::nullopt, {QStringLiteral("Drill")}},
        FilterCase{"name", QStringLiteral("drI"), std::nullopt, {QStringLiteral("Drill")}},
        FilterCase{"arabic_name", QStringLiteral("مثقاب"), std::nullopt, {QStringLiteral("مثقاب صغير")}},
        FilterCase{"part_of_category_name", QStringLiteral("كهربا"), std::nullopt,
                   {QStringLiteral("Drill"), QStringLiteral("مثقاب صغير")}},
        FilterCase{"category_only", QString(), "tools", {QStringLiteral("Drill"), QStringLiteral("مثقاب صغير")}},
        FilterCase{"category_and_search", QStringLiteral("abc"), "toys", {QStringLiteral("Ball")}},
        FilterCase{"category_excludes_match", QStringLiteral("ball"), "tools", {}},
        FilterCase{"nothing_matches", QStringLiteral("zzz"), std::nullopt, {}}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(CatalogControllerTest, AllChipClearsTheCategoryOnly)
{
    const QString tools = category(QStringLiteral("Tools"));
    const QString toys = category(QStringLiteral("Toys"));
    product(tools, QStringLiteral("ABC-1"), QStringLiteral("Drill"));
    product(toys, QStringLiteral("ABC-2"), QStringLiteral("Ball"));
    product(toys, QStringLiteral("XYZ-3"), QStringLiteral("Kite"));
    CatalogController &c = startController();

    // The category is chosen by its id as text; empty text is the "all" chip.
    c.selectCategoryText(toys);
    c.search(QStringLiteral("abc"));
    EXPECT_EQ(shownNames(), std::vector<QString>{QStringLiteral("Ball")});
    QSignalSpy selected(&c, &CatalogController::selectedCategoryChanged);
    c.selectCategoryText(QString());
    EXPECT_EQ(selected.count(), 1);
    EXPECT_FALSE(c.selectedCategoryId().has_value());
    EXPECT_EQ(c.searchText(), QStringLiteral("abc"));
    // Clearing the category keeps the search, so "abc" now finds Drill in tools as well.
    EXPECT_EQ(shownNames(), (std::vector<QString>{QStringLiteral("Ball"), QStringLiteral("Drill")}));
    // Setting the same value again announces nothing.
    c.selectCategoryText(QString());
    c.search(QStringLiteral("abc"));
    EXPECT_EQ(selected.count(), 1);
}

TEST_F(CatalogControllerTest, ListsFollowWritesAndArchives)
{
    CatalogController &c = startController();
    EXPECT_EQ(c.totalProducts(), 0);
    EXPECT_EQ(c.emptyText(), QStringLiteral("ابدأ بإضافة قسم ثم أول منتج."));
    EXPECT_TRUE(c.errorText().isEmpty());

    QSignalSpy total(&c, &CatalogController::totalProductsChanged);
    const QString tools = category(QStringLiteral("Tools"));
    const QString drill = product(tools, QStringLiteral("D-1"), QStringLiteral("Drill"));
    product(tools, QStringLiteral("S-1"), QStringLiteral("Saw"));
    ASSERT_TRUE(waitUntil([&] { return c.totalProducts() == 2 && c.totalCategories() == 1; }));
    EXPECT_GE(total.count(), 1);
    const ProductCategoryListModel *categories = c.categoriesModel();
    EXPECT_EQ(categories->data(categories->index(0), ProductCategoryListModel::NameRole), QStringLiteral("Tools"));
    EXPECT_EQ(categories->data(categories->index(0), ProductCategoryListModel::ProductCountRole), 2);
    const CatalogProductListModel *list = c.filteredModel();
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row);
        EXPECT_EQ(list->data(index, CatalogProductListModel::CategoryNameRole), QStringLiteral("Tools"));
        EXPECT_EQ(list->data(index, CatalogProductListModel::PriceMinorRole).toLongLong(), 1250);
        EXPECT_FALSE(list->data(index, CatalogProductListModel::HasPhotoRole).toBool());
    }

    // Archiving drops the product from the total and from its category's product count.
    run(CatalogRepository(database()).archive(drill));
    ASSERT_TRUE(waitUntil([&] { return c.totalProducts() == 1; }));
    EXPECT_EQ(categories->data(categories->index(0), ProductCategoryListModel::ProductCountRole), 1);
    EXPECT_EQ(shownNames(), std::vector<QString>{QStringLiteral("Saw")});

    // A product whose category is archived behind the store's back leaves the list with it.
    m_db->run([](SQLite::Database &db) { db.exec("UPDATE product_categories SET deleted_at = 1"); }).waitForFinished();
    m_db->changes()->notify();
    ASSERT_TRUE(waitUntil([&] { return c.totalProducts() == 0 && c.totalCategories() == 0; }));
    EXPECT_EQ(c.filteredCount(), 0);
}

TEST_F(CatalogControllerTest, FailingProductListShowsItsErrorUntilItReadsAgain)
{
    // With the table renamed, the product read fails; `errorText` shows the product error and
    // loading still ends.
    m_db->run([](SQLite::Database &db) { db.exec("ALTER TABLE catalog_products RENAME TO catalog_products_away"); })
        .waitForFinished();
    CatalogController &c = startController();
    EXPECT_EQ(c.errorText(), QStringLiteral("تعذر تحميل المنتجات"));
    EXPECT_FALSE(c.loading());

    m_db->run([](SQLite::Database &db) { db.exec("ALTER TABLE catalog_products_away RENAME TO catalog_products"); })
        .waitForFinished();
    // Once the table is back, any write that notifies triggers a re-read, and a good product read
    // clears the error.
    category(QStringLiteral("Tools")); // any notifying write makes both lists read again
    // The two lists read again independently: wait for both.
    ASSERT_TRUE(waitUntil([&] { return c.errorText().isEmpty() && c.totalCategories() == 1; }));
}

TEST_F(CatalogControllerTest, WithoutADatabaseBothListsReportTheirErrors)
{
    // A service with no ledger open makes reads fail, and the controller must still finish loading
    // with the error shown.
    ledger::DatabaseService nothingOpen(dataDir());
    CatalogController &c = startController(&nothingOpen);
    EXPECT_EQ(c.errorText(), QStringLiteral("تعذر تحميل المنتجات"));
    EXPECT_FALSE(c.loading());
}

TEST_F(CatalogControllerTest, FollowsASwitchOfTheAccountDatabase)
{
    category(QStringLiteral("Here"));
    CatalogController &c = startController();
    ASSERT_TRUE(waitUntil([&] { return c.totalCategories() == 1; }));

    QTemporaryDir other;
    auto otherDb = run(ledger::AppDatabase::open(other.path(), std::nullopt));
    run(ledger::CatalogDao(otherDb).saveCategory(std::nullopt, QStringLiteral("There")));
    run(ledger::CatalogDao(otherDb).saveCategory(std::nullopt, QStringLiteral("And there")));
    // Attaching a different ledger to the same service must switch the controller's lists to its
    // two categories without a restart.
    database().attach(otherDb, QStringLiteral("someone"));
    ASSERT_TRUE(waitUntil([&] { return c.totalCategories() == 2; }));
    EXPECT_EQ(c.categories().front().name, QStringLiteral("And there"));
    // The controller is closed, the test's own ledger reattached, and only then is the other
    // ledger closed.
    c.close();
    database().attach(m_db, std::nullopt);
    otherDb->closeBlocking();
}

} // namespace
} // namespace marqen::test
