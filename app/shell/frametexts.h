#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace marqen::settings {
class LocaleService;
}

namespace marqen::app {

// The frame's own words (shells, menus, sign-in and device-link screens) in the current language. The screens
// are written in Arabic; the English column is what the same words read like in the English interface.
class FrameTexts final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap t READ texts NOTIFY textsChanged)

public:
    explicit FrameTexts(settings::LocaleService &locale, QObject *parent = nullptr);

    [[nodiscard]] const QVariantMap &texts() const { return m_texts; }
    // The text of `key` in Arabic or English; the key itself when the table has no such key.
    [[nodiscard]] static QString text(const QString &key, bool arabic);

signals:
    void textsChanged();

private:
    void rebuild();

    settings::LocaleService &m_locale;
    QVariantMap m_texts;
};

} // namespace marqen::app
