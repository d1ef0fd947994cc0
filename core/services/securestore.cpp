/*
 * Chooses where the session is kept: the keychain-backed store when a probe of the session entry
 * succeeds, otherwise an in-memory store that is lost when the process exits.
 */
#include "core/services/securestore.h"

#include "core/services/keychainsecurestore.h"
#include "core/services/memorysecurestore.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSecureStore)

namespace marqen::services {

QCoro::Task<std::shared_ptr<SecureStore>> openSecureStore(QString dataDirectory)
{
    auto keychain = std::make_shared<KeychainSecureStore>(dataDirectory);
    auto probing = keychain->probe(QStringLiteral("supabase_session"));
    // The probe is awaited once; its result decides the store for the whole run.
    const bool reachable = co_await std::move(probing);
    if (reachable)
        co_return keychain;
    qCDebug(lcSecureStore) << "The session is kept in memory only: it ends with the process";
    co_return std::make_shared<MemorySecureStore>();
}

} // namespace marqen::services
