/*
 * Picks the secure store at start. If a probe read of the session key gets any answer, the keyring
 * store is used; otherwise a memory store is used, whose values end with the process.
 */
#include "core/backend/securestore.h"

#include "core/backend/keychainsecurestore.h"
#include "core/backend/memorysecurestore.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSecureStore)

namespace marqen::backend {

QCoro::Task<std::shared_ptr<SecureStore>> openSecureStore(QString dataDirectory)
{
    auto keychain = std::make_shared<KeychainSecureStore>(dataDirectory);
    auto probing = keychain->probe(QStringLiteral("supabase_session"));
    const bool reachable = co_await std::move(probing);
    if (reachable)
        co_return keychain;
    qCDebug(lcSecureStore) << "The session is kept in memory only: it ends with the process";
    co_return std::make_shared<MemorySecureStore>();
}

} // namespace marqen::backend
