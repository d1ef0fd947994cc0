#pragma once

#include "core/backend/backendclient.h"
#include "core/backend/backendconfig.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

namespace marqen::backend {

class SecureStore;

// Holds the one backend client. The client exists only once set up; every other part reaches the backend through
// client() and treats a missing client as not signed in.
class SupabaseService final : public QObject
{
    Q_OBJECT

public:
    SupabaseService(BackendConfig config, std::shared_ptr<SecureStore> secureStore, QObject *parent = nullptr);
    ~SupabaseService() override;

    // Sets the client up (restoring the stored session) unless it already is; concurrent callers share one
    // attempt. Never throws: after a failed attempt there is no client and the next call tries again.
    QCoro::Task<> ensureInitialized();
    // Deletes "supabase_session" from the secure store.
    QCoro::Task<> clearSecureSession();

    [[nodiscard]] bool isInitialized() const { return m_initialized; }
    // The client when initialised, otherwise nullptr.
    [[nodiscard]] BackendClient *client() const { return m_initialized ? m_client.get() : nullptr; }
    [[nodiscard]] const BackendConfig &config() const { return m_config; }
    [[nodiscard]] const std::shared_ptr<SecureStore> &secureStore() const { return m_secureStore; }
    // The signed-in user's id, or empty when there is no client or nobody is signed in.
    [[nodiscard]] QString currentUserId() const;

    void close();

signals:
    void initializedChanged();
    // Forwarded from the client: signed in, signed out or another user.
    void sessionChanged();
    // Forwarded from the client: the backend refused to refresh the session, which the client then dropped.
    void sessionRefused();
    void initializationSettled();

private:
    QCoro::Task<> setUp();

    BackendConfig m_config;
    std::shared_ptr<SecureStore> m_secureStore;
    std::unique_ptr<BackendClient> m_client;
    bool m_initialized = false;
    bool m_initializing = false;
};

} // namespace marqen::backend
