/*
 * Emits the notify signal of each owner property that has one when its freshly read value differs
 * from the last one kept, and of every such property on the first call.
 */
#include "features/accounts/propertynotifier.h"

#include <QMetaObject>

#include <algorithm>

namespace marqen::app {

void PropertyNotifier::notify()
{
    const QMetaObject *meta = m_owner.metaObject();
    // QObject's own properties are skipped, and `m_last` is indexed from the first subclass
    // property.
    const int first = QObject::staticMetaObject.propertyCount();
    const int count = meta->propertyCount() - first;
    m_last.resize(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        const QMetaProperty property = meta->property(first + i);
        if (!property.hasNotifySignal())
            continue;
        QVariant value = property.read(&m_owner);
        QVariant &last = m_last[static_cast<std::size_t>(i)];
        if (m_primed && value == last)
            continue;
        last = std::move(value);
        property.notifySignal().invoke(&m_owner, Qt::DirectConnection);
    }
    m_primed = true;
}

} // namespace marqen::app
