// The products tab on the program's window: the grid's columns by width, the header's buttons, the card menu and
// the pages opened over the tab.
#include "app/approot.h"
#include "core/documents/productimageservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/themeservice.h"
#include "core/ledger/databaseservice.h"
#include "features/products/catalogrepository.h"
#include "startup/serviceregistry.h"
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"
#include "support/windowfixture.h"

#include <QBuffer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <set>

namespace marqen::test {
namespace {

// perRow is the number of distinct card x positions expected at that window width.
struct GridCase
{
    const char *name;
    int windowWidth;
    int perRow;
};

void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << c.name;
}

// A signed-up account with one category of three products.
class ProductsWindowTest : public WindowFixture
{
protected:
    // If the base fixture failed fatally there is no window to sign up into, so SetUp stops.
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A unique email gives each test a fresh account.
        m_app->signUpNew(uniqueEmail(QStringLiteral("products")));
        products::CatalogRepository repository(m_app->registry().get<ledger::DatabaseService>());
        m_category = run(repository.saveCategory(std::nullopt, QStringLiteral("مشروبات")));
        const QString &drinks = m_category;
        for (int i = 0; i < 3; ++i) {
            ledger::CatalogProductInput p;
            p.categoryId = drinks;
            // With i from 0 to 2 the barcodes are 622100, 622101 and 622102, so none collide. Each
            // product's price of 1250 shows as "12.50" in the form.
            p.barcode = QStringLiteral("62210%1").arg(i);
            p.name = QStringLiteral("منتج %1").arg(i);
            p.priceMinor = 1250;
            // The first product has a photo.
            if (i == 0)
                p.photo = photo();
            // Collects each product's id.
            m_products << run(repository.saveProduct(p));
        }
    }

    static QString photo()
    {
        // Like the form tests' photo, but 120×90, compressed synchronously and stored as base64.
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(QColor(0, 132, 91));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return QString::fromLatin1(documents::ProductImageService::compressNow(jpeg).toBase64());
    }

    // Every test opens the window on the products route at the given size.
    void open(QSize size) { WindowFixture::open(QStringLiteral("/products"), {}, size); }

    QString m_category;
    QStringList m_products;
};

class ProductsGridTest : public ProductsWindowTest, public ::testing::WithParamInterface<GridCase>
{};

TEST_P(ProductsGridTest, CardsPerRowFollowTheWidth)
{
    const GridCase &c = GetParam();
    open(QSize(c.windowWidth, 900));
    QList<QQuickItem *> cards;
    // The assignment inside the wait keeps the latest list of three cards for the layout check.
    ASSERT_TRUE(waitUntil([&] { return (cards = shownItems(QStringLiteral("productCard"))).size() == 3; }));
    // Let the grid lay the cards out before reading their places.
    ASSERT_TRUE(waitUntil([&] {
        std::set<qreal> xs;
        for (QQuickItem *card : cards)
            xs.insert(card->x());
        return int(xs.size()) == c.perRow;
    })) << "cards per row differ from " << c.perRow;
}

