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
    // A map from key to text; a plain value to QML, so that `FrameTexts.t.some_key` reads without a type check.
    Q_PROPERTY(QVariant t READ textsValue NOTIFY textsChanged)

public:
    explicit FrameTexts(settings::LocaleService &locale, QObject *parent = nullptr);

    [[nodiscard]] const QVariantMap &texts() const { return m_texts; }
    [[nodiscard]] QVariant textsValue() const { return m_texts; }
    // The text of `key` in Arabic or English; the key itself when the table has no such key.
    [[nodiscard]] static QString text(const QString &key, bool arabic);
    // "عرض 6 من 14 عميل" under a list loaded in batches; `noun` comes in the current language.
    [[nodiscard]] Q_INVOKABLE QString shownOf(int shown, int total, const QString &noun) const;
    [[nodiscard]] static QString shownOf(int shown, int total, const QString &noun, bool arabic);

signals:
    void textsChanged();

private:
    void rebuild();

    settings::LocaleService &m_locale;
    QVariantMap m_texts;
};

} // namespace marqen::app
