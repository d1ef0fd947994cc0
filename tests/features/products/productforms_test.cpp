// The category dialog, the product form and the archiving of the products screen over a real ledger.
#include "features/products/categorydialogmodel.h"
#include "features/products/productformsession.h"
#include "features/products/productssession.h"
#include "features/products/producttexts.h"

#include "core/documents/productimageservice.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "features/products/catalogrepository.h"
#include "startup/serviceregistry.h"
#include "support/authfixture.h"
#include "support/authtestbackend.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

#include <memory>

namespace marqen::test {
namespace {

using app::CategoryDialogModel;
using app::ProductFormSession;
using app::ProductsSession;

// The one form error expected for every photo that cannot be used: oversized, not an image,
// damaged or missing. It is in Arabic because SetUp asserts the Arabic interface.
const QString kPhotoFailed = QStringLiteral("تعذر قراءة الصورة أو ضغطها؛ جرّب صورة أصغر");

// A fresh profile's ledger, nobody signed in, the interface in Arabic.
class ProductScreensTest : public ::testing::Test
{
protected:
    // Each test gets its own temporary folder as the profile, so ledgers never carry over between
    // tests. The expected texts are Arabic, hence the locale assertion. Notices are cleared so
    // noticesSaying counts only what this test caused.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<AppInstance>(m_dir.path(), BackendEnv::instance().config());
        ASSERT_TRUE(locale().isArabic());
        notices().clearHistory();
    }

    // Each accessor looks the service up in the registry of the running AppInstance, so all of
    // them share one database, notice history and locale.
    ledger::DatabaseService &database() { return m_app->registry().get<ledger::DatabaseService>(); }
    settings::NoticeService &notices() { return m_app->registry().get<settings::NoticeService>(); }
    settings::LocaleService &locale() { return m_app->registry().get<settings::LocaleService>(); }
    // A new repository is built over the same database on every call and returned by value.
    products::CatalogRepository repository() { return products::CatalogRepository(database()); }

    // Every call makes a separate dialog model owned by the test, so QSignalSpy can watch it
    // through get().
    std::unique_ptr<CategoryDialogModel> dialog()
    {
        return std::make_unique<CategoryDialogModel>(database(), locale());
    }
    std::unique_ptr<ProductFormSession> form()
    {
        return std::make_unique<ProductFormSession>(database(), notices(), locale());
    }

    // Creates a category with no id, waits on the task with run and returns the id it yields.
    QString category(const QString &name) { return run(repository().saveCategory(std::nullopt, name)); }

    // Every product gets priceMinor 125050, which the editing test expects back as "1,250.50". The
    // name is built from the barcode, so callers must give each product its own barcode.
    QString product(const QString &categoryId, const QString &barcode, std::optional<QString> photo = std::nullopt)
    {
        ledger::CatalogProductInput input;
        input.categoryId = categoryId;
        input.barcode = barcode;
        input.name = QStringLiteral("منتج ") + barcode;
        input.priceMinor = 125050;
        input.description = QStringLiteral("علبة كرتون");
        input.photo = std::move(photo);
        return run(repository().saveProduct(input));
    }

    // Subscribes through the given watch call and waits for the first list delivered. The returned
    // stream is held in a local so the subscription lives until the read returns. Errors are
    // ignored: if no list arrives, the waitUntil expectation fails and an empty vector comes back.
    template <typename T, typename Watch>
    std::vector<T> read(Watch watch)
    {
        std::optional<std::vector<T>> rows;
        auto stream = watch([&](std::vector<T> r) { rows = std::move(r); }, [](const QString &) {});
        EXPECT_TRUE(waitUntil([&] { return rows.has_value(); }));
        return rows.value_or(std::vector<T>{});
    }

    std::vector<ledger::CatalogProduct> storedProducts()
    {
        const auto repo = repository();
        return read<ledger::CatalogProduct>(
            [&](auto onData, auto onError) { return repo.watchProducts(onData, onError); });
    }

    std::vector<ledger::ProductCategory> storedCategories()
    {
        const auto repo = repository();
        return read<ledger::ProductCategory>(
            [&](auto onData, auto onError) { return repo.watchCategories(onData, onError); });
    }

