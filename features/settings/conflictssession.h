#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace marqen::settings {
class LocaleService;
class NoticeService;
}
namespace marqen::sync {
class SyncService;
}

namespace marqen::app {

struct SettingsContext;

// The conflicts page for as long as it is shown: the stored conflicts of the current sync service as cards, and
// the choices. A choice settles the record (or all that are no money record) and starts a run; the sync badge
// shows how it ended.
class ConflictsSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    Q_PROPERTY(QVariant t READ textsValue NOTIFY textsChanged)
    // A choice is being settled and run.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool available READ available NOTIFY cardsChanged)

public:
    explicit ConflictsSession(QObject *parent = nullptr);
    ConflictsSession(const SettingsContext &context, QObject *parent);

    [[nodiscard]] const QVariantList &cards() const { return m_cards; }
    [[nodiscard]] QVariant textsValue() const { return m_texts; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool available() const { return m_service != nullptr; }

    Q_INVOKABLE void keepMine(const QString &conflictId);
    Q_INVOKABLE void takeCloud(const QString &conflictId);
    Q_INVOKABLE void keepMineForAll();
    Q_INVOKABLE void takeCloudForAll();
    Q_INVOKABLE void reload();

signals:
    void cardsChanged();
    void textsChanged();
    void busyChanged();

private:
    void follow();
    void rebuild();
    void setBusy(bool busy);
    void choose(const QString &conflictId, int choice, bool all);

    settings::LocaleService &m_locale;
    settings::NoticeService &m_notices;
    std::function<sync::SyncService *()> m_syncService;
    QPointer<sync::SyncService> m_service;
    QMetaObject::Connection m_modelConnection;
    QVariantList m_cards;
    QVariant m_texts;
    bool m_busy = false;
};

} // namespace marqen::app
