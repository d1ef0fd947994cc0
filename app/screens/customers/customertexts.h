#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace marqen::settings {
class LocaleService;
}

namespace marqen::app::screens {

// The words of the home overview and the customers' screens in the current language: Arabic as the screens are
// written, English as the same words read in the English interface.
class CustomerTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // A map from key to text; a plain value to QML, so that `CustomerTexts.t.some_key` reads without a type check.
    Q_PROPERTY(QVariant t READ textsValue NOTIFY textsChanged)
    Q_PROPERTY(bool arabic READ arabic NOTIFY textsChanged)

public:
    explicit CustomerTexts(settings::LocaleService &locale, QObject *parent = nullptr);
    static CustomerTexts *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QVariant textsValue() const { return m_texts; }
    [[nodiscard]] bool arabic() const;
    // The text of `key` in Arabic or English; the key itself when the table has no such key.
    [[nodiscard]] static QString text(const QString &key, bool arabic);
    // A "%1 …" text of `key` for `count` things: its "_one" form for one in English.
    [[nodiscard]] static QString countText(const QString &key, qint64 count, bool arabic);
    // The chooser's hint: the long one from 220 pixels wide.
    [[nodiscard]] Q_INVOKABLE QString searchHint(qreal fieldWidth) const;

signals:
    void textsChanged();

private:
    void rebuild();

    settings::LocaleService &m_locale;
    QVariantMap m_texts;
};

} // namespace marqen::app::screens