    // Counts exact matches in the notice history, so a test can prove a message appeared once and
    // not twice.
    int noticesSaying(const QString &message)
    {
        int n = 0;
        for (const auto &notice : notices().history())
            n += notice.message == message ? 1 : 0;
        return n;
    }

    // A file of the test's own under its private folder.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // A file that fails to open only records a failed expectation; the path is still returned.
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Encodes a solid-colour image of the given size as JPEG bytes in memory, with no file
    // involved.
    static QByteArray jpeg(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(0, 132, 91));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return bytes;
    }

    static QString webpBase64()
    {
        // Compresses synchronously with compressNow and base64-encodes the result. Stored photos
        // are compared against this exact string.
        return QString::fromLatin1(documents::ProductImageService::compressNow(jpeg(40, 30)).toBase64());
    }

    // m_dir is declared before m_app, so m_app is destroyed first and the profile folder outlives
    // the app that uses it.
    QTemporaryDir m_dir;
    std::unique_ptr<AppInstance> m_app;
};

// The words of the products pages.

TEST(ProductTextsTable, EveryKeyReadsInBothLanguages)
{
    // Both tables must share the same keys, with no blank value after trimming in either language.
    // text(key, true) must agree with the Arabic table entry for every key.
    const QVariantMap arabic = app::ProductTexts::all(true);
    const QVariantMap english = app::ProductTexts::all(false);
    EXPECT_EQ(arabic.keys(), english.keys());
    for (auto it = arabic.cbegin(); it != arabic.cend(); ++it) {
        EXPECT_FALSE(it.value().toString().trimmed().isEmpty()) << it.key().toStdString();
        EXPECT_FALSE(english.value(it.key()).toString().trimmed().isEmpty()) << it.key().toStdString();
        EXPECT_EQ(app::ProductTexts::text(it.key(), true), it.value().toString());
    }
}

struct CountCase
{
    int count;
    bool arabic;
    const char *text;
};

// The Arabic text keeps the same word after the number for 0, 1 and 12, while the English drops
// the plural s only at 1.
TEST(ProductTextsTable, CountsReadAsAPersonSaysThem)
{
    const CountCase cases[] = {
        {0, true, "0 منتج"},        {1, true, "1 منتج"},           {12, true, "12 منتج"},
        {0, false, "0 products"}, {1, false, "1 product"}, {12, false, "12 products"},
    };
    for (const CountCase &c : cases)
        EXPECT_EQ(app::ProductTexts::countText(c.count, c.arabic), QString::fromUtf8(c.text)) << c.count << c.arabic;
}

TEST(ProductTextsTable, TheArchiveQuestionNamesWhatIsArchived)
{
    // The second argument picks the category wording over the product one, and the third picks the
    // language.
    EXPECT_EQ(app::ProductTexts::archiveQuestion(QStringLiteral("شاي"), false, true),
              QStringLiteral("أرشفة المنتج شاي؟"));
    EXPECT_EQ(app::ProductTexts::archiveQuestion(QStringLiteral("مشروبات"), true, true),
              QStringLiteral("أرشفة القسم مشروبات؟"));
    EXPECT_EQ(app::ProductTexts::archiveQuestion(QStringLiteral("Tea"), false, false),
              QStringLiteral("Archive the product Tea?"));
}

// The category dialog.

