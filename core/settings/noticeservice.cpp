#include "core/settings/noticeservice.h"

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
    show(Kind::Success, title.isEmpty() ? kSuccessTitle : title, message, kSuccessDurationMs);
}

void NoticeService::error(const QString &message, const QString &title)
{
    show(Kind::Error, title.isEmpty() ? kErrorTitle : title, message, kErrorDurationMs);
}

void NoticeService::show(Kind kind, const QString &title, const QString &message, int durationMs)
{
    m_history.append({kind, title, message, durationMs});
    if (m_history.size() > kHistoryLimit)
        m_history.removeFirst();
    emit noticeShown(kind, title, message, durationMs);
}

} // namespace marqen::settings
