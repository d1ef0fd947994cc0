#pragma once

#include "features/products/catalogcontroller.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace marqen::app {

// The products screen for as long as it is shown: its own catalog controller (listening from creation to
// destruction) and the screen's words in the current language.
class ProductsSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(marqen::products::CatalogController *controller READ controller CONSTANT)
    Q_PROPERTY(QVariant t READ textsValue NOTIFY textsChanged)

public:
    explicit ProductsSession(QObject *parent = nullptr);
    ~ProductsSession() override;

    [[nodiscard]] products::CatalogController *controller() const { return m_controller.get(); }
    [[nodiscard]] QVariant textsValue() const { return m_texts; }

    // The screen's words, every key in the language asked for.
    [[nodiscard]] static QVariantMap texts(bool arabic);
    Q_INVOKABLE [[nodiscard]] static int gridColumns(double availableWidth);
    // "N منتج": the number of listed products.
    Q_INVOKABLE [[nodiscard]] QString countText(int count) const;

signals:
    void textsChanged();

private:
    std::unique_ptr<products::CatalogController> m_controller;
    QVariantMap m_texts;
    bool m_arabic = true;
};

} // namespace marqen::app
