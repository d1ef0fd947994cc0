#pragma once

#include "features/settings/backupcontroller.h"
#include "features/settings/settingscontroller.h"

#include <QObject>
#include <QPointer>
#include <QTemporaryFile>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace marqen::sync {
class SyncService;
class SyncConflictModel;
}

namespace marqen::app {

struct SettingsContext;

// Everything the settings screen shows beside the business profile, for as long as the screen is shown: the
// account, the backup and sync panel (following the sync service, reachability and the daily backup live), the
// administrator check and the screen's commands. The profile's controller comes from the registry (the route's
// binding), or is made here when the screen opens without it.
class SettingsSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(marqen::settings::SettingsController *controller READ controller CONSTANT)
    Q_PROPERTY(marqen::settings::BackupController *backup READ backup CONSTANT)
    Q_PROPERTY(QVariant t READ textsValue NOTIFY textsChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
    Q_PROPERTY(QString accountLabel READ accountLabel NOTIFY accountChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY isAdminChanged)
    Q_PROPERTY(bool hasTheme READ hasTheme CONSTANT)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
    // The backup and sync panel's lines, as SyncPanelState describes them (keys: see the QML).
    // A plain value to QML, so that `session.sync.someLine` reads without a type check.
    Q_PROPERTY(QVariant sync READ syncValue NOTIFY syncChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
    Q_PROPERTY(marqen::sync::SyncConflictModel *conflicts READ conflicts NOTIFY syncChanged)

public:
    explicit SettingsSession(QObject *parent = nullptr);
    SettingsSession(const SettingsContext &context, QObject *parent);
    ~SettingsSession() override;

    [[nodiscard]] settings::SettingsController *controller() const { return m_controller; }
    [[nodiscard]] settings::BackupController *backup() const { return m_backup; }
    [[nodiscard]] QVariant textsValue() const { return m_texts; }
    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] QString accountLabel() const;
    [[nodiscard]] bool isAdmin() const { return m_isAdmin; }
    [[nodiscard]] bool hasTheme() const;
    [[nodiscard]] QString themeMode() const;
    [[nodiscard]] const QVariantMap &syncLines() const { return m_sync; }
    [[nodiscard]] QVariant syncValue() const { return m_sync; }
    [[nodiscard]] bool importing() const;
    [[nodiscard]] sync::SyncConflictModel *conflicts() const;

    // The file a file dialog chose, as a local path.
    Q_INVOKABLE [[nodiscard]] static QString localFile(const QUrl &url);
    Q_INVOKABLE [[nodiscard]] static int outerMargin(double windowWidth);
    Q_INVOKABLE [[nodiscard]] static bool twoColumns(double availableWidth);
    Q_INVOKABLE [[nodiscard]] static bool rowSideBySide(double rowWidth);

    // One sync run from the panel's button; a notice after it while the screen is shown.
    Q_INVOKABLE void syncNow();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void openSignIn();
    Q_INVOKABLE void openAdmin();
    // Saves the test invoice's preview to a temporary PDF file and gives its URL; empty when it cannot be built.
    Q_INVOKABLE QString previewFile();

signals:
    void textsChanged();
    void accountChanged();
    void isAdminChanged();
    void themeModeChanged();
    void syncChanged();
    void importingChanged();

private:
    void followSync();
    void refreshSync();
    void checkAdmin();

    // What the page was handed when it was made.
    std::unique_ptr<SettingsContext> m_context;
    QPointer<settings::SettingsController> m_controller;
    std::unique_ptr<settings::SettingsController> m_ownController;
    QPointer<settings::BackupController> m_backup;
    QPointer<sync::SyncService> m_syncService;
    QMetaObject::Connection m_summaryConnection;
    QMetaObject::Connection m_conflictsConnection;
    QVariantMap m_texts;
    QVariantMap m_sync;
    bool m_isAdmin = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<QTemporaryFile> m_previewFile;
};

} // namespace marqen::app
