#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace marqen::app {

// What the pages of one frame had set (filters, search, page, sort), by page: a page is made anew every time it is
// shown, its state lives as long as the frame that keeps it (the home shell keeps its tabs').
class PageStates : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home shell keeps its tabs' states")

public:
    using QObject::QObject;

    [[nodiscard]] QVariantMap pageState(const QString &page) const { return m_pageStates.value(page).toMap(); }
    void keepPageState(const QString &page, const QVariantMap &state) { m_pageStates.insert(page, state); }

private:
    QVariantMap m_pageStates;
};

} // namespace marqen::app
