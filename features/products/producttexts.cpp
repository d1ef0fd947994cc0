/*
 * Holds the products screens' words as one table of rows, each a key with its Arabic and English
 * text, and reads that table in either language through the shared bilingual helpers. all() hands
 * the whole table to QML as a map, and text() serves single keys to C++ callers such as the
 * archive notices. The two formatters build sentences that need a number or a name. Each key must
 * stay unique and must match what the screens and callers ask for, because a lookup goes by key
 * alone. The count suffix starts with a space so that countText can append it straight after the
 * digits.
 */
#include "producttexts.h"

#include "features/accounts/bilingualtexts.h"

#include <array>

namespace marqen::app {

namespace {

using Row = BilingualText;

// clang-format off
constexpr std::array kRows{
    // The products screen.
    Row{"title", "المنتجات", "Products"},
    Row{"subtitle", "منتجاتك وأقسامك، منظمة في مكان واحد", "Your products and categories, organised in one place"},
    Row{"manage_categories", "إدارة الأقسام", "Manage categories"},
    Row{"new_product", "منتج جديد", "New product"},
    Row{"total_products", "إجمالي المنتجات", "Total products"},
    Row{"categories", "الأقسام", "Categories"},
    Row{"list", "قائمة المنتجات", "Product list"},
    Row{"search_hint", "ابحث بالباركود أو اسم المنتج أو القسم", "Search by barcode, product name or category"},
    Row{"all", "الكل", "All"},
    Row{"count_suffix", " منتج", " products"},
    Row{"product_menu", "خيارات المنتج", "Product options"},
    Row{"edit_product", "تعديل المنتج", "Edit product"},
    Row{"archive_product", "أرشفة المنتج", "Archive product"},
    Row{"product_archived", "تمت أرشفة المنتج", "Product archived"},
    Row{"archive_product_failed", "تعذر أرشفة المنتج", "The product could not be archived"},
    // The archive confirmation.
    Row{"confirm_title", "تأكيد الأرشفة", "Confirm archiving"},
    Row{"cancel", "إلغاء", "Cancel"},
    Row{"archive", "أرشفة", "Archive"},
    // The categories page and its dialog.
    Row{"categories_title", "أقسام المنتجات", "Product categories"},
    Row{"back", "رجوع", "Back"},
    Row{"new_category", "قسم جديد", "New category"},
    Row{"categories_empty", "أضف أول قسم لتنظيم منتجاتك.", "Add your first category to organise your products."},
    Row{"edit_category", "تعديل القسم", "Edit category"},
    Row{"archive_category", "أرشفة القسم", "Archive category"},
    Row{"archive_category_failed", "انقل أو أرشف منتجات القسم قبل أرشفته",
        "Move or archive the category's products before archiving it"},
    Row{"category_name", "اسم القسم", "Category name"},
    Row{"save", "حفظ", "Save"},
    Row{"saving", "جارٍ الحفظ…", "Saving…"},
    Row{"category_save_failed", "تعذر الحفظ؛ قد يوجد قسم بنفس الاسم",
        "Could not save; a category with the same name may exist"},
    // The product form.
    Row{"form_new", "منتج جديد", "New product"},
    Row{"form_edit", "تعديل المنتج", "Edit product"},
    Row{"section", "بيانات المنتج", "Product details"},
    Row{"product_name", "اسم المنتج", "Product name"},
    Row{"category", "القسم", "Category"},
    Row{"barcode", "الباركود", "Barcode"},
    Row{"price", "السعر (ج.م)", "Price (EGP)"},
    Row{"photo", "صورة المنتج (اختياري)", "Product photo (optional)"},
    Row{"pick_photo", "اختيار صورة", "Choose a photo"},
    Row{"compressing", "جارٍ ضغط الصورة…", "Compressing the photo…"},
    Row{"remove_photo", "إزالة الصورة", "Remove photo"},
    Row{"photo_note", "تتحول الصورة إلى WebP، بأبعاد حتى 960 بكسل وحجم حتى 512 كيلوبايت.",
        "The photo is turned into WebP, up to 960 pixels on a side and 512 KB."},
    Row{"photo_filter", "الصور (*.jpg *.jpeg *.png *.webp)", "Pictures (*.jpg *.jpeg *.png *.webp)"},
    Row{"photo_failed", "تعذر قراءة الصورة أو ضغطها؛ جرّب صورة أصغر",
        "The photo could not be read or compressed; try a smaller one"},
    Row{"description", "الوصف (اختياري)", "Description (optional)"},
    Row{"save_product", "حفظ المنتج", "Save product"},
    Row{"product_saved", "تم حفظ المنتج على هذا الجهاز", "Product saved on this device"},
    Row{"product_save_failed", "تعذر حفظ المنتج؛ تأكد أن الباركود غير مستخدم لمنتج آخر",
        "The product could not be saved; make sure the barcode is not used by another product"},
    // The product form's checks.
    Row{"name_required", "اكتب اسم المنتج", "Enter the product name"},
    Row{"category_required", "أضف قسمًا ثم اختاره للمنتج", "Add a category, then choose it for the product"},
    Row{"barcode_required", "الباركود مطلوب", "The barcode is required"},
    Row{"price_invalid", "اكتب سعرًا صحيحًا", "Enter a valid price"},
    Row{"category_hint", "اختر القسم", "Choose a category"},
    Row{"category_hint_empty", "أنشئ قسمًا من إدارة الأقسام أولًا", "Create a category under Manage categories first"},
    Row{"category_name_required", "اسم القسم مطلوب", "The category name is required"},
};
// clang-format on

} // namespace

// Built again on each call; the session calls it once on creation and again on each language
// change.
QVariantMap ProductTexts::all(bool arabic)
{
    return bilingualTexts(kRows, arabic);
}

// Looks up one key in the same table that all() reads, in the language asked for.
QString ProductTexts::text(const QString &key, bool arabic)
{
    return bilingualText(kRows, key, arabic);
}

QString ProductTexts::countText(int count, bool arabic)
{
    // Only the English singular needs its own form; Arabic keeps the same suffix for every number.
    if (!arabic && count == 1)
        return QStringLiteral("1 product");
    // For 3 in English this gives "3" + " products" = "3 products"; for 1 in Arabic it gives "1" +
    // " منتج". Zero and negative counts take the same suffix.
    return QString::number(count) + text(QStringLiteral("count_suffix"), arabic);
}

QString ProductTexts::archiveQuestion(const QString &name, bool isCategory, bool arabic)
{
    // The name is inserted as given, with no quoting, and Arabic ends with the Arabic question
    // mark: a category named Drinks gives "أرشفة القسم Drinks؟".
    if (arabic)
        return (isCategory ? QStringLiteral("أرشفة القسم ") : QStringLiteral("أرشفة المنتج ")) + name
               + QStringLiteral("؟");
    // In English, a product named Tea gives "Archive the product Tea?".
    return (isCategory ? QStringLiteral("Archive the category ") : QStringLiteral("Archive the product ")) + name
           + QLatin1Char('?');
}

} // namespace marqen::app