struct BlankNameCase
{
    const char *name;
    const char *typed;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const BlankNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class CategoryDialogBlankName : public ProductScreensTest, public ::testing::WithParamInterface<BlankNameCase>
{};

// The spy is attached after reset, so it counts only a close caused by the refused save. The
// category list is read from the ledger to prove nothing was written. setName afterwards must
// clear the error.
TEST_P(CategoryDialogBlankName, SaysTheNameIsRequiredAndWritesNothing)
{
    auto model = dialog();
    model->reset({}, QString::fromUtf8(GetParam().typed));
    QSignalSpy closed(model.get(), &CategoryDialogModel::closeRequested);
    EXPECT_FALSE(run(model->saveTask()));
    EXPECT_EQ(model->error(), QStringLiteral("اسم القسم مطلوب"));
    EXPECT_FALSE(model->saving());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(storedCategories().empty());
    // Typing a name takes the message away.
    model->setName(QStringLiteral("مشروبات"));
    EXPECT_TRUE(model->error().isEmpty());
}

// The last argument names each instance after its case, for example
// Names/CategoryDialogBlankName.Spaces/….
INSTANTIATE_TEST_SUITE_P(Names, CategoryDialogBlankName,
                         ::testing::Values(BlankNameCase{"Empty", ""}, BlankNameCase{"Spaces", "   "},
                                           BlankNameCase{"TabsAndNewline", "\t\n "}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProductScreensTest, CategoryDialogCreatesRenamesAndClosesOnlyOnSuccess)
{
    auto model = dialog();
    model->reset({}, {});
    EXPECT_FALSE(model->editing());
    EXPECT_EQ(model->title(), QStringLiteral("قسم جديد"));
    // At most 100 characters are kept.
    model->setName(QStringLiteral("  ") + QString(120, QChar(u'ق')));
    EXPECT_EQ(model->name().size(), 100);
    // Typed with surrounding spaces; the stored name checked below has none, so the save trims it.
    model->setName(QStringLiteral("  مشروبات  "));
    QSignalSpy closed(model.get(), &CategoryDialogModel::closeRequested);
    // A second press while the first write runs is ignored.
    QCoro::Task<bool> first = model->saveTask();
    EXPECT_TRUE(model->saving());
    EXPECT_FALSE(run(model->saveTask()));
    EXPECT_TRUE(run(std::move(first)));
    EXPECT_EQ(closed.count(), 1);
    std::vector<ledger::ProductCategory> categories = storedCategories();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].name, QStringLiteral("مشروبات"));

    // reset with an id switches the dialog to editing, with the title and name filled in. Saving
    // still leaves one category, now holding the new name, so the save renames instead of adding.
    model->reset(categories[0].id, categories[0].name);
    EXPECT_TRUE(model->editing());
    EXPECT_EQ(model->title(), QStringLiteral("تعديل القسم"));
    EXPECT_EQ(model->name(), QStringLiteral("مشروبات"));
    model->setName(QStringLiteral("مشروبات باردة"));
    EXPECT_TRUE(run(model->saveTask()));
    categories = storedCategories();
    ASSERT_EQ(categories.size(), 1u);
    EXPECT_EQ(categories[0].name, QStringLiteral("مشروبات باردة"));
}

TEST_F(ProductScreensTest, CategoryDialogStaysOpenWhenTheNameIsTaken)
{
    category(QStringLiteral("Drinks"));
    auto model = dialog();
    // The typed name differs from the stored one only in letter case, and the save is still
    // refused.
    model->reset({}, QStringLiteral("drinks"));
    QSignalSpy closed(model.get(), &CategoryDialogModel::closeRequested);
    EXPECT_FALSE(run(model->saveTask()));
    EXPECT_EQ(model->error(), QStringLiteral("تعذر الحفظ؛ قد يوجد قسم بنفس الاسم"));
    // The buttons come back.
    EXPECT_FALSE(model->saving());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(storedCategories().size(), 1u);
}

// The product form.

TEST_F(ProductScreensTest, WithoutCategoriesTheFormCannotBeSaved)
{
    auto session = form();
    // No categories and no product: the hint points to the categories screen and the list of names
    // is empty.
    session->begin(std::vector<ledger::ProductCategory>{}, std::nullopt);
    EXPECT_EQ(session->categoryHint(), QStringLiteral("أنشئ قسمًا من إدارة الأقسام أولًا"));
    EXPECT_TRUE(session->categoryNames().isEmpty());
    session->setName(QStringLiteral("شاي"));
    session->setBarcode(QStringLiteral("6221000000011"));
    session->setPrice(QStringLiteral("25"));
    // A choice beyond the list stays none.
    session->setCategoryIndex(0);
    EXPECT_EQ(session->categoryIndex(), -1);
    QSignalSpy closed(session.get(), &ProductFormSession::closeRequested);
    // Name, barcode and price are valid, so only the category message appears. No close is
    // requested and no product is stored.
    EXPECT_FALSE(run(session->saveTask()));
    EXPECT_EQ(session->categoryError(), QStringLiteral("أضف قسمًا ثم اختاره للمنتج"));
    EXPECT_TRUE(session->nameError().isEmpty());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(storedProducts().empty());
}

struct FieldCase
{
    const char *name;
    const char *productName;
    const char *barcode;
    const char *price;
    const char *nameError;
    const char *barcodeError;
    const char *priceError;
};

