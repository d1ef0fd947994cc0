#pragma once

#include "core/ledger/appdatabase.h"
#include "core/ledger/catalogmodels.h"
#include "core/ledger/localquerystream.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace marqen::ledger {

// A product as handed to the catalog write. Barcode and name are trimmed by the store; the description is
// stored as given. `id` none: a new product. `photo` is Base64 text of a WebP picture; none clears the photo.
struct CatalogProductInput
{
    QString barcode;
    QString categoryId;
    std::optional<QString> description;
    std::optional<QString> id;
    std::optional<QString> photo;
    QString name;
    std::int64_t priceMinor = 0;
};

// The catalog's data access over the ledger connection. Every write checks its limits before touching the
// database, runs as one transaction together with its outbox row and then notifies the watched queries.
// Refusals are ArgumentError (limits) or StateError (missing or archived rows, a second live category name or
// barcode) carrying the text the user reads.
class CatalogDao
{
public:
    static constexpr qsizetype kMaxCategoryName = 100;
    static constexpr qsizetype kMaxBarcode = 128;
    static constexpr qsizetype kMaxProductName = 160;
    static constexpr qsizetype kMaxDescription = 2000;
    static constexpr std::int64_t kMaxPriceMinor = 9007199254740991;
    static constexpr qsizetype kMinPhotoBytes = 12;
    static constexpr qsizetype kMaxPhotoBytes = 524288;

    static inline const QString kDuplicateCategoryMessage = QStringLiteral("تعذر الحفظ؛ قد يوجد قسم بنفس الاسم");
    static inline const QString kDuplicateBarcodeMessage =
        QStringLiteral("تعذر حفظ المنتج؛ تأكد أن الباركود غير مستخدم لمنتج آخر");

    template <typename T>
    using Deliver = std::function<void(T)>;
    using OnError = LocalQueryStream::OnError;

    explicit CatalogDao(std::shared_ptr<AppDatabase> database);

    // Creates (no id) or renames a category; gives its id.
    QCoro::Task<QString> saveCategory(std::optional<QString> id, QString name);
    // Creates or updates a product; gives its id.
    QCoro::Task<QString> saveProduct(CatalogProductInput product);
    // Archives one category (refused while it has live products) or one product.
    QCoro::Task<> archiveCatalog(QString id, bool isCategory = false);

    // The live categories by name, ignoring case.
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchCategories(Deliver<std::vector<ProductCategory>> onData,
                                                                    OnError onError) const;
    // The live products of live categories, most recently changed first, ties by id.
    [[nodiscard]] std::unique_ptr<LocalQueryStream> watchProducts(Deliver<std::vector<CatalogProduct>> onData,
                                                                  OnError onError) const;

    // The checks of the writes, for callers that want to refuse early. They throw ArgumentError.
    // Gives the trimmed name.
    static QString checkedCategoryName(const QString &name);
    // Gives the product with barcode and name trimmed.
    static CatalogProductInput checkedProduct(CatalogProductInput product);

private:
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace marqen::ledger
