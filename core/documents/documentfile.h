#pragma once

#include <QByteArray>
#include <QString>

namespace marqen::documents {

// Writing finished documents to disk: into a temporary file beside the target, renamed over it once complete,
// so a failure never leaves a half-written document.
class DocumentFile
{
public:
    // Throws StateError "Could not save <path>: <reason>".
    static void write(const QString &path, const QByteArray &bytes);
    // Throws StateError "Could not read <path>: <reason>".
    [[nodiscard]] static QByteArray read(const QString &path, qint64 maxBytes = -1);
};

} // namespace marqen::documents
