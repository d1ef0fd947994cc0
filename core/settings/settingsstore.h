#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace marqen::settings {

// The key-value settings store of one profile: a single file in the profile's data folder.
// Values are text or maps of text; nothing secret is ever written here.
class SettingsStore final : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(const QString &filePath, QObject *parent = nullptr);

    [[nodiscard]] QString filePath() const;
    [[nodiscard]] bool contains(const QString &key) const;
    [[nodiscard]] std::optional<QString> text(const QString &key) const;
    [[nodiscard]] QVariantMap map(const QString &key) const;

    void setText(const QString &key, const QString &value);
    void setMap(const QString &key, const QVariantMap &value);
    void remove(const QString &key);
    // Writes pending changes to disk; the store also syncs on destruction.
    void sync();
    // The last write to disk failed (the file or its folder cannot be written); what was set stays in memory.
    [[nodiscard]] bool lastWriteFailed() const;

signals:
    void changed(const QString &key);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace marqen::settings
