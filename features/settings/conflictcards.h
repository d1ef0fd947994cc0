#pragma once

#include "core/sync/syncconflict.h"

#include <QString>
#include <QVariantList>

#include <vector>

namespace marqen::app {

// The conflicts page's cards: one per record, with the fields that differ as texts side by side.
class ConflictCards
{
public:
    // Maps of "id", "label", "moneyRecord" (no choice at all), "cloudOnly" (only the cloud's version can be
    // taken), "note" (why a choice is missing, else empty) and "fields", a list of {"name", "mine", "cloud"} texts.
    [[nodiscard]] static QVariantList build(const std::vector<sync::SyncConflict> &conflicts, bool arabic);
    // Why a record offers fewer than two choices; empty when it offers both.
    [[nodiscard]] static QString noteFor(const sync::SyncConflict &conflict, bool arabic);
    // One value as a person reads it: a dash for none, yes or no, text as it is, numbers without exponent.
    [[nodiscard]] static QString valueText(const sync::SyncConflict::Json &value, bool arabic);
};

} // namespace marqen::app
