#include "core/backend/backendconfig.h"

#include <QHostAddress>
#include <QUrl>

#ifndef MARQEN_DEFAULT_BACKEND_URL
#define MARQEN_DEFAULT_BACKEND_URL ""
#endif
#ifndef MARQEN_DEFAULT_BACKEND_KEY
#define MARQEN_DEFAULT_BACKEND_KEY ""
#endif

namespace marqen::backend {

namespace {

QString firstOf(const std::optional<QString> &option, const char *variable, const char *buildDefault)
{
    if (option && !option->trimmed().isEmpty())
        return option->trimmed();
    const QString fromEnvironment = qEnvironmentVariable(variable).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QString::fromUtf8(buildDefault).trimmed();
}

// Plain HTTP would carry passwords and session tokens readable on the way: it is accepted only for
// a backend on this machine (the local stand-in).
bool transportAllowed(const QString &url)
{
    const QUrl parsed(url);
    if (parsed.scheme() == u"https")
        return true;
    if (parsed.scheme() != u"http")
        return true; // anything else fails at set-up with its own message
    const QString host = parsed.host();
    return host.compare(u"localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

} // namespace

BackendConfig BackendConfig::resolve(const std::optional<QString> &urlOption, const std::optional<QString> &keyOption)
{
    BackendConfig config;
    config.url = firstOf(urlOption, "MARQEN_BACKEND_URL", MARQEN_DEFAULT_BACKEND_URL);
    while (config.url.endsWith(QLatin1Char('/')))
        config.url.chop(1);
    if (!transportAllowed(config.url))
        config.url.clear();
    config.key = firstOf(keyOption, "MARQEN_BACKEND_KEY", MARQEN_DEFAULT_BACKEND_KEY);
    return config;
}

} // namespace marqen::backend
