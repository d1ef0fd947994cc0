#pragma once

#include "core/documents/printprompt.h"

#include <QObject>

#include <memory>
#include <optional>

namespace marqen::documents {

// The print question asked by the program's window: the window listens to printAsked, reads `question`, shows its
// print dialog and answers through the invokables. Without a window listening (command line, screenshots) there
// is nobody to ask and printing that needs a choice is refused.
class WindowPrintPrompt : public QObject, public PrintPrompt
{
    Q_OBJECT

public:
    explicit WindowPrintPrompt(QObject *parent = nullptr);

    QCoro::Task<PrintAnswer> ask(PrintQuestion question) override;

    // The question being asked; none between questions.
    [[nodiscard]] const std::optional<PrintQuestion> &question() const { return m_question; }

    // The window's answers. Answers while nothing is asked are dropped.
    Q_INVOKABLE void print(const QString &printerId, int copies);
    Q_INVOKABLE void saveInstead();
    Q_INVOKABLE void cancel();

signals:
    // A second document while the dialog is open is refused (as cancelled), not queued behind.
    void printAsked();
    // The answer the waiting print resumes on.
    void answered();

private:
    void answer(PrintAnswer answer);

    std::optional<PrintQuestion> m_question;
    // Where the answer to the open question goes; each question has its own.
    std::shared_ptr<PrintAnswer> m_answer;
};

} // namespace marqen::documents
