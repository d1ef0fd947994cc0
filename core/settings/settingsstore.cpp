/*
 * Wraps one INI-format QSettings file behind flat string keys. Every setter writes through to disk
 * at once and emits changed with the key as the caller gave it, not its flattened form.
 */
#include "core/settings/settingsstore.h"

namespace marqen::settings {

namespace {
// QSettings treats "/" as a group separator; keys such as "business_profile:<id>" must stay flat.
QString flatKey(const QString &key)
{
    QString k = key;
    // Each slash becomes a control character, so "a/b" is stored as one key rather than as key b
    // in group a.
    k.replace(QLatin1Char('/'), QLatin1Char('\x1f'));
    return k;
}
} // namespace

SettingsStore::SettingsStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

QString SettingsStore::filePath() const
{
    return m_settings->fileName();
}

bool SettingsStore::contains(const QString &key) const
{
    return m_settings->contains(flatKey(key));
}

std::optional<QString> SettingsStore::text(const QString &key) const
{
    const QVariant v = m_settings->value(flatKey(key));
    // A stored map is not text, so it reads as none, like a missing key.
    if (!v.isValid() || v.userType() == QMetaType::QVariantMap)
        return std::nullopt;
    return v.toString();
}

QVariantMap SettingsStore::map(const QString &key) const
{
    return m_settings->value(flatKey(key)).toMap();
}

void SettingsStore::setText(const QString &key, const QString &value)
{
    // Syncing right after each write lets lastWriteFailed report the outcome of this write.
    m_settings->setValue(flatKey(key), value);
    m_settings->sync();
    emit changed(key);
}

void SettingsStore::setMap(const QString &key, const QVariantMap &value)
{
    m_settings->setValue(flatKey(key), value);
    m_settings->sync();
    emit changed(key);
}

void SettingsStore::remove(const QString &key)
{
    m_settings->remove(flatKey(key));
    m_settings->sync();
    emit changed(key);
}

void SettingsStore::sync()
{
    m_settings->sync();
}

bool SettingsStore::lastWriteFailed() const
{
    return m_settings->status() != QSettings::NoError;
}

} // namespace marqen::settings
