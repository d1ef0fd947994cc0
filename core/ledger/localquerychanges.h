#pragma once

#include <QObject>

namespace marqen::ledger {

// The change channel of one ledger database: every notifying write sends one event without payload, and every
// watched query of that database re-runs on each event. Lives on the thread that opened the database (the UI
// thread).
class LocalQueryChanges final : public QObject
{
    Q_OBJECT

public:
    LocalQueryChanges() = default;

    // Safe from any thread; the event is delivered on the channel's thread.
    void notify();

signals:
    void changed();
};

} // namespace marqen::ledger
