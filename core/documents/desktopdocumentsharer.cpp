/*
 * Saves a shared document at a path the user chooses through the Prompt, then offers to open it
 * with the desktop's default handler. The steps run in this order: choose the path, write the
 * file, offer to open it. A cancelled or empty path stops before anything is written, and a failed
 * write throws before the user is offered to open the file.
 */
#include "core/documents/desktopdocumentsharer.h"

#include "core/documents/documentfile.h"

#include <QDesktopServices>
#include <QUrl>

namespace marqen::documents {

DesktopDocumentSharer::DesktopDocumentSharer(std::shared_ptr<Prompt> prompt) : m_prompt(std::move(prompt)) {}

QCoro::Task<> DesktopDocumentSharer::share(QByteArray bytes, QString fileName, QString mimeType, QString subject)
{
    (void)subject; // a saved file has no subject line
    auto choosing = m_prompt->chooseSavePath(fileName, mimeType);
    const std::optional<QString> path = co_await std::move(choosing);
    if (!path || path->isEmpty())
        co_return;
    DocumentFile::write(*path, bytes);
    auto asking = m_prompt->offerToOpen(*path);
    const bool open = co_await std::move(asking);
    if (open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(*path));
}

} // namespace marqen::documents
