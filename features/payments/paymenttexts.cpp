/*
 * Holds the payments screens' texts in one compile-time table, each key with its Arabic and
 * English wording. The same table feeds two paths. The first is a PaymentTexts object that QML
 * gets from create(), bound to the screen context's language service. The second is the static
 * text() lookups, for C++ callers that pass the language themselves.
 */
#include "features/payments/paymenttexts.h"

#include "features/accounts/screencontext.h"
#include "core/settings/localeservice.h"

#include <array>

namespace marqen::app {

namespace {

using Row = BilingualText;

// clang-format off
constexpr std::array kRows{
    Row{"payments_title", "المدفوعات", "Payments"},
    Row{"payment_add", "تسجيل دفعة", "Record payment"},
    Row{"payment_empty", "لا توجد مدفوعات", "No payments"},
    Row{"payment_search", "ابحث عن دفعة أو عميل...", "Search payments or customers..."},
    Row{"clear_search", "مسح البحث", "Clear search"},
    Row{"save_print_receipt", "حفظ وطباعة الإيصال", "Save and print receipt"},
    Row{"print_receipt", "طباعة الإيصال", "Print receipt"},
    Row{"share_receipt", "مشاركة الإيصال", "Share receipt"},
    Row{"unknown_customer", "عميل", "Customer"},
    Row{"upfront_payment_note", "دفعة مقدمة للفاتورة %1", "Upfront payment for invoice %1"},
    Row{"payment_on_account", "دفعة على حساب العميل", "Payment on the customer's account"},
    Row{"balance_before", "المتبقي قبل الدفع", "Outstanding before payment"},
    Row{"payment_amount", "مبلغ الدفعة", "Payment amount"},
    Row{"balance_loading", "جارٍ تحميل الرصيد…", "Loading the balance…"},
    Row{"customer_first", "اختر العميل أولاً", "Choose the customer first"},
    Row{"load_error", "تعذر تحميل البيانات", "Could not load the data"},
    Row{"payment_date", "تاريخ الدفع", "Payment date"},
    Row{"payment_method_label", "طريقة الدفع", "Payment method"},
    Row{"payment_note_hint", "أضف ملاحظة للدفعة", "Add a note to the payment"},
    Row{"payment_note", "تُخصم الدفعة من إجمالي حساب العميل، وتُحفظ محليًا حتى المزامنة.",
        "The payment is deducted from the customer's account and kept on this device until it syncs."},
    Row{"save_payment", "حفظ الدفعة", "Save payment"},
    Row{"after_payment", "المتبقي بعد الدفع", "Outstanding after payment"},
    Row{"credit_after_payment", "رصيد لصالح العميل بعد الدفع", "Customer's credit after payment"},
    Row{"method_cash", "نقدي", "Cash"},
    Row{"notes", "ملاحظة (اختياري)", "Note (optional)"},
    Row{"saving", "جارٍ الحفظ…", "Saving…"},
    Row{"cancel", "إلغاء", "Cancel"},
    Row{"currency", "ج.م", "EGP"},
};
// clang-format on

} // namespace

// The object serves the same rows as the static lookups below, so a key added to the table reaches
// both paths.
PaymentTexts::PaymentTexts(settings::LocaleService &locale, QObject *parent) : LiveTexts(locale, kRows, parent) {}

PaymentTexts *PaymentTexts::create(QQmlEngine *, QJSEngine *)
{
    // The engine arguments go unused. The new object has no parent and follows the current screen
    // context's language service.
    return new PaymentTexts(ContextSource<ScreenContext>::current().language());
}

QString PaymentTexts::text(const QString &key, bool arabic)
{
    // Looks the key up in the table for the given language. The payments list uses it for keys
    // such as "unknown_customer" and "upfront_payment_note".
    return bilingualText(kRows, key, arabic);
}

QString PaymentTexts::text(const char *key, const settings::LocaleService &locale)
{
    // The key is converted as Latin-1, so keys must stay plain ASCII, as every key in the table
    // is.
    return text(QString::fromLatin1(key), locale.isArabic());
}

} // namespace marqen::app
