#pragma once

#include "features/accounts/bilingualtexts.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace marqen::app {

// The words of the invoice screens in the current language: Arabic as the shop reads them, and
// their English counterparts.
class InvoiceTexts : public marqen::app::LiveTexts
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit InvoiceTexts(settings::LocaleService &locale, QObject *parent = nullptr);
    static InvoiceTexts *create(QQmlEngine *, QJSEngine *);

    // The text of `key`; the key itself when there is no such key.
    [[nodiscard]] static QString text(const QString &key, bool arabic);
    // The same for the language now shown.
    [[nodiscard]] static QString text(const char *key, const settings::LocaleService &locale);
};

} // namespace marqen::app
