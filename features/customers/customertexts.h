#pragma once

#include "features/accounts/bilingualtexts.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace marqen::app::screens {

// The words of the home overview and the customers' screens in the current language: Arabic as the screens are
// written, English as the same words read in the English interface.
class CustomerTexts : public marqen::app::LiveTexts
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CustomerTexts(settings::LocaleService &locale, QObject *parent = nullptr);
    static CustomerTexts *create(QQmlEngine *, QJSEngine *);

    // The text of `key` in Arabic or English; the key itself when the table has no such key.
    [[nodiscard]] static QString text(const QString &key, bool arabic);
    // A "%1 …" text of `key` for `count` things: its "_one" form for one in English.
    [[nodiscard]] static QString countText(const QString &key, qint64 count, bool arabic);
    // The chooser's hint: the long one from 220 pixels wide.
    [[nodiscard]] Q_INVOKABLE QString searchHint(qreal fieldWidth) const;
};

} // namespace marqen::app::screens
