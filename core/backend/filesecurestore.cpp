/*
 * Keeps every key in one compact JSON object file and holds nothing in memory between calls. Each
 * read, write and remove loads the whole file again, and write and remove rewrite it whole through
 * QSaveFile.
 */
#include "core/backend/filesecurestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <stdexcept>

namespace marqen::backend {

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonObject load(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file counts as empty, so the first write creates it.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A damaged file holds no session: the next sign-in writes a good one.
    return QJsonDocument::fromJson(file.readAll()).object();
}

void store(const QString &path, const QJsonObject &values)
{
    // Removing the last key deletes the file instead of leaving an empty object behind.
    if (values.isEmpty()) {
        QFile::remove(path);
        return;
    }
    // The parent folder may not exist yet on first use.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Owner-only before the first byte is written, so the session is never readable by others, even briefly.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly))
        throw std::runtime_error("could not write " + path.toStdString() + ": " + file.errorString().toStdString());
    file.write(QJsonDocument(values).toJson(QJsonDocument::Compact));
    // QSaveFile replaces the old file only when commit succeeds, so a failed write leaves the
    // previous contents in place.
    if (!file.commit())
        throw std::runtime_error("could not write " + path.toStdString() + ": " + file.errorString().toStdString());
}

} // namespace

FileSecureStore::FileSecureStore(QString path)
    : m_path(std::move(path))
{
}

QCoro::Task<std::optional<QString>> FileSecureStore::read(QString key)
{
    const QJsonObject values = load(m_path);
    const auto found = values.constFind(key);
    if (found == values.constEnd() || !found->isString())
        co_return std::nullopt;
    co_return found->toString();
}

QCoro::Task<> FileSecureStore::write(QString key, QString value)
{
    QJsonObject values = load(m_path);
    values.insert(key, value);
    store(m_path, values);
    co_return;
}

QCoro::Task<> FileSecureStore::remove(QString key)
{
    QJsonObject values = load(m_path);
    // An absent key leaves the file untouched, so a remove never creates or rewrites it.
    if (!values.contains(key))
        co_return;
    values.remove(key);
    store(m_path, values);
    co_return;
}

} // namespace marqen::backend
