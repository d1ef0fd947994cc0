#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace marqen::startup {
class ServiceRegistry;
}
namespace marqen::sync {
class SyncService;
}
namespace marqen::settings {
class LocaleService;
class NoticeService;
}
namespace marqen::network {
class ConnectivityService;
}

namespace marqen::app {

// What the sync badge in the page headers shows. It follows the sync service across account switches (each
// account has its own) and redraws on every change of the sync summary or of reachability.
class SyncStatus final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(QString iconName READ iconName NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
    // The pending count drawn beside the upload icon; empty in the other states.
    Q_PROPERTY(QString countText READ countText NOTIFY changed)

public:
    enum class State { Hidden, Syncing, Failed, NotYetSynced, Synced, Pending, Offline, OfflinePending };
    Q_ENUM(State)

    struct Inputs
    {
        bool hasService = false;
        bool syncing = false;
        bool hasError = false;
        QString error;
        bool online = false;
        qint64 pendingCount = 0;
        // A run has succeeded since this sync service was created.
        bool syncedSinceStart = false;
    };

    // The icon's name is empty while syncing: a progress ring stands there instead.
    struct Badge
    {
        State state = State::Hidden;
        QString iconName;
        QString tooltip;
        QString countText;
    };

    // The first matching row of the badge's table wins. `text` gives the translated text of a key.
    [[nodiscard]] static Badge describe(const Inputs &inputs, const std::function<QString(const QString &)> &text);

    SyncStatus(startup::ServiceRegistry &registry, network::ConnectivityService &connectivity,
               settings::LocaleService &locale, settings::NoticeService &notices, QObject *parent = nullptr);

    [[nodiscard]] bool available() const { return m_badge.state != State::Hidden; }
    [[nodiscard]] State state() const { return m_badge.state; }
    [[nodiscard]] const QString &iconName() const { return m_badge.iconName; }
    [[nodiscard]] const QString &tooltip() const { return m_badge.tooltip; }
    [[nodiscard]] const QString &countText() const { return m_badge.countText; }

    // The badge was pressed: one run, and a notice when it completed.
    Q_INVOKABLE void syncNow();
    QCoro::Task<bool> runNow();

signals:
    void changed();

private:
    void follow();
    void refresh();

    startup::ServiceRegistry &m_registry;
    network::ConnectivityService &m_connectivity;
    settings::LocaleService &m_locale;
    settings::NoticeService &m_notices;
    QPointer<sync::SyncService> m_sync;
    QMetaObject::Connection m_summaryConnection;
    Badge m_badge;
};

} // namespace marqen::app