void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProductFormFields : public ProductScreensTest, public ::testing::WithParamInterface<FieldCase>
{};

TEST_P(ProductFormFields, EachRefusalShowsUnderItsFieldAndWritesNothing)
{
    const FieldCase &c = GetParam();
    const QString drinks = category(QStringLiteral("مشروبات"));
    auto session = form();
    // One category is offered and chosen, so categoryError must stay empty in every case and only
    // the three fields under test can fail.
    session->begin({{drinks, QStringLiteral("مشروبات")}}, std::nullopt);
    EXPECT_EQ(session->categoryHint(), QStringLiteral("اختر القسم"));
    session->setCategoryIndex(0);
    session->setName(QString::fromUtf8(c.productName));
    session->setBarcode(QString::fromUtf8(c.barcode));
    session->setPrice(QString::fromUtf8(c.price));
    EXPECT_FALSE(run(session->saveTask()));
    EXPECT_EQ(session->nameError(), QString::fromUtf8(c.nameError));
    EXPECT_EQ(session->barcodeError(), QString::fromUtf8(c.barcodeError));
    EXPECT_EQ(session->priceError(), QString::fromUtf8(c.priceError));
    EXPECT_TRUE(session->categoryError().isEmpty());
    EXPECT_TRUE(storedProducts().empty());
}

// ThreeDecimals shows "1.005" is refused even though it reads as a number. WordsForPrice shows a
// price written in Arabic words is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Fields, ProductFormFields,
    ::testing::Values(FieldCase{"BlankName", "  ", "622100", "10", "اكتب اسم المنتج", "", ""},
                      FieldCase{"BlankBarcode", "شاي", " ", "10", "", "الباركود مطلوب", ""},
                      FieldCase{"NegativePrice", "شاي", "622100", "-1", "", "", "اكتب سعرًا صحيحًا"},
                      FieldCase{"ThreeDecimals", "شاي", "622100", "1.005", "", "", "اكتب سعرًا صحيحًا"},
                      FieldCase{"WordsForPrice", "شاي", "622100", "عشرة", "", "", "اكتب سعرًا صحيحًا"},
                      FieldCase{"AllWrong", "", "", "", "اكتب اسم المنتج", "الباركود مطلوب", "اكتب سعرًا صحيحًا"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ProductScreensTest, ADoubleSaveWritesOneProduct)
{
    const QString drinks = category(QStringLiteral("مشروبات"));
    auto session = form();
    session->begin({{drinks, QStringLiteral("مشروبات")}}, std::nullopt);
    EXPECT_FALSE(session->editing());
    EXPECT_EQ(session->title(), QStringLiteral("منتج جديد"));
    session->setCategoryIndex(0);
    session->setName(QStringLiteral("شاي أخضر"));
    session->setBarcode(QStringLiteral("6221000000011"));
    // A price in Arabic-Indic digits with the Arabic decimal mark is stored as 1250 minor units.
    session->setPrice(QStringLiteral("١٢٫٥٠"));
    session->setDescription(QStringLiteral("  علبة 25 كيس  "));
    QSignalSpy closed(session.get(), &ProductFormSession::closeRequested);
    // save() starts the write without waiting, as a button press would. The second press comes
    // while saving() is true and must not start a second write.
    session->save();
    EXPECT_TRUE(session->saving());
    EXPECT_EQ(session->saveLabel(), QStringLiteral("جارٍ الحفظ…"));
    session->save();
    // Waiting on the close alone could pass before a queued second write ran, hence the extra
    // event processing before counting.
    ASSERT_TRUE(waitUntil([&] { return closed.count() > 0; }));
    // Whatever else was queued has run by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
    // Exactly one success notice, matching one stored product. The description is stored trimmed,
    // and a product with no photo stores nullopt.
    EXPECT_EQ(noticesSaying(QStringLiteral("تم حفظ المنتج على هذا الجهاز")), 1);
    const auto stored = storedProducts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, QStringLiteral("شاي أخضر"));
    EXPECT_EQ(stored[0].priceMinor, 1250);
    EXPECT_EQ(stored[0].description, std::optional(QStringLiteral("علبة 25 كيس")));
    EXPECT_EQ(stored[0].photo, std::nullopt);
}

