/*
 * Reads and writes one settings-store map per user key, and wraps a map in a typed view whose
 * getters turn absent, null or odd stored values into defaults. The static key, values and save
 * work directly on the store, and load wraps the map read from it. Every getter except showLogo
 * goes through optionalText, so absent and null values read alike.
 */
#include "core/settings/businessprofile.h"

#include "core/settings/settingsstore.h"
#include "core/base/errors.h"

namespace marqen::settings {

QString BusinessProfile::key(const std::optional<QString> &userId)
{
    // A missing or an empty user id both select the shared key; "u42" gives
    // "business_profile:u42".
    if (userId && !userId->isEmpty())
        return QStringLiteral("business_profile:") + *userId;
    return QStringLiteral("business_profile");
}

QVariantMap BusinessProfile::values(const SettingsStore &store, const std::optional<QString> &userId)
{
    return store.map(key(userId));
}

void BusinessProfile::save(SettingsStore &store, const std::optional<QString> &userId, const QVariantMap &values)
{
    store.setMap(key(userId), values);
}

BusinessProfile::BusinessProfile(QVariantMap values) : m_values(std::move(values)) {}

BusinessProfile BusinessProfile::load(const SettingsStore &store, const std::optional<QString> &userId)
{
    return BusinessProfile(values(store, userId));
}

std::optional<QString> BusinessProfile::optionalText(const QString &key) const
{
    const QVariant v = m_values.value(key);
    // Absent and null both give none; any other value, a number included, is turned into text.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toString();
}

std::optional<QString> BusinessProfile::name() const
{
    auto text = optionalText(kName);
    // A name of only spaces counts as absent, so "  " yields none.
    if (text && text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

QString BusinessProfile::phone() const
{
    return optionalText(kPhone).value_or(QString());
}

QString BusinessProfile::address() const
{
    return optionalText(kAddress).value_or(QString());
}

QString BusinessProfile::documentLanguage() const
{
    // Only the exact text "ar" selects Arabic; "AR", empty or absent all give "en".
    return optionalText(kDocumentLanguage) == QStringLiteral("ar") ? QStringLiteral("ar") : QStringLiteral("en");
}

QString BusinessProfile::paper() const
{
    const auto text = optionalText(kPaper);
    // An empty stored paper falls back to A4, just as an absent one does.
    return text && !text->isEmpty() ? *text : QStringLiteral("A4");
}

bool BusinessProfile::showLogo() const
{
    const QVariant v = m_values.value(kShowLogo);
    if (!v.isValid() || v.isNull())
        return true;
    // The ini store may hand a boolean back as the text "true"/"false".
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    return v.toBool();
}

std::optional<QString> BusinessProfile::printer() const
{
    return optionalText(kPrinter);
}

std::optional<QString> BusinessProfile::logoBase64() const
{
    return optionalText(kLogo);
}

std::optional<QByteArray> BusinessProfile::logoBytes() const
{
    const auto text = logoBase64();
    if (!text)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Strict decoding fails on any character outside Base64, and a text that decodes to no bytes
    // is rejected too.
    if (!decoded || decoded.decoded.isEmpty())
        throw ArgumentError(QStringLiteral("Invalid business logo"));
    return std::move(decoded.decoded);
}

} // namespace marqen::settings
