/*
 * Runs the requesting side of a device link. createRequest asks the backend for a request holding
 * an id, secret, code, link and expiry. A 2-second timer then drives poll, which sends the id and
 * secret back until the status is approved or expired. On approval, the token hash is exchanged
 * through the client's verifyOtp, the auth service adopts the session, and navigateReplaceAll
 * carries its landing route. Every dropRequest bumps m_generation, so an answer for a replaced or
 * dropped request is discarded. close sets m_closed, stops the timer and drops the request.
 */
#include "features/auth/devicelogincontroller.h"

#include "core/auth/authservice.h"
#include "core/backend/deviceloginapi.h"
#include "core/documents/qrcodeimage.h"
#include "core/backend/supabaseservice.h"
#include "core/base/errors.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcAuth)

namespace marqen::auth {

namespace {

using Json = nlohmann::ordered_json;

// Missing or non-string fields read as empty; createRequest then rejects an empty id or secret.
QString textOf(const Json &json, const char *name)
{
    const auto found = json.find(name);
    return found != json.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

} // namespace

DeviceLoginController::DeviceLoginController(backend::SupabaseService &supabase, AuthService &auth,
                                             QObject *parent)
    : QObject(parent)
    , m_supabase(&supabase)
    , m_auth(&auth)
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    m_timer.setInterval(kPollIntervalMs);
    // Each tick starts a detached poll. A tick that arrives while an earlier poll is still
    // awaiting returns at once through m_polling.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        [](QPointer<DeviceLoginController> controller) -> QCoro::Task<> {
            auto polling = controller->poll();
            co_await std::move(polling);
        }(this);
    });
}

DeviceLoginController::~DeviceLoginController()
{
    close();
}

QImage DeviceLoginController::qrImage() const
{
    // Encoded again on each call from the link; without a request there is no image.
    return m_request ? documents::QrCodeImage::encode(m_request->link) : QImage();
}

