#pragma once

#include "core/backend/securestore.h"

namespace QKeychain {
class Job;
}

namespace marqen::backend {

// The operating system's keyring (Secret Service, KWallet, Windows Credential Manager, Keychain) through
// QtKeychain. The entries of a profile are filed under a service name made from its data folder, so two data
// folders on one machine keep apart sessions, as two devices would.
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(const QString &dataDirectory);

    // The service name the entries of the profile in `dataDirectory` are filed under.
    [[nodiscard]] static QString serviceNameFor(const QString &dataDirectory);
    [[nodiscard]] const QString &serviceName() const { return m_service; }

    // True when a keyring answered a read of `key` (found or not found).
    QCoro::Task<bool> probe(QString key);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    [[nodiscard]] bool isPersistent() const override { return true; }

private:
    QString m_service;
};

} // namespace marqen::backend
