#pragma once

#include "features/accounts/screencontext.h"

namespace marqen::collections {
class CollectionDocuments;
class ReminderCenter;
}

namespace marqen::app {

// What the collection pages are handed when they are made.
struct CollectionsContext
{
    ScreenContext screen;
    // The program's reminders (text, chat link, share sheet, log); null: rows compose no reminder.
    collections::ReminderCenter *reminders = nullptr;
    // The aging document's printing and sharing; null: the aging page neither prints nor shares.
    collections::CollectionDocuments *documents = nullptr;
};

} // namespace marqen::app
