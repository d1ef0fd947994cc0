/*
 * Holds every word the settings screen and the conflicts page show, as one constant table of rows.
 * Each row is a key followed by its Arabic text and then its English text. The two functions
 * answer from that table, either as a whole map or one key at a time, with the `arabic` flag
 * choosing which text comes back. The array's length is deduced from its rows, so a new text needs
 * only a new row here. Several texts end in a colon and a space because callers append a value to
 * them, as the sync panel does with the pending count and the last sync time.
 */
#include "settingstexts.h"

#include "features/accounts/bilingualtext.h"

#include <array>

namespace marqen::app {

namespace {

using Row = BilingualText;

// clang-format off
constexpr std::array kRows{
    Row{"title", "الإعدادات", "Settings"},
    Row{"subtitle", "إدارة بيانات نشاطك وتفضيلات التطبيق", "Manage your business details and app preferences"},
    Row{"save", "حفظ التغييرات", "Save changes"},
    Row{"saving", "جارٍ الحفظ…", "Saving…"},
    Row{"local_account", "الحساب المحلي", "Local account"},
    Row{"saved_locally", "تفضيلات محفوظة محليًا", "Preferences saved on this device"},
    Row{"business_panel", "بيانات النشاط", "Business details"},
    Row{"change_logo", "تغيير الشعار", "Change logo"},
    Row{"logo_filter", "صور (*.png *.jpg *.jpeg *.webp)", "Images (*.png *.jpg *.jpeg *.webp)"},
    Row{"business_name", "اسم النشاط", "Business name"},
    Row{"phone", "رقم الهاتف", "Phone number"},
    Row{"address", "العنوان", "Address"},
    Row{"business_note", "تظهر هذه البيانات على الفواتير المطبوعة من هذا الجهاز.", "These details appear on invoices printed from this device."},
    Row{"printing_panel", "الطباعة والفواتير", "Printing and invoices"},
    Row{"default_printer", "الطابعة الافتراضية", "Default printer"},
    Row{"system_printer", "طابعة النظام", "System printer"},
    Row{"paper_size", "مقاس الورق", "Paper size"},
    Row{"paper_80", "80 مم", "80 mm"},
    Row{"paper_58", "58 مم", "58 mm"},
    Row{"paper_a4", "A4", "A4"},
    Row{"document_language", "لغة المستندات", "Documents language"},
    Row{"documents_arabic", "العربية", "Arabic"},
    Row{"documents_english", "English", "English"},
    Row{"show_logo", "عرض الشعار على الفاتورة", "Show the logo on invoices"},
    Row{"test_print", "اختبار الطباعة", "Test print"},
    Row{"preview", "معاينة الفاتورة", "Preview invoice"},
    Row{"backup_panel", "النسخ الاحتياطي والمزامنة", "Backup and sync"},
    Row{"online", "متصل", "Online"},
    Row{"offline", "يعمل محليًا", "Working offline"},
    Row{"pending", "العمليات المعلقة: ", "Pending operations: "},
    Row{"last_sync", "آخر مزامنة ناجحة: ", "Last successful sync: "},
    Row{"never_synced", "لم تتم بعد", "Not yet"},
    Row{"sync_text", "زامن بيانات هذا الجهاز الحالية مع الكلاود لتظهر عند فتح نفس الحساب على أجهزتك الأخرى. يتم دمج التغييرات الآمنة؛ التعارضات تظهر دون استبدال السجلات المالية.",
        "Sync this device's current data with the cloud so it appears when the same account is opened on your other devices. Safe changes are merged; conflicts are shown without replacing financial records."},
    Row{"daily_backup", "النسخ الاحتياطي اليومي", "Daily backup"},
    Row{"daily_backup_text", "منتصف الليل بتوقيت الجهاز؛ إعادة المحاولة عند الاتصال", "Midnight device time; retried when online"},
    Row{"last_backup", "آخر نسخة: ", "Last backup: "},
    Row{"last_verified", "آخر نسخة احتياطية تم التحقق منها: ", "Last verified backup: "},
    Row{"verify_failed", "تعذر التحقق من آخر نسخة احتياطية: ", "The last backup could not be verified: "},
    Row{"sync_now", "مزامنة البيانات المحلية مع الكلاود الآن", "Sync local data with the cloud now"},
    Row{"syncing", "جارٍ المزامنة…", "Syncing…"},
    Row{"synced", "تمت مزامنة البيانات الحالية مع الكلاود", "Current data synced with the cloud"},
    Row{"sync_not_done", "لم تتم المزامنة. تحقق من الاتصال؛ بياناتك محفوظة على هذا الجهاز.", "The sync did not take place. Check the connection; your data stays saved on this device."},
    Row{"export", "تصدير نسخة محلية", "Export a local backup"},
    Row{"import", "استيراد نسخة قديمة أو جديدة", "Import an old or new backup"},
    Row{"import_filter", "نسخ احتياطية (*.json)", "Backups (*.json)"},
    Row{"import_cancel", "إلغاء", "Cancel"},
    Row{"import_confirm", "استيراد إلى دفتر فارغ", "Import into an empty ledger"},
    Row{"photos_progress", "تجهيز الصور: ", "Preparing photos: "},
    Row{"conflicts_notice", "توقفت آخر مزامنة بسبب تعارضات تحتاج إلى قرارك.", "The last sync stopped on conflicts that need your decision."},
    Row{"review_conflicts", "مراجعة التعارضات", "Review conflicts"},
    Row{"preferences_panel", "تفضيلات التطبيق", "App preferences"},
    Row{"appearance", "المظهر", "Appearance"},
    Row{"light", "فاتح", "Light"},
    Row{"dark", "داكن", "Dark"},
    Row{"system", "النظام", "System"},
    Row{"app_lock", "قفل التطبيق", "App lock"},
    Row{"not_enabled_m", "غير مفعّل", "Off"},
    Row{"installment_alerts", "تنبيهات الأقساط", "Installment reminders"},
    Row{"not_enabled_f", "غير مفعّلة", "Off"},
    Row{"admin", "لوحة الإدارة", "Administration"},
    Row{"link_browser", "ربط متصفح", "Link a browser"},
    Row{"scan_qr", "مسح QR لربط جهاز", "Scan a QR code to link a device"},
    Row{"language", "اللغة", "Language"},
    Row{"version", "Marqen · الإصدار 1.0.5", "Marqen · Version 1.0.5"},
    Row{"sign_out", "تسجيل الخروج", "Sign out"},
    Row{"sign_in", "الحساب وتسجيل الدخول", "Account and sign-in"},
    Row{"preview_title", "معاينة الفاتورة", "Invoice preview"},
    Row{"print", "طباعة", "Print"},
    Row{"share", "مشاركة", "Share"},
    Row{"close", "إغلاق", "Close"},
    Row{"preview_failed", "تعذر عرض المعاينة", "The preview could not be shown"},
    Row{"conflicts_title", "مراجعة التعارضات", "Review conflicts"},
    Row{"conflicts_subtitle", "سجلات تغيّرت على هذا الجهاز وفي السحابة بطريقتين مختلفتين", "Records changed on this device and in the cloud in different ways"},
    Row{"this_device", "هذا الجهاز", "This device"},
    Row{"cloud", "السحابة", "Cloud"},
    Row{"keep_mine", "الإبقاء على نسخة هذا الجهاز", "Keep this device's version"},
    Row{"take_cloud", "اعتماد نسخة السحابة", "Use the cloud's version"},
    Row{"keep_mine_all", "الإبقاء على نسخة هذا الجهاز للكل", "Keep this device's version for all"},
    Row{"take_cloud_all", "اعتماد نسخة السحابة للكل", "Use the cloud's version for all"},
    Row{"money_record", "سجل مالي: لا يُستبدل أي من النسختين حفاظًا على صحة الحسابات. صحّحه بقيد جديد (دفعة أو فاتورة) ثم زامن.",
        "Financial record: neither version replaces the other, to keep the accounts right. Correct it with a new entry (a payment or an invoice), then sync."},
    Row{"posted_invoice", "الفاتورة مرحّلة في السحابة ولا يمكن استبدالها؛ اعتمد نسخة السحابة.",
        "The invoice is posted in the cloud and cannot be replaced; use the cloud's version."},
    Row{"no_conflicts", "لا توجد تعارضات", "No conflicts"},
    Row{"no_conflicts_text", "كل السجلات متطابقة بين هذا الجهاز والسحابة.", "Every record matches between this device and the cloud."},
    Row{"empty_value", "—", "—"},
    Row{"yes", "نعم", "Yes"},
    Row{"no", "لا", "No"},
    Row{"back", "رجوع", "Back"},
    // What saving, the logo and the printer's test page tell the owner.
    Row{"business_name_required", "اكتب اسم النشاط", "Enter the business name"},
    Row{"saved_on_device", "تم حفظ التغييرات على هذا الجهاز", "Changes saved on this device"},
    Row{"save_failed", "تعذر حفظ الإعدادات", "The settings could not be saved"},
    Row{"logo_too_large", "اختر صورة أصغر من 2 ميجابايت", "Choose a picture smaller than 2 MB"},
    Row{"logo", "الشعار", "Logo"},
    Row{"test_prepare_failed", "تعذر تجهيز صفحة الاختبار", "Could not prepare the test page"},
    Row{"share_failed", "تعذرت المشاركة: ", "Could not share: "},
    Row{"test_sent", "أُرسلت صفحة اختبار الطباعة إلى الطابعة", "The test page was sent to the printer"},
    Row{"test_print_failed", "تعذرت طباعة صفحة الاختبار: ", "The test page could not be printed: "},
    // The interface language's own name.
    Row{"language_name", "العربية", "English"},
};
// clang-format on

} // namespace

// Builds the map the session exposes to QML as `t`, pairing each row's key with one of its two
// texts. Keys whose English texts read alike stay separate rows because their Arabic texts differ:
// "not_enabled_m" and "not_enabled_f" are both "Off" in English. So a row cannot be dropped for
// matching another in English alone. "language_name" is not one word in two languages: each column
// holds the name of that interface language itself.
QVariantMap SettingsTexts::all(bool arabic)
{
    // The whole table goes to the shared helper. For the row {"title", …, "Settings"}, the English
    // map holds "Settings" under "title", and the Arabic map holds that row's Arabic text under
    // the same key. QML then reads a text by its key on `t`.
    return bilingualTexts(kRows, arabic);
}

// Gives one row's text to C++ code that builds its own strings rather than reading the QML map.
// SyncPanelState does this, for example, turning the Latin-1 key "pending" into a QString before
// the lookup.
QString SettingsTexts::text(const QString &key, bool arabic)
{
    // Searches the same kRows table as all(), so one row added there serves both the QML map and
    // these single lookups. A key must match a row's key exactly, including case and underscores,
    // to find that row's text.
    return bilingualText(kRows, key, arabic);
}

} // namespace marqen::app
