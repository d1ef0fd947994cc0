#pragma once

#include "core/backup/backupimportplan.h"
#include "core/backup/backupservice.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace marqen::settings {

class NoticeService;

// The settings screen's two backup buttons: export and share, and the import flow with its review dialog. The
// screen picks the file and shows the dialog; everything else happens here. One flow at a time.
class BackupController final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Older-layout photos converted so far and in all, while an import is being prepared (0 and 0 otherwise).
    Q_PROPERTY(int photosConverted READ photosConverted NOTIFY photoProgressChanged)
    Q_PROPERTY(int photosTotal READ photosTotal NOTIFY photoProgressChanged)

public:
    static inline const QString kReviewTitle = QStringLiteral("مراجعة الاستيراد");
    static inline const QString kCancelLabel = QStringLiteral("إلغاء");
    static inline const QString kConfirmLabel = QStringLiteral("استيراد إلى دفتر فارغ");
    static inline const QString kSignInFirst = QStringLiteral("سجّل الدخول أولًا");
    static inline const QString kExportFailed = QStringLiteral("تعذر تصدير النسخة");
    static inline const QString kImportFailed = QStringLiteral("تعذر الاستيراد. لم يتم تغيير الدفتر.");

    BackupController(backup::BackupService &service, NoticeService &notices, backup::BackupService::CurrentUser currentUser,
                     QObject *parent = nullptr);

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] int photosConverted() const { return m_photosConverted; }
    [[nodiscard]] int photosTotal() const { return m_photosTotal; }

    Q_INVOKABLE void exportBackup();
    // The file the user picked (empty: none, the flow ends). Emits reviewRequested when the file can be imported;
    // older-layout photos are converted on worker threads first, with photoProgressChanged after each.
    Q_INVOKABLE void importFile(const QString &path);
    Q_INVOKABLE void confirmImport();
    Q_INVOKABLE void cancelImport();
    // The screen went away: a flow still running ends without showing anything.
    Q_INVOKABLE void close();

signals:
    void busyChanged();
    void photoProgressChanged();
    void reviewRequested(const QString &title, const QString &text);
    // The backup's own business profile entries, once merged into the stored profile; the screen refills its name,
    // phone and address inputs from those the backup has.
    void profileImported(const QVariantMap &profile);

private:
    QCoro::Task<> runExport();
    QCoro::Task<> prepareImport(QByteArray text, std::optional<QString> user);
    void setPhotoProgress(int converted, int total);
    QCoro::Task<> runImport(backup::BackupImportPlan plan, std::optional<QString> user);
    void setBusy(bool busy);
    void fail(const std::exception_ptr &error, const QString &fallback);

    backup::BackupService &m_service;
    NoticeService &m_notices;
    backup::BackupService::CurrentUser m_currentUser;
    std::optional<backup::BackupImportPlan> m_pending;
    std::optional<QString> m_pendingUser;
    bool m_busy = false;
    int m_photosConverted = 0;
    int m_photosTotal = 0;
    bool m_closed = false;
};

} // namespace marqen::settings
