#pragma once

#include <QUrl>

namespace marqen::collections {

// Hands a link to the platform (the browser or the chat program registered for it).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // False when the platform had nothing to open it with.
    virtual bool openUrl(const QUrl &url) = 0;
};

// The desktop's own opener.
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QUrl &url) override;
};

} // namespace marqen::collections
