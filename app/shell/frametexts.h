#pragma once

#include "features/accounts/bilingualtexts.h"

#include <QString>

namespace marqen::app {

// The frame's own words (shells, menus, sign-in and device-link screens) in the current language. The screens
// are written in Arabic; the English column is what the same words read like in the English interface.
class FrameTexts final : public marqen::app::LiveTexts
{
    Q_OBJECT

public:
    explicit FrameTexts(settings::LocaleService &locale, QObject *parent = nullptr);

    // The text of `key` in Arabic or English; the key itself when the table has no such key.
    [[nodiscard]] static QString text(const QString &key, bool arabic);
    // "عرض 6 من 14 عميل" under a list loaded in batches; `noun` comes in the current language.
    [[nodiscard]] Q_INVOKABLE QString shownOf(int shown, int total, const QString &noun) const;
    [[nodiscard]] static QString shownOf(int shown, int total, const QString &noun, bool arabic);
};

} // namespace marqen::app
