/*
 * Tests CatalogDao, which saves and archives product categories and catalog products, against a
 * fresh ledger for each test. Parameterised suites feed tables of cases into a single body each:
 * field limits, case-insensitive uniqueness among live rows, refusals of missing or archived
 * targets, and rollback when the outbox insert fails. Every refused write must leave
 * catalogState() unchanged and emit no changed signal. Accepted writes are checked for their
 * stored values, exactly one sync_outbox row each with its JSON payload, version counts, and the
 * order and contents of the watched category and product lists.
 */
#include "core/ledger/catalogdao.h"
#include "core/ledger/localquerychanges.h"
#include "core/base/errors.h"
#include "support/testsupport.h"

#include <QSignalSpy>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <ostream>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>

namespace marqen::test {
namespace {

using ledger::CatalogDao;
using ledger::CatalogProduct;
using ledger::CatalogProductInput;
using ledger::ProductCategory;
using nlohmann::ordered_json;

// These are the exact refusal messages CatalogDao must produce. The tests compare whole strings,
// so any change to the wording in the store must be mirrored here.
const QString kCategoryName = QStringLiteral("اسم القسم مطلوب وبحد أقصى 100 حرف");
const QString kProductFields = QStringLiteral("راجع اسم المنتج والباركود والسعر");
const QString kDescription = QStringLiteral("الوصف أطول من 2000 حرف");
const QString kPhoto = QStringLiteral("الصورة يجب أن تكون WebP مضغوطة");

// Bytes with the RIFF/WEBP header the store checks, padded to `size`.
QByteArray webpLike(qsizetype size, const char *fourCc = "WEBP")
{
    // The header is "RIFF", four zero size bytes and the four-letter code, 12 bytes in all, padded
    // with 0x01 up to size. left(size) also cuts below the header: webpLike(11) gives "RIFF", four
    // zero bytes and "WEB". The std::max stops the pad from going negative.
    QByteArray bytes("RIFF\x00\x00\x00\x00", 8);
    bytes.append(fourCc);
    bytes.append(QByteArray(std::max<qsizetype>(0, size - bytes.size()), '\x01'));
    return bytes.left(size);
}

QString base64(const QByteArray &bytes)
{
    // Base64 output is plain ASCII, so Latin-1 decoding is exact.
    return QString::fromLatin1(bytes.toBase64());
}

class CatalogDaoTest : public LedgerTest
{
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Each test gets its own CatalogDao over the fixture's database.
        dao = std::make_unique<CatalogDao>(m_db);
    }

    QString category(const QString &name = QStringLiteral("أدوات"))
    {
        // Saving with no id creates a category and returns its new id. run rethrows any refusal,
        // so setup fails loudly.
        return run(dao->saveCategory(std::nullopt, name));
    }

    CatalogProductInput product(const QString &categoryId, const QString &barcode = QStringLiteral("6221000000017"))
    {
        // A product input that passes every check; without an id, saving it creates a new product.
        CatalogProductInput p;
        p.categoryId = categoryId;
        p.barcode = barcode;
        p.name = QStringLiteral("شاحن سريع");
        p.priceMinor = 15000;
        return p;
    }

    // The message of the exception the task ends with; fails the test when it succeeds.
    template <typename T>
    std::string refusal(QCoro::Task<T> task)
    {
        // Returns the exception text. If the write was accepted, it records a failure and returns
        // an empty string, which matches none of the expected messages, so the caller's comparison
        // also fails.
        try {
            run(std::move(task));
        } catch (const std::exception &e) {
            return e.what();
        }
        ADD_FAILURE() << "the write was accepted";
        return {};
    }

    // Everything a catalog write can touch, as one text.
    std::string catalogState()
    {
        // Joins every catalog column a write can change, plus the outbox row count, into one
        // string. IFNULL turns an empty table, where group_concat gives NULL, into an empty
        // string, and turns NULL fields into "-". Comparing the string before and after a refused
        // write catches any partial change.
        return scalar("SELECT (SELECT IFNULL(group_concat(id || '|' || name || '|' || version || '|' || "
                      "IFNULL(deleted_at, '-'), ';'), '') FROM product_categories) || '#' || "
                      "(SELECT IFNULL(group_concat(id || '|' || barcode || '|' || name || '|' || price_minor || '|' || "
                      "IFNULL(image_webp, '-') || '|' || IFNULL(description, '-') || '|' || category_id || '|' || "
                      "version || '|' || IFNULL(deleted_at, '-'), ';'), '') FROM catalog_products) || '#' || "
                      "(SELECT COUNT(*) FROM sync_outbox)");
    }

