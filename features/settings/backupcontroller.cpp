/*
 * Drives backup export and the staged import for the settings screen. exportBackup and importFile
 * refuse to start while busy, set busy, and hand the slow work to a coroutine. After each await
 * that coroutine re-checks a QPointer to the controller, because the controller may be destroyed
 * in the meantime. Import runs in three steps: importFile reads the file and the signed-in user,
 * prepareImport builds a plan and asks for review, and then confirmImport or cancelImport ends the
 * wait, with busy held true across the dialog. close() marks the controller closed so that late
 * results end quietly.
 */
#include "features/settings/backupcontroller.h"

#include "core/settings/businessprofile.h"
#include "core/settings/noticeservice.h"
#include "core/base/errors.h"
#include "core/base/strictjson.h"

#include <QFile>
#include <QPointer>

namespace marqen::settings {

BackupController::BackupController(backup::BackupService &service, NoticeService &notices,
                                   backup::BackupService::CurrentUser currentUser, QObject *parent)
    : QObject(parent), m_service(service), m_notices(notices), m_currentUser(std::move(currentUser))
{
}

void BackupController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void BackupController::close()
{
    // Dropping the pending plan makes a later confirm or cancel do nothing.
    m_closed = true;
    m_pending.reset();
}

void BackupController::fail(const std::exception_ptr &error, const QString &fallback)
{
    // Format and state errors carry the text the user reads; anything else gets the general one.
    try {
        std::rethrow_exception(error);
    } catch (const FormatError &e) {
        m_notices.showErrorSnack(errorText(e));
    } catch (const StateError &e) {
        m_notices.showErrorSnack(errorText(e));
    } catch (...) {
        m_notices.showErrorSnack(fallback);
    }
}

void BackupController::exportBackup()
{
    if (m_busy)
        return;
    setBusy(true);
    // The pointer is passed as a parameter, not captured: parameters are copied into the coroutine
    // frame, while captures die with this temporary lambda at the end of the statement.
    [](QPointer<BackupController> self) -> QCoro::Task<> {
        auto exporting = self->runExport();
        co_await std::move(exporting);
    }(this);
}

QCoro::Task<> BackupController::runExport()
{
    QPointer<BackupController> self(this);
    std::exception_ptr error;
    try {
        auto sharing = m_service.exportAndShareBackup();
        co_await std::move(sharing);
    } catch (...) {
        error = std::current_exception();
    }
    // The controller was destroyed while exporting, so no member may be touched.
    if (!self)
        co_return;
    // The exception's own text is dropped; every export failure shows the same message.
    if (error)
        m_notices.showErrorSnack(kExportFailed);
    setBusy(false);
}

void BackupController::importFile(const QString &path)
{
    if (m_busy || m_closed || path.isEmpty())
        return;
    setBusy(true);
    QByteArray text;
    std::optional<QString> user;
    try {
        QFile file(path);
        // A file that cannot be opened throws a plain runtime_error, which fail() turns into the
        // general import message.
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("unreadable");
        // The parser refuses more anyway; this keeps such a file from being read into memory at all.
        if (file.size() > static_cast<qint64>(kStrictJsonMaxBytes))
            throw FormatError("ملف النسخة غير صالح");
        text = file.readAll();
        // The user is asked for before any parsing; without a signed-in user the flow stops here
        // and busy is cleared.
        user = m_currentUser();
        if (!user) {
            m_notices.showErrorSnack(kSignInFirst);
            setBusy(false);
            return;
        }
    } catch (...) {
        fail(std::current_exception(), kImportFailed);
        setBusy(false);
        return;
    }
    // Passes its arguments as parameters for the same reason as exportBackup; the text and the
    // user are moved into the coroutine frame.
    [](QPointer<BackupController> self, QByteArray text, std::optional<QString> user) -> QCoro::Task<> {
        auto preparing = self->prepareImport(std::move(text), std::move(user));
        co_await std::move(preparing);
    }(this, std::move(text), std::move(user));
}

void BackupController::setPhotoProgress(int converted, int total)
{
    if (m_photosConverted == converted && m_photosTotal == total)
        return;
    m_photosConverted = converted;
    m_photosTotal = total;
    emit photoProgressChanged();
}

QCoro::Task<> BackupController::prepareImport(QByteArray text, std::optional<QString> user)
{
    QPointer<BackupController> self(this);
    std::optional<backup::BackupImportPlan> plan;
    std::exception_ptr error;
    try {
        // The progress callback may outlive the controller, so it checks its own copy of the
        // pointer before each update.
        auto preparing = backup::BackupService::preparePlanAsync(std::move(text), user, [self](int converted, int total) {
            if (self)
                self->setPhotoProgress(converted, total);
        });
        plan = co_await std::move(preparing);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // Progress goes back to 0 and 0 whatever the result, so the counters show only while a plan is
    // being prepared.
    setPhotoProgress(0, 0);
    if (m_closed) {
        setBusy(false);
        co_return;
    }
    if (error) {
        fail(error, kImportFailed);
        setBusy(false);
        co_return;
    }
    // The user is stored with the plan so that the import runs for the same user the plan was
    // prepared under.
    m_pending = std::move(plan);
    m_pendingUser = user;
    // Busy until the dialog is answered.
    emit reviewRequested(kReviewTitle, backup::BackupService::reviewText(*m_pending));
}

void BackupController::cancelImport()
{
    if (!m_pending)
        return;
    m_pending.reset();
    setBusy(false);
}

void BackupController::confirmImport()
{
    if (!m_pending)
        return;
    // The plan leaves m_pending before the import starts, so a second confirm while the import
    // runs finds nothing and returns.
    backup::BackupImportPlan plan = std::move(*m_pending);
    m_pending.reset();
    [](QPointer<BackupController> self, backup::BackupImportPlan plan, std::optional<QString> user) -> QCoro::Task<> {
        auto importing = self->runImport(std::move(plan), std::move(user));
        co_await std::move(importing);
    }(this, std::move(plan), m_pendingUser);
}

QCoro::Task<> BackupController::runImport(backup::BackupImportPlan plan, std::optional<QString> user)
{
    QPointer<BackupController> self(this);
    std::optional<backup::BackupService::ImportOutcome> outcome;
    std::exception_ptr error;
    try {
        auto importing = m_service.importConfirmed(plan, user);
        outcome = co_await std::move(importing);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // Busy is cleared even when the controller is closed, before the quiet return below.
    setBusy(false);
    if (m_closed)
        co_return;
    if (error) {
        fail(error, kImportFailed);
        co_return;
    }
    // When the import reports a user change, no notice is shown here.
    if (*outcome == backup::BackupService::ImportOutcome::UserChanged)
        co_return;
    if (*outcome == backup::BackupService::ImportOutcome::Imported && !plan.businessProfile().empty())
        // Only the backup's own entries: a field the backup lacks keeps what the screen shows.
        emit profileImported(backup::BackupService::mergedProfile({}, plan.businessProfile()));
    m_notices.showInfo(backup::BackupService::outcomeMessage(*outcome));
}

} // namespace marqen::settings
