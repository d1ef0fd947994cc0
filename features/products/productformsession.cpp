/*
 * Runs the product form. begin loads either a blank form or an existing product, together with the
 * category choices. The setters edit the fields within the rules' length limits. pickPhoto
 * compresses a chosen image on a worker thread into base64 WebP text, and save validates the
 * fields and writes them through a catalog repository. Field errors are kept per field and cleared
 * as the user edits that field; a form-wide error covers photo and write failures. Photo work,
 * photo removal and saving each start only when busy() is false. Texts follow the locale service
 * and are rebuilt when it changes.
 */
#include "productformsession.h"

#include "productformrules.h"
#include "producttexts.h"

#include "features/accounts/screencontext.h"
#include "core/base/errors.h"
#include "core/base/moneyutils.h"
#include "core/documents/productimageservice.h"
#include "core/ledger/databaseservice.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "features/products/catalogcontroller.h"
#include "features/products/catalogrepository.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace marqen::app {

namespace {

Q_LOGGING_CATEGORY(lcProductForm, "marqen.screens.productform")

using documents::ProductImageService;

// The whole photo work, reading included, for a worker thread: only the path goes in and only bytes come out.
QByteArray readAndCompress(const QString &path)
{
    // Ends in either the compressed bytes or a FormatError; every standard exception raised inside
    // is turned into a FormatError.
    try {
        // Size is checked before opening, so an oversize file is refused without being read. A
        // missing file reports size 0 and fails at open instead.
        if (QFileInfo(path).size() > ProductImageService::kMaxInputBytes)
            throw ProductImageService::FormatError(ProductImageService::tooLargeInputMessage());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ProductImageService::FormatError(file.errorString());
        // The file may have grown since its size was read: one byte more than allowed is enough to know.
        const QByteArray bytes = file.read(ProductImageService::kMaxInputBytes + 1);
        // Reading up to the limit plus one byte bounds memory. Getting that extra byte means the
        // file is over the limit, whatever size it reported earlier.
        if (bytes.size() > ProductImageService::kMaxInputBytes)
            throw ProductImageService::FormatError(ProductImageService::tooLargeInputMessage());
        return ProductImageService::compressNow(bytes);
    } catch (const ProductImageService::FormatError &) {
        // A FormatError is already the type the future carries, so it leaves unchanged instead of
        // being wrapped again.
        throw;
    } catch (const std::exception &error) {
        // Only QExceptions cross a future unchanged.
        throw ProductImageService::FormatError(QString::fromLocal8Bit(error.what()));
    }
}

} // namespace

// Default construction for QML takes the screen context that is current at that moment.
ProductFormSession::ProductFormSession(QObject *parent)
    : ProductFormSession(ContextSource<ScreenContext>::current(), parent)
{
}

ProductFormSession::ProductFormSession(const ScreenContext &context, QObject *parent)
    : ProductFormSession(context.db(), context.notify(), context.language(), parent)
{
}

