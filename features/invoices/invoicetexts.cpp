/*
 * Holds the bilingual word table for the invoice screens: the invoices page, the invoice form and
 * the invoice detail, one row per key with its Arabic and English text. The same table serves both
 * sides. QML gets it through a singleton built on LiveTexts with a locale. C++ reads it through
 * the static text overloads, which look keys up with bilingualText using either an explicit
 * language flag or the one a LocaleService reports. Some rows hold %1 and %2 markers in
 * QString::arg form, which the caller fills in. Others end in a space or ": " so a value can be
 * appended, as " months" follows a count of months. A key added here becomes readable from both
 * QML and C++ with no other change.
 */
#include "features/invoices/invoicetexts.h"

#include "features/accounts/screencontext.h"
#include "core/settings/localeservice.h"

#include <array>

namespace marqen::app {

namespace {

using Row = BilingualText;

// clang-format off
constexpr std::array kRows{
    // Invoices page
    Row{"invoices_title", "الفواتير", "Invoices"},
    Row{"invoices_subtitle", "إدارة فواتير البيع ومتابعة الأقساط", "Manage sales invoices and follow installments"},
    Row{"export", "تصدير", "Export"},
    Row{"export_invoices", "تصدير الفواتير", "Export invoices"},
    Row{"new_invoice", "فاتورة جديدة", "New invoice"},
    Row{"view_invoices", "الفواتير", "Invoices"},
    Row{"stat_count", "عدد الفواتير", "Invoices"},
    Row{"stat_value", "قيمة الفواتير", "Invoice value"},
    Row{"stat_credit", "فواتير آجل وأقساط", "Credit and installment invoices"},
    Row{"stat_overdue", "أقساط متأخرة", "Overdue installments"},
    Row{"stat_overdue_short", "متأخرات الأقساط", "Overdue installments"},
    Row{"search_hint", "ابحث برقم الفاتورة أو اسم العميل", "Search by invoice number or customer name"},
    Row{"search_hint_short", "ابحث برقم الفاتورة أو العميل", "Search invoice number or customer"},
    Row{"method_all", "الكل", "All"},
    Row{"method_cash", "نقدي", "Cash"},
    Row{"method_credit", "آجل", "Credit"},
    Row{"method_installments", "أقساط", "Installments"},
    Row{"all_months", "كل الشهور", "All months"},
    Row{"filter", "تصفية", "Filter"},
    Row{"filter_status", "تصفية الحالة", "Filter by status"},
    Row{"invoice_status", "حالة الفاتورة", "Invoice status"},
    Row{"choose_month", "اختيار الشهر", "Choose month"},
    Row{"status_all", "كل الحالات", "All statuses"},
    Row{"status_posted", "مرحّلة", "Posted"},
    Row{"status_draft", "مسودة", "Draft"},
    Row{"status_voided", "ملغاة", "Voided"},
    Row{"col_invoice", "الفاتورة", "Invoice"},
    Row{"col_customer", "العميل", "Customer"},
    Row{"col_date", "التاريخ", "Date"},
    Row{"col_method", "طريقة السداد", "Payment"},
    Row{"col_total", "الإجمالي", "Total"},
    Row{"col_upfront", "المقدم", "Upfront"},
    Row{"col_status", "الحالة", "Status"},
    Row{"col_actions", "إجراءات", "Actions"},
    Row{"col_installment", "القسط", "Installment"},
    Row{"col_due_date", "تاريخ الاستحقاق", "Due date"},
    Row{"col_amount", "المبلغ", "Amount"},
    Row{"col_remaining", "المتبقي", "Remaining"},
    Row{"no_matches", "لا توجد بيانات مطابقة", "No matching data"},
    Row{"schedule_note", "تسدد الدفعات أقدم استحقاق أولاً، والمقدم هو المبلغ المسجل عند إنشاء الفاتورة.",
        "Payments settle the oldest due first; the upfront is the amount recorded when the invoice was made."},
    Row{"previous_page", "الصفحة السابقة", "Previous page"},
    Row{"next_page", "الصفحة التالية", "Next page"},
    Row{"noun_invoice", "فاتورة", "invoices"},
    Row{"noun_installment", "قسط", "installments"},
    Row{"invoice_menu", "إجراءات الفاتورة", "Invoice actions"},
    Row{"menu_view", "عرض الفاتورة", "View invoice"},
    Row{"menu_schedule", "عرض جدول الأقساط", "View installments"},
    Row{"menu_print", "طباعة", "Print"},
    Row{"menu_export", "مشاركة PDF", "Share PDF"},
    Row{"document_failed", "تعذر تجهيز المستند", "Could not prepare the document"},
    Row{"due_paid", "مسدد", "Paid"},
    Row{"due_overdue", "متأخر", "Overdue"},
    Row{"due_upcoming", "قادم", "Upcoming"},
    // Invoice form
    Row{"form_title", "فاتورة جديدة", "New invoice"},
    Row{"customer", "العميل", "Customer"},
    Row{"invoice_date", "تاريخ الفاتورة", "Invoice date"},
    Row{"lines_heading", "بنود الفاتورة", "Invoice lines"},
    Row{"mode_lines", "بنود الفاتورة", "Invoice lines"},
    Row{"mode_lines_short", "أصناف", "Items"},
    Row{"mode_amount", "مبلغ فقط", "Amount only"},
    Row{"add_line", "إضافة بند", "Add line"},
    Row{"add_item", "إضافة صنف", "Add item"},
    Row{"invoice_amount", "قيمة الفاتورة", "Invoice amount"},
    Row{"invoice_amount_help", "إجمالي الفاتورة بدون إدخال بنود", "Invoice total without entering lines"},
    Row{"no_lines", "أضف بندًا أو استخدم المبلغ اليدوي", "Add a line or use the manual amount"},
    Row{"discount", "خصم (اختياري)", "Discount (optional)"},
    Row{"invoice_total", "إجمالي الفاتورة", "Invoice total"},
    Row{"payment_method", "طريقة السداد", "Payment method"},
    Row{"upfront", "الدفعة المقدمة", "Upfront payment"},
    Row{"upfront_help", "اختياري، يمكن إدخال صفر", "Optional, zero is allowed"},
    Row{"months", "عدد شهور القسط", "Installment months"},
    Row{"months_unit", " شهور", " months"},
    Row{"fewer_months", "تقليل الشهور", "Fewer months"},
    Row{"more_months", "زيادة الشهور", "More months"},
    Row{"principal", "المتبقي للتقسيط", "Left to pay in installments"},
    Row{"monthly", "قيمة القسط الشهري", "Monthly installment"},
    Row{"first_due", "أول قسط", "First installment"},
    Row{"credit_due", "تاريخ الاستحقاق", "Due date"},
    Row{"last_due", "آخر قسط: ", "Last installment: "},
    Row{"plan_note", "الدفعات تسدد أقدم استحقاق أولاً؛ فروق القروش تُضاف لآخر قسط.",
        "Payments settle the oldest due first; rounding differences go to the last installment."},
    Row{"cash_note", "سيُسجّل كامل المبلغ كدفعة على حساب العميل مع الفاتورة.",
        "The whole amount is recorded as a payment on the customer's account with the invoice."},
    Row{"notes", "ملاحظة (اختياري)", "Note (optional)"},
    Row{"invoice_notes_hint", "أضف ملاحظة للفاتورة", "Add a note to the invoice"},
    Row{"save_invoice", "حفظ الفاتورة", "Save invoice"},
    Row{"saving", "جارٍ الحفظ…", "Saving…"},
    Row{"save_print", "حفظ وطباعة", "Save and print"},
    Row{"cancel", "إلغاء", "Cancel"},
    Row{"item_description", "الصنف / الوصف", "Item / description"},
    Row{"item_name_hint", "اسم الصنف / الوصف", "Item name / description"},
    Row{"quantity", "الكمية", "Quantity"},
    Row{"unit_price", "سعر الوحدة", "Unit price"},
    Row{"line_total", "الإجمالي", "Total"},
    Row{"more_quantity", "زيادة الكمية", "Increase quantity"},
    Row{"less_quantity", "تقليل الكمية", "Decrease quantity"},
    Row{"delete_line", "حذف البند", "Delete line"},
    Row{"currency", "ج.م", "EGP"},
    Row{"choose_customer", "اختر العميل", "Choose a customer"},
    Row{"saved_not_printed", "تم الحفظ محليًا. ", "Saved on this device. "},
    Row{"print_failed", "تم الحفظ محليًا، وتعذرت الطباعة. يمكنك إعادة الطباعة من الفاتورة.",
        "Saved on this device, but printing failed. You can print again from the invoice."},
    Row{"customer_first", "اختر العميل أولاً", "Choose the customer first"},
    Row{"load_error", "تعذر تحميل البيانات", "Could not load the data"},
    // Invoice detail
    Row{"share", "مشاركة", "Share"},
    Row{"print", "طباعة", "Print"},
    Row{"preview", "معاينة PDF", "PDF preview"},
    Row{"not_found", "لا توجد بيانات", "No data"},
    Row{"detail_status", "مرحلة", "Posted"},
    Row{"detail_date", "التاريخ", "Date"},
    Row{"detail_items", "البنود", "Items"},
    Row{"detail_notes", "ملاحظات", "Notes"},
    Row{"detail_amount", "المبلغ", "Amount"},
    Row{"detail_discount", "الخصم", "Discount"},
    Row{"detail_net", "المديونية", "Outstanding"},
    Row{"schedule_show", "عرض جدول الأقساط (%1 أقساط)", "Show the installments (%1 installments)"},
    Row{"schedule_tab", "جدول الأقساط (%1)", "Installments (%1)"},
    Row{"upfront_detail", "%1 · مقدم %2", "%1 · upfront %2"},
    Row{"installment_line", "قسط %1 · %2", "Installment %1 · %2"},
};
// clang-format on

} // namespace

// The page's texts come from this one table, so a key the QML asks for must have a row in kRows.
InvoiceTexts::InvoiceTexts(settings::LocaleService &locale, QObject *parent) : LiveTexts(locale, kRows, parent) {}

// This is the factory the QML engine calls for the singleton; neither engine argument is used.
InvoiceTexts *InvoiceTexts::create(QQmlEngine *, QJSEngine *)
{
    // The language service comes from the current ScreenContext, so that context must already be
    // set up when QML first touches InvoiceTexts. The object is created without a parent.
    return new InvoiceTexts(ContextSource<ScreenContext>::current().language());
}

// This lookup needs no instance, so C++ code such as document and notice texts can read the same
// rows without the QML singleton. The caller picks the language with `arabic`.
QString InvoiceTexts::text(const QString &key, bool arabic)
{
    // It uses the same kRows that the constructor hands to LiveTexts, so QML and C++ never see two
    // different wordings for one key.
    return bilingualText(kRows, key, arabic);
}

// Keys are plain ASCII literals such as "document_failed", which is why fromLatin1 is enough to
// turn them into a QString.
QString InvoiceTexts::text(const char *key, const settings::LocaleService &locale)
{
    // The language is read from the locale at the moment of the call, so a switch of language
    // takes effect on the next lookup.
    return text(QString::fromLatin1(key), locale.isArabic());
}

} // namespace marqen::app
