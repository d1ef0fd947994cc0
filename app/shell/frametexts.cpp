/*
 * Holds the frame's bilingual table: one row per key, with an Arabic column and an English column,
 * covering tabs, menus, route titles, sign-in and device-link screens, and the close warning with
 * its five changes_* plural rows. The static text serves callers that already know the language,
 * such as CloseWarning, which passes the language into each lookup. An instance built on LiveTexts
 * over the same rows follows the locale service instead. shownOf fills the shown_of row with the
 * counts and a noun.
 */
#include "app/shell/frametexts.h"

#include <array>

namespace marqen::app {

namespace {

using Row = BilingualText;

// clang-format off
constexpr std::array kRows{
    Row{"app_title", "Marqen", "Marqen"},
    Row{"brand_name", "مارقن", "Marqen"},
    Row{"tab_home", "الرئيسية", "Home"},
    Row{"tab_customers", "العملاء", "Customers"},
    Row{"tab_invoices", "الفواتير", "Invoices"},
    Row{"tab_payments", "الدفعات", "Payments"},
    Row{"tab_products", "المنتجات", "Products"},
    Row{"tab_settings", "الإعدادات", "Settings"},
    Row{"tab_more", "المزيد", "More"},
    Row{"bar_my_invoices", "فواتيري", "My invoices"},
    Row{"bar_add_invoice", "إضافة فاتورة", "New invoice"},
    Row{"dues", "الاستحقاقات", "Dues"},
    Row{"account", "الحساب", "Account"},
    Row{"not_signed_in", "غير مسجل", "Not signed in"},
    Row{"without_sign_in", "دون تسجيل دخول", "Not signed in"},
    Row{"sign_out", "تسجيل الخروج", "Sign out"},
    Row{"switch_language", "English", "العربية"},
    Row{"show_all", "عرض الكل ‹", "Show all ›"},
    Row{"load_more", "تحميل المزيد", "Load more"},
    Row{"shown_of", "عرض %1 من %2 %3", "Showing %1 of %2 %3"},
    Row{"more_business", "إدارة النشاط", "Business"},
    Row{"more_account_help", "الحساب والمساعدة", "Account and help"},
    Row{"tile_payments", "المدفوعات", "Payments"},
    Row{"tile_backup", "النسخ الاحتياطي", "Backup"},
    Row{"tile_printing", "الطباعة", "Printing"},
    Row{"help", "المساعدة", "Help"},
    Row{"help_text", "من العملاء افتح الحساب لإضافة الفواتير والدفعات. الفواتير تدعم النقدي والآجل والأقساط، وتُخصم الدفعات من أقدم استحقاق أولًا.",
        "Open a customer's account to add invoices and payments. Invoices can be cash, credit or installments; payments settle the oldest due first."},
    Row{"ok", "حسنًا", "OK"},
    Row{"about", "عن التطبيق", "About"},
    Row{"about_version", "الإصدار", "Version"},
    Row{"last_backup", "آخر نسخة: ", "Last backup: "},
    Row{"no_backup", "لم تُرفع نسخة احتياطية", "No backup uploaded yet"},
    Row{"coming_soon", "هذه الصفحة قيد الإعداد", "This page is being prepared"},
    Row{"admin_title", "لوحة الإدارة", "Administration"},
    Row{"admin_text", "نشر الإصدارات للمشرفين قيد الإعداد.", "Release publishing for administrators is being prepared."},
    Row{"back", "رجوع", "Back"},
    Row{"close", "إغلاق", "Close"},
    // The warning before closing or signing out with changes not yet synced.
    Row{"close_title", "تغييرات لم تُزامَن بعد", "Changes not yet synced"},
    Row{"close_online_1", "التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: %1. زامنها الآن حتى تظهر على أجهزتك الأخرى.",
        "%1 on this device has not reached the cloud yet. Sync now so it appears on your other devices."},
    Row{"close_online", "التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: %1. زامنها الآن حتى تظهر على أجهزتك الأخرى.",
        "%1 on this device have not reached the cloud yet. Sync now so they appear on your other devices."},
    Row{"close_offline_1", "التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: %1. لا يوجد اتصال الآن؛ تبقى محفوظة على هذا الجهاز وتُزامَن تلقائيًا عند الاتصال.",
        "%1 on this device has not been synced, and there is no connection now. It stays saved on this device and syncs by itself once online."},
    Row{"close_offline", "التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: %1. لا يوجد اتصال الآن؛ تبقى محفوظة على هذا الجهاز وتُزامَن تلقائيًا عند الاتصال.",
        "%1 on this device have not been synced, and there is no connection now. They stay saved on this device and sync by themselves once online."},
    Row{"sign_out_offline_1", "التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: %1. لا يوجد اتصال الآن؛ تبقى محفوظة في دفتر هذا الحساب على هذا الجهاز وتُزامَن عند تسجيل الدخول مرة أخرى مع الاتصال.",
        "%1 on this device has not been synced, and there is no connection now. It stays saved in this account's ledger on this device and syncs when you sign in again online."},
    Row{"sign_out_offline", "التغييرات التي لم تصل إلى الكلاود بعد على هذا الجهاز: %1. لا يوجد اتصال الآن؛ تبقى محفوظة في دفتر هذا الحساب على هذا الجهاز وتُزامَن عند تسجيل الدخول مرة أخرى مع الاتصال.",
        "%1 on this device have not been synced, and there is no connection now. They stay saved in this account's ledger on this device and sync when you sign in again online."},
    Row{"cancel", "إلغاء", "Cancel"},
    Row{"close_sync_now", "مزامنة الآن", "Sync now"},
    Row{"close_without_sync", "إغلاق دون مزامنة", "Close without syncing"},
    Row{"sign_out_without_sync", "تسجيل الخروج دون مزامنة", "Sign out without syncing"},
    Row{"close_sync_failed", "لم تتم المزامنة؛ التغييرات محفوظة على هذا الجهاز.", "The sync did not go through; the changes stay saved on this device."},
    Row{"close_sync_failed_because", "لم تتم المزامنة: %1", "The sync did not go through: %1"},
    Row{"changes_1", "تغيير واحد", "1 change"},
    Row{"changes_2", "تغييران", "2 changes"},
    Row{"changes_3_10", "%1 تغييرات", "%1 changes"},
    Row{"changes_11_99", "%1 تغييرًا", "%1 changes"},
    Row{"changes_100", "%1 تغيير", "%1 changes"},
    Row{"save_file", "حفظ الملف", "Save file"},
    Row{"file_saved", "تم حفظ الملف", "File saved"},
    Row{"file_saved_at", "حُفظ الملف في:", "The file was saved to:"},
    Row{"open_file", "فتح الملف", "Open file"},
    Row{"sign_in_tab", "تسجيل الدخول", "Sign in"},
    Row{"sign_up_tab", "حساب جديد", "New account"},
    Row{"business_name", "اسم المتجر / النشاط", "Shop / business name"},
    Row{"email", "البريد الإلكتروني", "E-mail"},
    Row{"password", "كلمة المرور", "Password"},
    Row{"show_password", "إظهار كلمة المرور", "Show password"},
    Row{"hide_password", "إخفاء كلمة المرور", "Hide password"},
    Row{"create_account", "إنشاء حساب", "Create account"},
    Row{"sign_in", "دخول", "Sign in"},
    Row{"quick_qr", "دخول سريع برمز QR", "Quick sign-in with a QR code"},
    Row{"device_login_title", "الدخول من تطبيق الموبايل", "Sign in from the phone app"},
    Row{"device_login_help", "امسح الرمز بكاميرا الموبايل وافتحه في تطبيق مارقن، ثم وافق على ربط المتصفح. لا تشارك الرمز مع الآخرين.",
        "Scan the code with your phone's camera, open it in the Marqen app and approve this device. Do not share the code."},
    Row{"verification_code", "رمز التحقق: ", "Verification code: "},
    Row{"approve_only_same", "وافق فقط إذا ظهر نفس الرمز على هاتفك.", "Approve only if your phone shows the same code."},
    Row{"copy_link_code", "نسخ كود الربط للإدخال يدويًا", "Copy the link code to type it in"},
    Row{"new_code", "رمز جديد", "New code"},
    Row{"with_email", "الدخول بالبريد وكلمة المرور", "Sign in with e-mail and password"},
    Row{"qr_description", "رمز QR لربط الجهاز", "QR code to link this device"},
    Row{"approval_title", "ربط متصفح جديد", "Link a new browser"},
    Row{"approval_warning", "لا توافق إلا على متصفح فتحته بنفسك. سيسمح الربط لهذا الجهاز بالدخول إلى حسابك.",
        "Approve only a browser you opened yourself. Linking lets that device into your account."},
    Row{"approval_input", "كود الربط أو الرابط", "Link code or link"},
    Row{"approval_inspect", "فحص الرمز", "Check the code"},
    Row{"approval_matches", "الرمز مطابق للظاهر على متصفحي", "The code matches the one in my browser"},
    Row{"approval_approve", "الموافقة على الدخول", "Approve sign-in"},
    Row{"approval_sign_in_phone", "تسجيل الدخول على الهاتف", "Sign in on the phone"},
    Row{"approval_email", "الحساب", "Account"},
    Row{"approval_browser", "المتصفح", "Browser"},
    Row{"version_prefix", "Marqen ", "Marqen "},
    Row{"route_customer_detail", "تفاصيل العميل", "Customer details"},
    Row{"route_customer_form", "بيانات العميل", "Customer"},
    Row{"route_customer_statement", "كشف حساب العميل", "Customer statement"},
    Row{"route_invoice_form", "فاتورة جديدة", "New invoice"},
    Row{"route_invoice_detail", "تفاصيل الفاتورة", "Invoice details"},
    Row{"route_payments", "المدفوعات", "Payments"},
    Row{"route_payment_form", "تسجيل دفعة", "Record payment"},
};
// clang-format on

} // namespace

// The instance and the static lookups read the same kRows, so a key reads the same through either.
FrameTexts::FrameTexts(settings::LocaleService &locale, QObject *parent) : LiveTexts(locale, kRows, parent) {}

// Static, so it needs no instance: the language comes from the caller instead of the locale
// service.
QString FrameTexts::text(const QString &key, bool arabic)
{
    return bilingualText(kRows, key, arabic);
}

// The instance form takes the current language from the inherited arabic().
QString FrameTexts::shownOf(int shown, int total, const QString &noun) const
{
    return shownOf(shown, total, noun, arabic());
}

QString FrameTexts::shownOf(int shown, int total, const QString &noun, bool arabic)
{
    // Each chained arg fills the lowest remaining placeholder in turn. For example, shownOf(6, 14,
    // noun) on "Showing %1 of %2 %3" gives "Showing 6 of 14 " followed by the noun.
    return text(QStringLiteral("shown_of"), arabic).arg(shown).arg(total).arg(noun);
}

} // namespace marqen::app
