#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace marqen::settings {
class LocaleService;
}

namespace marqen::app {

// The words of the invoice and payment screens in the current language: Arabic as the shop reads them, and
// their English counterparts.
class InvoiceTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Key → text; a plain value, so `InvoiceTexts.t.some_key` reads without a type check.
    Q_PROPERTY(QVariant t READ textsValue NOTIFY textsChanged)

public:
    explicit InvoiceTexts(settings::LocaleService &locale, QObject *parent = nullptr);
    static InvoiceTexts *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QVariant textsValue() const { return m_texts; }
    // The text of `key`; the key itself when there is no such key.
    [[nodiscard]] static QString text(const QString &key, bool arabic);
    // The same for the language now shown.
    [[nodiscard]] static QString text(const char *key, const settings::LocaleService &locale);

signals:
    void textsChanged();

private:
    void rebuild();

    settings::LocaleService &m_locale;
    QVariantMap m_texts;
};

} // namespace marqen::app
