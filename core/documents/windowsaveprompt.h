#pragma once

#include "core/documents/desktopdocumentsharer.h"

#include <QObject>
#include <QString>

namespace marqen::documents {

// The save questions of a shared document, asked by the program's window: the window listens to saveAsked and
// openOffered, shows the platform's save dialog and an "open it?" question, and answers through the invokables.
// With no window listening (command line, screenshots) the file goes to the documents folder under its own name.
class WindowSavePrompt : public QObject, public DesktopDocumentSharer::Prompt
{
    Q_OBJECT

public:
    // folder: where the save dialog opens and where files go without a window; the documents folder when empty.
    explicit WindowSavePrompt(QString folder = {}, QObject *parent = nullptr);

    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedFileName, QString mimeType) override;
    QCoro::Task<bool> offerToOpen(QString path) override;

    [[nodiscard]] QString folder() const;
    // The window's answers. A path chosen in the dialog comes as a URL (file:// or a plain local path).
    Q_INVOKABLE void choose(const QUrl &file);
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void answerOpen(bool open);

signals:
    // folderUrl: the folder to open in; suggestedFileName: the document's own name; nameFilter: e.g.
    // "PDF (*.pdf)". A second document while one question is open is refused (not saved), not queued behind.
    void saveAsked(const QUrl &folderUrl, const QString &suggestedFileName, const QString &nameFilter);
    void openOffered(const QString &path);

    // The answers the waiting share resumes on.
    void saveAnswered(const QString &path);
    void openAnswered(bool open);

private:
    [[nodiscard]] bool windowListens() const;
    [[nodiscard]] static QString nameFilterOf(const QString &mimeType, const QString &fileName);

    QString m_folder;
    bool m_choosing = false;
    bool m_offering = false;
};

} // namespace marqen::documents
