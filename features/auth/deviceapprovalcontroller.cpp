/*
 * Drives the approval screen for a device-link request. inspect takes the identifier from the
 * pasted text and asks the backend who is asking and with which code and browser. approve sends
 * that identifier and code back once the user confirmed. canApprove is derived from the inspected
 * info, the confirmation and busy, so each setter touching these also emits canApproveChanged.
 * Both calls run as coroutines started by the Q_INVOKABLE start methods and check a guarded self
 * after their await.
 */
#include "features/auth/deviceapprovalcontroller.h"

#include "core/backend/deviceloginapi.h"
#include "core/settings/noticeservice.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

Q_DECLARE_LOGGING_CATEGORY(lcAuth)

namespace marqen::auth {

namespace {

// A missing key or a non-string value reads as an empty QString rather than throwing.
QString textOf(const nlohmann::ordered_json &json, const char *name)
{
    const auto found = json.find(name);
    return found != json.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

} // namespace

DeviceApprovalController::DeviceApprovalController(settings::NoticeService &notices,
                                                   backend::SupabaseService &supabase, QString initialInput,
                                                   QObject *parent)
    : QObject(parent)
    , m_notices(notices)
    , m_supabase(supabase)
    , m_input(std::move(initialInput))
{
}

QString DeviceApprovalController::requestIdFrom(const QString &input)
{
    const QString text = input.trimmed();
    // The scheme check keeps a bare identifier from being read as a link. For example, a link
    // whose query holds challenge=abc gives "abc". Plain "abc", a link without that parameter, or
    // one where it is empty returns the whole trimmed text.
    const QUrl url(text, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && url.hasQuery()) {
        const QUrlQuery query(url);
        if (query.hasQueryItem(QStringLiteral("challenge"))) {
            const QString challenge = query.queryItemValue(QStringLiteral("challenge"), QUrl::FullyDecoded).trimmed();
            if (!challenge.isEmpty())
                return challenge;
        }
    }
    return text;
}

void DeviceApprovalController::setInput(const QString &input)
{
    if (m_input == input)
        return;
    m_input = input;
    emit inputChanged();
}

void DeviceApprovalController::setConfirmed(bool confirmed)
{
    if (m_confirmed == confirmed)
        return;
    m_confirmed = confirmed;
    emit confirmedChanged();
    emit canApproveChanged();
}

void DeviceApprovalController::open()
{
    if (!m_input.trimmed().isEmpty())
        startInspect();
}

void DeviceApprovalController::startInspect()
{
    [](QPointer<DeviceApprovalController> controller) -> QCoro::Task<> {
        auto inspecting = controller->inspect();
        co_await std::move(inspecting);
    }(this);
}

void DeviceApprovalController::startApprove()
{
    [](QPointer<DeviceApprovalController> controller) -> QCoro::Task<> {
        auto approving = controller->approve();
        co_await std::move(approving);
    }(this);
}

QCoro::Task<> DeviceApprovalController::inspect()
{
    // A second inspect while a call is in flight is ignored.
    if (m_busy)
        co_return;
    QPointer<DeviceApprovalController> self(this);
    setBusy(true);
    // Clears the earlier result and the confirmation first, so approving stays disabled until the
    // new request is inspected and confirmed again.
    setError({});
    setInfo(false, {}, {}, {});
    setConfirmed(false);
    const QString id = requestIdFrom(m_input);
    try {
        // An empty identifier takes the same catch path as a backend failure and shows
        // kInspectFailed.
        if (id.isEmpty())
            throw std::invalid_argument("no request identifier");
        backend::DeviceLoginApi api(m_supabase);
        auto calling = api.invoke({{"action", "inspect"}, {"id", id.toStdString()}});
        const nlohmann::ordered_json answer = co_await std::move(calling);
        if (!self)
            co_return;
        // Recorded only on success; approve sends this identifier, not whatever the input field
        // holds by then.
        m_inspectedId = id;
        setInfo(true, textOf(answer, "email"), textOf(answer, "code"), textOf(answer, "browser"));
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "Inspecting a device-link request failed:" << e.what();
        if (!self)
            co_return;
        setError(kInspectFailed);
    }
    setBusy(false);
}

QCoro::Task<bool> DeviceApprovalController::approve()
{
    // canApprove needs inspected info, a confirmation and no call in flight, so this also blocks a
    // second press.
    if (!canApprove())
        co_return false;
    QPointer<DeviceApprovalController> self(this);
    // Taken before the await, so the success notice does not go through members of a controller
    // that may be gone by then.
    settings::NoticeService *notices = &m_notices;
    setBusy(true);
    setError({});
    try {
        backend::DeviceLoginApi api(m_supabase);
        auto calling = api.invoke({{"action", "approve"},
                                   {"id", m_inspectedId.toStdString()},
                                   {"code", m_code.toStdString()}});
        co_await std::move(calling);
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "Approving a device-link request failed:" << e.what();
        if (self) {
            setError(kApproveFailed);
            setBusy(false);
        }
        co_return false;
    }
    // The notice is shown even if the screen was destroyed; busy and closeRequested are only
    // touched while it exists.
    notices->success(kApproved, kApprovedTitle);
    if (!self)
        co_return true;
    setBusy(false);
    emit closeRequested();
    co_return true;
}

void DeviceApprovalController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
    emit canApproveChanged();
}

void DeviceApprovalController::setError(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

// Emits unconditionally, unlike the other setters, because four fields change together.
void DeviceApprovalController::setInfo(bool hasInfo, QString email, QString code, QString browser)
{
    m_hasInfo = hasInfo;
    m_email = std::move(email);
    m_code = std::move(code);
    m_browser = std::move(browser);
    emit infoChanged();
    emit canApproveChanged();
}

} // namespace marqen::auth
