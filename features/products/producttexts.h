#pragma once

#include <QString>
#include <QVariantMap>

namespace marqen::app {

// The words of the products screen, the categories page, the category dialog, the archive confirmation and the
// product form. The screens are written in Arabic; the English column is what they read like in English.
class ProductTexts
{
public:
    // Every key with its text in the language asked for.
    [[nodiscard]] static QVariantMap all(bool arabic);
    // The text of `key`; the key itself when there is no such key.
    [[nodiscard]] static QString text(const QString &key, bool arabic);
    // "N منتج" in Arabic whatever the number; "1 product", "N products" in English.
    [[nodiscard]] static QString countText(int count, bool arabic);
    // The archive confirmation's question: "أرشفة المنتج " or "أرشفة القسم " + the name + "؟".
    [[nodiscard]] static QString archiveQuestion(const QString &name, bool isCategory, bool arabic);
};

} // namespace marqen::app