    std::vector<ordered_json> outbox()
    {
        return m_db
            ->run([](SQLite::Database &c) {
                std::vector<ordered_json> rows;
                // ORDER BY rowid returns the outbox rows in the order the writes made them.
                SQLite::Statement s(c, "SELECT entity_type, operation_type, entity_id, payload_json, status, "
                                       "workspace_id, base_version FROM sync_outbox ORDER BY rowid");
                while (s.executeStep()) {
                    rows.push_back({{"entity_type", s.getColumn(0).getString()},
                                    {"operation_type", s.getColumn(1).getString()},
                                    {"entity_id", s.getColumn(2).getString()},
                                    {"payload", s.getColumn(3).getString()},
                                    {"status", s.getColumn(4).getString()},
                                    {"workspace_id", s.getColumn(5).getString()},
                                    {"base_version", s.getColumn(6).getInt64()}});
                }
                return rows;
            })
            .result();
    }

    std::unique_ptr<CatalogDao> dao;
};

// --- limits --------------------------------------------------------------------------------------------------

struct CategoryNameCase
{
    const char *label;
    QString name;
    // The expected stored name after trimming.
    std::optional<QString> stored; // none: refused
};

// Gives gtest the case label to print instead of a byte dump of the struct.
void PrintTo(const CategoryNameCase &c, std::ostream *os)
{
    *os << c.label;
}

class CategoryNameLimits : public CatalogDaoTest, public ::testing::WithParamInterface<CategoryNameCase>
{
};

TEST_P(CategoryNameLimits, AcceptsOrRefusesBeforeWriting)
{
    const CategoryNameCase &c = GetParam();
    // A refused name must emit no changed signal; an accepted one must emit exactly one.
    QSignalSpy changes(m_db->changes().get(), &ledger::LocalQueryChanges::changed);
    if (!c.stored) {
        EXPECT_EQ(refusal(dao->saveCategory(std::nullopt, c.name)), kCategoryName.toStdString());
        EXPECT_EQ(count("product_categories"), 0);
        EXPECT_EQ(count("sync_outbox"), 0);
        EXPECT_EQ(changes.count(), 0);
        return;
    }
    const QString id = run(dao->saveCategory(std::nullopt, c.name));
    // The stored name must equal the expected one, trimmed.
    EXPECT_EQ(scalar("SELECT name FROM product_categories WHERE id = '" + id.toStdString() + "'"),
              c.stored->toStdString());
    EXPECT_EQ(changes.count(), 1);
}

// The 100-character limit is counted after trimming: the 104-character "hundred_inside_spaces" is
// accepted and 101 characters are not. Tabs and newlines trim away like spaces, so " \t \n" is
// treated as empty. The Arabic case counts one per QChar.
INSTANTIATE_TEST_SUITE_P(
    Catalog, CategoryNameLimits,
    ::testing::Values(CategoryNameCase{"empty", QString(), std::nullopt},
                      CategoryNameCase{"only_spaces", QStringLiteral(" \t \n"), std::nullopt},
                      CategoryNameCase{"one_char", QStringLiteral("a"), QStringLiteral("a")},
                      CategoryNameCase{"hundred", QString(100, QLatin1Char('x')), QString(100, QLatin1Char('x'))},
                      CategoryNameCase{"hundred_arabic", QString(100, QChar(0x0642)), QString(100, QChar(0x0642))},
                      CategoryNameCase{"hundred_one", QString(101, QLatin1Char('x')), std::nullopt},
                      CategoryNameCase{"hundred_inside_spaces",
                                       QStringLiteral("  ") + QString(100, QLatin1Char('x')) + QStringLiteral("  "),
                                       QString(100, QLatin1Char('x'))},
                      CategoryNameCase{"trimmed", QStringLiteral("  إلكترونيات \t"), QStringLiteral("إلكترونيات")}),
    [](const auto &info) { return std::string(info.param.label); });

struct ProductCase
{
    const char *label;
    // Mutates the default valid product into the case under test.
    std::function<void(CatalogProductInput &)> edit;
    std::optional<QString> message; // none: accepted
};

void PrintTo(const ProductCase &c, std::ostream *os)
{
    *os << c.label;
}

class ProductLimits : public CatalogDaoTest, public ::testing::WithParamInterface<ProductCase>
{
};

TEST_P(ProductLimits, AcceptsOrRefusesBeforeWriting)
{
    const ProductCase &c = GetParam();
    // The category is created before the snapshot, so its own row and outbox entry are part of
    // "before".
    const QString categoryId = category();
    const std::string before = catalogState();
    CatalogProductInput input = product(categoryId);
    c.edit(input);
    // The spy starts after setup, so the signal emitted when the category was saved is not
    // counted.
    QSignalSpy changes(m_db->changes().get(), &ledger::LocalQueryChanges::changed);
    if (c.message) {
        EXPECT_EQ(refusal(dao->saveProduct(input)), c.message->toStdString());
        EXPECT_EQ(catalogState(), before);
        EXPECT_EQ(changes.count(), 0);
        return;
    }
    const QString id = run(dao->saveProduct(input));
    const std::string where = " FROM catalog_products WHERE id = '" + id.toStdString() + "'";
    // Barcode and name are stored trimmed, while the description and the photo text are stored
    // exactly as given.
    EXPECT_EQ(scalar("SELECT barcode" + where), input.barcode.trimmed().toStdString());
    EXPECT_EQ(scalar("SELECT name" + where), input.name.trimmed().toStdString());
    EXPECT_EQ(scalar("SELECT price_minor" + where), std::to_string(input.priceMinor));
    // A description that is absent is expected to read back as "<null>" through scalar.
    EXPECT_EQ(scalar("SELECT description" + where),
              input.description ? input.description->toStdString() : std::string("<null>"));
    EXPECT_EQ(scalar("SELECT image_webp" + where), input.photo ? input.photo->toStdString() : std::string("<null>"));
    EXPECT_EQ(changes.count(), 1);
}

// Limits, as these cases set them: barcode 1 to 128 characters and name up to 160, both after
// trimming; a price from 0 up to 9007199254740991; a description of up to 2000 characters counted
// untrimmed, so 1999 characters plus two spaces is refused; a photo that is base64 of 12 to 524288
// bytes (512 KiB) beginning with RIFF....WEBP.
INSTANTIATE_TEST_SUITE_P(
    Catalog, ProductLimits,
    ::testing::Values(
        ProductCase{"plain", [](auto &) {}, std::nullopt},
        ProductCase{"barcode_empty", [](auto &p) { p.barcode.clear(); }, kProductFields},
        ProductCase{"barcode_spaces", [](auto &p) { p.barcode = QStringLiteral("   "); }, kProductFields},
        ProductCase{"barcode_128", [](auto &p) { p.barcode = QString(128, QLatin1Char('7')); }, std::nullopt},
        ProductCase{"barcode_128_inside_spaces",
                    [](auto &p) { p.barcode = QStringLiteral(" ") + QString(128, QLatin1Char('7')) + QStringLiteral(" "); },
                    std::nullopt},
        ProductCase{"barcode_129", [](auto &p) { p.barcode = QString(129, QLatin1Char('7')); }, kProductFields},
        ProductCase{"name_empty", [](auto &p) { p.name = QStringLiteral(" "); }, kProductFields},
        ProductCase{"name_160", [](auto &p) { p.name = QString(160, QChar(0x0645)); }, std::nullopt},
        ProductCase{"name_161", [](auto &p) { p.name = QString(161, QChar(0x0645)); }, kProductFields},
        ProductCase{"price_negative", [](auto &p) { p.priceMinor = -1; }, kProductFields},
        ProductCase{"price_zero", [](auto &p) { p.priceMinor = 0; }, std::nullopt},
        ProductCase{"price_largest", [](auto &p) { p.priceMinor = 9007199254740991; }, std::nullopt},
        ProductCase{"price_above_largest", [](auto &p) { p.priceMinor = 9007199254740992; }, kProductFields},
        ProductCase{"description_2000", [](auto &p) { p.description = QString(2000, QLatin1Char('d')); }, std::nullopt},
        ProductCase{"description_2001", [](auto &p) { p.description = QString(2001, QLatin1Char('d')); }, kDescription},
        ProductCase{"description_spaces_count",
                    [](auto &p) { p.description = QStringLiteral(" ") + QString(1999, QLatin1Char('d')) + QStringLiteral(" "); },
                    kDescription},
        ProductCase{"description_kept_as_given", [](auto &p) { p.description = QStringLiteral("  سطر\nثاني  "); },
                    std::nullopt},
        ProductCase{"fields_checked_before_description",
                    [](auto &p) {
                        // Name and description are both invalid, and the fields message wins,
                        // which shows that name, barcode and price are checked before the
                        // description.
                        p.name.clear();
                        p.description = QString(2001, QLatin1Char('d'));
                    },
                    kProductFields},
        ProductCase{"photo_smallest", [](auto &p) { p.photo = base64(webpLike(12)); }, std::nullopt},
        ProductCase{"photo_11_bytes", [](auto &p) { p.photo = base64(webpLike(11)); }, kPhoto},
        ProductCase{"photo_largest", [](auto &p) { p.photo = base64(webpLike(524288)); }, std::nullopt},
        ProductCase{"photo_one_byte_over", [](auto &p) { p.photo = base64(webpLike(524289)); }, kPhoto},
        ProductCase{"photo_600_kib", [](auto &p) { p.photo = base64(webpLike(600 * 1024)); }, kPhoto},
        ProductCase{"photo_png",
                    [](auto &p) {
                        // A real PNG signature followed by the start of an IHDR chunk, 80 bytes in
                        // all, so this refusal comes from the format and not from the size.
                        QByteArray png("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16);
                        png.append(QByteArray(64, '\0'));
                        p.photo = base64(png);
                    },
                    kPhoto},
        ProductCase{"photo_riff_wave", [](auto &p) { p.photo = base64(webpLike(100, "WAVE")); }, kPhoto},
        ProductCase{"photo_empty_text", [](auto &p) { p.photo = QString(); }, kPhoto},
        ProductCase{"photo_not_base64", [](auto &p) { p.photo = QStringLiteral("UklGR@@@@V0VCUA=="); }, kPhoto},
        ProductCase{"photo_not_latin", [](auto &p) { p.photo = QStringLiteral("صورة"); }, kPhoto}),
    [](const auto &info) { return std::string(info.param.label); });

// --- uniqueness ----------------------------------------------------------------------------------------------

struct UniqueCase
{
    const char *label;
    // True tests category names and false tests product barcodes; first and second are the two
    // values saved.
    bool categories; // names of categories, else barcodes of products
    QString first;
    QString second;
    // Archives the first row before the second save.
    bool archiveFirst;
    bool accepted;
};

void PrintTo(const UniqueCase &c, std::ostream *os)
{
    *os << c.label;
}

class CatalogUniqueness : public CatalogDaoTest, public ::testing::WithParamInterface<UniqueCase>
{
};

TEST_P(CatalogUniqueness, LiveRowsMayNotShareNameOrBarcode)
{
    const UniqueCase &c = GetParam();
    // A category for the products. In the category cases its name differs from every tested name,
    // so it never collides.
    const QString home = category(QStringLiteral("الرئيسي"));
    QString firstId;
    if (c.categories) {
        firstId = category(c.first);
    } else {
        firstId = run(dao->saveProduct(product(home, c.first)));
    }
    // The second argument is true for a category and false for a product.
    if (c.archiveFirst)
        run(dao->archiveCatalog(firstId, c.categories));
    const std::string before = catalogState();
    QSignalSpy changes(m_db->changes().get(), &ledger::LocalQueryChanges::changed);

    // Returns a new task on each call; nothing is written until run awaits it.
    auto save = [&]() -> QCoro::Task<QString> {
        if (c.categories)
            return dao->saveCategory(std::nullopt, c.second);
        return dao->saveProduct(product(home, c.second));
    };
    if (c.accepted) {
        EXPECT_NO_THROW(run(save()));
        EXPECT_EQ(changes.count(), 1);
        return;
    }
    // Only StateError is caught, so a duplicate surfacing as any other exception type fails the
    // test.
    try {
        run(save());
        ADD_FAILURE() << "the duplicate was accepted";
    } catch (const StateError &e) {
        // The user reads why, in the store's own words.
        EXPECT_EQ(QString::fromUtf8(e.what()), c.categories ? QStringLiteral("تعذر الحفظ؛ قد يوجد قسم بنفس الاسم")
                                                             : QStringLiteral("تعذر حفظ المنتج؛ تأكد أن الباركود غير مستخدم لمنتج آخر"));
    }
    EXPECT_EQ(catalogState(), before);
    EXPECT_EQ(changes.count(), 0);
}

// Duplicates are detected ignoring case and after trimming. An archived first row frees the value,
// and a different value is always accepted.
INSTANTIATE_TEST_SUITE_P(
    Catalog, CatalogUniqueness,
    ::testing::Values(
        UniqueCase{"category_same_name", true, QStringLiteral("أدوات"), QStringLiteral("أدوات"), false, false},
        UniqueCase{"category_other_case", true, QStringLiteral("Tools"), QStringLiteral("tOOLS"), false, false},
        UniqueCase{"category_same_after_trim", true, QStringLiteral("Tools"), QStringLiteral("  Tools "), false, false},
        UniqueCase{"category_after_archive", true, QStringLiteral("Tools"), QStringLiteral("tools"), true, true},
        UniqueCase{"category_other_name", true, QStringLiteral("Tools"), QStringLiteral("Tool"), false, true},
        UniqueCase{"barcode_same", false, QStringLiteral("622100"), QStringLiteral("622100"), false, false},
        UniqueCase{"barcode_other_case", false, QStringLiteral("AB-12x"), QStringLiteral("ab-12X"), false, false},
        UniqueCase{"barcode_same_after_trim", false, QStringLiteral("AB-12"), QStringLiteral(" AB-12 "), false, false},
        UniqueCase{"barcode_after_archive", false, QStringLiteral("AB-12"), QStringLiteral("ab-12"), true, true},
        UniqueCase{"barcode_other", false, QStringLiteral("AB-12"), QStringLiteral("AB-13"), false, true}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(CatalogDaoTest, RenamingOrRebarcodingOntoALiveOneIsRefused)
{
    const QString tools = category(QStringLiteral("Tools"));
    const QString toys = category(QStringLiteral("Toys"));
    run(dao->saveProduct(product(tools, QStringLiteral("A-1"))));
    CatalogProductInput b = product(tools, QStringLiteral("B-1"));
    b.id = run(dao->saveProduct(b));
    const std::string before = catalogState();

    // Renaming Toys to "TOOLS" collides with the live Tools category, so the duplicate check also
    // covers updates.
    EXPECT_THROW(run(dao->saveCategory(toys, QStringLiteral("TOOLS"))), StateError);
    // Changing B's barcode to a case variant of A-1 is refused on the same grounds.
    b.barcode = QStringLiteral("a-1");
    EXPECT_THROW(run(dao->saveProduct(b)), StateError);
    EXPECT_EQ(catalogState(), before);
    // Its own name in another case is a rename, not a duplicate.
    EXPECT_NO_THROW(run(dao->saveCategory(tools, QStringLiteral("TOOLS"))));
}

// --- refusals of missing and archived rows -------------------------------------------------------------------

QCoro::Task<> drop(QCoro::Task<QString> task)
{
    // Awaits the write and discards the returned id, so that the QString-returning saves fit the
    // same Task<> signature as archiveCatalog.
    co_await std::move(task);
}

using Prep = std::function<QCoro::Task<>()>;

struct StateCase
{
    const char *label;
    // Prepares the ledger and gives the refused write.
    std::function<std::function<QCoro::Task<>()>(CatalogDaoTest &, CatalogDao &)> prepare;
    QString message;
};

void PrintTo(const StateCase &c, std::ostream *os)
{
    *os << c.label;
}

class CatalogStateRefusals : public CatalogDaoTest, public ::testing::WithParamInterface<StateCase>
{
public:
    // Public wrappers let the case lambdas, which receive a CatalogDaoTest reference, reach the
    // protected helpers after casting.
    QString newCategory(const QString &name) { return category(name); }
    QString newProduct(const QString &categoryId, const QString &barcode)
    {
        return run(dao->saveProduct(product(categoryId, barcode)));
    }
    CatalogProductInput input(const QString &categoryId, const QString &barcode)
    {
        return product(categoryId, barcode);
    }
};

TEST_P(CatalogStateRefusals, RefusesWithItsMessageAndWritesNothing)
{
    // prepare runs before the snapshot and the spy, so its own writes and signals are part of the
    // baseline.
    const auto write = GetParam().prepare(*this, *dao);
    const std::string before = catalogState();
    QSignalSpy changes(m_db->changes().get(), &ledger::LocalQueryChanges::changed);
    try {
        run(write());
        ADD_FAILURE() << "the write was accepted";
    } catch (const StateError &e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message.toStdString());
    }
    EXPECT_EQ(catalogState(), before);
    EXPECT_EQ(changes.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Catalog, CatalogStateRefusals,
    ::testing::Values(
        StateCase{"rename_archived_category",
                  [](CatalogDaoTest &t, CatalogDao &dao) -> Prep {
                      // The downcast is valid because the fixture passed in is always a
                      // CatalogStateRefusals.
                      auto &s = static_cast<CatalogStateRefusals &>(t);
                      const QString id = s.newCategory(QStringLiteral("قديم"));
                      run(dao.archiveCatalog(id, true));
                      return [&dao, id] { return drop(dao.saveCategory(id, QStringLiteral("جديد"))); };
                  },
                  QStringLiteral("القسم غير متاح")},
        StateCase{"rename_unknown_category",
                  [](CatalogDaoTest &, CatalogDao &dao) -> Prep {
                      return [&dao] { return drop(dao.saveCategory(QStringLiteral("no-such-id"), QStringLiteral("x"))); };
                  },
                  QStringLiteral("القسم غير متاح")},
        StateCase{"update_archived_product",
                  [](CatalogDaoTest &t, CatalogDao &dao) -> Prep {
                      auto &s = static_cast<CatalogStateRefusals &>(t);
                      const QString c = s.newCategory(QStringLiteral("أدوات"));
                      // The input is given the saved product's id, so saving it after the archive
                      // is an update of an archived row.
                      CatalogProductInput p = s.input(c, QStringLiteral("P-1"));
                      p.id = s.newProduct(c, QStringLiteral("P-1"));
                      run(dao.archiveCatalog(*p.id));
                      return [&dao, p] { return drop(dao.saveProduct(p)); };
                  },
                  QStringLiteral("المنتج غير متاح")},
        StateCase{"update_unknown_product",
                  [](CatalogDaoTest &t, CatalogDao &dao) -> Prep {
                      auto &s = static_cast<CatalogStateRefusals &>(t);
                      CatalogProductInput p = s.input(s.newCategory(QStringLiteral("أدوات")), QStringLiteral("P-1"));
                      p.id = QStringLiteral("no-such-id");
                      return [&dao, p] { return drop(dao.saveProduct(p)); };
                  },
                  QStringLiteral("المنتج غير متاح")},
        StateCase{"product_into_archived_category",
                  [](CatalogDaoTest &t, CatalogDao &dao) -> Prep {
                      auto &s = static_cast<CatalogStateRefusals &>(t);
                      const QString c = s.newCategory(QStringLiteral("قديم"));
                      run(dao.archiveCatalog(c, true));
                      const CatalogProductInput p = s.input(c, QStringLiteral("P-1"));
                      return [&dao, p] { return drop(dao.saveProduct(p)); };
                  },
                  QStringLiteral("اختر قسمًا متاحًا")},
        StateCase{"product_into_unknown_category",
                  [](CatalogDaoTest &t, CatalogDao &dao) -> Prep {
                      auto &s = static_cast<CatalogStateRefusals &>(t);
                      const CatalogProductInput p = s.input(QStringLiteral("no-such-id"), QStringLiteral("P-1"));
                      return [&dao, p] { return drop(dao.saveProduct(p)); };
                  },
                  QStringLiteral("اختر قسمًا متاحًا")},
        StateCase{"move_product_into_archived_category",
                  [](CatalogDaoTest &t, CatalogDao &dao) -> Prep {
                      auto &s = static_cast<CatalogStateRefusals &>(t);
                      const QString live = s.newCategory(QStringLiteral("أدوات"));
                      const QString old = s.newCategory(QStringLiteral("قديم"));
                      run(dao.archiveCatalog(old, true));
                      CatalogProductInput p = s.input(live, QStringLiteral("P-1"));
                      p.id = s.newProduct(live, QStringLiteral("P-1"));
                      // The existing live product is pointed at the archived category.
                      p.categoryId = old;
                      return [&dao, p] { return drop(dao.saveProduct(p)); };
                  },
                  QStringLiteral("اختر قسمًا متاحًا")},
        StateCase{"archive_category_with_live_product",
                  [](CatalogDaoTest &t, CatalogDao &dao) -> Prep {
                      auto &s = static_cast<CatalogStateRefusals &>(t);
                      const QString c = s.newCategory(QStringLiteral("أدوات"));
                      s.newProduct(c, QStringLiteral("P-1"));
                      // archiveCatalog already yields Task<>, so it needs no drop.
                      return [&dao, c] { return dao.archiveCatalog(c, true); };
                  },
                  QStringLiteral("انقل أو أرشف منتجات القسم أولًا")},
        StateCase{"archive_archived_product",
                  [](CatalogDaoTest &t, CatalogDao &dao) -> Prep {
                      auto &s = static_cast<CatalogStateRefusals &>(t);
                      const QString p = s.newProduct(s.newCategory(QStringLiteral("أدوات")), QStringLiteral("P-1"));
                      run(dao.archiveCatalog(p));
                      return [&dao, p] { return dao.archiveCatalog(p); };
                  },
                  QStringLiteral("العنصر غير متاح")},
        StateCase{"archive_category_as_product",
                  [](CatalogDaoTest &t, CatalogDao &dao) -> Prep {
                      auto &s = static_cast<CatalogStateRefusals &>(t);
                      const QString c = s.newCategory(QStringLiteral("أدوات"));
                      return [&dao, c] { return dao.archiveCatalog(c, false); };
                  },
                  QStringLiteral("العنصر غير متاح")},
        StateCase{"archive_unknown_category",
                  [](CatalogDaoTest &, CatalogDao &dao) -> Prep {
                      return [&dao] { return dao.archiveCatalog(QStringLiteral("no-such-id"), true); };
                  },
                  QStringLiteral("العنصر غير متاح")}),
    [](const auto &info) { return std::string(info.param.label); });

// --- outbox rows and versions --------------------------------------------------------------------------------

TEST_F(CatalogDaoTest, EveryWriteAppendsItsOutboxRow)
{
    // Saved with surrounding spaces; the create payload below expects the trimmed name.
    const QString c = category(QStringLiteral(" أدوات "));
    run(dao->saveCategory(c, QStringLiteral("عدد")));
    // The barcode " 6221 " appears as "6221" in the payloads.
    CatalogProductInput p = product(c, QStringLiteral(" 6221 "));
    p.photo = base64(webpLike(40));
    p.description = QStringLiteral("وصف");
    p.id = run(dao->saveProduct(p));
    // Clearing photo and description and saving again stores NULLs, which show as null in the
    // update payload.
    p.photo.reset();
    p.description.reset();
    p.priceMinor = 0;
    run(dao->saveProduct(p));
    // The product is archived first; the category has no live product left and can then be
    // archived.
    run(dao->archiveCatalog(*p.id));
    run(dao->archiveCatalog(c, true));

    // The actual deleted_at values are read back to build the expected delete payloads.
    const std::string productDeleted = scalar("SELECT deleted_at FROM catalog_products");
    const std::string categoryDeleted = scalar("SELECT deleted_at FROM product_categories");
    const std::string cid = c.toStdString();
    const std::string pid = p.id->toStdString();
    // Payloads are compared as whole strings, so both key order and write order are part of what
    // is tested.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> expected = {
        {"product_category", "create", cid, R"({"id":")" + cid + R"(","name":"أدوات"})"},
        {"product_category", "update", cid, R"({"id":")" + cid + R"(","name":"عدد"})"},
        {"catalog_product", "create", pid,
         R"({"id":")" + pid + R"(","category_id":")" + cid + R"(","barcode":"6221","name":"شاحن سريع",)"
             R"("price_minor":15000,"image_webp":")" + base64(webpLike(40)).toStdString()
             + R"(","description":"وصف"})"},
        {"catalog_product", "update", pid,
         R"({"id":")" + pid + R"(","category_id":")" + cid + R"(","barcode":"6221","name":"شاحن سريع",)"
             R"("price_minor":0,"image_webp":null,"description":null})"},
        {"catalog_product", "delete", pid, R"({"id":")" + pid + R"(","deleted_at":)" + productDeleted + "}"},
        {"product_category", "delete", cid, R"({"id":")" + cid + R"(","deleted_at":)" + categoryDeleted + "}"},
    };
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]["entity_type"], std::get<0>(expected[i]));
        EXPECT_EQ(rows[i]["operation_type"], std::get<1>(expected[i]));
        EXPECT_EQ(rows[i]["entity_id"], std::get<2>(expected[i]));
        EXPECT_EQ(rows[i]["payload"], std::get<3>(expected[i]));
        EXPECT_EQ(rows[i]["status"], "pending");
        EXPECT_EQ(rows[i]["workspace_id"], "default");
        // Every row here is pending, in the default workspace, and carries base_version 0.
        EXPECT_EQ(rows[i]["base_version"], 0);
    }
    // Saving without a photo cleared it; every update and the archive counted a version.
    EXPECT_EQ(scalar("SELECT IFNULL(image_webp, 'none') || '|' || version FROM catalog_products"), "none|2");
    EXPECT_EQ(scalar("SELECT name || '|' || version FROM product_categories"), "عدد|2");
    // Archiving sets updated_at to the same value as deleted_at.
    EXPECT_EQ(scalar("SELECT updated_at = deleted_at FROM catalog_products"), "1");
}

