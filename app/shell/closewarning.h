#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace marqen::auth {
class AuthService;
}
namespace marqen::ledger {
class DatabaseService;
class LocalQueryStream;
}
namespace marqen::network {
class ConnectivityService;
}
namespace marqen::settings {
class LocaleService;
}
namespace marqen::sync {
class SyncService;
}

namespace marqen::app {

class Navigator;

// Before the window closes or the account signs out with changes that have not reached the cloud, says how many
// and offers to sync them first; offline, says they stay on this device and sync later. Nothing is ever lost by
// going on: the changes stay in that account's ledger either way.
class CloseWarning final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // Empty when there is no connection: nothing to offer then.
    Q_PROPERTY(QString syncLabel READ syncLabel NOTIFY changed)
    Q_PROPERTY(QString proceedLabel READ proceedLabel NOTIFY changed)
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY changed)

public:
    enum class Reason { Close, SignOut };
    Q_ENUM(Reason)

    struct Inputs
    {
        bool signedIn = false;
        qint64 pendingCount = 0;
        bool online = false;
        Reason reason = Reason::Close;
    };

    struct Words
    {
        bool warn = false;
        QString title;
        QString text;
        QString syncLabel; // empty offline
        QString proceedLabel;
        QString cancelLabel;
    };

    // Whether to warn, and in which words. Without an account nothing can be synced: no warning.
    [[nodiscard]] static Words describe(const Inputs &inputs, bool arabic);
    // What the warning says when the sync it offered did not go through; `reason` is the sync's own message.
    [[nodiscard]] static QString syncFailure(const QString &reason, bool arabic);
    // "تغيير واحد", "تغييران", "3 تغييرات", "11 تغييرًا"; "1 change", "2 changes".
    [[nodiscard]] static QString changes(qint64 count, bool arabic);

    struct Services
    {
        settings::LocaleService &locale;
        // The open ledger, whose outbox rows not yet acknowledged are the changes counted.
        ledger::DatabaseService *database = nullptr;
        Navigator *navigator = nullptr;
        auth::AuthService *auth = nullptr;
        network::ConnectivityService *connectivity = nullptr;
        // The sync service of the open ledger (replaced on every account switch).
        std::function<sync::SyncService *()> currentSync;
    };

    explicit CloseWarning(Services services, QObject *parent = nullptr);
    ~CloseWarning() override;

    [[nodiscard]] bool shown() const { return m_shown; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString title() const { return words().title; }
    [[nodiscard]] QString text() const { return words().text; }
    [[nodiscard]] QString errorText() const { return m_errorText; }
    [[nodiscard]] QString syncLabel() const { return words().syncLabel; }
    [[nodiscard]] QString proceedLabel() const { return words().proceedLabel; }
    [[nodiscard]] QString cancelLabel() const { return words().cancelLabel; }

    // The window asks before it closes: true when it may close now; otherwise the warning is shown.
    Q_INVOKABLE bool requestClose();
    // Signs out now, or shows the warning first.
    Q_INVOKABLE void requestSignOut();
    // The warning's answers.
    Q_INVOKABLE void syncNow();
    Q_INVOKABLE void proceed();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    // The owner chose to close (after a sync or without one): the window closes now.
    void closeConfirmed();

private:
    [[nodiscard]] Inputs inputs() const;
    [[nodiscard]] Words words() const;
    [[nodiscard]] bool arabic() const;
    void show(Reason reason);
    void watchPending();
    void go();
    QCoro::Task<> syncing();

    Services m_services;
    bool m_shown = false;
    bool m_busy = false;
    bool m_closeAllowed = false;
    Reason m_reason = Reason::Close;
    QString m_errorText;
    qint64 m_pendingCount = 0;
    std::unique_ptr<ledger::LocalQueryStream> m_pending;
};

} // namespace marqen::app