INSTANTIATE_TEST_SUITE_P(Widths, ProductsGridTest,
                         ::testing::Values(GridCase{"Window800", 800, 2}, GridCase{"Window500", 500, 1},
                                           GridCase{"Window1600", 1600, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

// Buttons are pressed by invoking their clicked signal. The count reads "3 منتج" because all three
// products belong to the single category, so the empty state must not show.
TEST_F(ProductsWindowTest, ManageCategoriesOpensThePageOverTheTabOnTheSameCatalog)
{
    open(QSize(1280, 800));
    QQuickItem *manage = shown(QStringLiteral("manageCategories"));
    ASSERT_NE(manage, nullptr);
    EXPECT_EQ(manage->property("label").toString(), QStringLiteral("إدارة الأقسام"));
    QMetaObject::invokeMethod(manage, "clicked");
    ASSERT_NE(shown(QStringLiteral("categoriesPage")), nullptr);
    QQuickItem *count = shown(QStringLiteral("categoryCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->property("text").toString(), QStringLiteral("3 منتج"));
    EXPECT_TRUE(shownItems(QStringLiteral("categoriesEmpty")).isEmpty());
    grab(QStringLiteral("categories-page"));

    // The edit button opens the dialog filled with the name, its field focused.
    QMetaObject::invokeMethod(shown(QStringLiteral("editCategory")), "clicked");
    QQuickItem *field = shown(QStringLiteral("categoryNameField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("مشروبات"));
    EXPECT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    grab(QStringLiteral("category-dialog"));
    QMetaObject::invokeMethod(shown(QStringLiteral("categoryCancel")), "clicked");
    EXPECT_TRUE(waitUntil([&] { return shownItems(QStringLiteral("categoryNameField")).isEmpty(); }));

    // Going back removes the page and leaves the tab's three cards.
    QMetaObject::invokeMethod(shown(QStringLiteral("categoriesBack")), "clicked");
    EXPECT_TRUE(waitUntil([&] { return shownItems(QStringLiteral("categoriesPage")).isEmpty(); }));
    EXPECT_EQ(shownItems(QStringLiteral("productCard")).size(), 3);
}

// collect searches inside one card only, so exactly one menu button must belong to it. Its edit
// action opens the form for that card's name, with price "12.50" from 1250 minor units.
TEST_F(ProductsWindowTest, EachCardsMenuOpensTheFormForItsProduct)
{
    open(QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return shownItems(QStringLiteral("productCard")).size() == 3; }));
    const QList<QQuickItem *> cards = shownItems(QStringLiteral("productCard"));
    int withPhoto = 0;
    for (QQuickItem *card : cards) {
        const QString cardName = card->property("name").toString();
        const bool hasPhoto = card->property("hasPhoto").toBool();
        withPhoto += hasPhoto ? 1 : 0;
        QList<QQuickItem *> menuButtons;
        collect(card, QStringLiteral("productMenuButton"), menuButtons);
        ASSERT_EQ(menuButtons.size(), 1) << cardName.toStdString();
        QMetaObject::invokeMethod(menuButtons[0], "clicked");
        QQuickItem *edit = shown(QStringLiteral("productMenuEdit"));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->property("text").toString(), QStringLiteral("تعديل المنتج"));
        QMetaObject::invokeMethod(edit, "triggered");
        QQuickItem *form = shown(QStringLiteral("productFormPage"));
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->property("title").toString(), QStringLiteral("تعديل المنتج"));
        QQuickItem *name = shown(QStringLiteral("productNameField"));
        QQuickItem *price = shown(QStringLiteral("productPriceField"));
        ASSERT_TRUE(name && price);
        EXPECT_EQ(name->property("text").toString(), cardName);
        // The price to edit, without the currency symbol.
        EXPECT_EQ(price->property("text").toString(), QStringLiteral("12.50"));
        // The preview and its remove button come with a photo only.
        EXPECT_EQ(!shownItems(QStringLiteral("productPhotoPreview")).isEmpty(), hasPhoto) << cardName.toStdString();
        EXPECT_EQ(!shownItems(QStringLiteral("removeProductPhoto")).isEmpty(), hasPhoto) << cardName.toStdString();
        if (hasPhoto)
            grab(QStringLiteral("product-form-edit"));
        // The form is closed and awaited before the next card; otherwise shown could find the
        // previous form.
        QMetaObject::invokeMethod(shown(QStringLiteral("productFormCancel")), "clicked");
        ASSERT_TRUE(waitUntil([&] { return shownItems(QStringLiteral("productFormPage")).isEmpty(); }));
    }
    EXPECT_EQ(withPhoto, 1);
}

TEST_F(ProductsWindowTest, NewProductOpensAnEmptyFormWithTheCurrentCategories)
{
    // A phone-sized window.
    open(QSize(390, 844));
    // Once the catalog is read.
    ASSERT_TRUE(waitUntil([&] { return shownItems(QStringLiteral("productCard")).size() == 3; }));
    QQuickItem *button = shown(QStringLiteral("newProduct"));
    ASSERT_NE(button, nullptr);
    QMetaObject::invokeMethod(button, "clicked");
    QQuickItem *form = shown(QStringLiteral("productFormPage"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->property("title").toString(), QStringLiteral("منتج جديد"));
    QQuickItem *box = shown(QStringLiteral("productCategoryBox"));
    ASSERT_NE(box, nullptr);
    // The box offers the one category, with the choose-a-category hint showing and no choice made.
    EXPECT_EQ(box->property("count").toInt(), 1);
    EXPECT_EQ(box->property("displayText").toString(), QStringLiteral("اختر القسم"));
    EXPECT_TRUE(shown(QStringLiteral("productNameField"))->property("text").toString().isEmpty());
    grab(QStringLiteral("product-form-new-narrow"));
}

TEST_F(ProductsWindowTest, ArchivingAsksFirstAndOnlyYesArchives)
{
    open(QSize(1280, 800));
    ASSERT_TRUE(waitUntil([&] { return shownItems(QStringLiteral("productCard")).size() == 3; }));
    // Opens the first menu button found and triggers its archive action. A null action is
    // reported, and the question item is returned.
    const auto askOnFirstCard = [&] {
        QMetaObject::invokeMethod(shown(QStringLiteral("productMenuButton")), "clicked");
        QQuickItem *archive = shown(QStringLiteral("productMenuArchive"));
        EXPECT_NE(archive, nullptr);
        if (archive)
            QMetaObject::invokeMethod(archive, "triggered");
        return shown(QStringLiteral("archiveQuestion"));
    };
    const QString firstName = shownItems(QStringLiteral("productCard")).value(0)->property("name").toString();
    QQuickItem *question = askOnFirstCard();
    ASSERT_NE(question, nullptr);
    // The question names the card being archived, in the Arabic product wording.
    EXPECT_EQ(question->property("text").toString(), QStringLiteral("أرشفة المنتج ") + firstName + QStringLiteral("؟"));
    grab(QStringLiteral("archive-confirmation"));
    QMetaObject::invokeMethod(shown(QStringLiteral("archiveCancel")), "clicked");
    EXPECT_TRUE(waitUntil([&] { return shownItems(QStringLiteral("archiveQuestion")).isEmpty(); }));
    // A "no" leaves every card.
    settle(300);
    EXPECT_EQ(shownItems(QStringLiteral("productCard")).size(), 3);

    ASSERT_NE(askOnFirstCard(), nullptr);
    // Confirming removes one card, and none left carries the archived card's name.
    QMetaObject::invokeMethod(shown(QStringLiteral("archiveConfirm")), "clicked");
    EXPECT_TRUE(waitUntil([&] { return shownItems(QStringLiteral("productCard")).size() == 2; }));
    for (QQuickItem *card : shownItems(QStringLiteral("productCard")))
        EXPECT_NE(card->property("name").toString(), firstName);
}

} // namespace
} // namespace marqen::test
