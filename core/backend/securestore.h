#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace marqen::backend {

// The platform's secure key-value store, where the backend session lives. Never a plain file: when no keyring
// is reachable the values live in memory for the life of the process.
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    // None when the key is not stored.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
    // False for the in-memory store: what it holds is gone when the process ends.
    [[nodiscard]] virtual bool isPersistent() const = 0;
};

// The keyring store of the profile in `dataDirectory` when a keyring answers, else an in-memory one.
QCoro::Task<std::shared_ptr<SecureStore>> openSecureStore(QString dataDirectory);

} // namespace marqen::backend
