#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace marqen::settings {

class SettingsStore;

// The shop's details printed on invoices and its printing preferences: one map in the settings store per
// signed-in user ("business_profile:" + user id), or the shared "business_profile" while nobody is signed in.
// The key is computed afresh on every read and write, so a profile never follows a user it does not belong to.
class BusinessProfile
{
public:
    static inline const QString kName = QStringLiteral("name");
    static inline const QString kPhone = QStringLiteral("phone");
    static inline const QString kAddress = QStringLiteral("address");
    static inline const QString kPaper = QStringLiteral("paper");
    static inline const QString kShowLogo = QStringLiteral("showLogo");
    static inline const QString kPrinter = QStringLiteral("printer");
    static inline const QString kLogo = QStringLiteral("logo");
    // The language documents are printed in: "ar" or "en". Absent (profiles stored before it existed): "en".
    static inline const QString kDocumentLanguage = QStringLiteral("documentLanguage");
    // Largest logo file accepted, before Base64.
    static constexpr qint64 kMaxLogoBytes = 2'097'152;

    [[nodiscard]] static QString key(const std::optional<QString> &userId);
    // The stored map under the user's key; empty when nothing is stored.
    [[nodiscard]] static QVariantMap values(const SettingsStore &store, const std::optional<QString> &userId);
    // Replaces the whole map under the user's key.
    static void save(SettingsStore &store, const std::optional<QString> &userId, const QVariantMap &values);

    // A typed view of one stored map; absent keys read as their documented defaults.
    explicit BusinessProfile(QVariantMap values = {});
    [[nodiscard]] static BusinessProfile load(const SettingsStore &store, const std::optional<QString> &userId);

    [[nodiscard]] const QVariantMap &map() const { return m_values; }
    // "name", or none when absent or empty.
    [[nodiscard]] std::optional<QString> name() const;
    [[nodiscard]] QString phone() const;
    [[nodiscard]] QString address() const;
    // "A4", "58" or "80" as stored; "A4" when absent.
    [[nodiscard]] QString paper() const;
    [[nodiscard]] bool showLogo() const;
    // The printer identifier; none when absent or null (an empty text is returned as it is).
    [[nodiscard]] std::optional<QString> printer() const;
    // "ar" when stored so; "en" otherwise (absent included), so older profiles keep printing as they did.
    [[nodiscard]] QString documentLanguage() const;
    [[nodiscard]] bool arabicDocuments() const { return documentLanguage() == u"ar"; }
    // Statements were always Arabic: they stay so unless English is chosen.
    [[nodiscard]] bool arabicStatements() const { return optionalText(kDocumentLanguage) != QStringLiteral("en"); }
    // The stored logo's Base64 text; none when absent or null.
    [[nodiscard]] std::optional<QString> logoBase64() const;
    // The stored logo's image bytes. Throws ArgumentError "Invalid business logo" when the text is not Base64.
    [[nodiscard]] std::optional<QByteArray> logoBytes() const;

private:
    [[nodiscard]] std::optional<QString> optionalText(const QString &key) const;

    QVariantMap m_values;
};

} // namespace marqen::settings