QString DeviceLoginController::qrDataUrl() const
{
    const QImage image = qrImage();
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The PNG bytes are base64-encoded behind the data URL prefix, which QML's Image can load
    // directly.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

void DeviceLoginController::startCreate()
{
    [](QPointer<DeviceLoginController> controller) -> QCoro::Task<> {
        auto creating = controller->createRequest();
        co_await std::move(creating);
    }(this);
}

QCoro::Task<> DeviceLoginController::createRequest()
{
    QPointer<DeviceLoginController> self(this);
    // The old request is stopped and dropped first, so its late answers fail the generation check.
    stopPolling();
    setCreating(true);
    setError({});
    dropRequest();
    // Captured after dropRequest incremented it; a later drop or create makes this call's answer
    // stale.
    const quint64 generation = m_generation;
    try {
        if (!m_supabase)
            throw StateError(QStringLiteral("يجب إعداد اتصال الحساب قبل ربط الأجهزة"));
        backend::DeviceLoginApi api(*m_supabase);
        auto calling = api.invoke({{"action", "create"}});
        const Json answer = co_await std::move(calling);
        if (!self)
            co_return;
        // A stale or closed answer changes nothing, and only the call still owning the generation
        // clears creating.
        if (!m_closed && generation == m_generation) {
            Request request{textOf(answer, "id"), textOf(answer, "secret"), textOf(answer, "code"),
                            textOf(answer, "link"),
                            QDateTime::fromString(textOf(answer, "expires_at"), Qt::ISODateWithMs)};
            // Throwing sends a malformed answer down the same path as a failed call, which shows
            // kUnavailable.
            if (request.id.isEmpty() || request.secret.isEmpty())
                throw StateError(QStringLiteral("تعذر ربط الجهاز"));
            m_request = std::move(request);
            emit requestChanged();
            m_timer.start();
        }
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "Creating a device-link request failed:" << e.what();
        if (!self)
            co_return;
        if (generation == m_generation)
            setError(kUnavailable);
    }
    if (self && generation == m_generation)
        setCreating(false);
}

QCoro::Task<> DeviceLoginController::poll()
{
    if (m_polling || !m_request || m_closed)
        co_return;
    const QDateTime expiresAt = m_request->expiresAt;
    // An unparsable expiry counts as expired; for example, an empty expires_at gives an invalid
    // QDateTime. The check is local and made before any call.
    if (!expiresAt.isValid() || expiresAt < m_now()) {
        stopPolling();
        dropRequest();
        setError(kExpiredNewCode);
        co_return;
    }
    QPointer<DeviceLoginController> self(this);
    setPolling(true);
    const quint64 generation = m_generation;
    // Set once the approval is being exchanged, so only failures from then on show
    // kCompletionFailed. An ordinary poll failure stays silent.
    bool exchanging = false;
    try {
        if (!m_supabase)
            throw StateError(QStringLiteral("يجب إعداد اتصال الحساب قبل ربط الأجهزة"));
        backend::DeviceLoginApi api(*m_supabase);
        auto calling = api.invoke({{"action", "poll"},
                                   {"id", m_request->id.toStdString()},
                                   {"secret", m_request->secret.toStdString()}});
        const Json answer = co_await std::move(calling);
        if (!self)
            co_return;
        // An answer for a replaced request, or for a screen that is gone, is ignored.
        if (!m_closed && generation == m_generation) {
            const QString status = textOf(answer, "status");
            if (status == u"approved") {
                exchanging = true;
                // Dropping the request before the exchange makes any pending tick return early on
                // an empty m_request, so this answer is exchanged once.
                stopPolling();
                dropRequest();
                const QString tokenHash = textOf(answer, "token_hash");
                // Services are held through QPointer and rechecked around the awaits; a vanished
                // one becomes an exception, and so kCompletionFailed.
                QPointer<backend::SupabaseService> supabase = m_supabase;
                QPointer<backend::BackendClient> client = supabase ? supabase->client() : nullptr;
                if (!client)
                    throw StateError("Invalid session");
                auto verifying = client->verifyOtp(tokenHash, QStringLiteral("magiclink"));
                const backend::BackendClient::AuthAnswer session = co_await std::move(verifying);
                if (!session.hasSession)
                    throw StateError("Invalid session");
                // If the screen closed during verification, the session is not adopted and nothing
                // navigates.
                if (self && !m_closed) {
                    QPointer<AuthService> auth = m_auth;
                    if (!auth)
                        throw StateError("Authenticated session required");
                    auto accepting = auth->acceptServerSession();
                    co_await std::move(accepting);
                    if (!auth)
                        throw StateError("Authenticated session required");
                    auto resolving = auth->landingRoute();
                    const QString route = co_await std::move(resolving);
                    if (self && !m_closed)
                        emit navigateReplaceAll(route);
                }
            } else if (status == u"expired") {
                stopPolling();
                dropRequest();
                setError(kExpired);
            }
        }
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "Device-link poll failed:" << e.what();
        // While the request is still current, the next tick polls again.
        if (self && !m_closed && exchanging)
            setError(kCompletionFailed);
    }
    // Cleared after stale, ignored and failed answers alike, so the next tick can poll again.
    if (self)
        setPolling(false);
}

void DeviceLoginController::copyManualCode() const
{
    // Copies the request id, not the short code; does nothing without a request or a clipboard.
    if (m_request && QGuiApplication::clipboard())
        QGuiApplication::clipboard()->setText(m_request->id);
}

void DeviceLoginController::close()
{
    m_closed = true;
    stopPolling();
    dropRequest();
}

void DeviceLoginController::dropRequest()
{
    // Incremented even when no request is held, so a createRequest already in flight also becomes
    // stale.
    ++m_generation;
    if (!m_request)
        return;
    m_request.reset();
    emit requestChanged();
}

void DeviceLoginController::stopPolling()
{
    m_timer.stop();
}

void DeviceLoginController::setError(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void DeviceLoginController::setCreating(bool creating)
{
    if (m_creating == creating)
        return;
    m_creating = creating;
    emit creatingChanged();
}

void DeviceLoginController::setPolling(bool polling)
{
    if (m_polling == polling)
        return;
    m_polling = polling;
    emit pollingChanged();
}

} // namespace marqen::auth
