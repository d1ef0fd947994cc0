/*
 * Delivers a write's change event on the channel's own thread: directly when the caller is already
 * there, and queued otherwise.
 */
#include "core/ledger/localquerychanges.h"

#include <QThread>

namespace marqen::ledger {

void LocalQueryChanges::notify(ChangeScope scope)
{
    auto deliver = [this, scope = std::move(scope)] {
        emit changedIn(scope);
        emit changed();
    };
    if (QThread::currentThread() == thread())
        deliver();
    else
        QMetaObject::invokeMethod(this, std::move(deliver), Qt::QueuedConnection);
}

} // namespace marqen::ledger
