/*
 * Opens links through QDesktopServices and returns whether it succeeded.
 */
#include "features/collections/urlopener.h"

#include <QDesktopServices>

namespace marqen::collections {

bool DesktopUrlOpener::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace marqen::collections
