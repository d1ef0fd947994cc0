/*
 * Asks the window where to save a shared document and whether to open it, by emitting a signal and
 * suspending until the matching answer signal arrives. With no window connected to saveAsked,
 * chooseSavePath returns a path in the folder at once and offerToOpen returns false. The
 * m_choosing and m_offering flags mark an open question: while one is set, a second request of
 * that kind gets no answer but nullopt or false, and the invokables emit only while their flag is
 * set.
 */
#include "core/documents/windowsaveprompt.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <qcoro/qcorosignal.h>

namespace marqen::documents {

WindowSavePrompt::WindowSavePrompt(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder)) {}

QString WindowSavePrompt::folder() const
{
    // An empty folder means the platform's documents location.
    if (!m_folder.isEmpty())
        return m_folder;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool WindowSavePrompt::windowListens() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&WindowSavePrompt::saveAsked));
}

QString WindowSavePrompt::nameFilterOf(const QString &mimeType, const QString &fileName)
{
    // The suffix is compared lower-cased, so "DATA.XLSX" gives "Excel (*.xlsx)"; "notes.csv" gives
    // "CSV (*.csv)", and a name with no suffix gives the catch-all "* (*)".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (mimeType == QLatin1String("application/pdf") || suffix == QLatin1String("pdf"))
        return QStringLiteral("PDF (*.pdf)");
    if (suffix == QLatin1String("xlsx"))
        return QStringLiteral("Excel (*.xlsx)");
    if (suffix.isEmpty())
        return QStringLiteral("* (*)");
    return suffix.toUpper() + QStringLiteral(" (*.") + suffix + QLatin1Char(')');
}

QCoro::Task<std::optional<QString>> WindowSavePrompt::chooseSavePath(QString suggestedFileName, QString mimeType)
{
    // Only the last part of the suggested name counts: a document is never suggested into another folder.
    const QString name = QFileInfo(suggestedFileName).fileName();
    const QString where = folder();
    // Without a window nobody can choose, so the document's own name in the folder is the answer.
    if (!windowListens()) {
        QDir().mkpath(where);
        co_return QDir(where).filePath(name);
    }
    if (m_choosing)
        co_return std::nullopt;
    m_choosing = true;
    // The QPointer turns null if the prompt is destroyed during the wait; then no member is
    // touched after resuming.
    QPointer<WindowSavePrompt> self(this);
    QDir().mkpath(where);
    // Subscribed before the emit, so an answer given synchronously inside saveAsked is not lost.
    auto answered = qCoro(this, &WindowSavePrompt::saveAnswered);
    emit saveAsked(QUrl::fromLocalFile(where), name, nameFilterOf(mimeType, name));
    const QString path = co_await std::move(answered);
    if (!self)
        co_return std::nullopt;
    m_choosing = false;
    // An empty path is how cancel and a non-local URL arrive here; both mean nothing is saved.
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<bool> WindowSavePrompt::offerToOpen(QString path)
{
    // A second offer while one is open is answered as "don't open" rather than queued.
    if (!windowListens() || m_offering)
        co_return false;
    m_offering = true;
    QPointer<WindowSavePrompt> self(this);
    auto answered = qCoro(this, &WindowSavePrompt::openAnswered);
    // The path is shown with the platform's separators, e.g. backslashes on Windows.
    emit openOffered(QDir::toNativeSeparators(path));
    const bool open = co_await std::move(answered);
    if (!self)
        co_return false;
    m_offering = false;
    co_return open;
}

void WindowSavePrompt::choose(const QUrl &file)
{
    // Answers with no open question are dropped, so a late click cannot resume a later question.
    if (!m_choosing)
        return;
    // The platform's dialog hands back a local file; a remote location is not a place we write: as cancelled.
    emit saveAnswered(file.isLocalFile() ? file.toLocalFile() : QString());
}

void WindowSavePrompt::cancel()
{
    if (m_choosing)
        emit saveAnswered(QString());
}

void WindowSavePrompt::answerOpen(bool open)
{
    if (m_offering)
        emit openAnswered(open);
}

} // namespace marqen::documents