ProductFormSession::ProductFormSession(ledger::DatabaseService &database, settings::NoticeService &notices,
                                       settings::LocaleService &locale, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_notices(notices)
    , m_locale(locale)
    , m_texts(ProductTexts::all(locale.isArabic()))
{
    // A locale change rebuilds the cached texts and re-emits textsChanged, loaded and
    // stateChanged. Bindings on the texts and on labels built from text() are then read again in
    // the new language.
    connect(&m_locale, &settings::LocaleService::localeChanged, this, [this] {
        m_texts = ProductTexts::all(m_locale.isArabic());
        emit textsChanged();
        emit loaded();
        emit stateChanged();
    });
}

ProductFormSession::~ProductFormSession() = default;

// Looks up one text by key in the language current at the time of the call.
QString ProductFormSession::text(const char *key) const
{
    return ProductTexts::text(QLatin1String(key), m_locale.isArabic());
}

void ProductFormSession::begin(products::CatalogController *catalog, const QString &productId)
{
    // With no catalog, the form opens blank with no categories to choose from.
    if (!catalog) {
        begin(std::vector<ledger::ProductCategory>{}, std::nullopt);
        return;
    }
    std::optional<ledger::CatalogProduct> product;
    // An empty id means a new product, so product stays none.
    if (!productId.isEmpty()) {
        const auto &all = catalog->products();
        // Linear search by id over the products the catalog has loaded.
        const auto found = std::find_if(all.begin(), all.end(), [&](const auto &p) { return p.id == productId; });
        if (found != all.end()) {
            product = *found;
        } else {
            // Gone meanwhile (archived on another device): saving will say so.
            product = ledger::CatalogProduct{};
            // Only the id is filled in: the fields open empty and the save is sent with that id.
            product->id = productId;
        }
    }
    begin(catalog->categories(), product);
}

void ProductFormSession::begin(std::vector<ledger::ProductCategory> categories,
                               const std::optional<ledger::CatalogProduct> &product)
{
    // The categories are held by value, so a missing category can be appended below without
    // touching the catalog's list.
    m_categories = std::move(categories);
    // Reset first: no choice stands until a match is found.
    m_categoryIndex = -1;
    if (product) {
        m_productId = product->id;
        m_name = product->name.left(ProductFormRules::kNameMaxLength);
        m_barcode = product->barcode.left(ProductFormRules::kBarcodeMaxLength);
        // The stored minor units become editable text without a currency symbol.
        m_price = base::MoneyUtils::formatMinorNoSymbol(product->priceMinor);
        m_description = product->description.value_or(QString()).left(ProductFormRules::kDescriptionMaxLength);
        m_photo = product->photo.value_or(QString());
        // The loop runs to the end, so if ids repeat, the last match wins.
        for (std::size_t i = 0; i < m_categories.size(); ++i) {
            if (m_categories[i].id == product->categoryId)
                m_categoryIndex = int(i);
        }
        // Listed products belong to live categories; the category list may just not have arrived yet.
        if (m_categoryIndex < 0 && !product->categoryId.isEmpty()) {
            // Appends the product's own category as a choice so the form opens with it selected.
            // For example, with two categories loaded and neither matching, it becomes index 2.
            m_categories.push_back({product->categoryId, product->categoryName});
            m_categoryIndex = int(m_categories.size()) - 1;
        }
    } else {
        // A new product starts with every field empty, and the category choice stays at -1 from
        // above.
        m_productId.reset();
        m_name.clear();
        m_barcode.clear();
        m_price.clear();
        m_description.clear();
        m_photo.clear();
    }
    // Errors from an earlier session are dropped whichever way the form opened.
    m_nameError.clear();
    m_categoryError.clear();
    m_barcodeError.clear();
    m_priceError.clear();
    m_formError.clear();
    // Every group is signalled, since the fields, the photo and the errors may all have changed.
    emit loaded();
    emit fieldsChanged();
    emit photoChanged();
    emit errorsChanged();
}

QString ProductFormSession::title() const
{
    return text(editing() ? "form_edit" : "form_new");
}

void ProductFormSession::setName(const QString &name)
{
    // Long input is cut to kNameMaxLength characters rather than refused.
    const QString limited = name.left(ProductFormRules::kNameMaxLength);
    if (limited == m_name)
        return;
    m_name = limited;
    emit fieldsChanged();
    // Editing a field clears only that field's error; the other errors stay until the next save.
    if (!m_nameError.isEmpty()) {
        m_nameError.clear();
        emit errorsChanged();
    }
}

void ProductFormSession::setBarcode(const QString &barcode)
{
    const QString limited = barcode.left(ProductFormRules::kBarcodeMaxLength);
    if (limited == m_barcode)
        return;
    m_barcode = limited;
    emit fieldsChanged();
    if (!m_barcodeError.isEmpty()) {
        m_barcodeError.clear();
        emit errorsChanged();
    }
}

void ProductFormSession::setPrice(const QString &price)
{
    // The price is kept as typed, with no length cut, and is only checked on save.
    if (price == m_price)
        return;
    m_price = price;
    emit fieldsChanged();
    if (!m_priceError.isEmpty()) {
        m_priceError.clear();
        emit errorsChanged();
    }
}

void ProductFormSession::setDescription(const QString &description)
{
    // The description has no error of its own to clear.
    const QString limited = description.left(ProductFormRules::kDescriptionMaxLength);
    if (limited == m_description)
        return;
    m_description = limited;
    emit fieldsChanged();
}

QStringList ProductFormSession::categoryNames() const
{
    QStringList names;
    for (const ledger::ProductCategory &category : m_categories)
        names << category.name;
    return names;
}

void ProductFormSession::setCategoryIndex(int index)
{
    // Any index outside the list, such as 5 with three categories, becomes -1, meaning none
    // chosen.
    const int chosen = index >= 0 && index < int(m_categories.size()) ? index : -1;
    if (chosen == m_categoryIndex)
        return;
    m_categoryIndex = chosen;
    emit fieldsChanged();
    // Moving to no choice keeps a category error, since the field is still empty.
    if (!m_categoryError.isEmpty() && chosen >= 0) {
        m_categoryError.clear();
        emit errorsChanged();
    }
}

QString ProductFormSession::categoryHint() const
{
    return ProductFormRules::categoryHint(int(m_categories.size()), m_locale.isArabic());
}

QString ProductFormSession::pickPhotoLabel() const
{
    // The photo button's label shows while compression is under way.
    return text(m_processingPhoto ? "compressing" : "pick_photo");
}

QString ProductFormSession::saveLabel() const
{
    return text(m_saving ? "saving" : "save_product");
}

void ProductFormSession::setProcessingPhoto(bool processing)
{
    if (processing == m_processingPhoto)
        return;
    m_processingPhoto = processing;
    emit stateChanged();
}

void ProductFormSession::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit stateChanged();
}

