#pragma once

#include "features/accounts/bilingualtexts.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace marqen::app {

// The words of the collection screens in the current language.
class CollectionTexts : public marqen::app::LiveTexts
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CollectionTexts(settings::LocaleService &locale, QObject *parent = nullptr);
    static CollectionTexts *create(QQmlEngine *, QJSEngine *);
};

} // namespace marqen::app
