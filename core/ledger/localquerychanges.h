#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace marqen::ledger {

// Which customers' rows a write touched: every customer (a sync, an import, a restore, or a write that does not
// say), or the named customers only. A catalog write names none.
struct ChangeScope
{
    bool everything = true;
    QSet<QString> customers;

    [[nodiscard]] static ChangeScope all() { return {}; }
    [[nodiscard]] static ChangeScope none() { return {false, {}}; }
    [[nodiscard]] static ChangeScope of(QSet<QString> ids) { return {false, std::move(ids)}; }
    [[nodiscard]] static ChangeScope of(const QString &id) { return of(QSet<QString>{id}); }
    [[nodiscard]] bool touches(const QString &customerId) const { return everything || customers.contains(customerId); }
    [[nodiscard]] bool isEmpty() const { return !everything && customers.isEmpty(); }
    void merge(const ChangeScope &other)
    {
        everything = everything || other.everything;
        if (everything)
            customers.clear();
        else
            customers.unite(other.customers);
    }
};

// The change channel of one ledger database: every notifying write sends one event, and every watched query of
// that database re-runs on each event. The event also says which customers the write touched, for readers that
// refresh only those. Lives on the thread that opened the database (the UI thread).
class LocalQueryChanges final : public QObject
{
    Q_OBJECT

public:
    LocalQueryChanges() = default;

    // Safe from any thread; the event is delivered on the channel's thread.
    void notify(ChangeScope scope = ChangeScope::all());

signals:
    void changed();
    // Emitted just before changed(), with what the write touched.
    void changedIn(const marqen::ledger::ChangeScope &scope);
};

} // namespace marqen::ledger
