/*
 * Holds every text of the collection screens in one compile-time table, in which each row pairs a
 * key with its Arabic and English text. There are two ways into the table. collectionWords hands
 * the whole table to LiveTexts, the base on which CollectionTexts serves QML. collectionText looks
 * up a single key for C++ callers, such as the page models' text and the documents' error snack.
 * Because the table sits in an anonymous namespace, these two functions are its only entry points
 * from other files. Different keys may share a text; col_total and totals_row are one example.
 */
#include "features/collections/collectionwords.h"

#include <array>

namespace marqen::collections {

namespace {

using Row = app::BilingualText;

// clang-format off
constexpr std::array kRows{
    // Today's collections.
    Row{"today_title", "تحصيلات اليوم", "Today's collections"},
    Row{"today_subtitle", "كل عميل عليه مستحق اليوم أو متأخر", "Every customer with something due today or overdue"},
    Row{"today_back", "الرئيسية / تحصيلات اليوم", "Home / Today's collections"},
    Row{"aging_back", "الفواتير / أعمار المتأخرات", "Invoices / Aging"},
    Row{"today_entry", "تحصيلات اليوم", "Today's collections"},
    Row{"today_entry_count", "%1 عميل عليهم مستحقات", "%1 customers owe now"},
    Row{"sort", "ترتيب حسب", "Sort by"},
    Row{"sort_overdue", "المبلغ المتأخر", "Overdue amount"},
    Row{"sort_days", "أيام التأخير", "Days late"},
    Row{"sort_name", "الاسم", "Name"},
    Row{"col_customer", "العميل", "Customer"},
    Row{"col_due_now", "المستحق الآن", "Due now"},
    Row{"col_overdue", "المتأخر", "Overdue"},
    Row{"col_days_late", "أيام التأخير", "Days late"},
    Row{"col_last_payment", "آخر دفعة", "Last payment"},
    Row{"col_actions", "إجراءات", "Actions"},
    Row{"days_value", "%1 يوم", "%1 days"},
    Row{"days_value_one", "%1 يوم", "%1 day"},
    Row{"due_today_only", "يستحق اليوم", "Due today"},
    Row{"no_payment_yet", "لا توجد", "None"},
    Row{"record_payment", "تسجيل دفعة", "Record payment"},
    Row{"remind", "تذكير", "Remind"},
    Row{"remind_all", "تذكير الكل", "Remind all"},
    Row{"today_empty", "لا يوجد عملاء عليهم مستحقات اليوم", "No customer has anything due today"},
    Row{"total_due_now", "إجمالي المستحق الآن", "Total due now"},
    Row{"total_overdue", "إجمالي المتأخر", "Total overdue"},
    Row{"customers_count", "عدد العملاء", "Customers"},
    // The same three figures on a phone, where three cards share one row.
    Row{"customers_count_short", "العملاء", "Customers"},
    Row{"computing", "جارٍ الحساب…", "Calculating…"},
    Row{"load_error", "تعذر تحميل البيانات", "Could not load the data"},
    // Reminders.
    Row{"reminder_title", "تذكير العميل", "Remind the customer"},
    Row{"reminder_all_title", "تذكير الكل", "Remind everyone"},
    Row{"reminder_progress", "%1 من %2", "%1 of %2"},
    Row{"send_whatsapp", "فتح واتساب", "Open WhatsApp"},
    Row{"copy_text", "نسخ النص", "Copy text"},
    Row{"share_text", "حفظ أو مشاركة", "Save or share"},
    Row{"next_customer", "التالي", "Next"},
    Row{"skip", "تخطي", "Skip"},
    Row{"close", "إغلاق", "Close"},
    Row{"copied", "تم نسخ نص التذكير", "The reminder text was copied"},
    Row{"saved", "تم حفظ نص التذكير", "The reminder text was saved"},
    Row{"whatsapp_failed", "تعذر فتح واتساب", "Could not open WhatsApp"},
    Row{"phone_missing", "لا يوجد رقم هاتف لهذا العميل؛ انسخ النص أو شاركه", "This customer has no phone number; copy or share the text"},
    Row{"phone_not_digits", "رقم الهاتف به حروف أو رموز؛ صححه من بيانات العميل", "The phone number has letters or signs; correct it in the customer's details"},
    Row{"phone_not_mobile", "رقم الهاتف ليس رقم موبايل؛ لا يمكن فتح واتساب له", "The phone number is not a mobile number; WhatsApp cannot be opened for it"},
    Row{"phone_wrong_length", "عدد أرقام الهاتف غير صحيح؛ صححه من بيانات العميل", "The phone number has the wrong number of digits; correct it in the customer's details"},
    Row{"whatsapp_to", "إلى %1", "To %1"},
    Row{"reminders_done", "انتهى التذكير", "All reminders done"},
    // The reminder text in settings.
    Row{"template_title", "نص رسالة التذكير", "Reminder message"},
    Row{"template_note", "اكتب النص بلغة الواجهة؛ الحقول بين الأقواس تُملأ لكل عميل.", "Write the text in the interface's language; the fields in braces are filled for each customer."},
    Row{"template_fields", "الحقول", "Fields"},
    Row{"save_template", "حفظ النص", "Save text"},
    Row{"restore_default", "استعادة النص الافتراضي", "Restore default"},
    Row{"template_saved", "تم حفظ نص التذكير", "The reminder text was saved"},
    Row{"field_shop_name", "اسم النشاط", "Shop name"},
    Row{"field_shop_phone", "هاتف النشاط", "Shop phone"},
    Row{"field_customer_name", "اسم العميل", "Customer name"},
    Row{"field_amount_due", "المستحق الآن", "Due now"},
    Row{"field_overdue_amount", "المبلغ المتأخر", "Overdue amount"},
    Row{"field_next_due_date", "تاريخ القسط القادم", "Next installment date"},
    Row{"field_next_due_amount", "قيمة القسط القادم", "Next installment amount"},
    // The customer's page.
    Row{"on_time_title", "الالتزام بالسداد", "Payment record"},
    Row{"on_time_share", "%1% من أقساط آخر 12 شهرًا سُددت في موعدها", "%1% of the last 12 months' installments paid on time"},
    Row{"on_time_none", "لا توجد أقساط مستحقة في آخر 12 شهرًا", "No installments fell due in the last 12 months"},
    Row{"average_late", "متوسط التأخير %1 يوم", "Average delay %1 days"},
    Row{"no_late", "لا تأخير", "Never late"},
    Row{"reminders_log", "سجل التذكيرات", "Reminders sent"},
    Row{"no_reminders", "لم يُرسل أي تذكير من هذا الجهاز", "No reminder sent from this device"},
    Row{"log_line", "%1 · %2 · المستحق %3، المتأخر %4", "%1 · %2 · due %3, overdue %4"},
    Row{"channel_whatsapp", "واتساب", "WhatsApp"},
    Row{"channel_copy", "نسخ", "Copy"},
    Row{"channel_share", "مشاركة", "Share"},
    // The warning at sale time.
    Row{"sale_warning_title", "على هذا العميل مبالغ متأخرة", "This customer has overdue dues"},
    // The mark after the amount ends its Arabic currency's run: without it "· 85%" is drawn inside that run.
    Row{"sale_warning", "المتأخر %1 · %2", "Overdue %1\u200E · %2"},
    Row{"sale_warning_note", "يمكنك الحفظ رغم ذلك.", "You can still save."},
    // Aging.
    Row{"aging_title", "أعمار المتأخرات", "Aging of overdue dues"},
    Row{"aging_subtitle", "المبالغ المتأخرة لكل عميل حسب مدة التأخير", "Each customer's overdue amounts by how late they are"},
    Row{"aging_entry", "أعمار المتأخرات", "Aging"},
    Row{"bucket_1", "1–30 يوم", "1–30 days"},
    Row{"bucket_2", "31–60 يوم", "31–60 days"},
    Row{"bucket_3", "61–90 يوم", "61–90 days"},
    Row{"bucket_4", "أكثر من 90 يوم", "Over 90 days"},
    Row{"col_total", "الإجمالي", "Total"},
    Row{"totals_row", "الإجمالي", "Total"},
    Row{"aging_at", "حتى %1", "As of %1"},
    Row{"aging_empty", "لا توجد مبالغ متأخرة", "Nothing is overdue"},
    Row{"export_pdf", "تصدير PDF", "Export PDF"},
    Row{"print", "طباعة", "Print"},
    Row{"document_failed", "تعذر تجهيز المستند", "Could not prepare the document"},
    // Collections by month.
    Row{"monthly_title", "التحصيل الشهري", "Collections by month"},
    Row{"col_month", "الشهر", "Month"},
    Row{"col_expected", "الأقساط المستحقة", "Installments due"},
    Row{"col_collected", "المحصل", "Collected"},
    Row{"col_rate", "نسبة التحصيل", "Rate"},
    Row{"legend_expected", "المستحق", "Due"},
    Row{"legend_collected", "المحصل", "Collected"},
    Row{"no_rate", "—", "—"},
};
// clang-format on

} // namespace

// Returns a view of the static table rather than a copy. The view stays valid for the whole run,
// so a holder such as LiveTexts can keep it, and it presents the rows in their written order.
std::span<const app::BilingualText> collectionWords()
{
    // The span's size comes from the array's deduced element count, so adding a row to kRows needs
    // no other change here.
    return kRows;
}

// Takes the language as a flag instead of reading the locale itself, so each caller decides which
// language to use. CollectionsPageModel passes its own arabic property, and CollectionDocuments
// passes LocaleService::isArabic as it is at the moment of failure.
QString collectionText(const QString &key, bool arabic)
{
    // Any key passed in, such as load_error or document_failed, must appear in kRows to get its
    // text. What comes back for an absent key is decided by bilingualText, not here.
    return app::bilingualText(kRows, key, arabic);
}

} // namespace marqen::collections
