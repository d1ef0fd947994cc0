#pragma once

#include "features/products/catalogcontroller.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <memory>

namespace marqen::ledger {
class DatabaseService;
}

namespace marqen::settings {
class LocaleService;
class NoticeService;
}

namespace marqen::app {

struct ScreenContext;

// The products screen for as long as it is shown, its one view model: the catalog it extends (listening from
// creation to destruction; the operation the command line uses too), shared with the categories page opened over
// it, the archiving of products and categories, and the screen's words in the current language.
class ProductsSession : public marqen::products::CatalogController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant t READ textsValue NOTIFY textsChanged)

public:
    // Over the registry's ledger, notices and language.
    explicit ProductsSession(QObject *parent = nullptr);
    ProductsSession(const ScreenContext &context, QObject *parent);
    ProductsSession(ledger::DatabaseService &database, settings::NoticeService &notices,
                    settings::LocaleService &locale, QObject *parent = nullptr);
    ~ProductsSession() override;

    // The catalog, as the command line's operation sees it.
    [[nodiscard]] products::CatalogController *controller() { return this; }
    [[nodiscard]] QVariant textsValue() const { return m_texts; }

    // The screen's words, every key in the language asked for.
    [[nodiscard]] static QVariantMap texts(bool arabic);
    Q_INVOKABLE [[nodiscard]] static int gridColumns(double availableWidth);
    // "N منتج": the number of listed products, or of a category's products.
    Q_INVOKABLE [[nodiscard]] QString countText(int count) const;
    // The archive confirmation's question for a product or a category of this name.
    Q_INVOKABLE [[nodiscard]] QString archiveQuestion(const QString &name, bool isCategory) const;

    // Archives after the person said yes, and says how it went: "تمت أرشفة المنتج" or "تعذر أرشفة المنتج" for a
    // product; for a category only a refusal is told, why it happens most ("انقل أو أرشف منتجات القسم قبل أرشفته").
    Q_INVOKABLE void archive(const QString &id, bool isCategory);
    // True when archived.
    QCoro::Task<bool> archiveTask(QString id, bool isCategory);

signals:
    void textsChanged();

private:
    ledger::DatabaseService &m_database;
    settings::NoticeService &m_notices;
    settings::LocaleService &m_locale;
    QVariantMap m_texts;
    bool m_arabic = true;
};

} // namespace marqen::app
