/*
 * Writes a document all at once through QSaveFile and reads one back with an optional size limit.
 * Each failure becomes a StateError that names the path.
 */
#include "core/documents/documentfile.h"

#include "core/base/errors.h"

#include <QFile>
#include <QSaveFile>

namespace marqen::documents {

void DocumentFile::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw StateError(QStringLiteral("Could not save %1: %2").arg(path, file.errorString()));
    // A short write is refused. The error text is taken before cancelWriting(), and the target
    // file is left untouched.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw StateError(QStringLiteral("Could not save %1: %2").arg(path, reason));
    }
    // commit() replaces the target only after every byte has been written. When it fails, the
    // previous file stays as it was.
    if (!file.commit())
        throw StateError(QStringLiteral("Could not save %1: %2").arg(path, file.errorString()));
}

QByteArray DocumentFile::read(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    // A negative maxBytes means there is no limit. Otherwise the reported size is checked before
    // anything is read.
    if (maxBytes >= 0 && file.size() > maxBytes)
        throw StateError(QStringLiteral("Could not read %1: larger than %2 bytes").arg(path).arg(maxBytes));
    // Read one byte past the limit: a file that grows while being read is refused as well.
    const QByteArray bytes = maxBytes >= 0 ? file.read(maxBytes + 1) : file.readAll();
    if (maxBytes >= 0 && bytes.size() > maxBytes)
        throw StateError(QStringLiteral("Could not read %1: larger than %2 bytes").arg(path).arg(maxBytes));
    // A read error that cut the data short is raised here instead of returning a truncated file as
    // if it were whole.
    if (file.error() != QFileDevice::NoError)
        throw StateError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    return bytes;
}

} // namespace marqen::documents
