#pragma once

#include "core/ledger/catalogmodels.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace marqen::ledger {
class DatabaseService;
}

namespace marqen::products {
class CatalogController;
}

namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::app {

struct ScreenContext;

// The product form: a new product, or the one it was opened for, over the categories of the moment it opened.
// It holds the fields, their messages, the photo (compressed on a worker thread) and the save.
class ProductFormSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant t READ textsValue NOTIFY textsChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY loaded)
    // "منتج جديد" or "تعديل المنتج".
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY fieldsChanged)
    Q_PROPERTY(QString barcode READ barcode WRITE setBarcode NOTIFY fieldsChanged)
    // As typed; when editing it starts as the stored price without the currency symbol.
    Q_PROPERTY(QString price READ price WRITE setPrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList categoryNames READ categoryNames NOTIFY loaded)
    // -1 while none is chosen.
    Q_PROPERTY(int categoryIndex READ categoryIndex WRITE setCategoryIndex NOTIFY fieldsChanged)
    // What the drop-down shows while none is chosen.
    Q_PROPERTY(QString categoryHint READ categoryHint NOTIFY loaded)
    // Base64 text of the WebP photo; empty without one.
    Q_PROPERTY(QString photo READ photo NOTIFY photoChanged)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY photoChanged)
    Q_PROPERTY(bool processingPhoto READ processingPhoto NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    // Saving or processing a photo: the actions wait.
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString pickPhotoLabel READ pickPhotoLabel NOTIFY stateChanged)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY stateChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY errorsChanged)
    Q_PROPERTY(QString categoryError READ categoryError NOTIFY errorsChanged)
    Q_PROPERTY(QString barcodeError READ barcodeError NOTIFY errorsChanged)
    Q_PROPERTY(QString priceError READ priceError NOTIFY errorsChanged)
    Q_PROPERTY(QString formError READ formError NOTIFY errorsChanged)

public:
    // Over the registry's ledger, notices and language.
    explicit ProductFormSession(QObject *parent = nullptr);
    ProductFormSession(const ScreenContext &context, QObject *parent);
    ProductFormSession(ledger::DatabaseService &database, settings::NoticeService &notices,
                       settings::LocaleService &locale, QObject *parent = nullptr);
    ~ProductFormSession() override;

    // Opens over the controller's current categories, filled from its product `productId` (empty: a new one).
    Q_INVOKABLE void begin(marqen::products::CatalogController *catalog, const QString &productId);
    void begin(std::vector<ledger::ProductCategory> categories, const std::optional<ledger::CatalogProduct> &product);

    [[nodiscard]] QVariant textsValue() const { return m_texts; }
    [[nodiscard]] bool editing() const { return m_productId.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] const QString &name() const { return m_name; }
    void setName(const QString &name);
    [[nodiscard]] const QString &barcode() const { return m_barcode; }
    void setBarcode(const QString &barcode);
    [[nodiscard]] const QString &price() const { return m_price; }
    void setPrice(const QString &price);
    [[nodiscard]] const QString &description() const { return m_description; }
    void setDescription(const QString &description);
    [[nodiscard]] QStringList categoryNames() const;
    [[nodiscard]] int categoryIndex() const { return m_categoryIndex; }
    void setCategoryIndex(int index);
    [[nodiscard]] QString categoryHint() const;
    [[nodiscard]] const QString &photo() const { return m_photo; }
    [[nodiscard]] bool hasPhoto() const { return !m_photo.isEmpty(); }
    [[nodiscard]] bool processingPhoto() const { return m_processingPhoto; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] bool busy() const { return m_saving || m_processingPhoto; }
    [[nodiscard]] QString pickPhotoLabel() const;
    [[nodiscard]] QString saveLabel() const;
    [[nodiscard]] const QString &nameError() const { return m_nameError; }
    [[nodiscard]] const QString &categoryError() const { return m_categoryError; }
    [[nodiscard]] const QString &barcodeError() const { return m_barcodeError; }
    [[nodiscard]] const QString &priceError() const { return m_priceError; }
    [[nodiscard]] const QString &formError() const { return m_formError; }

    // The file the person picked (an empty or remote address: nothing picked).
    Q_INVOKABLE void pickPhoto(const QUrl &file);
    // Reads and compresses the file on a worker thread; true when it became the photo. Ignored while busy.
    QCoro::Task<bool> pickPhotoTask(QString path);
    Q_INVOKABLE void removePhoto();
    Q_INVOKABLE void save();
    // True when written; the form is then asked to close. Ignored while busy.
    QCoro::Task<bool> saveTask();

signals:
    void textsChanged();
    void loaded();
    void fieldsChanged();
    void photoChanged();
    void stateChanged();
    void errorsChanged();
    // Saved: the form closes.
    void closeRequested();

private:
    void setProcessingPhoto(bool processing);
    void setSaving(bool saving);
    void setFormError(const QString &error);
    [[nodiscard]] QString text(const char *key) const;

    ledger::DatabaseService &m_database;
    settings::NoticeService &m_notices;
    settings::LocaleService &m_locale;
    QVariantMap m_texts;
    std::vector<ledger::ProductCategory> m_categories;
    std::optional<QString> m_productId;
    QString m_name;
    QString m_barcode;
    QString m_price;
    QString m_description;
    int m_categoryIndex = -1;
    QString m_photo;
    QString m_nameError;
    QString m_categoryError;
    QString m_barcodeError;
    QString m_priceError;
    QString m_formError;
    bool m_processingPhoto = false;
    bool m_saving = false;
};

} // namespace marqen::app
