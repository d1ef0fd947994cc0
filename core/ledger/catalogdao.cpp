/*
 * Validates catalog input and writes categories and products to the ledger, and serves live lists
 * of both. Each save or archive first checks its arguments on the calling side, then submits one
 * transaction job to the database's connection thread. That job writes the row and enqueues its
 * outbox record on the same connection, so both commit or roll back together. Only after the
 * commit succeeds is the database's change channel notified, which re-runs the queries opened by
 * watchCategories and watchProducts. All reads and writes are limited to kWorkspace, and archived
 * rows (deleted_at set) count as gone.
 */
#include "core/ledger/catalogdao.h"

#include "core/ledger/appdao.h"
#include "core/ledger/localquerychanges.h"
#include "core/ledger/sqlhelpers.h"
#include "core/base/errors.h"
#include "core/base/ids.h"

#include <QByteArray>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include <string>

namespace marqen::ledger {

using nlohmann::ordered_json;

namespace {

// These are the texts the user reads; each check below throws ArgumentError or StateError carrying
// one of them.
const char *const kCategoryNameMessage = "اسم القسم مطلوب وبحد أقصى 100 حرف";
const char *const kCategoryGoneMessage = "القسم غير متاح";
const char *const kProductFieldsMessage = "راجع اسم المنتج والباركود والسعر";
const char *const kDescriptionMessage = "الوصف أطول من 2000 حرف";
const char *const kPhotoMessage = "الصورة يجب أن تكون WebP مضغوطة";
const char *const kPickCategoryMessage = "اختر قسمًا متاحًا";
const char *const kProductGoneMessage = "المنتج غير متاح";
const char *const kCategoryInUseMessage = "انقل أو أرشف منتجات القسم أولًا";
const char *const kItemGoneMessage = "العنصر غير متاح";

// The unique indexes keep one live category per name and one live product per barcode; their refusal reaches
// the caller as the text the user reads.
QCoro::Task<> refusingDuplicates(QFuture<void> write, QString message)
{
    try {
        co_await write;
    } catch (const SQLite::Exception &e) {
        // Only a unique-index refusal becomes the duplicate message; every other SQLite failure,
        // including other constraint kinds, is rethrown unchanged.
        if (e.getExtendedErrorCode() == SQLITE_CONSTRAINT_UNIQUE)
            throw StateError(message);
        throw;
    }
}

// The length bound is the Base64 size of kMaxPhotoBytes, rounded up to whole four-character
// groups: if the limit were 300000, (300000 + 2) / 3 = 100000 and 100000 * 4 = 400000 characters.
void checkPhoto(const QString &base64)
{
    // Base64 of more than the largest photo is refused before anything is decoded.
    if (base64.size() > (CatalogDao::kMaxPhotoBytes + 2) / 3 * 4)
        throw ArgumentError(kPhotoMessage);
    // With AbortOnBase64DecodingErrors, any character outside the alphabet fails the decode.
    // toLatin1 turns characters it cannot map into '?', which then fails as well.
    const auto decoded = QByteArray::fromBase64Encoding(
        base64.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw ArgumentError(kPhotoMessage);
    const QByteArray &bytes = decoded.decoded;
    // A WebP file holds "RIFF" in bytes 0–3 and "WEBP" in bytes 8–11. mid returns fewer than four
    // bytes on a short array, so the comparison fails.
    if (bytes.size() < CatalogDao::kMinPhotoBytes || bytes.size() > CatalogDao::kMaxPhotoBytes
        || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WEBP")
        throw ArgumentError(kPhotoMessage);
}

// A SQL NULL becomes nullopt, so a missing photo or description stays distinct from an empty
// string.
std::optional<QString> optText(const SqlRow &row, std::string_view column)
{
    const auto text = row.optText(column);
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

std::vector<ProductCategory> mapCategories(SqlRows rows)
{
    std::vector<ProductCategory> out;
    out.reserve(rows.size());
    for (const SqlRow &row : rows)
        out.push_back({QString::fromStdString(row.text("id")), QString::fromStdString(row.text("name"))});
    return out;
}

std::vector<CatalogProduct> mapProducts(SqlRows rows)
{
    std::vector<CatalogProduct> out;
    out.reserve(rows.size());
    for (const SqlRow &row : rows) {
        CatalogProduct p;
        p.id = QString::fromStdString(row.text("id"));
        p.categoryId = QString::fromStdString(row.text("category_id"));
        p.categoryName = QString::fromStdString(row.text("category_name"));
        p.barcode = QString::fromStdString(row.text("barcode"));
        p.name = QString::fromStdString(row.text("name"));
        p.priceMinor = row.integer("price_minor");
        p.photo = optText(row, "image_webp");
        p.description = optText(row, "description");
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace

CatalogDao::CatalogDao(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

QString CatalogDao::checkedCategoryName(const QString &name)
{
    // The limit applies after trimming and counts UTF-16 code units: "  Drinks  " becomes
    // "Drinks", six units.
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxCategoryName)
        throw ArgumentError(kCategoryNameMessage);
    return trimmed;
}

CatalogProductInput CatalogDao::checkedProduct(CatalogProductInput product)
{
    // Barcode and name are trimmed before their checks. The description is measured as given, and
    // the photo is checked last.
    product.barcode = product.barcode.trimmed();
    product.name = product.name.trimmed();
    if (product.barcode.isEmpty() || product.barcode.size() > kMaxBarcode || product.name.isEmpty()
        || product.name.size() > kMaxProductName || product.priceMinor < 0 || product.priceMinor > kMaxPriceMinor)
        throw ArgumentError(kProductFieldsMessage);
    if (product.description && product.description->size() > kMaxDescription)
        throw ArgumentError(kDescriptionMessage);
    if (product.photo)
        checkPhoto(*product.photo);
    return product;
}

QCoro::Task<QString> CatalogDao::saveCategory(std::optional<QString> id, QString name)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    // Invalid input throws here, before any job is submitted, so it never reaches the connection
    // thread.
    const std::string trimmed = checkedCategoryName(name).toStdString();
    const bool isNew = !id.has_value();
    // A new id is made here rather than inside the job, so the id returned below is the one that
    // was written.
    const std::string categoryId = isNew ? newId() : id->toStdString();
    const std::int64_t now = nowMs();

    // Everything is captured by copy because the job runs later on the connection thread, after
    // this coroutine has suspended.
    auto done = m_database->transaction([=](SQLite::Database &c) {
        if (isNew) {
            SQLite::Statement s(c, "INSERT INTO product_categories(id,workspace_id,name,created_at,updated_at) "
                                   "VALUES(?,?,?,?,?)");
            s.bind(1, categoryId);
            s.bind(2, kWorkspace);
            s.bind(3, trimmed);
            s.bind(4, static_cast<std::int64_t>(now));
            s.bind(5, static_cast<std::int64_t>(now));
            s.exec();
        } else {
            SQLite::Statement s(c, "UPDATE product_categories SET name=?,updated_at=?,version=version+1 "
                                   "WHERE id=? AND workspace_id=? AND deleted_at IS NULL");
            s.bind(1, trimmed);
            s.bind(2, static_cast<std::int64_t>(now));
            s.bind(3, categoryId);
            s.bind(4, kWorkspace);
            // No changed row means the category is missing, belongs to another workspace or is
            // archived. Throwing rolls back the whole job, so no outbox record is kept.
            if (s.exec() != 1)
                throw StateError(kCategoryGoneMessage);
        }
        ordered_json payload;
        payload["id"] = categoryId;
        payload["name"] = trimmed;
        // The outbox record shares this transaction, so a failed write leaves no record behind.
        AppDao::enqueueOutbox(c, categoryId, "product_category", isNew ? "create" : "update", payload, now);
    });
    // The duplicate-name refusal is turned into StateError here, outside the job, after the
    // rollback has already happened.
    auto writing = refusingDuplicates(std::move(done), kDuplicateCategoryMessage);
    co_await std::move(writing);
    // This is reached only when the write committed; a failure rethrows at the co_await above and
    // skips the notification.
    changes->notify(ChangeScope::none());
    co_return QString::fromStdString(categoryId);
}

QCoro::Task<QString> CatalogDao::saveProduct(CatalogProductInput input)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    const CatalogProductInput product = checkedProduct(std::move(input));
    const bool isNew = !product.id.has_value();
    const std::string productId = isNew ? newId() : product.id->toStdString();
    const std::string categoryId = product.categoryId.toStdString();
    const std::string barcode = product.barcode.toStdString();
    const std::string name = product.name.toStdString();
    const std::optional<std::string> photo = utf8(product.photo);
    const std::optional<std::string> description = utf8(product.description);
    const std::int64_t price = product.priceMinor;
    const std::int64_t now = nowMs();

    auto done = m_database->transaction([=](SQLite::Database &c) {
        {
            // The check runs inside the same transaction as the write. Jobs run one at a time on
            // the connection thread, so no archive can slip in between them.
            SQLite::Statement s(c, "SELECT id FROM product_categories WHERE id=? AND workspace_id=? "
                                   "AND deleted_at IS NULL");
            s.bind(1, categoryId);
            s.bind(2, kWorkspace);
            if (!s.executeStep())
                throw StateError(kPickCategoryMessage);
        }
        if (isNew) {
            SQLite::Statement s(c, "INSERT INTO catalog_products(id,workspace_id,category_id,barcode,name,price_minor,"
                                   "image_webp,description,created_at,updated_at) VALUES(?,?,?,?,?,?,?,?,?,?)");
            s.bind(1, productId);
            s.bind(2, kWorkspace);
            s.bind(3, categoryId);
            s.bind(4, barcode);
            s.bind(5, name);
            s.bind(6, static_cast<std::int64_t>(price));
            bindTextOrNull(s, 7, photo);
            bindTextOrNull(s, 8, description);
            s.bind(9, static_cast<std::int64_t>(now));
            s.bind(10, static_cast<std::int64_t>(now));
            s.exec();
        } else {
            SQLite::Statement s(c, "UPDATE catalog_products SET category_id=?,barcode=?,name=?,price_minor=?,"
                                   "image_webp=?,description=?,updated_at=?,version=version+1 "
                                   "WHERE id=? AND workspace_id=? AND deleted_at IS NULL");
            s.bind(1, categoryId);
            s.bind(2, barcode);
            s.bind(3, name);
            s.bind(4, static_cast<std::int64_t>(price));
            bindTextOrNull(s, 5, photo);
            bindTextOrNull(s, 6, description);
            s.bind(7, static_cast<std::int64_t>(now));
            s.bind(8, productId);
            s.bind(9, kWorkspace);
            // As with categories, zero rows means the product is gone, and the throw undoes the
            // whole job.
            if (s.exec() != 1)
                throw StateError(kProductGoneMessage);
        }
        ordered_json payload;
        payload["id"] = productId;
        payload["category_id"] = categoryId;
        payload["barcode"] = barcode;
        payload["name"] = name;
        payload["price_minor"] = price;
        // An absent photo or description goes into the payload as JSON null, matching the NULL
        // written to the row.
        payload["image_webp"] = textOrNull(photo);
        payload["description"] = textOrNull(description);
        AppDao::enqueueOutbox(c, productId, "catalog_product", isNew ? "create" : "update", payload, now);
    });
    auto writing = refusingDuplicates(std::move(done), kDuplicateBarcodeMessage);
    co_await std::move(writing);
    changes->notify(ChangeScope::none());
    co_return QString::fromStdString(productId);
}

QCoro::Task<> CatalogDao::archiveCatalog(QString id, bool isCategory)
{
    // Taken before the first wait: this DAO may be replaced (an account switch) while the write runs.
    const std::shared_ptr<LocalQueryChanges> changes = m_database->changes();
    auto done = m_database->transaction([id = id.toStdString(), isCategory](SQLite::Database &c) {
        if (isCategory) {
            // A category that still has any live product cannot be archived; LIMIT 1 stops at the
            // first product found.
            SQLite::Statement s(c, "SELECT id FROM catalog_products WHERE category_id=? AND workspace_id=? "
                                   "AND deleted_at IS NULL LIMIT 1");
            s.bind(1, id);
            s.bind(2, kWorkspace);
            if (s.executeStep())
                throw StateError(kCategoryInUseMessage);
        }
        // Unlike the saves, the timestamp is taken inside the job, so it records when the job ran
        // on the connection thread.
        const std::int64_t now = nowMs();
        // The table name is one of two fixed literals picked by isCategory; the id is always bound
        // as a parameter.
        SQLite::Statement s(c, std::string("UPDATE ") + (isCategory ? "product_categories" : "catalog_products")
                                   + " SET deleted_at=?,updated_at=?,version=version+1 "
                                     "WHERE id=? AND workspace_id=? AND deleted_at IS NULL");
        s.bind(1, static_cast<std::int64_t>(now));
        s.bind(2, static_cast<std::int64_t>(now));
        s.bind(3, id);
        s.bind(4, kWorkspace);
        if (s.exec() != 1)
            throw StateError(kItemGoneMessage);
        ordered_json payload;
        payload["id"] = id;
        // A delete payload carries only the id and the archive time, not the full row.
        payload["deleted_at"] = now;
        AppDao::enqueueOutbox(c, id, isCategory ? "product_category" : "catalog_product", "delete", payload, now);
    });
    co_await done;
    // As in the saves, the notification follows only a successful commit.
    changes->notify(ChangeScope::none());
}

std::unique_ptr<LocalQueryStream> CatalogDao::watchCategories(Deliver<std::vector<ProductCategory>> onData,
                                                              OnError onError) const
{
    // Names sort without regard to case, so "apple" and "Apple" sit together.
    return LocalQueryStream::watch<std::vector<ProductCategory>>(
        m_database,
        "SELECT * FROM product_categories WHERE workspace_id = ? AND deleted_at IS NULL ORDER BY name COLLATE NOCASE",
        {std::string(kWorkspace)}, mapCategories, std::move(onData), std::move(onError));
}

std::unique_ptr<LocalQueryStream> CatalogDao::watchProducts(Deliver<std::vector<CatalogProduct>> onData,
                                                            OnError onError) const
{
    // The join hides products whose category has been archived. Ties in updated_at are broken by
    // id, so the order stays stable between re-runs.
    return LocalQueryStream::watch<std::vector<CatalogProduct>>(
        m_database,
        "SELECT p.*, c.name AS category_name FROM catalog_products p JOIN product_categories c "
        "ON c.id=p.category_id AND c.workspace_id=p.workspace_id "
        "WHERE p.workspace_id=? AND p.deleted_at IS NULL AND c.deleted_at IS NULL "
        "ORDER BY p.updated_at DESC, p.id",
        {std::string(kWorkspace)}, mapProducts, std::move(onData), std::move(onError));
}

} // namespace marqen::ledger
