#pragma once

#include <QObject>

namespace marqen::db {

// The process-wide change channel: every notifying write sends one event without payload, and every watched
// query re-runs on each event. Lives on the thread that first uses it (the UI thread).
class LocalQueryChanges final : public QObject
{
    Q_OBJECT

public:
    static LocalQueryChanges &instance();
    // Safe from any thread; the event is delivered on the channel's thread.
    static void notify();

signals:
    void changed();

private:
    LocalQueryChanges() = default;
};

} // namespace marqen::db
