#include "core/ledger/localquerychanges.h"

#include <QThread>

namespace marqen::ledger {

void LocalQueryChanges::notify()
{
    if (QThread::currentThread() == thread())
        emit changed();
    else
        QMetaObject::invokeMethod(this, [this] { emit changed(); }, Qt::QueuedConnection);
}

} // namespace marqen::ledger