// A write whose outbox row cannot be written leaves nothing of itself behind.
struct RollbackCase
{
    const char *label;
    // Gets the dao, the empty category's id and the saved product's input, and returns the write
    // whose outbox insert will fail.
    std::function<QCoro::Task<>(CatalogDao &, const QString &category, const CatalogProductInput &product)> write;
};

void PrintTo(const RollbackCase &c, std::ostream *os)
{
    *os << c.label;
}

class CatalogRollback : public CatalogDaoTest, public ::testing::WithParamInterface<RollbackCase>
{
};

TEST_P(CatalogRollback, FailedOutboxRowUndoesTheWrite)
{
    const QString c = category(QStringLiteral("أدوات"));
    CatalogProductInput p = product(c, QStringLiteral("P-1"));
    p.id = run(dao->saveProduct(p));
    // This category holds no products, so archiving it passes every check and can fail only at the
    // outbox step.
    const QString empty = category(QStringLiteral("فارغ"));
    m_db->run([](SQLite::Database &db) {
            // The TEMP trigger aborts every insert into sync_outbox on this connection, so each
            // write fails after it has already changed its own row. The test requires the whole
            // write to be undone.
            db.exec("CREATE TEMP TRIGGER outbox_down BEFORE INSERT ON sync_outbox "
                    "BEGIN SELECT RAISE(ABORT, 'outbox unavailable'); END");
        }).waitForFinished();
    const std::string before = catalogState();
    QSignalSpy changes(m_db->changes().get(), &ledger::LocalQueryChanges::changed);

    // The trigger's RAISE surfaces as SQLite::Exception and not as a StateError.
    EXPECT_THROW(run(GetParam().write(*dao, empty, p)), SQLite::Exception);
    EXPECT_EQ(catalogState(), before);
    EXPECT_EQ(changes.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Catalog, CatalogRollback,
    ::testing::Values(
        RollbackCase{"new_category",
                     [](CatalogDao &dao, const QString &, const CatalogProductInput &) {
                         return drop(dao.saveCategory(std::nullopt, QStringLiteral("جديد")));
                     }},
        RollbackCase{"rename_category",
                     [](CatalogDao &dao, const QString &c, const CatalogProductInput &) {
                         return drop(dao.saveCategory(c, QStringLiteral("جديد")));
                     }},
        RollbackCase{"new_product",
                     [](CatalogDao &dao, const QString &c, const CatalogProductInput &p) {
                         // A copy without an id, in the empty category and with a new barcode, so
                         // that nothing but the outbox can fail.
                         CatalogProductInput other = p;
                         other.id.reset();
                         other.categoryId = c;
                         other.barcode = QStringLiteral("P-2");
                         return drop(dao.saveProduct(other));
                     }},
        RollbackCase{"update_product",
                     [](CatalogDao &dao, const QString &, const CatalogProductInput &p) {
                         CatalogProductInput changed = p;
                         changed.priceMinor = 1;
                         return drop(dao.saveProduct(changed));
                     }},
        RollbackCase{"archive_product",
                     [](CatalogDao &dao, const QString &, const CatalogProductInput &p) {
                         return dao.archiveCatalog(*p.id);
                     }},
        RollbackCase{"archive_category",
                     [](CatalogDao &dao, const QString &c, const CatalogProductInput &) {
                         return dao.archiveCatalog(c, true);
                     }}),
    [](const auto &info) { return std::string(info.param.label); });

// --- watched lists -------------------------------------------------------------------------------------------

TEST_F(CatalogDaoTest, WatchedListsFollowWritesAndArchives)
{
    std::vector<ProductCategory> categories;
    std::vector<CatalogProduct> products;
    int categoryRuns = 0;
    int productRuns = 0;
    // Each callback receives the whole current list. An error callback that fires fails the test.
    auto categoryStream = dao->watchCategories(
        [&](std::vector<ProductCategory> list) {
            categories = std::move(list);
            ++categoryRuns;
        },
        [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    auto productStream = dao->watchProducts(
        [&](std::vector<CatalogProduct> list) {
            products = std::move(list);
            ++productRuns;
        },
        [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    // Both streams deliver once before any write.
    ASSERT_TRUE(waitUntil([&] { return categoryRuns == 1 && productRuns == 1; }));
    EXPECT_TRUE(categories.empty());

    const QString banana = category(QStringLiteral("banana"));
    const QString apple = category(QStringLiteral("Apple"));
    const QString cherry = category(QStringLiteral("cherry"));
    CatalogProductInput first = product(banana, QStringLiteral("B-1"));
    first.photo = base64(webpLike(20));
    first.description = QStringLiteral("أصفر");
    first.id = run(dao->saveProduct(first));
    const QString second = run(dao->saveProduct(product(apple, QStringLiteral("A-1"))));
    const QString third = run(dao->saveProduct(product(cherry, QStringLiteral("C-1"))));
    // Equal change times: ties go by id.
    m_db->run([](SQLite::Database &c) { c.exec("UPDATE catalog_products SET updated_at = 1000"); }).waitForFinished();
    run(dao->saveCategory(banana, QStringLiteral("Banana")));
    // One initial run, 3 category saves, 3 product saves and 1 rename make 8 runs for each stream.
    // Every notified write re-runs both lists, and the raw UPDATE above sends no notice.
    ASSERT_TRUE(waitUntil([&] { return categoryRuns >= 8 && productRuns >= 8; }));

    ASSERT_EQ(categories.size(), 3u);
    // Categories are listed by name.
    EXPECT_EQ(categories[0], (ProductCategory{apple, QStringLiteral("Apple")}));
    EXPECT_EQ(categories[1], (ProductCategory{banana, QStringLiteral("Banana")}));
    EXPECT_EQ(categories[2], (ProductCategory{cherry, QStringLiteral("cherry")}));
    // With updated_at all equal, products come in ascending id order.
    std::vector<QString> byId = {*first.id, second, third};
    std::sort(byId.begin(), byId.end());
    ASSERT_EQ(products.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(products[i].id, byId[i]);
    const auto banan = std::find_if(products.begin(), products.end(), [&](const auto &p) { return p.id == *first.id; });
    ASSERT_NE(banan, products.end());
    // A product's categoryName follows a rename of its category.
    EXPECT_EQ(banan->categoryName, QStringLiteral("Banana"));
    EXPECT_EQ(banan->photo, first.photo);
    EXPECT_EQ(banan->description, first.description);
    EXPECT_EQ(banan->priceMinor, 15000);

    // The most recently changed product first; products of an archived category leave the list.
    first.priceMinor = 1;
    run(dao->saveProduct(first));
    // The resave is the ninth notified write; the product now has the newest updated_at and moves
    // to the front.
    ASSERT_TRUE(waitUntil([&] { return productRuns >= 9; }));
    EXPECT_EQ(products.front().id, *first.id);
    // Archives cherry by plain SQL without a notice, so the lists change only on the next notified
    // write.
    m_db->run([cherry](SQLite::Database &c) {
            SQLite::Statement s(c, "UPDATE product_categories SET deleted_at = 1 WHERE id = ?");
            s.bind(1, cherry.toStdString());
            s.exec();
        }).waitForFinished();
    run(dao->archiveCatalog(second));
    ASSERT_TRUE(waitUntil([&] { return productRuns >= 10; }));
    // Only first remains: second is archived, and third is hidden because its category is
    // archived. cherry also leaves the category list.
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products.front().id, *first.id);
    ASSERT_EQ(categories.size(), 2u);
}

} // namespace
} // namespace marqen::test
