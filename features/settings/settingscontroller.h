#pragma once

#include "core/ledger/ledgermodels.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace marqen::documents {
class DocumentPrinter;
class PdfService;
}

namespace marqen::settings {

class LocaleService;
class NoticeService;
class SettingsStore;
class ThemeService;

// The business profile printed on invoices and the printing preferences as the settings screen edits them. The
// fields change only here until `save` writes them; documents read the stored profile, never these fields.
class SettingsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString businessName READ businessName WRITE setBusinessName NOTIFY businessNameChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(QString paper READ paper WRITE setPaper NOTIFY paperChanged)
    Q_PROPERTY(bool showLogo READ showLogo WRITE setShowLogo NOTIFY showLogoChanged)
    // "ar" or "en": the language invoices, statements and receipts are printed in.
    Q_PROPERTY(QString documentLanguage READ documentLanguage WRITE setDocumentLanguage NOTIFY documentLanguageChanged)
    // The chosen printer's identifier; empty for none (the system dialog).
    Q_PROPERTY(QString printer READ printerText WRITE setPrinter NOTIFY printerChanged)
    // The logo's Base64 text; empty for none (the built-in logo).
    Q_PROPERTY(QString logo READ logoText NOTIFY logoChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // {"id", "name"} maps of the installed printers.
    Q_PROPERTY(QVariantList printers READ printers NOTIFY printersChanged)
    // The listed printer that is the stored one, or -1 (the drop-down shows its hint).
    Q_PROPERTY(int printerIndex READ printerIndex NOTIFY printerIndexChanged)
    Q_PROPERTY(QString localeLabel READ localeLabel NOTIFY localeLabelChanged)
    // The last preview built by previewDocument.
    Q_PROPERTY(QByteArray previewBytes READ previewBytes NOTIFY previewReady)

public:
    // Who is signed in (backend user id) and the session's workspace name; each asked when needed.
    using CurrentUser = std::function<std::optional<QString>()>;
    using WorkspaceName = std::function<QString()>;

    struct Collaborators
    {
        SettingsStore &store;
        NoticeService &notices;
        LocaleService &locale;
        ThemeService *theme = nullptr;
        std::shared_ptr<documents::DocumentPrinter> printer;
        documents::PdfService *pdf = nullptr;
        CurrentUser currentUser;
        WorkspaceName workspaceName;
    };

    static inline const QString kTestDocumentName = QStringLiteral("Marqen Print Test");

    explicit SettingsController(Collaborators with, QObject *parent = nullptr);

    [[nodiscard]] const QString &businessName() const { return m_businessName; }
    [[nodiscard]] const QString &phone() const { return m_phone; }
    [[nodiscard]] const QString &address() const { return m_address; }
    [[nodiscard]] const QString &paper() const { return m_paper; }
    [[nodiscard]] bool showLogo() const { return m_showLogo; }
    [[nodiscard]] const QString &documentLanguage() const { return m_documentLanguage; }
    // The documents' language a stored profile shows: its own, else English (profiles stored before the choice
    // existed keep printing as they did); a profile never saved starts in the interface's language.
    [[nodiscard]] static QString initialDocumentLanguage(const QVariantMap &stored, bool arabicInterface);
    [[nodiscard]] const std::optional<QString> &printer() const { return m_printer; }
    [[nodiscard]] QString printerText() const { return m_printer.value_or(QString()); }
    [[nodiscard]] const std::optional<QString> &logo() const { return m_logo; }
    [[nodiscard]] QString logoText() const { return m_logo.value_or(QString()); }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] const QVariantList &printers() const { return m_printers; }
    [[nodiscard]] int printerIndex() const;
    [[nodiscard]] QString localeLabel() const;

    void setBusinessName(const QString &value);
    void setPhone(const QString &value);
    void setAddress(const QString &value);
    // "80", "58" or "A4"; anything else is ignored.
    void setPaper(const QString &value);
    void setShowLogo(bool value);
    // "ar" or "en"; anything else is ignored.
    void setDocumentLanguage(const QString &value);
    void setPrinter(const QString &id);

    // Writes the profile; true when it was written. Refuses an empty name and a second save while one runs.
    Q_INVOKABLE bool save();
    // The image file the user picked (a local path or a file URL; empty: none). Files over 2 MiB are refused.
    Q_INVOKABLE void pickLogo(const QString &pathOrUrl);
    Q_INVOKABLE void loadPrinters();
    Q_INVOKABLE void onLanguageToggled();
    Q_INVOKABLE void onThemeLightTapped();
    Q_INVOKABLE void onThemeDarkTapped();
    Q_INVOKABLE void onThemeSystemTapped();
    // Prints the test invoice from the stored profile (the stored printer, else the print dialog) and always
    // answers: a notice says it was sent or why it failed; a cancelled dialog says nothing.
    Q_INVOKABLE void testPrint();
    // The same, awaitable: false when it failed.
    QCoro::Task<bool> printTest();
    // The test invoice's PDF from the stored profile; empty when it cannot be built.
    Q_INVOKABLE QByteArray previewPdf() const;
    // Builds the preview (previewBytes, then previewReady); when it cannot be built a notice says why.
    Q_INVOKABLE void previewDocument();
    // Shares the test invoice's PDF as "Marqen Print Test.pdf".
    Q_INVOKABLE void shareTest();
    [[nodiscard]] const QByteArray &previewBytes() const { return m_previewBytes; }

    // The invoice the test print and the preview show; it is never written to the ledger.
    [[nodiscard]] static ledger::InvoiceModel testInvoice(qint64 nowMs);
    static inline const QString kTestCustomerName = QStringLiteral("اختبار طباعة");

signals:
    void businessNameChanged();
    void phoneChanged();
    void addressChanged();
    void paperChanged();
    void showLogoChanged();
    void documentLanguageChanged();
    void printerChanged();
    void logoChanged();
    void savingChanged();
    void printersChanged();
    void printerIndexChanged();
    void localeLabelChanged();
    void previewReady();

private:
    void load();
    void setSaving(bool saving);
    [[nodiscard]] QString text(const char *key) const;

    Collaborators m_with;
    QString m_businessName;
    QString m_phone;
    QString m_address;
    QString m_paper = QStringLiteral("A4");
    bool m_showLogo = true;
    QString m_documentLanguage = QStringLiteral("en");
    std::optional<QString> m_printer;
    std::optional<QString> m_logo;
    bool m_saving = false;
    QVariantList m_printers;
    QByteArray m_previewBytes;
};

} // namespace marqen::settings
