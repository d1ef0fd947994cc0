#pragma once

#include "core/backend/securestore.h"

#include <QHash>

namespace marqen::backend {

// Secure values of one process only, for machines without a reachable keyring (a headless server).
class MemorySecureStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;
    [[nodiscard]] bool isPersistent() const override { return false; }

private:
    QHash<QString, QString> m_values;
};

} // namespace marqen::backend
