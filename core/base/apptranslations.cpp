#include "core/base/apptranslations.h"

#include <QHash>

#include <utility>
#include <vector>

namespace marqen::base {

namespace {

struct Row
{
    const char *key;
    const char *text; // UTF-8
};

// The two languages are kept as separate lists so that a key missing or moved in one of them shows up
// as a difference in key order instead of silently sharing a row.
constexpr Row kArabic[] = {
    {"app_name", "مارقن"},
    {"app_tagline", "محاسبة بسيطة وموثوقة"},
    {"nav_home", "الرئيسية"},
    {"nav_customers", "العملاء"},
    {"nav_invoices", "الفواتير"},
    {"nav_payments", "المدفوعات"},
    {"nav_installments", "الأقساط"},
    {"nav_products", "المنتجات"},
    {"nav_reports", "التقارير"},
    {"nav_settings", "الإعدادات"},
    {"action_add", "إضافة"},
    {"action_edit", "تعديل"},
    {"action_delete", "حذف"},
    {"action_save", "حفظ"},
    {"action_cancel", "إلغاء"},
    {"action_confirm", "تأكيد"},
    {"action_retry", "إعادة المحاولة"},
    {"action_close", "إغلاق"},
    {"action_search", "بحث"},
    {"action_filter", "تصفية"},
    {"action_refresh", "تحديث"},
    {"action_sync", "مزامنة"},
    {"action_back", "رجوع"},
    {"action_more", "المزيد"},
    {"action_share", "مشاركة"},
    {"action_print", "طباعة"},
    {"action_export", "تصدير"},
    {"status_loading", "جارٍ التحميل…"},
    {"status_empty", "لا توجد بيانات"},
    {"status_error", "حدث خطأ"},
    {"status_offline", "غير متصل بالإنترنت"},
    {"status_syncing", "جارٍ المزامنة…"},
    {"status_synced", "تمت المزامنة"},
    {"status_sync_pending", "في انتظار المزامنة"},
    {"status_sync_failed", "فشلت المزامنة"},
    {"status_saved_locally", "محفوظ على الجهاز"},
    {"customer_title", "العملاء"},
    {"customer_add", "إضافة عميل"},
    {"customer_name", "اسم العميل"},
    {"customer_phone", "رقم الموبايل"},
    {"customer_notes", "ملاحظات"},
    {"customer_balance", "الرصيد"},
    {"customer_outstanding", "المديونية"},
    {"customer_credit", "رصيد لصالح العميل"},
    {"customer_last_activity", "آخر معاملة"},
    {"customer_register_payment", "تسجيل دفعة"},
    {"customer_empty", "لا يوجد عملاء"},
    {"customer_search_hint", "ابحث بالاسم أو رقم الموبايل"},
    {"invoice_title", "الفواتير"},
    {"invoice_add", "إضافة فاتورة"},
    {"invoice_number", "رقم الفاتورة"},
    {"invoice_date", "التاريخ"},
    {"invoice_due_date", "تاريخ الاستحقاق"},
    {"invoice_amount", "المبلغ"},
    {"invoice_discount", "الخصم"},
    {"invoice_notes", "ملاحظات"},
    {"invoice_items", "البنود"},
    {"invoice_manual_amount", "مبلغ إجمالي بدون بنود"},
    {"invoice_status_draft", "مسودة"},
    {"invoice_status_posted", "مرحلة"},
    {"invoice_status_paid", "مدفوعة"},
    {"invoice_status_partial", "مدفوعة جزئيًا"},
    {"invoice_status_overdue", "متأخرة"},
    {"invoice_empty", "لا توجد فواتير"},
    {"payment_title", "المدفوعات"},
    {"payment_add", "تسجيل دفعة"},
    {"payment_amount", "مبلغ الدفعة"},
    {"payment_date", "تاريخ الدفعة"},
    {"payment_notes", "ملاحظات"},
    {"payment_confirm_title", "تأكيد الدفعة"},
    {"payment_empty", "لا توجد مدفوعات"},
    {"installment_title", "الأقساط"},
    {"installment_schedule", "جدول الأقساط"},
    {"installment_paid", "مدفوع"},
    {"installment_remaining", "المتبقي"},
    {"installment_next_due", "القسط القادم"},
    {"installment_overdue", "متأخر"},
    {"installment_empty", "لا توجد أقساط"},
    {"product_title", "المنتجات"},
    {"product_add", "إضافة منتج"},
    {"product_name", "اسم المنتج"},
    {"product_price", "السعر"},
    {"product_empty", "لا توجد منتجات"},
    {"report_title", "التقارير"},
    {"report_receivables", "المستحقات"},
    {"report_collected", "المحصّل"},
    {"report_outstanding", "إجمالي المديونية"},
    {"settings_title", "الإعدادات"},
    {"settings_account", "الحساب"},
    {"settings_business", "بيانات المحل"},
    {"settings_backup_sync", "النسخ الاحتياطي والمزامنة"},
    {"settings_appearance", "المظهر"},
    {"settings_security", "الأمان"},
    {"settings_about", "عن التطبيق"},
    {"settings_language", "اللغة"},
    {"settings_theme", "نمط العرض"},
    {"settings_theme_light", "فاتح"},
    {"settings_theme_dark", "داكن"},
    {"settings_theme_system", "حسب إعدادات الجهاز"},
    {"settings_last_sync", "آخر مزامنة"},
    {"settings_pending_ops", "عمليات في انتظار المزامنة"},
    {"settings_sync_now", "مزامنة الآن"},
    {"settings_version", "الإصدار"},
    {"auth_login", "تسجيل الدخول"},
    {"auth_register", "إنشاء حساب"},
    {"auth_email", "البريد الإلكتروني"},
    {"auth_password", "كلمة المرور"},
    {"auth_logout", "تسجيل الخروج"},
    {"error_required", "هذا الحقل مطلوب"},
    {"error_invalid_amount", "المبلغ غير صحيح"},
    {"error_invalid_phone", "رقم الموبايل غير صحيح"},
    {"error_invalid_email", "البريد الإلكتروني غير صحيح"},
    {"error_network", "تعذّر الاتصال، تأكد من الإنترنت"},
    {"error_unknown", "حدث خطأ غير متوقع"},
    {"error_delete_with_balance", "لا يمكن حذف عميل لديه رصيد مالي قائم"},
    {"currency_egp", "ج.م"},
    {"date_today", "اليوم"},
    {"date_yesterday", "أمس"},
    {"home_kpi_customers", "عدد العملاء"},
    {"home_kpi_receivables", "المستحقات"},
    {"home_kpi_collected", "المحصّل"},
    {"home_recent_activity", "آخر المعاملات"},
    {"home_no_activity", "لا توجد معاملات حتى الآن"},
    // Looked up by the customer form and payment entry.
    {"customer_created", "تمت إضافة العميل"},
    {"customer_updated", "تم حفظ تعديلات العميل"},
    {"error_generic", "حدث خطأ"},
    {"validation_amount_required", "أدخل مبلغًا أكبر من صفر"},
};

constexpr Row kEnglish[] = {
    {"app_name", "Marqen"},
    {"app_tagline", "Simple, reliable accounting"},
    {"nav_home", "Home"},
    {"nav_customers", "Customers"},
    {"nav_invoices", "Invoices"},
    {"nav_payments", "Payments"},
    {"nav_installments", "Installments"},
    {"nav_products", "Products"},
    {"nav_reports", "Reports"},
    {"nav_settings", "Settings"},
    {"action_add", "Add"},
    {"action_edit", "Edit"},
    {"action_delete", "Delete"},
    {"action_save", "Save"},
    {"action_cancel", "Cancel"},
    {"action_confirm", "Confirm"},
    {"action_retry", "Retry"},
    {"action_close", "Close"},
    {"action_search", "Search"},
    {"action_filter", "Filter"},
    {"action_refresh", "Refresh"},
    {"action_sync", "Sync"},
    {"action_back", "Back"},
    {"action_more", "More"},
    {"action_share", "Share"},
    {"action_print", "Print"},
    {"action_export", "Export"},
    {"status_loading", "Loading…"},
    {"status_empty", "No data"},
    {"status_error", "Something went wrong"},
    {"status_offline", "Offline"},
    {"status_syncing", "Syncing…"},
    {"status_synced", "Synced"},
    {"status_sync_pending", "Sync pending"},
    {"status_sync_failed", "Sync failed"},
    {"status_saved_locally", "Saved on this device"},
    {"customer_title", "Customers"},
    {"customer_add", "Add customer"},
    {"customer_name", "Customer name"},
    {"customer_phone", "Phone number"},
    {"customer_notes", "Notes"},
    {"customer_balance", "Balance"},
    {"customer_outstanding", "Outstanding"},
    {"customer_credit", "Credit"},
    {"customer_last_activity", "Last activity"},
    {"customer_register_payment", "Record payment"},
    {"customer_empty", "No customers"},
    {"customer_search_hint", "Search by name or phone"},
    {"invoice_title", "Invoices"},
    {"invoice_add", "Add invoice"},
    {"invoice_number", "Invoice number"},
    {"invoice_date", "Date"},
    {"invoice_due_date", "Due date"},
    {"invoice_amount", "Amount"},
    {"invoice_discount", "Discount"},
    {"invoice_notes", "Notes"},
    {"invoice_items", "Items"},
    {"invoice_manual_amount", "Total without items"},
    {"invoice_status_draft", "Draft"},
    {"invoice_status_posted", "Posted"},
    {"invoice_status_paid", "Paid"},
    {"invoice_status_partial", "Partly paid"},
    {"invoice_status_overdue", "Overdue"},
    {"invoice_empty", "No invoices"},
    {"payment_title", "Payments"},
    {"payment_add", "Record payment"},
    {"payment_amount", "Payment amount"},
    {"payment_date", "Payment date"},
    {"payment_notes", "Notes"},
    {"payment_confirm_title", "Confirm payment"},
    {"payment_empty", "No payments"},
    {"installment_title", "Installments"},
    {"installment_schedule", "Installment schedule"},
    {"installment_paid", "Paid"},
    {"installment_remaining", "Remaining"},
    {"installment_next_due", "Next due"},
    {"installment_overdue", "Overdue"},
    {"installment_empty", "No installments"},
    {"product_title", "Products"},
    {"product_add", "Add product"},
    {"product_name", "Product name"},
    {"product_price", "Price"},
    {"product_empty", "No products"},
    {"report_title", "Reports"},
    {"report_receivables", "Receivables"},
    {"report_collected", "Collected"},
    {"report_outstanding", "Total outstanding"},
    {"settings_title", "Settings"},
    {"settings_account", "Account"},
    {"settings_business", "Shop details"},
    {"settings_backup_sync", "Backup & Sync"},
    {"settings_appearance", "Appearance"},
    {"settings_security", "Security"},
    {"settings_about", "About"},
    {"settings_language", "Language"},
    {"settings_theme", "Theme"},
    {"settings_theme_light", "Light"},
    {"settings_theme_dark", "Dark"},
    {"settings_theme_system", "Same as device"},
    {"settings_last_sync", "Last sync"},
    {"settings_pending_ops", "Changes waiting to sync"},
    {"settings_sync_now", "Sync now"},
    {"settings_version", "Version"},
    {"auth_login", "Sign in"},
    {"auth_register", "Create account"},
    {"auth_email", "Email"},
    {"auth_password", "Password"},
    {"auth_logout", "Sign out"},
    {"error_required", "This field is required"},
    {"error_invalid_amount", "Invalid amount"},
    {"error_invalid_phone", "Invalid phone number"},
    {"error_invalid_email", "Invalid email address"},
    {"error_network", "Could not connect. Check your internet connection"},
    {"error_unknown", "An unexpected error occurred"},
    {"error_delete_with_balance", "Cannot delete a customer with an outstanding balance"},
    {"currency_egp", "EGP"},
    {"date_today", "Today"},
    {"date_yesterday", "Yesterday"},
    {"home_kpi_customers", "Customers"},
    {"home_kpi_receivables", "Receivables"},
    {"home_kpi_collected", "Collected"},
    {"home_recent_activity", "Recent activity"},
    {"home_no_activity", "No activity yet"},
    // Looked up by the customer form and payment entry.
    {"customer_created", "Customer added"},
    {"customer_updated", "Customer details saved"},
    {"error_generic", "Something went wrong"},
    {"validation_amount_required", "Enter an amount greater than zero"},
};

struct Table
{
    QStringList keys;
    QHash<QString, QString> texts;
};

template <std::size_t N>
Table buildTable(const Row (&rows)[N])
{
    Table table;
    table.keys.reserve(N);
    table.texts.reserve(N);
    for (const Row &row : rows) {
        const QString key = QString::fromUtf8(row.key);
        table.keys.append(key);
        table.texts.insert(key, QString::fromUtf8(row.text));
    }
    return table;
}

struct Tables
{
    Table arabic = buildTable(kArabic);
    Table english = buildTable(kEnglish);
    // Lookup order: a locale's language selects the first table whose name starts with it.
    std::vector<std::pair<QString, const Table *>> named{
        {QStringLiteral("ar_EG"), &arabic},
        {QStringLiteral("ar"), &arabic},
        {QStringLiteral("en_US"), &english},
        {QStringLiteral("en"), &english},
    };
};

const Tables &tables()
{
    static const Tables instance;
    return instance;
}

const Table *tableNamed(const QString &localeName)
{
    for (const auto &[name, table] : tables().named) {
        if (name == localeName)
            return table;
    }
    return nullptr;
}

QString languagePart(const QString &localeName)
{
    return localeName.section(QLatin1Char('_'), 0, 0);
}

} // namespace

QString AppTranslations::fallbackLocale()
{
    return QStringLiteral("en");
}

QStringList AppTranslations::localeNames()
{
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
    const Table *table = tableNamed(localeName);
    if (!table)
        return std::nullopt;
    const auto it = table->texts.constFind(key);
    if (it == table->texts.cend())
        return std::nullopt;
    return *it;
}

QString AppTranslations::text(const QString &key, const QString &locale)
{
    const QString language = languagePart(locale);
    for (const auto &[name, table] : tables().named) {
        if (languagePart(name) != language)
            continue;
        const auto it = table->texts.constFind(key);
        if (it != table->texts.cend())
            return *it;
        break;
    }
    if (const auto fallback = find(fallbackLocale(), key))
        return *fallback;
    return key;
}

} // namespace marqen::base
