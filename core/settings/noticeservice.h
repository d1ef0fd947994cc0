#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace marqen::settings {

// The short floating notices every form reports through. The service only announces them; the window's toast
// shows each one for its duration. The latest notices stay readable (history) for the screens' tests.
class NoticeService final : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Success, Error, Info };
    Q_ENUM(Kind)

    struct Notice
    {
        Kind kind = Kind::Info;
        QString title;
        QString message;
        int durationMs = 0;
    };

    static constexpr int kSuccessDurationMs = 3000;
    static constexpr int kErrorDurationMs = 4000;
    static constexpr int kInfoDurationMs = 3000;
    // How many notices the history keeps; older ones are dropped first.
    static constexpr int kHistoryLimit = 50;

    using QObject::QObject;

    Q_INVOKABLE void showSuccessSnack(const QString &message);
    Q_INVOKABLE void showErrorSnack(const QString &message);
    Q_INVOKABLE void showInfo(const QString &message);
    // The toast's own forms: success and error with an optional title (empty: the default one).
    Q_INVOKABLE void success(const QString &message, const QString &title = {});
    Q_INVOKABLE void error(const QString &message, const QString &title = {});

    [[nodiscard]] const QList<Notice> &history() const { return m_history; }
    void clearHistory() { m_history.clear(); }

signals:
    // One per notice, in the order they were raised.
    void noticeShown(marqen::settings::NoticeService::Kind kind, const QString &title, const QString &message,
                     int durationMs);

private:
    void show(Kind kind, const QString &title, const QString &message, int durationMs);

    QList<Notice> m_history;
};

} // namespace marqen::settings
