#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QVariant>

#include <vector>

namespace marqen::app {

// A view model that recomputes everything at once still tells QML only what changed: after each recompute,
// notify() emits the notify signal of every property whose value differs from the last time (all of them the
// first time), so a binding re-reads only what it shows.
class PropertyNotifier
{
public:
    explicit PropertyNotifier(QObject &owner)
        : m_owner(owner)
    {
    }

    void notify();

private:
    QObject &m_owner;
    std::vector<QVariant> m_last; // by property index, from QObject's own properties on
    bool m_primed = false;
};

} // namespace marqen::app
