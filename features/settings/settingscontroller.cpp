/*
 * Edits the business profile in memory and writes it through BusinessProfile only when save is
 * called. Construction loads the stored profile for the current user and lists the installed
 * printers. Each setter checks its value and emits only on a real change. Preview, share and test
 * print build the same test invoice through the PDF service and report failures through notices
 * instead of passing them on.
 */
#include "features/settings/settingscontroller.h"

#include "core/documents/documentprinter.h"
#include "core/documents/pdfservice.h"
#include "core/documents/printwords.h"
#include "core/base/errors.h"
#include "core/settings/businessprofile.h"
#include "core/settings/localeservice.h"
#include "core/settings/noticeservice.h"
#include "core/settings/settingsstore.h"
#include "core/settings/themeservice.h"
#include "features/settings/settingstexts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace marqen::settings {

namespace {

QString localPath(const QString &pathOrUrl)
{
    const QUrl url(pathOrUrl);
    if (url.isLocalFile())
        return url.toLocalFile();
    return pathOrUrl;
}

QVariant optionalValue(const std::optional<QString> &value)
{
    // An absent value is still written under its key, holding null rather than an empty string.
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

} // namespace

SettingsController::SettingsController(Collaborators with, QObject *parent)
    : QObject(parent), m_with(std::move(with))
{
    // The profile is loaded first, so the stored printer id is known when loadPrinters emits
    // printerIndexChanged.
    load();
    loadPrinters();
    // The label is a text in the interface language, so it changes whenever the locale does.
    connect(&m_with.locale, &LocaleService::localeChanged, this, &SettingsController::localeLabelChanged);
}

QString SettingsController::text(const char *key) const
{
    return app::SettingsTexts::text(QLatin1String(key), m_with.locale.isArabic());
}

void SettingsController::load()
{
    // Without a currentUser function the profile is loaded for no user (nullopt).
    const std::optional<QString> user = m_with.currentUser ? m_with.currentUser() : std::nullopt;
    const BusinessProfile profile = BusinessProfile::load(m_with.store, user);
    // A stored name wins; otherwise the workspace name is used; with neither, the name stays empty
    // and save will refuse it.
    if (const auto name = profile.name())
        m_businessName = *name;
    else if (m_with.workspaceName)
        m_businessName = m_with.workspaceName();
    m_phone = profile.phone();
    m_address = profile.address();
    m_paper = profile.paper();
    m_showLogo = profile.showLogo();
    // The raw stored map decides: an empty one means the profile was never saved, so the interface
    // language is used.
    m_documentLanguage = initialDocumentLanguage(profile.map(), m_with.locale.isArabic());
    m_printer = profile.printer();
    m_logo = profile.logoBase64();
}

int SettingsController::printerIndex() const
{
    if (!m_printer)
        return -1;
    // A linear search by id; a stored printer that is no longer installed gives -1 even though
    // m_printer is set.
    for (qsizetype i = 0; i < m_printers.size(); ++i) {
        if (m_printers.at(i).toMap().value(QStringLiteral("id")).toString() == *m_printer)
            return int(i);
    }
    return -1;
}

QString SettingsController::localeLabel() const
{
    return text("language_name");
}

void SettingsController::setBusinessName(const QString &value)
{
    if (m_businessName == value)
        return;
    m_businessName = value;
    emit businessNameChanged();
}

void SettingsController::setPhone(const QString &value)
{
    if (m_phone == value)
        return;
    m_phone = value;
    emit phoneChanged();
}

void SettingsController::setAddress(const QString &value)
{
    if (m_address == value)
        return;
    m_address = value;
    emit addressChanged();
}

void SettingsController::setPaper(const QString &value)
{
    // The value is checked before it is compared, so "A5" leaves the paper unchanged and emits
    // nothing.
    if (value != u"80" && value != u"58" && value != u"A4")
        return;
    if (m_paper == value)
        return;
    m_paper = value;
    emit paperChanged();
}

QString SettingsController::initialDocumentLanguage(const QVariantMap &stored, bool arabicInterface)
{
    // Example: an empty map with an Arabic interface gives "ar"; any non-empty map is left to
    // BusinessProfile.
    if (stored.isEmpty())
        return arabicInterface ? QStringLiteral("ar") : QStringLiteral("en");
    return BusinessProfile(stored).documentLanguage();
}

void SettingsController::setDocumentLanguage(const QString &value)
{
    if ((value != u"ar" && value != u"en") || value == m_documentLanguage)
        return;
    m_documentLanguage = value;
    emit documentLanguageChanged();
}

void SettingsController::setShowLogo(bool value)
{
    if (m_showLogo == value)
        return;
    m_showLogo = value;
    emit showLogoChanged();
}

void SettingsController::setPrinter(const QString &id)
{
    // The drop-down has no entry for "none": once chosen, a printer is only ever replaced by another.
    if (id.isEmpty() || m_printer == id)
        return;
    m_printer = id;
    // The index is derived from m_printer, so it changes along with it.
    emit printerChanged();
    emit printerIndexChanged();
}

void SettingsController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

bool SettingsController::save()
{
    // A save already in progress makes this one return false without any notice.
    if (m_saving)
        return false;
    // The name is trimmed before the check, so a name made only of spaces counts as empty.
    const QString name = m_businessName.trimmed();
    if (name.isEmpty()) {
        m_with.notices.error(text("business_name_required"), text("business_panel"));
        return false;
    }
    setSaving(true);
    // Phone and address are written trimmed, while the edited fields keep their text untrimmed.
    const QVariantMap values{
        {BusinessProfile::kName, name},
        {BusinessProfile::kPhone, m_phone.trimmed()},
        {BusinessProfile::kAddress, m_address.trimmed()},
        {BusinessProfile::kPaper, m_paper},
        {BusinessProfile::kShowLogo, m_showLogo},
        {BusinessProfile::kDocumentLanguage, m_documentLanguage},
        {BusinessProfile::kPrinter, optionalValue(m_printer)},
        {BusinessProfile::kLogo, optionalValue(m_logo)},
    };
    const std::optional<QString> user = m_with.currentUser ? m_with.currentUser() : std::nullopt;
    BusinessProfile::save(m_with.store, user, values);
    // Success is read back from the store's last-write flag right after the write.
    const bool written = !m_with.store.lastWriteFailed();
    setSaving(false);
    if (written)
        m_with.notices.success(text("saved_on_device"));
    else
        m_with.notices.error(text("save_failed"));
    return written;
}

void SettingsController::pickLogo(const QString &pathOrUrl)
{
    if (pathOrUrl.isEmpty())
        return;
    const QString path = localPath(pathOrUrl);
    auto refuse = [this] {
        m_with.notices.error(text("logo_too_large"), text("logo"));
    };
    // A missing file reports size 0 and passes this check; the open below then fails and the call
    // returns with no notice.
    if (QFileInfo(path).size() > BusinessProfile::kMaxLogoBytes) {
        refuse();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The file may have grown since its size was read: one byte more than allowed is enough to know.
    const QByteArray bytes = file.read(BusinessProfile::kMaxLogoBytes + 1);
    if (bytes.size() > BusinessProfile::kMaxLogoBytes) {
        refuse();
        return;
    }
    // Base64 output is ASCII, so reading it as Latin-1 keeps it unchanged. The logo is held only
    // in memory until save.
    m_logo = QString::fromLatin1(bytes.toBase64());
    emit logoChanged();
}

void SettingsController::loadPrinters()
{
    QVariantList printers;
    // With no printer service the list is empty and printerIndex reads -1.
    if (m_with.printer) {
        for (const documents::InstalledPrinter &printer : m_with.printer->installedPrinters())
            printers.append(QVariantMap{{QStringLiteral("id"), printer.id}, {QStringLiteral("name"), printer.name}});
    }
    m_printers = printers;
    emit printersChanged();
    emit printerIndexChanged();
}

void SettingsController::onLanguageToggled()
{
    m_with.locale.toggleLocale();
}

void SettingsController::onThemeLightTapped()
{
    // With no theme service the theme taps do nothing.
    if (m_with.theme)
        m_with.theme->setLight();
}

void SettingsController::onThemeDarkTapped()
{
    if (m_with.theme)
        m_with.theme->setDark();
}

void SettingsController::onThemeSystemTapped()
{
    if (m_with.theme)
        m_with.theme->setSystem();
}

ledger::InvoiceModel SettingsController::testInvoice(qint64 nowMs)
{
    ledger::InvoiceModel invoice;
    invoice.id = QStringLiteral("PREVIEW");
    invoice.status = QStringLiteral("preview");
    // 10000 minor units and no discount, marked as a manual amount, so the document shows a fixed
    // total.
    invoice.totalMinor = 10000;
    invoice.discountMinor = 0;
    invoice.manualAmount = true;
    invoice.notes = QStringLiteral("معاينة تجريبية — لا تُسجّل في الحسابات");
    invoice.invoiceDateMs = nowMs;
    invoice.customerName = kTestCustomerName;
    return invoice;
}

QByteArray SettingsController::previewPdf() const
{
    if (!m_with.pdf)
        return {};
    try {
        // Generation can throw; the exception is caught here, so callers only ever see an empty
        // array.
        return m_with.pdf->generateInvoicePdf(testInvoice(QDateTime::currentMSecsSinceEpoch()), kTestCustomerName);
    } catch (const std::exception &) {
        return {}; // a damaged stored logo, a missing font: the screen stays as it is
    }
}

void SettingsController::previewDocument()
{
    try {
        // A missing PDF service is thrown so it reaches the same notice as a failed generation.
        if (!m_with.pdf)
            throw StateError(QStringLiteral("No document service"));
        m_previewBytes =
            m_with.pdf->generateInvoicePdf(testInvoice(QDateTime::currentMSecsSinceEpoch()), kTestCustomerName);
    } catch (const std::exception &e) {
        m_with.notices.showErrorSnack(text("preview_failed") + QStringLiteral(": ") + errorText(e));
        return;
    }
    // Emitted only on success; after a failure previewBytes keeps the previous preview.
    emit previewReady();
}

void SettingsController::shareTest()
{
    const QByteArray pdf = previewPdf();
    // previewPdf gives no reason for a failure, so only the generic notice can be shown.
    if (pdf.isEmpty() || !m_with.pdf) {
        m_with.notices.showErrorSnack(text("test_prepare_failed"));
        return;
    }
    // The coroutine receives the service, the notices and the failure text as arguments and does
    // not use the controller after it suspends.
    [](documents::PdfService *pdf, QByteArray document, NoticeService &notices, QString failed) -> QCoro::Task<> {
        try {
            co_await pdf->shareDocument(std::move(document), kTestDocumentName + QStringLiteral(".pdf"));
        } catch (const std::exception &e) {
            notices.showErrorSnack(failed + errorText(e));
        }
    }(m_with.pdf, pdf, m_with.notices, text("share_failed"));
}

void SettingsController::testPrint()
{
    // The task is started and its bool discarded; printTest reports every outcome through notices
    // itself.
    QCoro::connect(printTest(), this, [](bool) {});
}

QCoro::Task<bool> SettingsController::printTest()
{
    // Everything is read before the first suspension, and the later steps use only these locals,
    // not the controller's fields.
    NoticeService &notices = m_with.notices;
    const bool arabic = m_with.locale.isArabic();
    documents::PdfService *pdf = m_with.pdf;
    QByteArray document;
    try {
        if (!pdf)
            throw StateError(QStringLiteral("No document service"));
        document = pdf->generateInvoicePdf(testInvoice(QDateTime::currentMSecsSinceEpoch()), kTestCustomerName);
    } catch (const std::exception &e) {
        notices.showErrorSnack(app::SettingsTexts::text(QStringLiteral("test_prepare_failed"), arabic) +
                               QStringLiteral(": ") + errorText(e));
        co_return false;
    }
    try {
        auto printing = pdf->printDocument(std::move(document), kTestDocumentName);
        // Only a Printed outcome brings a success notice; any other outcome still returns true,
        // silently.
        if (co_await std::move(printing) == documents::PrintOutcome::Printed)
            notices.showSuccessSnack(app::SettingsTexts::text(QStringLiteral("test_sent"), arabic));
        co_return true;
    } catch (const documents::PrintError &e) {
        notices.showErrorSnack(documents::PrintWords::failed(e, arabic));
    } catch (const std::exception &e) {
        notices.showErrorSnack(app::SettingsTexts::text(QStringLiteral("test_print_failed"), arabic) + errorText(e));
    }
    co_return false;
}

} // namespace marqen::settings
