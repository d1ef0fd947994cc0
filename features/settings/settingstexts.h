#pragma once

#include <QString>
#include <QVariantMap>

namespace marqen::app {

// The settings screen's and the conflicts page's words. The screens are written in Arabic; the English column is
// what the same words read like in the English interface.
class SettingsTexts
{
public:
    // Every key with its text in the language asked for.
    [[nodiscard]] static QVariantMap all(bool arabic);
    // The text of `key`; the key itself when there is no such key.
    [[nodiscard]] static QString text(const QString &key, bool arabic);
};

} // namespace marqen::app
