/*
 * Holds the customer screens' texts: kRows pairs each key with an Arabic and an English string,
 * and %1 marks where a number or name is filled in. The static text picks one language by a flag
 * given by the caller. An instance reads its language from the locale service it was built with,
 * through LiveTexts, so searchHint follows the live setting. countText chooses the "_one" key for
 * an English count of 1 and fills %1. The English error_delete_with_balance text is the same as
 * the exception message that CustomersListModel::remove compares against.
 */
#include "features/customers/customertexts.h"

#include "features/accounts/screencontext.h"
#include "core/settings/localeservice.h"

#include <array>

namespace marqen::app::screens {

namespace {

using Row = BilingualText;

// clang-format off
constexpr std::array kRows{
    // The shared data and the chooser.
    Row{"load_error", "تعذر تحميل البيانات", "Could not load the data"},
    Row{"customer", "العميل", "Customer"},
    Row{"search_hint_long", "ابحث باسم العميل أو رقم الموبايل", "Search by customer name or mobile number"},
    Row{"search_hint_short", "ابحث عن عميل", "Find a customer"},
    Row{"clear_choice", "مسح الاختيار", "Clear the choice"},
    Row{"unknown", "—", "—"},
    // Home overview.
    Row{"home_title", "الرئيسية", "Home"},
    Row{"home_subtitle", "نظرة على حساباتك اليوم", "Your accounts at a glance today"},
    Row{"home_search_hint", "ابحث عن عميل أو فاتورة...", "Search for a customer or invoice..."},
    Row{"new_customer", "عميل جديد", "New customer"},
    Row{"record_payment", "تسجيل دفعة", "Record payment"},
    Row{"new_invoice", "فاتورة جديدة", "New invoice"},
    Row{"total_due", "إجمالي المستحق", "Total due"},
    Row{"today_collection", "تحصيل اليوم", "Collected today"},
    Row{"total_collected", "إجمالي المحصل", "Total collected"},
    Row{"customer_count", "عدد العملاء", "Customers"},
    Row{"month_installments", "أقساط هذا الشهر", "Due this month"},
    Row{"overdue_amounts", "مبالغ متأخرة", "Overdue"},
    Row{"recent_activity", "آخر العمليات", "Recent activity"},
    Row{"filter_all", "الكل", "All"},
    Row{"filter_invoices", "فواتير", "Invoices"},
    Row{"filter_payments", "مدفوعات", "Payments"},
    Row{"col_customer", "العميل", "Customer"},
    Row{"col_operation", "العملية", "Operation"},
    Row{"col_datetime", "التاريخ والوقت", "Date and time"},
    Row{"col_amount", "المبلغ", "Amount"},
    Row{"col_status", "الحالة", "Status"},
    Row{"col_due_date", "تاريخ الاستحقاق", "Due date"},
    Row{"col_balance_due", "الرصيد المستحق", "Balance due"},
    Row{"no_activity", "لا توجد عمليات مسجلة", "No operations recorded"},
    Row{"kind_invoice", "فاتورة", "Invoice"},
    Row{"kind_payment", "دفعة نقدية", "Cash payment"},
    Row{"status_posted", "مرحّلة", "Posted"},
    Row{"status_draft", "مسودة", "Draft"},
    Row{"status_voided", "ملغاة", "Voided"},
    Row{"status_recorded", "مسجلة", "Recorded"},
    Row{"dues_title", "أقساط قريبة ومتأخرة", "Upcoming and overdue installments"},
    Row{"show_all", "عرض الكل", "Show all"},
    Row{"pill_overdue", "متأخر", "Overdue"},
    Row{"pill_soon", "قريب", "Soon"},
    Row{"balances_title", "أرصدة العملاء", "Customer balances"},
    Row{"view_account", "عرض الحساب", "View account"},
    Row{"collection_title", "حركة التحصيل", "Collections"},
    Row{"last_7_days", "آخر 7 أيام", "Last 7 days"},
    Row{"last_14_days", "آخر 14 يوم", "Last 14 days"},
    Row{"greeting", "أهلًا، ", "Hello, "},
    Row{"greeting_plain", "أهلًا بيك", "Welcome"},
    Row{"total_due_note", "الرصيد المتبقي لدى العملاء", "Balance still owed by customers"},
    Row{"tile_overdue", "متأخرات", "Overdue"},
    Row{"tile_month_installments", "أقساط الشهر", "Month's installments"},
    Row{"quick_actions", "اختصارات سريعة", "Quick actions"},
    Row{"no_dues", "لا توجد أقساط مستحقة", "No installments due"},
    Row{"due_overdue_days", "متأخر %1 أيام", "%1 days overdue"},
    Row{"due_today", "يستحق اليوم", "Due today"},
    Row{"due_tomorrow", "غدًا", "Tomorrow"},
    Row{"due_in_days", "بعد %1 أيام", "In %1 days"},
    // Customers list.
    Row{"customers_title", "العملاء", "Customers"},
    Row{"customers_subtitle", "حسابات عملائك ومدفوعاتهم في مكان واحد", "Your customers' accounts and payments in one place"},
    Row{"customers_total", "إجمالي العملاء", "Total customers"},
    Row{"customers_overdue", "عملاء عليهم متأخرات", "Customers with overdue installments"},
    Row{"customers_overdue_short", "عليهم متأخرات", "With arrears"},
    Row{"customers_search_hint", "ابحث باسم العميل أو رقم الهاتف", "Search by customer name or phone number"},
    Row{"filter_owing", "عليهم مستحقات", "Owing"},
    Row{"filter_settled", "مسددون", "Settled"},
    Row{"sort_newest", "الأحدث", "Newest"},
    Row{"sort_name", "الاسم", "Name"},
    Row{"col_invoiced", "إجمالي الفواتير", "Invoiced"},
    Row{"col_paid", "المدفوع", "Paid"},
    Row{"col_remaining", "المتبقي", "Remaining"},
    Row{"col_last_dealing", "آخر تعامل", "Last dealing"},
    Row{"no_matching_customers", "لا يوجد عملاء مطابقون", "No matching customers"},
    Row{"pager_text", "عرض %1 – %2 من %3 عميل", "Showing %1 – %2 of %3 customers"},
    Row{"previous_page", "الصفحة السابقة", "Previous page"},
    Row{"next_page", "الصفحة التالية", "Next page"},
    Row{"page_number", "صفحة %1", "Page %1"},
    Row{"pill_loading", "جارٍ التحميل", "Loading"},
    Row{"pill_loading_short", "تحميل", "Loading"},
    Row{"pill_credit", "رصيد دائن", "In credit"},
    Row{"pill_due", "مستحق", "Owing"},
    Row{"pill_settled", "مسدد", "Settled"},
    Row{"chip_owing", "مستحق", "Owing"},
    Row{"chip_overdue", "متأخر", "Overdue"},
    Row{"chip_settled", "مسدد", "Settled"},
    Row{"sort_by_name", "ترتيب بالاسم", "Sort by name"},
    Row{"sort_newest_first", "الأحدث أولًا", "Newest first"},
    Row{"invoices_count", "%1 فواتير", "%1 invoices"},
    Row{"invoices_count_one", "%1 فواتير", "%1 invoice"},
    Row{"remaining", "المتبقي", "Remaining"},
    Row{"noun_customer", "عميل", "customers"},
    Row{"customer_actions", "إجراءات العميل", "Customer actions"},
    Row{"menu_view", "عرض الحساب", "View account"},
    Row{"menu_payment", "تسجيل دفعة", "Record payment"},
    Row{"menu_invoice", "فاتورة جديدة", "New invoice"},
    Row{"menu_edit", "تعديل البيانات", "Edit details"},
    Row{"menu_delete", "حذف العميل", "Delete customer"},
    Row{"delete_title", "حذف العميل", "Delete customer"},
    Row{"delete_question", "هل تريد حذف %1؟", "Delete %1?"},
    Row{"cancel", "إلغاء", "Cancel"},
    Row{"delete", "حذف", "Delete"},
    Row{"error_delete_with_balance", "لا يمكن حذف عميل لديه رصيد مالي قائم", "Cannot delete a customer with an outstanding balance"},
    // Customer detail.
    Row{"detail_back", "العملاء / حساب العميل", "Customers / Customer account"},
    Row{"statement", "كشف حساب", "Statement"},
    Row{"card_invoiced", "إجمالي الفواتير", "Total invoiced"},
    Row{"card_paid", "إجمالي المدفوع", "Total paid"},
    Row{"card_owed", "المتبقي على العميل", "Owed by the customer"},
    Row{"card_credit", "رصيد دائن للعميل", "Customer's credit"},
    Row{"card_overdue", "منها متأخر", "Of which overdue"},
    Row{"tab_invoices", "الفواتير", "Invoices"},
    Row{"tab_payments", "الدفعات", "Payments"},
    Row{"tab_statement", "كشف الحساب", "Statement"},
    Row{"invoice_filter_all", "كل الفواتير", "All invoices"},
    Row{"col_invoice_number", "رقم الفاتورة", "Invoice number"},
    Row{"col_date", "التاريخ", "Date"},
    Row{"col_value", "القيمة", "Value"},
    Row{"col_actions", "الإجراءات", "Actions"},
    Row{"col_description", "الوصف", "Description"},
    Row{"col_type", "النوع", "Type"},
    Row{"view_invoice", "عرض الفاتورة", "View invoice"},
    Row{"print_receipt", "طباعة الإيصال", "Print receipt"},
    Row{"payment_default_note", "دفعة من العميل", "Payment from the customer"},
    Row{"upfront_payment_note", "دفعة مقدمة للفاتورة %1", "Upfront payment for invoice %1"},
    Row{"no_movements", "لا توجد حركات مسجلة", "No movements recorded"},
    Row{"footer_invoices", "%1 فواتير", "%1 invoices"},
    Row{"footer_invoices_one", "%1 فواتير", "%1 invoice"},
    Row{"footer_payments", "%1 دفعات", "%1 payments"},
    Row{"footer_payments_one", "%1 دفعات", "%1 payment"},
    Row{"footer_total", "الإجمالي  %1", "Total  %1"},
    Row{"latest_movements", "آخر الحركات", "Latest movements"},
    Row{"movement_invoice", "فاتورة", "Invoice"},
    Row{"movement_payment", "دفعة", "Payment"},
    Row{"movement_invoice_text", "فاتورة %1", "Invoice %1"},
    Row{"dues_due", "الأقساط المستحقة", "Installments due"},
    Row{"pill_upcoming", "قادم", "Upcoming"},
    Row{"customer_data", "بيانات العميل", "Customer details"},
    Row{"edit_data", "تعديل البيانات", "Edit details"},
    Row{"phone", "رقم الهاتف", "Phone number"},
    Row{"created_at", "تاريخ إضافة العميل", "Customer since"},
    Row{"notes", "ملاحظات", "Notes"},
    Row{"discounts", "الخصومات", "Discounts"},
    Row{"customer_not_found", "العميل غير موجود", "Customer not found"},
    // Customer form.
    Row{"form_new", "عميل جديد", "New customer"},
    Row{"form_edit", "تعديل بيانات العميل", "Edit customer details"},
    Row{"retry", "إعادة المحاولة", "Try again"},
    Row{"intro_heading", "حساب عميل منظم من أول تعامل", "An orderly account from the first dealing"},
    Row{"intro_text", "أضف بياناته الأساسية، وابدأ تسجيل فواتيره ودفعاته.", "Add the basic details, then start recording invoices and payments."},
    Row{"name_label", "اسم العميل", "Customer name"},
    Row{"name_hint", "اكتب الاسم بالكامل", "Write the full name"},
    Row{"name_required", "اسم العميل مطلوب", "The customer's name is required"},
    Row{"phone_label", "رقم الهاتف (اختياري)", "Phone number (optional)"},
    Row{"phone_hint", "01012345678", "01012345678"},
    Row{"notes_label", "ملاحظات (اختياري)", "Notes (optional)"},
    Row{"notes_hint", "معلومة تساعدك في التعامل مع العميل", "Something that helps you deal with the customer"},
    Row{"balance_note", "الرصيد يتحدد من الفواتير والدفعات المسجلة على الحساب.", "The balance follows from the invoices and payments recorded on the account."},
    Row{"opening_label", "رصيد سابق", "Previous balance"},
    Row{"opening_hint", "اختياري", "Optional"},
    Row{"opening_date", "بتاريخ", "As of"},
    Row{"opening_note", "ما على العميل من دفترك الورقي، يُسجَّل مرة واحدة كرصيد افتتاحي؛ أي تغيير لاحق يكون تصحيحًا بتاريخه وسببه.", "What the customer owes from your paper ledger, recorded once as the opening balance; any later change is a dated correction with its reason."},
    Row{"opening_invalid", "أدخل مبلغًا صحيحًا", "Enter a valid amount"},
    Row{"correct_balance", "تصحيح الرصيد", "Correct the balance"},
    Row{"save_customer", "حفظ بيانات العميل", "Save customer"},
    Row{"saving", "جارٍ الحفظ…", "Saving…"},
    Row{"not_editable", "هذا العميل غير متاح للتعديل", "This customer cannot be edited"},
    Row{"load_customer_failed", "تعذر تحميل بيانات العميل", "Could not load the customer's details"},
};
// clang-format on

} // namespace

// LiveTexts gets the locale service and kRows. kRows is a constexpr namespace-scope array, so it
// outlives every instance.
CustomerTexts::CustomerTexts(settings::LocaleService &locale, QObject *parent) : LiveTexts(locale, kRows, parent) {}

// Both engine arguments are ignored. The object is made without a parent.
CustomerTexts *CustomerTexts::create(QQmlEngine *, QJSEngine *)
{
    // The language comes from the ScreenContext current at creation; the locale service is then
    // bound for this object's life, so a context provided later is not seen by it.
    return new CustomerTexts(ContextSource<ScreenContext>::current().language());
}

QString CustomerTexts::text(const QString &key, bool arabic)
{
    // This lookup ignores any live locale; the language comes only from the arabic flag.
    return bilingualText(kRows, key, arabic);
}

// Any key passed here needs a "_one" row for English; the table has one for invoices_count,
// footer_invoices and footer_payments. Worked examples: English with a count of 1 turns
// "invoices_count" into "invoices_count_one", giving "1 invoice". With a count of 3 it stays
// "invoices_count", giving "3 invoices". A count of 0 also takes the plural. Arabic always keeps
// the plain key.
QString CustomerTexts::countText(const QString &key, qint64 count, bool arabic)
{
    // Arabic keeps the plural the screens were written with; English says "1 invoice".
    const QString chosen = !arabic && count == 1 ? key + QStringLiteral("_one") : key;
    // arg replaces the %1 placeholder with the count as a whole number.
    return text(chosen, arabic).arg(count);
}

QString CustomerTexts::searchHint(qreal fieldWidth) const
{
    // Widths of 220 or more get the long hint and narrower ones the short hint, so 220 gives the
    // long one and 219.5 the short. The language is the live one from arabic(), unlike the static
    // text.
    return text(fieldWidth >= 220 ? QStringLiteral("search_hint_long") : QStringLiteral("search_hint_short"),
                arabic());
}

} // namespace marqen::app::screens
