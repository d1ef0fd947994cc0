#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace marqen::settings {
class LocaleService;
}

namespace marqen::collections {

// The words of the collection screens (today's list, reminders, aging, collections by month, the on-time record)
// in the current language: Arabic as the screens are written, English as they read in the English interface.
class CollectionTexts : public QObject
{
    Q_OBJECT
    // A map from key to text, a plain value to QML: `CollectionTexts.t.some_key`.
    Q_PROPERTY(QVariant t READ textsValue NOTIFY textsChanged)
    Q_PROPERTY(bool arabic READ arabic NOTIFY textsChanged)

public:
    explicit CollectionTexts(settings::LocaleService &locale, QObject *parent = nullptr);

    // The text of `key`; the key itself when the table has no such key.
    [[nodiscard]] static QString text(const QString &key, bool arabic);
    [[nodiscard]] static QVariantMap texts(bool arabic);

    [[nodiscard]] QVariant textsValue() const { return m_texts; }
    [[nodiscard]] bool arabic() const { return m_arabic; }

signals:
    void textsChanged();

private:
    void rebuild();

    settings::LocaleService &m_locale;
    QVariantMap m_texts;
    bool m_arabic = true;
};

} // namespace marqen::collections