TEST_F(ProductScreensTest, EditingFillsTheFieldsWithThePriceWithoutItsSymbol)
{
    // drinks sorts before snacks by name, so categoryIndex 1 below proves the product's own
    // category was selected and not just the first one.
    const QString drinks = category(QStringLiteral("مشروبات"));
    const QString snacks = category(QStringLiteral("مقرمشات"));
    const QString photo = webpBase64();
    const QString id = product(snacks, QStringLiteral("6221000000028"), photo);
    // The screen's controller reads products and categories asynchronously. begin(controller, id)
    // takes both from it at that moment, so the test waits until both totals are read.
    ProductsSession screen(database(), notices(), locale());
    ASSERT_TRUE(waitUntil(
        [&] { return screen.controller()->totalProducts() == 1 && screen.controller()->totalCategories() == 2; }));

    auto session = form();
    session->begin(screen.controller(), id);
    EXPECT_TRUE(session->editing());
    EXPECT_EQ(session->title(), QStringLiteral("تعديل المنتج"));
    EXPECT_EQ(session->name(), QStringLiteral("منتج 6221000000028"));
    EXPECT_EQ(session->barcode(), QStringLiteral("6221000000028"));
    // The stored 125050 is shown as "1,250.50": grouped, two decimals and no currency symbol.
    // Saving untouched must read that text back to 125050.
    EXPECT_EQ(session->price(), QStringLiteral("1,250.50"));
    EXPECT_EQ(session->description(), QStringLiteral("علبة كرتون"));
    // Categories in name order: مشروبات, مقرمشات.
    EXPECT_EQ(session->categoryNames(), (QStringList{QStringLiteral("مشروبات"), QStringLiteral("مقرمشات")}));
    EXPECT_EQ(session->categoryIndex(), 1);
    EXPECT_EQ(session->photo(), photo);
    EXPECT_TRUE(session->hasPhoto());
    (void)drinks;

    // Saved untouched, the product reads as before, price included.
    EXPECT_TRUE(run(session->saveTask()));
    const auto stored = storedProducts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].id, id);
    EXPECT_EQ(stored[0].priceMinor, 125050);
    EXPECT_EQ(stored[0].categoryId, snacks);
    EXPECT_EQ(stored[0].photo, std::optional(photo));
}

TEST_F(ProductScreensTest, RemovingThePhotoAndSavingClearsTheStoredPhoto)
{
    const QString drinks = category(QStringLiteral("مشروبات"));
    const QString id = product(drinks, QStringLiteral("6221000000035"), webpBase64());
    ProductsSession screen(database(), notices(), locale());
    // Both lists read: the form opens over the categories of that moment.
    ASSERT_TRUE(waitUntil(
        [&] { return screen.controller()->totalProducts() == 1 && screen.controller()->totalCategories() == 1; }));
    auto session = form();
    session->begin(screen.controller(), id);
    ASSERT_TRUE(session->hasPhoto());
    // After removePhoto the saved product holds nullopt, not an empty string.
    session->removePhoto();
    EXPECT_FALSE(session->hasPhoto());
    EXPECT_TRUE(run(session->saveTask()));
    const auto stored = storedProducts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].photo, std::nullopt);
}

TEST_F(ProductScreensTest, AProductWhoseCategoryIsNotListedYetKeepsItsCategory)
{
    const QString snacks = category(QStringLiteral("مقرمشات"));
    ledger::CatalogProduct product;
    product.id = QStringLiteral("p-1");
    product.categoryId = snacks;
    product.categoryName = QStringLiteral("مقرمشات");
    product.barcode = QStringLiteral("6221000000097");
    product.name = QStringLiteral("شيبسي");
    product.priceMinor = 500;
    auto session = form();
    // The product's category is missing from the empty list passed in. The form still lists that
    // category's name alone at index 0, so saving would keep it. 500 minor units show as "5.00".
    session->begin(std::vector<ledger::ProductCategory>{}, product);
    EXPECT_EQ(session->categoryNames(), QStringList{QStringLiteral("مقرمشات")});
    EXPECT_EQ(session->categoryIndex(), 0);
    EXPECT_EQ(session->price(), QStringLiteral("5.00"));
}

