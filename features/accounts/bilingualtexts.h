#pragma once

#include "features/accounts/bilingualtext.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <span>

namespace marqen::settings {
class LocaleService;
}

namespace marqen::app {

// A table of words in the language now shown, rebuilt when the language changes.
class LiveTexts : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    // A map from key to text; a plain value to QML, so that `SomeTexts.t.some_key` reads without a type check.
    Q_PROPERTY(QVariant t READ textsValue NOTIFY textsChanged)
    Q_PROPERTY(bool arabic READ arabic NOTIFY textsChanged)

public:
    LiveTexts(settings::LocaleService &locale, std::span<const BilingualText> table, QObject *parent = nullptr);

    [[nodiscard]] const QVariantMap &texts() const { return m_texts; }
    [[nodiscard]] QVariant textsValue() const { return m_texts; }
    [[nodiscard]] bool arabic() const;

signals:
    void textsChanged();

protected:
    [[nodiscard]] settings::LocaleService &locale() const { return m_locale; }

private:
    void rebuild();

    settings::LocaleService &m_locale;
    std::span<const BilingualText> m_table;
    QVariantMap m_texts;
    bool m_shownArabic = true;
};

} // namespace marqen::app
