#pragma once

#include "features/accounts/bilingualtext.h"

#include <QString>

#include <span>

namespace marqen::collections {

// The words of collecting (today's list, reminders, aging, collections by month, the on-time record): Arabic as
// the screens are written, English as they read in the English interface. The services and marqen-cli read them
// here; the screens through CollectionTexts.
[[nodiscard]] std::span<const app::BilingualText> collectionWords();
// The text of `key`; the key itself when the table has no such key.
[[nodiscard]] QString collectionText(const QString &key, bool arabic);

} // namespace marqen::collections
