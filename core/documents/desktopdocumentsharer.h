#pragma once

#include "core/documents/documentsharer.h"

#include <memory>
#include <optional>

namespace marqen::documents {

// Sharing on the desktop: the user chooses where to save the file, it is written there whole (or not at all),
// and the user is offered to open it. The questions are asked through a Prompt the program's windows supply.
class DesktopDocumentSharer final : public DocumentSharer
{
public:
    class Prompt
    {
    public:
        virtual ~Prompt() = default;
        // The chosen path, or none when the user cancelled.
        virtual QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedFileName, QString mimeType) = 0;
        // True when the user wants the saved file opened.
        virtual QCoro::Task<bool> offerToOpen(QString path) = 0;
    };

    explicit DesktopDocumentSharer(std::shared_ptr<Prompt> prompt);

    // Throws StateError "Could not save …" when the file cannot be written; nothing half-written stays behind.
    QCoro::Task<> share(QByteArray bytes, QString fileName, QString mimeType, QString subject) override;

private:
    std::shared_ptr<Prompt> m_prompt;
};

} // namespace marqen::documents