TEST_F(ProductScreensTest, ATakenBarcodeKeepsTheFormOpenWithItsMessage)
{
    const QString drinks = category(QStringLiteral("مشروبات"));
    product(drinks, QStringLiteral("6221000000042"));
    auto session = form();
    session->begin({{drinks, QStringLiteral("مشروبات")}}, std::nullopt);
    session->setCategoryIndex(0);
    session->setName(QStringLiteral("منتج آخر"));
    session->setBarcode(QStringLiteral("6221000000042"));
    session->setPrice(QStringLiteral("3"));
    QSignalSpy closed(session.get(), &ProductFormSession::closeRequested);
    // Every field passes validation, so the refusal comes from the write. formError shows the
    // barcode message, saving drops back to false, and no close or success notice happens. The
    // ledger still holds only the first product.
    EXPECT_FALSE(run(session->saveTask()));
    EXPECT_EQ(session->formError(), QStringLiteral("تعذر حفظ المنتج؛ تأكد أن الباركود غير مستخدم لمنتج آخر"));
    EXPECT_FALSE(session->saving());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(noticesSaying(QStringLiteral("تم حفظ المنتج على هذا الجهاز")), 0);
    EXPECT_EQ(storedProducts().size(), 1u);
}

TEST_F(ProductScreensTest, APickedPhotoIsCompressedOffTheWindowThreadAndSaved)
{
    const QString drinks = category(QStringLiteral("مشروبات"));
    auto session = form();
    session->begin({{drinks, QStringLiteral("مشروبات")}}, std::nullopt);
    const QString path = writeFile(QStringLiteral("shelf.jpg"), jpeg(1600, 1200));
    // The pick is started but not awaited. processingPhoto, busy and the busy label are already
    // set before the compression finishes.
    QCoro::Task<bool> picking = session->pickPhotoTask(path);
    // While the worker compresses, the form waits and says so.
    EXPECT_TRUE(session->processingPhoto());
    EXPECT_TRUE(session->busy());
    EXPECT_EQ(session->pickPhotoLabel(), QStringLiteral("جارٍ ضغط الصورة…"));
    session->setCategoryIndex(0);
    session->setName(QStringLiteral("رف"));
    session->setBarcode(QStringLiteral("6221000000059"));
    session->setPrice(QStringLiteral("40"));
    // A save attempted while the photo is still being processed returns false and writes nothing.
    EXPECT_FALSE(run(session->saveTask()));
    EXPECT_TRUE(run(std::move(picking)));
    EXPECT_FALSE(session->processingPhoto());
    EXPECT_EQ(session->pickPhotoLabel(), QStringLiteral("اختيار صورة"));
    EXPECT_TRUE(session->formError().isEmpty());
    const QByteArray webp = QByteArray::fromBase64(session->photo().toLatin1());
    EXPECT_EQ(documents::ProductImageService::sniffFormat(webp), documents::ProductImageService::ImageFormat::Webp);
    // The 1600×1200 JPEG comes back as WebP at 960×720: both sides scaled by 0.6, keeping 4:3.
    EXPECT_EQ(QImage::fromData(webp).size(), QSize(960, 720));
    EXPECT_TRUE(storedProducts().empty());

    // Once processing ends, the same form saves, and the stored photo is the form's base64 string
    // unchanged.
    EXPECT_TRUE(run(session->saveTask()));
    const auto stored = storedProducts();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].photo, std::optional(session->photo()));
}

struct BadPhotoCase
{
    // Names the case in test output through PrintTo.
    const char *name;
    // nullptr means the path names a file that is never written.
    const char *file;
    // Bytes of the file: a text, or this many bytes of a real JPEG padded out.
    const char *text;
    // Zero bytes are appended until the file is exactly this size; 0 leaves the bytes as they are.
    qsizetype paddedTo;
};

void PrintTo(const BadPhotoCase &c, std::ostream *os)
{
    *os << c.name;
}

class ProductFormBadPhoto : public ProductScreensTest, public ::testing::WithParamInterface<BadPhotoCase>
{};

