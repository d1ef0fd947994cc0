/*
 * Turns each request into one notice: it picks the kind, default title and duration, rewrites
 * storage faults in the interface language, keeps the notice in a bounded history and emits
 * noticeShown. Every public method funnels into show.
 */
#include "core/settings/noticeservice.h"

#include "core/base/storagefaulttexts.h"

#include <QGuiApplication>

namespace marqen::settings {

namespace {

const QString kSuccessTitle = QStringLiteral("تم بنجاح");
const QString kErrorTitle = QStringLiteral("حدث خطأ");
const QString kInfoTitle = QStringLiteral("تنبيه");

} // namespace

void NoticeService::showSuccessSnack(const QString &message)
{
    show(Kind::Success, kSuccessTitle, message, kSuccessDurationMs);
}

void NoticeService::showErrorSnack(const QString &message)
{
    show(Kind::Error, kErrorTitle, message, kErrorDurationMs);
}

void NoticeService::showInfo(const QString &message)
{
    show(Kind::Info, kInfoTitle, message, kInfoDurationMs);
}

void NoticeService::success(const QString &message, const QString &title)
{
    // An empty title, which is the default argument, gives the kind's default title.
    show(Kind::Success, title.isEmpty() ? kSuccessTitle : title, message, kSuccessDurationMs);
}

void NoticeService::error(const QString &message, const QString &title)
{
    show(Kind::Error, title.isEmpty() ? kErrorTitle : title, message, kErrorDurationMs);
}

void NoticeService::show(Kind kind, const QString &title, const QString &rawMessage, int durationMs)
{
    // A storage fault reads in the interface's language (Arabic is the one read right to left), without its code.
    const bool arabic = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const QString message = base::StorageFaultTexts::inLanguage(rawMessage, arabic);
    m_history.append({kind, title, message, durationMs});
    // Notices are appended one at a time, so the history never exceeds kHistoryLimit; the 51st
    // notice drops the oldest.
    if (m_history.size() > kHistoryLimit)
        m_history.removeFirst();
    // The signal carries the rewritten message, the same text that is stored in the history.
    emit noticeShown(kind, title, message, durationMs);
}

} // namespace marqen::settings
