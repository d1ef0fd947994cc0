/*
 * Keeps one change channel for the whole process, created on the first call to instance() and so
 * owned by that thread. notify() emits directly on that thread and queues the emission from any
 * other thread.
 */
#include "core/database/localquerychanges.h"

#include <QThread>

namespace marqen::db {

LocalQueryChanges &LocalQueryChanges::instance()
{
    static LocalQueryChanges channel;
    return channel;
}

void LocalQueryChanges::notify()
{
    LocalQueryChanges &channel = instance();
    if (QThread::currentThread() == channel.thread())
        emit channel.changed();
    else
        QMetaObject::invokeMethod(&channel, [&channel] { emit channel.changed(); }, Qt::QueuedConnection);
}

} // namespace marqen::db
