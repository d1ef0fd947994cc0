/*
 * Exposes the collection words to QML as a singleton built by create from the current screen
 * context's language service; the engine arguments go unused.
 */
#include "features/collections/collectiontexts.h"

#include "features/accounts/screencontext.h"
#include "features/collections/collectionwords.h"

namespace marqen::app {

CollectionTexts::CollectionTexts(settings::LocaleService &locale, QObject *parent)
    : LiveTexts(locale, collections::collectionWords(), parent)
{
}

CollectionTexts *CollectionTexts::create(QQmlEngine *, QJSEngine *)
{
    return new CollectionTexts(ContextSource<ScreenContext>::current().language());
}

} // namespace marqen::app
