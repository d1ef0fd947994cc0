/*
 * Turns a print question into a signal for the window and waits for the window's answer: ask
 * stores the question, emits printAsked and resumes on answered, which answer emits after filling
 * the question's own slot. Only one question is open at a time.
 */
#include "core/documents/windowprintprompt.h"

#include "core/base/errors.h"

#include <QMetaMethod>

#include <qcoro/qcorosignal.h>

namespace marqen::documents {

WindowPrintPrompt::WindowPrintPrompt(QObject *parent) : QObject(parent) {}

QCoro::Task<PrintAnswer> WindowPrintPrompt::ask(PrintQuestion question)
{
    // Checked first, so a program without a listening window fails at once instead of waiting
    // forever.
    if (!isSignalConnected(QMetaMethod::fromSignal(&WindowPrintPrompt::printAsked)))
        throw StateError(QStringLiteral("No print dialog is available here; choose a printer"));
    if (m_question)
        co_return PrintAnswer{};
    // The coroutine keeps its own share of the slot, so the answer survives answer() resetting
    // m_answer.
    auto slot = std::make_shared<PrintAnswer>();
    m_answer = slot;
    m_question = std::move(question);
    // Subscribed before the emit, so an answer given synchronously inside printAsked still resumes
    // this wait.
    auto answered = qCoro(this, &WindowPrintPrompt::answered);
    emit printAsked();
    co_await std::move(answered);
    co_return *slot;
}

void WindowPrintPrompt::answer(PrintAnswer answer)
{
    if (!m_question || !m_answer)
        return;
    *m_answer = std::move(answer);
    m_answer.reset();
    m_question.reset();
    emit answered();
}

void WindowPrintPrompt::print(const QString &printerId, int copies)
{
    answer({PrintAnswer::Kind::Print, printerId, copies});
}

void WindowPrintPrompt::saveInstead()
{
    answer({PrintAnswer::Kind::SaveInstead, QString(), 1});
}

void WindowPrintPrompt::cancel()
{
    answer({});
}

} // namespace marqen::documents