TEST_P(ProductFormBadPhoto, SetsTheFormErrorAndKeepsThePhotoItHad)
{
    // The edited product already has a photo, so the test can show a failed pick leaves that photo
    // in place.
    const BadPhotoCase &c = GetParam();
    const QString drinks = category(QStringLiteral("مشروبات"));
    const QString photo = webpBase64();
    const QString id = product(drinks, QStringLiteral("6221000000066"), photo);
    ProductsSession screen(database(), notices(), locale());
    ASSERT_TRUE(waitUntil([&] { return screen.controller()->totalProducts() == 1; }));
    auto session = form();
    session->begin(screen.controller(), id);

    // Without text, a real 64×64 JPEG is used. Padding it to 10485761 bytes makes it 10×1024×1024
    // + 1, one byte over 10 MiB.
    QByteArray bytes = c.text ? QByteArray(c.text) : jpeg(64, 64);
    if (c.paddedTo > 0)
        bytes.append(QByteArray(c.paddedTo - bytes.size(), '\0'));
    const QString path =
        c.file ? writeFile(QString::fromUtf8(c.file), bytes) : m_dir.filePath(QStringLiteral("gone.jpg"));
    // Every bad file gives the same formError, ends processing and keeps the earlier photo.
    EXPECT_FALSE(run(session->pickPhotoTask(path)));
    EXPECT_EQ(session->formError(), kPhotoFailed);
    EXPECT_FALSE(session->processingPhoto());
    EXPECT_EQ(session->photo(), photo);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ProductFormBadPhoto,
    ::testing::Values(BadPhotoCase{"OneByteOverTenMebibytes", "big.jpg", nullptr, 10485761},
                      BadPhotoCase{"TextFile", "notes.jpg", "not a picture at all", 0},
                      BadPhotoCase{"DamagedJpeg", "cut.jpg", "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01", 0},
                      BadPhotoCase{"MissingFile", nullptr, nullptr, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Photos can be picked before any category exists. A successful pick clears the earlier photo
// error instead of leaving it beside the new photo.
TEST_F(ProductScreensTest, AGoodPhotoAfterABadOneClearsThePhotoMessage)
{
    auto session = form();
    session->begin(std::vector<ledger::ProductCategory>{}, std::nullopt);
    EXPECT_FALSE(run(session->pickPhotoTask(writeFile(QStringLiteral("a.txt"), "text"))));
    EXPECT_EQ(session->formError(), kPhotoFailed);
    EXPECT_TRUE(run(session->pickPhotoTask(writeFile(QStringLiteral("b.jpg"), jpeg(50, 50)))));
    EXPECT_TRUE(session->formError().isEmpty());
    EXPECT_TRUE(session->hasPhoto());
}

// Archiving from the products screen and the categories page.

TEST_F(ProductScreensTest, ArchivingAProductSaysItIsDone)
{
    const QString drinks = category(QStringLiteral("مشروبات"));
    const QString id = product(drinks, QStringLiteral("6221000000073"));
    ProductsSession screen(database(), notices(), locale());
    // The second argument false marks an id as a product. The controller's total drops to 0 once
    // the archive reaches the watched list.
    EXPECT_TRUE(run(screen.archiveTask(id, false)));
    EXPECT_EQ(noticesSaying(QStringLiteral("تمت أرشفة المنتج")), 1);
    EXPECT_TRUE(waitUntil([&] { return screen.controller()->totalProducts() == 0; }));
    // Archived once, it cannot be archived again.
    EXPECT_FALSE(run(screen.archiveTask(id, false)));
    EXPECT_EQ(noticesSaying(QStringLiteral("تعذر أرشفة المنتج")), 1);
}

TEST_F(ProductScreensTest, ACategoryWithProductsIsNotArchivedAndTheNoticeSaysWhy)
{
    const QString drinks = category(QStringLiteral("مشروبات"));
    const QString id = product(drinks, QStringLiteral("6221000000080"));
    ProductsSession screen(database(), notices(), locale());
    // While the category still has a product, archiving it fails with a notice giving the reason,
    // and the category stays stored. Once its product is archived, the category can be archived,
    // and it no longer appears in the category list.
    EXPECT_FALSE(run(screen.archiveTask(drinks, true)));
    EXPECT_EQ(noticesSaying(QStringLiteral("انقل أو أرشف منتجات القسم قبل أرشفته")), 1);
    EXPECT_EQ(storedCategories().size(), 1u);

    ASSERT_TRUE(run(screen.archiveTask(id, false)));
    EXPECT_TRUE(run(screen.archiveTask(drinks, true)));
    EXPECT_TRUE(storedCategories().empty());
}

} // namespace
} // namespace marqen::test
