/*
 * Serves the program's shared interface texts from one bilingual row list, built once into an
 * Arabic and an English table. Each table holds its keys in row order plus a hash from key to
 * text. Four locale names point at these two tables, so the two Arabic names share one table and
 * the two English names share the other. The exact-name queries keys and find match a name only as
 * written, while text matches by the language before the underscore, then falls back to English
 * and then to the key. The tables are built on first use and never change afterwards.
 */
#include "core/base/apptranslations.h"

#include "core/base/bilingualtext.h"

#include <QHash>

#include <utility>
#include <vector>

namespace marqen::base {

namespace {

// One row per key: its Arabic and its English side by side, so a key cannot be missing from one language.
// clang-format off
constexpr BilingualText kRows[] = {
    {"app_name", "مارقن", "Marqen"},
    {"app_tagline", "محاسبة بسيطة وموثوقة", "Simple, reliable accounting"},
    {"nav_home", "الرئيسية", "Home"},
    {"nav_customers", "العملاء", "Customers"},
    {"nav_invoices", "الفواتير", "Invoices"},
    {"nav_payments", "المدفوعات", "Payments"},
    {"nav_installments", "الأقساط", "Installments"},
    {"nav_products", "المنتجات", "Products"},
    {"nav_reports", "التقارير", "Reports"},
    {"nav_settings", "الإعدادات", "Settings"},
    {"action_add", "إضافة", "Add"},
    {"action_edit", "تعديل", "Edit"},
    {"action_delete", "حذف", "Delete"},
    {"action_save", "حفظ", "Save"},
    {"action_cancel", "إلغاء", "Cancel"},
    {"action_confirm", "تأكيد", "Confirm"},
    {"action_retry", "إعادة المحاولة", "Retry"},
    {"action_close", "إغلاق", "Close"},
    {"action_search", "بحث", "Search"},
    {"action_filter", "تصفية", "Filter"},
    {"action_refresh", "تحديث", "Refresh"},
    {"action_sync", "مزامنة", "Sync"},
    {"action_back", "رجوع", "Back"},
    {"action_more", "المزيد", "More"},
    {"action_share", "مشاركة", "Share"},
    {"action_print", "طباعة", "Print"},
    {"action_export", "تصدير", "Export"},
    {"status_loading", "جارٍ التحميل…", "Loading…"},
    {"status_empty", "لا توجد بيانات", "No data"},
    {"status_error", "حدث خطأ", "Something went wrong"},
    {"status_offline", "غير متصل بالإنترنت", "Offline"},
    {"status_syncing", "جارٍ المزامنة…", "Syncing…"},
    {"status_synced", "تمت المزامنة", "Synced"},
    {"status_sync_pending", "في انتظار المزامنة", "Sync pending"},
    {"status_sync_failed", "فشلت المزامنة", "Sync failed"},
    {"status_saved_locally", "محفوظ على الجهاز", "Saved on this device"},
    {"customer_title", "العملاء", "Customers"},
    {"customer_add", "إضافة عميل", "Add customer"},
    {"customer_name", "اسم العميل", "Customer name"},
    {"customer_phone", "رقم الموبايل", "Phone number"},
    {"customer_notes", "ملاحظات", "Notes"},
    {"customer_balance", "الرصيد", "Balance"},
    {"customer_outstanding", "المديونية", "Outstanding"},
    {"customer_credit", "رصيد لصالح العميل", "Credit"},
    {"customer_last_activity", "آخر معاملة", "Last activity"},
    {"customer_register_payment", "تسجيل دفعة", "Record payment"},
    {"customer_empty", "لا يوجد عملاء", "No customers"},
    {"customer_search_hint", "ابحث بالاسم أو رقم الموبايل", "Search by name or phone"},
    {"invoice_title", "الفواتير", "Invoices"},
    {"invoice_add", "إضافة فاتورة", "Add invoice"},
    {"invoice_number", "رقم الفاتورة", "Invoice number"},
    {"invoice_date", "التاريخ", "Date"},
    {"invoice_due_date", "تاريخ الاستحقاق", "Due date"},
    {"invoice_amount", "المبلغ", "Amount"},
    {"invoice_discount", "الخصم", "Discount"},
    {"invoice_notes", "ملاحظات", "Notes"},
    {"invoice_items", "البنود", "Items"},
    {"invoice_manual_amount", "مبلغ إجمالي بدون بنود", "Total without items"},
    {"invoice_status_draft", "مسودة", "Draft"},
    {"invoice_status_posted", "مرحلة", "Posted"},
    {"invoice_status_paid", "مدفوعة", "Paid"},
    {"invoice_status_partial", "مدفوعة جزئيًا", "Partly paid"},
    {"invoice_status_overdue", "متأخرة", "Overdue"},
    {"invoice_empty", "لا توجد فواتير", "No invoices"},
    {"payment_title", "المدفوعات", "Payments"},
    {"payment_add", "تسجيل دفعة", "Record payment"},
    {"payment_amount", "مبلغ الدفعة", "Payment amount"},
    {"payment_date", "تاريخ الدفعة", "Payment date"},
    {"payment_notes", "ملاحظات", "Notes"},
    {"payment_confirm_title", "تأكيد الدفعة", "Confirm payment"},
    {"payment_empty", "لا توجد مدفوعات", "No payments"},
    {"installment_title", "الأقساط", "Installments"},
    {"installment_schedule", "جدول الأقساط", "Installment schedule"},
    {"installment_paid", "مدفوع", "Paid"},
    {"installment_remaining", "المتبقي", "Remaining"},
    {"installment_next_due", "القسط القادم", "Next due"},
    {"installment_overdue", "متأخر", "Overdue"},
    {"installment_empty", "لا توجد أقساط", "No installments"},
    {"product_title", "المنتجات", "Products"},
    {"product_add", "إضافة منتج", "Add product"},
    {"product_name", "اسم المنتج", "Product name"},
    {"product_price", "السعر", "Price"},
    {"product_empty", "لا توجد منتجات", "No products"},
    {"report_title", "التقارير", "Reports"},
    {"report_receivables", "المستحقات", "Receivables"},
    {"report_collected", "المحصّل", "Collected"},
    {"report_outstanding", "إجمالي المديونية", "Total outstanding"},
    {"settings_title", "الإعدادات", "Settings"},
    {"settings_account", "الحساب", "Account"},
    {"settings_business", "بيانات المحل", "Shop details"},
    {"settings_backup_sync", "النسخ الاحتياطي والمزامنة", "Backup & Sync"},
    {"settings_appearance", "المظهر", "Appearance"},
    {"settings_security", "الأمان", "Security"},
    {"settings_about", "عن التطبيق", "About"},
    {"settings_language", "اللغة", "Language"},
    {"settings_theme", "نمط العرض", "Theme"},
    {"settings_theme_light", "فاتح", "Light"},
    {"settings_theme_dark", "داكن", "Dark"},
    {"settings_theme_system", "حسب إعدادات الجهاز", "Same as device"},
    {"settings_last_sync", "آخر مزامنة", "Last sync"},
    {"settings_pending_ops", "عمليات في انتظار المزامنة", "Changes waiting to sync"},
    {"settings_sync_now", "مزامنة الآن", "Sync now"},
    {"settings_version", "الإصدار", "Version"},
    {"auth_login", "تسجيل الدخول", "Sign in"},
    {"auth_register", "إنشاء حساب", "Create account"},
    {"auth_email", "البريد الإلكتروني", "Email"},
    {"auth_password", "كلمة المرور", "Password"},
    {"auth_logout", "تسجيل الخروج", "Sign out"},
    {"error_required", "هذا الحقل مطلوب", "This field is required"},
    {"error_invalid_amount", "المبلغ غير صحيح", "Invalid amount"},
    {"error_invalid_phone", "رقم الموبايل غير صحيح", "Invalid phone number"},
    {"error_invalid_email", "البريد الإلكتروني غير صحيح", "Invalid email address"},
    {"error_network", "تعذّر الاتصال، تأكد من الإنترنت", "Could not connect. Check your internet connection"},
    {"error_unknown", "حدث خطأ غير متوقع", "An unexpected error occurred"},
    {"error_delete_with_balance", "لا يمكن حذف عميل لديه رصيد مالي قائم", "Cannot delete a customer with an outstanding balance"},
    {"currency_egp", "ج.م", "EGP"},
    {"date_today", "اليوم", "Today"},
    {"date_yesterday", "أمس", "Yesterday"},
    {"home_kpi_customers", "عدد العملاء", "Customers"},
    {"home_kpi_receivables", "المستحقات", "Receivables"},
    {"home_kpi_collected", "المحصّل", "Collected"},
    {"home_recent_activity", "آخر المعاملات", "Recent activity"},
    {"home_no_activity", "لا توجد معاملات حتى الآن", "No activity yet"},
    // Looked up by the customer form and payment entry.
    {"customer_created", "تمت إضافة العميل", "Customer added"},
    {"customer_updated", "تم حفظ تعديلات العميل", "Customer details saved"},
    {"error_generic", "حدث خطأ", "Something went wrong"},
    {"validation_amount_required", "أدخل مبلغًا أكبر من صفر", "Enter an amount greater than zero"},
};
// clang-format on

struct Table
{
    // Row order of kRows, kept apart from the hash because QHash iteration order is unspecified;
    // keys() hands this list out so callers see table order.
    QStringList keys;
    // Key to text in this table's language, giving find and text a constant-time lookup.
    QHash<QString, QString> texts;
};

// Decodes each row's key and chosen-language text as UTF-8. A key repeated in kRows would appear
// twice in keys, while QHash::insert would leave the later row's text in the hash.
Table buildTable(bool arabic)
{
    Table table;
    table.keys.reserve(std::size(kRows));
    table.texts.reserve(std::size(kRows));
    for (const BilingualText &row : kRows) {
        const QString key = QString::fromUtf8(row.key);
        table.keys.append(key);
        table.texts.insert(key, bilingualText(row, arabic));
    }
    return table;
}

// Owns both tables and the name list that points into them. The pointers refer to members of this
// same object, so an instance must stay where it was built; the only one is the function-local
// static below, which is never copied or moved.
struct Tables
{
    // Members are built in declaration order, so both tables exist before named takes their
    // addresses.
    Table arabic = buildTable(true);
    Table english = buildTable(false);
    // Lookup order: a locale's language selects the first table whose name starts with it.
    std::vector<std::pair<QString, const Table *>> named{
        {QStringLiteral("ar_EG"), &arabic},
        {QStringLiteral("ar"), &arabic},
        {QStringLiteral("en_US"), &english},
        {QStringLiteral("en"), &english},
    };
};

// Function-local static: built on the first call, with C++ guaranteeing one thread-safe
// initialisation, then shared by every lookup.
const Tables &tables()
{
    static const Tables instance;
    return instance;
}

// Exact, case-sensitive match on the full name: "ar" and "ar_EG" both find the Arabic table, but
// "ar_SA", "AR" or an empty name give nullptr.
const Table *tableNamed(const QString &localeName)
{
    for (const auto &[name, table] : tables().named) {
        if (name == localeName)
            return table;
    }
    return nullptr;
}

// Everything before the first underscore, or the whole name when there is none: "ar_EG" gives
// "ar", "en" stays "en", and "ar-EG" stays whole.
QString languagePart(const QString &localeName)
{
    return localeName.section(QLatin1Char('_'), 0, 0);
}

} // namespace

// text() reaches the English table through find with this name, so it must stay one of the exact
// names in Tables::named.
QString AppTranslations::fallbackLocale()
{
    return QStringLiteral("en");
}

QStringList AppTranslations::localeNames()
{
    // Read from Tables::named, so the order is ar_EG, ar, en_US, en, the same order text() scans.
    QStringList names;
    for (const auto &entry : tables().named)
        names.append(entry.first);
    return names;
}

QStringList AppTranslations::keys(const QString &localeName)
{
    const Table *table = tableNamed(localeName);
    return table ? table->keys : QStringList{};
}

std::optional<QString> AppTranslations::find(const QString &localeName, const QString &key)
{
    // No language matching here: an unknown exact name gives nullopt even when a table of the same
    // language has the key.
    const Table *table = tableNamed(localeName);
    if (!table)
        return std::nullopt;
    const auto it = table->texts.constFind(key);
    if (it == table->texts.cend())
        return std::nullopt;
    return *it;
}

// Trace for key "nav_home": locale "ar_SA" yields language "ar", whose first match is "ar_EG", so
// the Arabic text is returned; "fr_FR" matches no name and falls through to English "Home". An
// unknown key with "ar" misses both tables and comes back unchanged.
QString AppTranslations::text(const QString &key, const QString &locale)
{
    const QString language = languagePart(locale);
    for (const auto &[name, table] : tables().named) {
        if (languagePart(name) != language)
            continue;
        const auto it = table->texts.constFind(key);
        if (it != table->texts.cend())
            return *it;
        // Stops after the first table of the language even on a miss, because the other name of
        // that language points at the same Table and could find nothing new.
        break;
    }
    // An empty locale has an empty language part, which no table name has, so it also lands here
    // on English.
    if (const auto fallback = find(fallbackLocale(), key))
        return *fallback;
    // With no text in either table the key itself comes back, so callers always get a string to
    // show.
    return key;
}

} // namespace marqen::base