void ProductFormSession::setFormError(const QString &error)
{
    if (error == m_formError)
        return;
    m_formError = error;
    emit errorsChanged();
}

void ProductFormSession::pickPhoto(const QUrl &file)
{
    // Only local files can be read by the worker; any other URL is ignored.
    if (!file.isLocalFile())
        return;
    QCoro::connect(pickPhotoTask(file.toLocalFile()), this, [](bool) {});
}

QCoro::Task<bool> ProductFormSession::pickPhotoTask(QString path)
{
    // An empty path, or any work already running, makes the call return false with nothing
    // changed.
    if (path.isEmpty() || busy())
        co_return false;
    setProcessingPhoto(true);
    QPointer<ProductFormSession> self(this);
    QByteArray webp;
    bool compressed = false;
    try {
        // QtConcurrent::run puts readAndCompress on the global thread pool. The co_await resumes
        // here when the future finishes, and a stored exception is rethrown at that point.
        QFuture<QByteArray> work = QtConcurrent::run(readAndCompress, path);
        webp = co_await work;
        compressed = true;
    } catch (const std::exception &error) {
        qCWarning(lcProductForm) << "The photo could not be used:" << errorText(error);
    }
    // If the form was destroyed while compressing, nothing of it is touched.
    if (!self)
        co_return compressed;
    if (compressed) {
        // Stored as base64 text of the WebP bytes, which is the form the product input carries.
        m_photo = QString::fromLatin1(webp.toBase64());
        emit photoChanged();
        // A photo that failed before is no longer the form's problem.
        if (m_formError == text("photo_failed"))
            setFormError({});
    } else {
        // A failure keeps any previous photo and reports the problem form-wide.
        setFormError(text("photo_failed"));
    }
    // Cleared last, after the photo or the error is in place.
    setProcessingPhoto(false);
    co_return compressed;
}

void ProductFormSession::removePhoto()
{
    // Refused while busy, so a removal cannot slip under a running save or compression.
    if (busy() || m_photo.isEmpty())
        return;
    m_photo.clear();
    emit photoChanged();
}

void ProductFormSession::save()
{
    // Runs detached; the outcome shows through the error fields, the notice and closeRequested.
    QCoro::connect(saveTask(), this, [](bool) {});
}

QCoro::Task<bool> ProductFormSession::saveTask()
{
    if (busy())
        co_return false;
    const bool arabic = m_locale.isArabic();
    // No choice gives an empty id, which validation reports as the missing category.
    const QString categoryId = m_categoryIndex >= 0 ? m_categories[std::size_t(m_categoryIndex)].id : QString();
    const ProductFormRules::Errors errors =
        ProductFormRules::validate({m_name, categoryId, m_barcode, m_price}, arabic);
    // All four field errors are replaced at once, which also clears those now fixed.
    m_nameError = errors.name;
    m_categoryError = errors.category;
    m_barcodeError = errors.barcode;
    m_priceError = errors.price;
    emit errorsChanged();
    // Any field error stops the save here, before the form is marked as saving.
    if (!errors.ok())
        co_return false;

    setSaving(true);
    setFormError({});
    ledger::CatalogProductInput input;
    input.barcode = m_barcode;
    input.name = m_name;
    input.categoryId = categoryId;
    // A blank description is sent as none rather than as spaces.
    const QString description = m_description.trimmed();
    if (!description.isEmpty())
        input.description = description;
    // No id makes the repository create a product; an id updates that product.
    input.id = m_productId;
    if (!m_photo.isEmpty())
        input.photo = m_photo;
    // validate above has already accepted this same m_price, so the fallback of 0 is not reached
    // here.
    input.priceMinor = ProductFormRules::priceMinor(m_price).value_or(0);

    // The write outlives the form if the window closes meanwhile: keep what the answer needs in this frame.
    QPointer<ProductFormSession> self(this);
    const products::CatalogRepository repository(m_database);
    settings::NoticeService &notices = m_notices;
    bool saved = false;
    try {
        auto saving = repository.saveProduct(std::move(input));
        co_await std::move(saving);
        saved = true;
    } catch (const std::exception &error) {
        qCWarning(lcProductForm) << "Saving the product failed:" << errorText(error);
    }
    // The success notice comes before the liveness check, so it appears even if the form was
    // destroyed during the write.
    if (saved)
        notices.success(ProductTexts::text(QStringLiteral("product_saved"), arabic));
    if (!self)
        co_return saved;
    // A success asks the view to close; a failure keeps the edits and shows a form-wide message.
    setSaving(false);
    if (saved)
        emit closeRequested();
    else
        setFormError(text("product_save_failed"));
    co_return saved;
}

} // namespace marqen::app
