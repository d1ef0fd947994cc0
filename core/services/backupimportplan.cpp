// Parsing, older-layout conversion and validation of backup files. Needs only Qt Core and nlohmann, so the same
// code can be fuzzed on its own; the photo conversion lives in backupimportplanimages.cpp.
#include "core/services/backupimportplan.h"

#include "core/sync/snapshottables.h"
#include "core/utils/errors.h"
#include "core/utils/strictjson.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace marqen::services {

using Json = BackupImportPlan::Json;

namespace {

// The largest whole number a double holds exactly; every stored "_minor" amount must lie within
// plus or minus this value, and minorOf refuses anything larger.
constexpr std::int64_t kMaxAmountMinor = 9007199254740991; // 2^53 - 1
// Ceiling for any single legacy pound amount or quantity, which number() enforces before any
// scaling to minor units.
constexpr double kMaxLegacyNumber = 90071992547400.0;

// User-facing messages carried by FormatError. Every refusal in this file uses one of these texts,
// sometimes with a table or field name appended.
const char *const kInvalidFile = "ملف النسخة غير صالح";
const char *const kOtherAccount = "هذه النسخة تخص حسابًا آخر";
const char *const kUnsupportedVersion = "إصدار النسخة غير مدعوم";
const char *const kMissingTable = "جدول مفقود: ";
const char *const kInvalidRecord = "سجل غير صالح";
const char *const kUnsupportedFieldsIn = "حقول غير مدعومة في ";
const char *const kCurrentNote = "الاستيراد متاح لدفتر فارغ فقط، ولا يستبدل دفترًا قائمًا.";

const char *const kDuplicateKeys = "معرفات مكررة أو ناقصة: ";
const char *const kUnsupportedFields = "حقول غير مدعومة";
const char *const kBadAmount = "مبلغ غير صحيح";
const char *const kMissingCustomer = "عميل مفقود";
const char *const kBadItem = "بند فاتورة غير صالح";
const char *const kMissingCategory = "قسم منتج مفقود";
const char *const kBadStatus = "حالة فاتورة غير صالحة";
const char *const kItemsMismatch = "إجمالي البنود لا يطابق الفاتورة";
const char *const kChargeMismatch = "رصيد الفاتورة لا يطابق دفتر الحساب";
const char *const kPaymentMismatch = "دفعة لا تطابق دفتر الحساب";
const char *const kChargeWithoutSource = "قيد فاتورة بلا مصدر";
const char *const kReceiptWithoutSource = "قيد دفعة بلا مصدر";

const char *const kBadDate = "تاريخ غير صالح؛ لم يتم تغيير أي بيانات";
const char *const kBadNumber = "مبلغ أو كمية غير صالحة";
const char *const kInvoiceWithoutLines = "فاتورة بلا بنود";
const char *const kPaidAboveTotal = "المدفوع أكبر من الفاتورة";
const char *const kCheckRounding = "راجع تقريب بنود الفاتورة";
const char *const kBadMethod = "طريقة دفع غير مدعومة";
const char *const kBadPlan = "خطة أقساط غير صالحة";
const char *const kPlanMismatch = "مقدمة خطة الأقساط لا تطابق الدفعات";
const char *const kPaymentNeedsRounding = "دفعة قديمة تحتاج مراجعة تقريب يدوي";
const char *const kReceiptTooSmall = "دفعة أقل من قرش أو غير صالحة";
const char *const kNotEgyptianPounds = "عملة النسخة ليست جنيهًا مصريًا";
const char *const kNoCategory = "بدون قسم";
const char *const kCarriedOver = " ج.م — بند مرحّل)";

const char *const kLegacyTotalsNote = "يتم الحفاظ على إجماليات الفواتير القديمة؛ البنود ذات الكميات الكسرية تُعرض كبند "
                                      "مرحّل مع تفاصيل الكمية الأصلية.";
const char *const kLegacyArchiveNote = "سيُحفظ الملف الأصلي كاملًا داخل أرشيف الاستيراد على هذا الجهاز، دون رفعه إلى الكلاود.";
const char *const kLegacyOwnerNote = "النسخة القديمة لا تحدد مالك الملف؛ تأكد أنها تخص الحساب المفتوح.";
const char *const kLegacyImagesNote = "صور المنتجات القديمة محفوظة في الأرشيف الأصلي؛ تحويلها إلى WebP لم يكتمل بعد.";

// Every rejection in parsing, conversion and validation goes through here, so callers only need to
// catch FormatError.
[[noreturn]] void refuse(const std::string &message)
{
    throw FormatError(message);
}

const QUuid &urlNamespace()
{
    // A fixed namespace, so the same name always yields the same version 5 UUID on every run and
    // every device.
    static const QUuid ns(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return ns;
}

// Name-based and deterministic: equal byte strings give equal ids, which keeps converted ids and
// the file identity reproducible.
std::string uuidV5(const QByteArray &name)
{
    return QUuid::createUuidV5(urlNamespace(), name).toString(QUuid::WithoutBraces).toStdString();
}

// The kind is part of the hashed name, so the same legacy key gives different ids for, say, a
// charge and a receipt. For example, legacyId("charge", "7") hashes "marqen-legacy/charge/7".
std::string legacyId(const char *kind, const std::string &key)
{
    return uuidV5(QByteArray("marqen-legacy/") + kind + '/' + QByteArray::fromStdString(key));
}

// The JSON text a source is identified and archived by. Replacing broken UTF-8 keeps a document that did not come
// through the strict parser from throwing here; such text cannot occur in a parsed file.
std::string jsonText(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Returns null both for a missing name and for a value that is not an object. Callers can
// therefore chain lookups on unchecked input without testing types first.
const Json *member(const Json &object, const char *name)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// Only JSON integers qualify; floats such as 2.0 give nullopt. Unsigned values above the int64
// maximum also give nullopt instead of wrapping to a negative number.
std::optional<std::int64_t> integerOf(const Json *value)
{
    if (!value || !value->is_number_integer())
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    return value->get<std::int64_t>();
}

// The pointer refers into the JSON value itself and stays valid only while that value lives; null
// means missing or not a string.
const std::string *textOf(const Json *value)
{
    return value && value->is_string() ? value->get_ptr<const std::string *>() : nullptr;
}

// False for a missing or non-string value, so a wrong type never matches any expected text.
bool sameText(const Json *value, const std::string &text)
{
    const std::string *t = textOf(value);
    return t && *t == text;
}

// A plain suffix test; validate uses it to find the money columns ending in "_minor".
bool endsWith(std::string_view name, std::string_view suffix)
{
    return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

// Row field values in the table's own column order.
Json orderedRow(std::initializer_list<std::pair<const char *, Json>> fields)
{
    // Fields are assigned in the listed order. If the same name appears twice, the later value
    // overwrites the earlier one.
    Json row = Json::object();
    for (const auto &[name, value] : fields)
        row[name] = value;
    return row;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Older layout

class BackupImportPlan::LegacyConverter
{
public:
    // Holds references only: the plan, the root and the data object must outlive run(). parse
    // meets this by running a temporary converter inside its own scope.
    LegacyConverter(BackupImportPlan &plan, const Json &root, const Json &data) : m_plan(plan), m_root(root), m_data(data)
    {
    }

    // Conversion order matters. Customers and products come before invoices, and invoice payments
    // before standalone customer payments. Any refusal throws out of run() and leaves a
    // half-filled plan that parse never returns.
    void run()
    {
        // Read first because every converted row is stamped with this time as its creation and
        // update time.
        m_updatedAt = dateOf(m_data, "updatedAt");
        const Json &customers = requiredArray(m_data, "customers");
        const Json &invoices = requiredArray(m_data, "invoices");
        const Json &products = requiredArray(m_data, "products");

        // These two notes are always added for the older layout, ahead of any owner or image note.
        m_plan.m_notes.push_back(QString::fromUtf8(kLegacyTotalsNote));
        m_plan.m_notes.push_back(QString::fromUtf8(kLegacyArchiveNote));
        // Only a missing or null owner earns the warning; a non-null owner was already checked
        // against the account in parse.
        const Json *owner = member(m_root, "owner_id");
        if (!owner || owner->is_null())
            m_plan.m_notes.push_back(QString::fromUtf8(kLegacyOwnerNote));

        // Every element must be an object; a single non-record element rejects the whole customers
        // array.
        for (const Json &customer : customers)
            convertCustomer(objectIn(customer, "customers"));
        convertProducts(products);
        for (const Json &invoice : invoices)
            convertInvoice(objectIn(invoice, "invoices"));
        // Optional in the older layout: a missing or null member is skipped, but any other
        // non-array value is refused.
        if (const Json *payments = member(m_data, "customerPayments"); payments && !payments->is_null()) {
            if (!payments->is_array())
                refuse(std::string("بيانات customerPayments غير صالحة"));
            for (const Json &payment : *payments)
                convertCustomerPayment(objectIn(payment, "customerPayments"));
        }
        // Runs last; it refuses a backup whose currency is not Egyptian pounds, so no plan from a
        // foreign-currency file is returned.
        convertSettings();
    }

private:
    // --- reading members -------------------------------------------------------------------------------------

    [[noreturn]] static void badField(const char *name) { refuse(std::string("حقل ") + name + " غير صالح"); }

    // Missing, null and non-array values are all refused with the same message naming the member.
    static const Json &requiredArray(const Json &object, const char *name)
    {
        const Json *value = member(object, name);
        if (!value || !value->is_array())
            refuse(std::string("بيانات ") + name + " غير صالحة");
        return *value;
    }

    // An element of a required array that is not a record makes the whole array unreadable.
    static const Json &objectIn(const Json &element, const char *arrayName)
    {
        if (!element.is_object())
            refuse(std::string("بيانات ") + arrayName + " غير صالحة");
        return element;
    }

    // The member must exist and be a string; an empty string is accepted and returned as is.
    static const std::string &text(const Json &object, const char *name)
    {
        const std::string *t = textOf(member(object, name));
        if (!t)
            badField(name);
        return *t;
    }

    // Two shapes are accepted. Exactly ten characters are read as an ISO date at midnight local
    // time. A longer text with 'T' or a space at index 10 is parsed as an ISO date-time with
    // optional milliseconds. Anything else, or an invalid date such as month 13, is refused with
    // kBadDate.
    static std::int64_t parseDate(const std::string &text)
    {
        const QString s = QString::fromStdString(text).trimmed();
        QDateTime at;
        // Length is measured after trimming, so surrounding whitespace does not change which shape
        // applies.
        if (s.size() == 10) {
            const QDate date = QDate::fromString(s, Qt::ISODate);
            if (date.isValid())
                at = QDateTime(date, QTime(0, 0));
        } else if (s.size() > 10 && (s.at(10) == QLatin1Char('T') || s.at(10) == QLatin1Char(' '))) {
            at = QDateTime::fromString(s, Qt::ISODateWithMs);
        }
        // Also catches the ten-character case where the date itself was invalid, because `at` then
        // stays default-constructed.
        if (!at.isValid())
            refuse(kBadDate);
        return at.toMSecsSinceEpoch();
    }

    static std::int64_t dateOf(const Json &object, const char *name) { return parseDate(text(object, name)); }

    // A number of pounds (or a quantity): finite, not negative, at most 90071992547400.
    static double number(const Json &object, const char *name)
    {
        const Json *value = member(object, name);
        if (!value || !value->is_number())
            badField(name);
        const double n = value->get<double>();
        if (!std::isfinite(n) || n < 0 || n > kMaxLegacyNumber)
            refuse(kBadNumber);
        return n;
    }

    // Rounded to whole minor units, halves away from zero. Sums of valid numbers can leave the range of exact
    // amounts; those are refused rather than stored wrong.
    static std::int64_t minorOf(double pounds)
    {
        // Example: 0.125 pounds scales to 12.5 and rounds to 13 minor units. The upper bound
        // matters for sums, since many in-range values can add up past exact doubles.
        const double minor = std::round(pounds * 100.0);
        // Negative results are refused too, although number() never returns a negative value on
        // its own.
        if (!std::isfinite(minor) || minor > static_cast<double>(kMaxAmountMinor) || minor < 0)
            refuse(kBadNumber);
        return static_cast<std::int64_t>(minor);
    }

    // Integers as written, other numbers in their shortest form with at least one digit after the point.
    static std::string numberText(const Json &value)
    {
        // Unsigned and signed integers print exactly as written, for example 3. Only real numbers
        // go through to_chars.
        if (value.is_number_unsigned())
            return std::to_string(value.get<std::uint64_t>());
        if (value.is_number_integer())
            return std::to_string(value.get<std::int64_t>());
        // Fixed notation in shortest round-trip form. For example, 1.5 prints as "1.5" and a
        // double 2.0 prints as "2" and becomes "2.0" below.
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>(), std::chars_format::fixed);
        // On a conversion error the text starts empty; the check below then appends ".0".
        std::string out(buffer, result.ec == std::errc() ? result.ptr : buffer);
        if (out.find('.') == std::string::npos)
            out += ".0";
        return out;
    }

    // Stamps version 0 and both timestamps from the backup's update time onto a row.
    Json common(Json row) const
    {
        row["version"] = 0;
        row["created_at"] = m_updatedAt;
        row["updated_at"] = m_updatedAt;
        return row;
    }

    // operator[] creates a missing table. parse has already seeded every snapshot table as an
    // empty array, so rows append to that array.
    Json &table(const char *name) { return m_plan.m_tables[name]; }

    // --- records ---------------------------------------------------------------------------------------------

    void convertCustomer(const Json &c)
    {
        // All five fields are required strings, even when empty.
        const std::string &notes = text(c, "notes");
        const std::string &address = text(c, "address");
        const std::string &id = text(c, "id");
        const std::string &name = text(c, "name");
        const std::string &phone = text(c, "phone");
        // The address is folded into the notes. Notes "a" with address "X" give "a", a newline,
        // then the address label and "X". Empty notes give just the label and "X". An empty
        // address leaves the notes untouched.
        std::string joined = notes;
        if (!address.empty()) {
            if (!joined.empty())
                joined += '\n';
            joined += "العنوان: " + address;
        }
        // The workspace is always "default", and the backup's update time stands in for both
        // timestamps.
        table("customers").push_back(orderedRow({{"id", id},
                                                 {"workspace_id", "default"},
                                                 {"name", name},
                                                 {"phone", phone},
                                                 {"notes", joined},
                                                 {"version", 0},
                                                 {"created_at", m_updatedAt},
                                                 {"updated_at", m_updatedAt},
                                                 {"deleted_at", nullptr}}));
    }

    // Creates one category row the first time each distinct category name appears. It then adds
    // one catalog product per element, pointing at that category.
    void convertProducts(const Json &products)
    {
        // Keys are lower-cased, so "Tea" and "tea" share one category; the first spelling seen
        // becomes the stored name.
        std::unordered_map<std::string, std::string> categoryIds; // lower-cased name -> id
        bool anyImage = false;
        for (const Json &element : products) {
            const Json &p = objectIn(element, "products");
            const std::string &id = text(p, "id");
            const std::string &name = text(p, "name");
            const std::string &barcode = text(p, "barcode");
            const std::int64_t priceMinor = minorOf(number(p, "price"));

            QString category;
            // Missing and null both mean no category; any other non-string value is refused.
            if (const Json *value = member(p, "category"); value && !value->is_null()) {
                if (!value->is_string())
                    badField("category");
                category = QString::fromStdString(value->get<std::string>()).trimmed();
            }
            // A blank or whitespace-only category falls into the shared kNoCategory bucket instead
            // of producing an empty name.
            if (category.isEmpty())
                category = QString::fromUtf8(kNoCategory);
            // The category id is hashed from the lower-cased key, so the same name gives the same
            // id across runs.
            const std::string key = category.toLower().toStdString();
            auto found = categoryIds.find(key);
            if (found == categoryIds.end()) {
                const std::string categoryId = legacyId("category", key);
                found = categoryIds.emplace(key, categoryId).first;
                table("product_categories")
                    .push_back(orderedRow({{"id", categoryId},
                                           {"workspace_id", "default"},
                                           {"name", category.toStdString()},
                                           {"created_at", m_updatedAt},
                                           {"updated_at", m_updatedAt},
                                           {"version", 0},
                                           {"deleted_at", nullptr}}));
            }

            const Json *archived = member(p, "archived");
            // Only a literal true archives; a missing flag or one of any other type leaves the
            // product live.
            const bool isArchived = archived && archived->is_boolean() && archived->get<bool>();

            // A null image is fine. A string, even an empty one, counts toward the images note,
            // while any other type is refused.
            const Json *image = member(p, "image");
            if (image && !image->is_null()) {
                if (!image->is_string())
                    badField("image");
                anyImage = true;
            }

            Json &rows = table("catalog_products");
            // The index taken before push_back is this product's position in catalog_products. It
            // lets the separate photo conversion find the row whose image_webp it fills. Empty
            // image strings are not queued.
            if (image && image->is_string() && !image->get_ref<const std::string &>().empty())
                m_plan.m_legacyImages.push_back({rows.size(), image->get<std::string>()});
            // An empty barcode is replaced with "LEGACY-" plus the product id. Archived products
            // are kept but marked deleted at the backup's update time.
            rows.push_back(orderedRow({{"id", id},
                                       {"workspace_id", "default"},
                                       {"category_id", found->second},
                                       {"barcode", barcode.empty() ? "LEGACY-" + id : barcode},
                                       {"name", name},
                                       {"price_minor", priceMinor},
                                       {"image_webp", nullptr},
                                       {"description", nullptr},
                                       {"created_at", m_updatedAt},
                                       {"updated_at", m_updatedAt},
                                       {"version", 0},
                                       {"deleted_at", isArchived ? Json(m_updatedAt) : Json(nullptr)}}));
        }
        if (anyImage)
            m_plan.m_notes.push_back(QString::fromUtf8(kLegacyImagesNote));
    }

    // Builds the invoice, one item per line, and, unless voided, its charge, receipts and payment
    // terms. The total is the rounded sum of exact line values, so old totals survive, and item
    // amounts are split so they add up to it exactly.
    void convertInvoice(const Json &inv)
    {
        const std::string &id = text(inv, "id");
        const std::string &customerId = text(inv, "customerId");
        const std::int64_t invoiceDate = dateOf(inv, "date");
        const Json &lines = requiredArray(inv, "lines");
        const Json &payments = requiredArray(inv, "payments");
        // An invoice must have at least one line. Validation would otherwise need the
        // manual-amount flag to accept a lineless total.
        if (lines.empty())
            refuse(kInvoiceWithoutLines);

        // Keeps pointers to the original quantity and price values, so items can later tell
        // integers from reals and print them as written.
        struct Line
        {
            const Json *quantity;
            const Json *price;
            double value;
        };
        std::vector<Line> values;
        double linesTotal = 0;
        for (const Json &element : lines) {
            const Json &line = objectIn(element, "lines");
            const double quantity = number(line, "quantity");
            const double price = number(line, "price");
            // The line value stays unrounded here; rounding happens once on the sum and again per
            // line below.
            values.push_back({member(line, "quantity"), member(line, "price"), price * quantity});
            linesTotal += price * quantity;
        }
        // For example, three lines of 0.333 pounds sum to 0.999 and round to 100 minor units, even
        // though each line alone rounds to 33.
        const std::int64_t total = minorOf(linesTotal);
        double paidTotal = 0;
        for (const Json &element : payments)
            paidTotal += number(objectIn(element, "payments"), "amount");
        // Payments are summed before rounding in the same way, so the per-payment split below adds
        // up to this figure.
        const std::int64_t paid = minorOf(paidTotal);
        // Equal totals are allowed; only an overpaid invoice is refused.
        if (total < paid)
            refuse(kPaidAboveTotal);

        const std::string &invoiceNumber = text(inv, "number");
        const Json *voidedFlag = member(inv, "voided");
        const bool voided = voidedFlag && voidedFlag->is_boolean() && voidedFlag->get<bool>();
        const std::string &notes = text(inv, "notes");
        // Only the exact string "amount" marks a manual-amount invoice; a missing or other value
        // means item-based.
        const bool manual = sameText(member(inv, "entryMode"), "amount");
        const std::string &dueText = text(inv, "dueDate");
        // An empty due date means none; any non-empty text must parse as a date or the whole
        // import is refused.
        const std::optional<std::int64_t> dueDate =
            dueText.empty() ? std::nullopt : std::optional<std::int64_t>(parseDate(dueText));

        table("invoices").push_back(orderedRow({{"id", id},
                                                {"workspace_id", "default"},
                                                {"customer_id", customerId},
                                                {"invoice_number", invoiceNumber},
                                                {"status", voided ? "voided" : "posted"},
                                                {"total_minor", total},
                                                {"discount_minor", 0},
                                                {"notes", notes},
                                                {"is_manual_amount", manual ? 1 : 0},
                                                {"invoice_date", invoiceDate},
                                                {"due_date", dueDate ? Json(*dueDate) : Json(nullptr)},
                                                {"version", 0},
                                                {"created_at", m_updatedAt},
                                                {"updated_at", m_updatedAt},
                                                {"deleted_at", nullptr}}));

        // Running total of item amounts already assigned. The last line takes the remainder, so
        // the items sum exactly to the invoice total.
        std::int64_t earlier = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Json &line = lines[i];
            const Line &v = values[i];
            // Continuing the example: lines of 33 and 33, then 100 - 66 = 34 for the last. A
            // remainder can turn negative when earlier lines rounded up.
            const std::int64_t amount = i + 1 == values.size() ? total - earlier : minorOf(v.value);
            // A negative remainder or a zero quantity cannot be stored as an item, so both are
            // refused for manual review.
            const double quantity = v.quantity->get<double>();
            if (amount < 0 || quantity == 0)
                refuse(kCheckRounding);
            earlier += amount;
            const std::string &name = text(line, "name");
            // The unit price is rounded on its own; it is used only when the line stays whole.
            const std::int64_t unitMinor = minorOf(v.price->get<double>());
            std::int64_t expected = 0;
            // A line stays as written only if its quantity is an integer and quantity times the
            // rounded unit price, computed without overflow, equals its share. For example, 2 ×
            // 12.5 gives 2 × 1250 = 2500, which matches.
            const bool whole = v.quantity->is_number_integer() &&
                               !__builtin_mul_overflow(unitMinor, *integerOf(v.quantity), &expected) &&
                               expected == amount;
            Json item = Json::object();
            item["id"] = legacyId("item", id + "/" + std::to_string(i));
            item["invoice_id"] = id;
            item["product_id"] = nullptr;
            // Whole lines keep their own quantity and unit price, so the validator's quantity ×
            // price check reproduces the amount.
            if (whole) {
                item["description"] = name;
                item["quantity"] = *integerOf(v.quantity);
                item["unit_price_minor"] = unitMinor;
            } else {
                // Otherwise the line becomes a single unit priced at its share, and the original
                // quantity and price are written into the description. For example, 1.5 × 10
                // becomes quantity 1 with the 15-pound share.
                item["description"] = name + " (" + numberText(*v.quantity) + " × " + numberText(*v.price) + kCarriedOver;
                item["quantity"] = 1;
                item["unit_price_minor"] = amount;
            }
            item["discount_minor"] = 0;
            item["created_at"] = m_updatedAt;
            table("invoice_items").push_back(std::move(item));
        }

        // Voided invoices keep their row and items but get no charge, no receipts and no terms.
        // Their payments are therefore not imported.
        if (voided)
            return;

        // Hashed from the invoice id, so the charge id repeats on every run; its source_id is the
        // invoice id, which validation requires.
        const std::string chargeId = legacyId("charge", id);
        table("ledger_entries").push_back(orderedRow({{"id", chargeId},
                                                      {"workspace_id", "default"},
                                                      {"customer_id", customerId},
                                                      {"source_id", id},
                                                      {"event_type", "invoice_charge"},
                                                      {"amount_minor", total},
                                                      {"notes", notes},
                                                      {"occurred_at", invoiceDate},
                                                      {"created_at", m_updatedAt}}));

        // Splits the rounded paid total like the items: every payment but the last is rounded
        // alone, and the last takes the rest. For example, three payments of 0.333 pounds become
        // 33, 33 and 34.
        std::int64_t paidEarlier = 0;
        for (std::size_t i = 0; i < payments.size(); ++i) {
            const Json &payment = payments[i];
            const std::string &paymentId = text(payment, "id");
            // The amount member exists and is a valid number here, because the summing loop above
            // already checked every payment.
            const std::int64_t amount =
                i + 1 == payments.size() ? paid - paidEarlier : minorOf(member(payment, "amount")->get<double>());
            paidEarlier += amount;
            receipt(id + "/" + paymentId, customerId, amount, payment);
        }

        // Checked after the ledger rows are queued; a bad method still aborts the whole
        // conversion.
        const Json *method = member(inv, "method");
        if (!method || !method->is_string())
            badField("method");
        const std::string &methodText = method->get_ref<const std::string &>();
        if (methodText != "cash" && methodText != "credit" && methodText != "installment")
            refuse(kBadMethod);

        Json terms = Json::object();
        terms["invoice_id"] = id;
        terms["workspace_id"] = "default";
        terms["customer_id"] = customerId;
        // A present plan must be an object with 1 to 120 whole months. The financed amount fixes
        // the upfront part, which must fit within what was paid. For example, a total of 10000
        // with 7000 financed gives an upfront of 3000, which requires at least 3000 paid.
        const Json *plan = member(inv, "installmentPlan");
        if (plan && !plan->is_null()) {
            if (!plan->is_object())
                refuse(kBadPlan);
            const std::optional<std::int64_t> months = integerOf(member(*plan, "months"));
            if (!months || *months < 1 || *months > 120)
                refuse(kBadPlan);
            // Rounded like every other amount, so a real-valued financed amount lands on whole
            // minor units.
            const std::int64_t financed = minorOf(number(*plan, "financedAmount"));
            // A financed amount above the total makes this negative and is refused below.
            const std::int64_t upfront = total - financed;
            if (upfront < 0 || upfront > paid)
                refuse(kPlanMismatch);
            const std::int64_t firstDue = dateOf(*plan, "firstDueDate");
            terms["method"] = "installments";
            terms["upfront_minor"] = upfront;
            terms["months"] = *months;
            terms["first_due_date"] = firstDue;
        } else {
            // Without a plan, "installment" is spelled "installments" as the terms expect, and the
            // whole paid amount counts as upfront.
            terms["method"] = methodText == "installment" ? std::string("installments") : methodText;
            terms["upfront_minor"] = paid;
            terms["months"] = 1;
            // The first due date falls back to the invoice date when the invoice has no due date.
            terms["first_due_date"] = dueDate ? *dueDate : invoiceDate;
        }
        table("invoice_terms").push_back(std::move(terms));
    }

    // Standalone payments are never rounded silently. For example, 10.005 pounds scales to 1000.5
    // and is refused, while 10.05 passes the one-millionth tolerance.
    void convertCustomerPayment(const Json &payment)
    {
        const double pounds = number(payment, "amount");
        // The tolerance absorbs binary representation error, such as 0.29 × 100 giving slightly
        // less than 29.
        const double scaled = pounds * 100.0;
        if (std::fabs(scaled - std::round(scaled)) > 0.000001)
            refuse(kPaymentNeedsRounding);
        const std::int64_t amount = minorOf(pounds);
        const std::string &customerId = text(payment, "customerId");
        const std::string &id = text(payment, "id");
        receipt("customer/" + id, customerId, amount, payment);
    }

    // Writes a payment and its ledger receipt together. The key is prefixed with the invoice id or
    // with "customer/", so invoice and standalone payments with the same old id get different ids.
    void receipt(const std::string &key, const std::string &customerId, std::int64_t amount, const Json &old)
    {
        // Catches zero or negative remainders from the invoice split, as well as standalone
        // payments under one minor unit.
        if (amount < 1)
            refuse(kReceiptTooSmall);
        const std::int64_t date = dateOf(old, "date");
        const std::string &note = text(old, "note");
        // The payment id doubles as its idempotency key.
        const std::string paymentId = legacyId("receipt", key);
        table("payments").push_back(orderedRow({{"id", paymentId},
                                                {"workspace_id", "default"},
                                                {"customer_id", customerId},
                                                {"amount_minor", amount},
                                                {"notes", note},
                                                {"payment_date", date},
                                                {"idempotency_key", paymentId},
                                                {"version", 0},
                                                {"created_at", m_updatedAt},
                                                {"updated_at", m_updatedAt},
                                                {"deleted_at", nullptr}}));
        // Receipts are stored negative against positive charges, so a customer's ledger sum is
        // what they still owe. The entry id is hashed from the payment id, and source_id points
        // back to the payment.
        table("ledger_entries").push_back(orderedRow({{"id", legacyId("ledger", paymentId)},
                                                      {"workspace_id", "default"},
                                                      {"customer_id", customerId},
                                                      {"source_id", paymentId},
                                                      {"event_type", "payment_receipt"},
                                                      {"amount_minor", -amount},
                                                      {"notes", note},
                                                      {"occurred_at", date},
                                                      {"created_at", m_updatedAt}}));
    }

    // Settings must be an object whose currency is one of three accepted spellings. Each of the
    // three profile fields must be present, as a string or null.
    void convertSettings()
    {
        const Json *settings = member(m_data, "settings");
        if (!settings || !settings->is_object())
            badField("settings");
        const Json *currency = member(*settings, "currency");
        // A missing or non-string currency fails all three comparisons and is refused.
        if (!sameText(currency, "جنيه") && !sameText(currency, "ج.م") && !sameText(currency, "EGP"))
            refuse(kNotEgyptianPounds);
        Json profile = Json::object();
        // Maps the old setting names to profile keys; a null value is copied as null instead of
        // being dropped.
        for (const auto &[from, to] : {std::pair{"businessName", "name"}, {"phone", "phone"}, {"address", "address"}}) {
            const Json *value = member(*settings, from);
            if (!value || !(value->is_string() || value->is_null()))
                badField(from);
            profile[to] = *value;
        }
        // Replaces any earlier profile on the plan; it runs once per conversion, after all the
        // records.
        m_plan.m_businessProfile = std::move(profile);
    }

    // References into the caller's objects; none is owned.
    BackupImportPlan &m_plan;
    const Json &m_root;
    const Json &m_data;
    // Set first in run() and copied into every row's timestamps.
    std::int64_t m_updatedAt = 0;
};

// ---------------------------------------------------------------------------------------------------------------

BackupImportPlan BackupImportPlan::parse(std::string_view text, const std::optional<QString> &account)
{
    // Strict parsing happens before anything else, so the conversion and validation below only
    // ever see a well-formed document.
    return parse(parseStrictJson(text), account);
}

// The owner is checked first. Then either the older layout is converted, or the current tables are
// copied, and the result is validated. Every path to a returned plan passes through validate().
BackupImportPlan BackupImportPlan::parse(const Json &root, const std::optional<QString> &account)
{
    try {
        if (!root.is_object())
            refuse(kInvalidFile);
        // A backup naming an owner needs a matching account; without an account it is refused. A
        // missing or null owner is accepted here and only noted for the older layout.
        if (const Json *owner = member(root, "owner_id"); owner && !owner->is_null()) {
            if (!account || !sameText(owner, account->toStdString()))
                refuse(kOtherAccount);
        }

        BackupImportPlan plan;
        // The whole root is kept, so sourceText and identity cover the file as it was read, not
        // only the data part.
        plan.m_source = root;
        const Json *dataMember = member(root, "data");
        // Tables may sit under "data" or directly in the root; a non-object "data" is ignored in
        // favour of the root.
        const Json &data = dataMember && dataMember->is_object() ? *dataMember : root;
        // Every snapshot table starts as an empty array, so count() and validation see all tables
        // even when the older layout fills only some.
        plan.m_tables = Json::object();
        for (const sync::SnapshotTable &t : sync::kSnapshotTables)
            plan.m_tables[std::string(t.name)] = Json::array();

        // The older layout marks itself with "schemaVersion" equal to 1; any other value falls
        // through to the current-layout check.
        const std::optional<std::int64_t> legacyVersion = integerOf(member(data, "schemaVersion"));
        if (legacyVersion && *legacyVersion == 1) {
            plan.m_legacy = true;
            LegacyConverter(plan, root, data).run();
            plan.validate();
            return plan;
        }

        // The current layout must declare "schema_version" 3 exactly; anything else, or a missing
        // value, is unsupported.
        const std::optional<std::int64_t> version = integerOf(member(data, "schema_version"));
        if (!version || *version != 3)
            refuse(kUnsupportedVersion);
        // Each snapshot table must be present as an array, even when empty; rows with fields the
        // table does not define are refused.
        for (const sync::SnapshotTable &t : sync::kSnapshotTables) {
            const std::string name(t.name);
            const Json *rows = member(data, name.c_str());
            if (!rows || !rows->is_array())
                refuse(kMissingTable + name);
            Json &out = plan.m_tables[name];
            for (const Json &row : *rows) {
                if (!row.is_object())
                    refuse(kInvalidRecord);
                // The field check happens before the copy below, so the workspace_id written next
                // is never tested here.
                for (const auto &field : row.items())
                    if (!t.hasField(field.key()))
                        refuse(kUnsupportedFieldsIn + name);
                Json copy = row;
                // Rows are moved into the local "default" workspace whatever they said;
                // invoice_items are exempt.
                if (t.name != "invoice_items")
                    copy["workspace_id"] = "default";
                out.push_back(std::move(copy));
            }
        }
        // Assignment replaces any earlier notes, so a current-layout plan carries exactly one
        // note.
        plan.m_notes = {QString::fromUtf8(kCurrentNote)};
        // The profile is looked up in the data object first, then in the root; a missing or
        // non-object profile becomes empty.
        const Json *profile = member(data, "business_profile");
        if (!profile || !profile->is_object())
            profile = member(root, "business_profile");
        plan.m_businessProfile = profile && profile->is_object() ? *profile : Json::object();
        plan.validate();
        return plan;
    } catch (const nlohmann::json::exception &) {
        // Every expected shape is checked before use; a document that still trips the JSON library is not a
        // backup this program wrote.
        throw FormatError(kInvalidFile);
    }
}

// Checks run in order from row shapes to cross-table links to ledger totals. Later steps
// dereference fields that earlier steps have already checked. The first failure throws, and JSON
// library errors become kInvalidFile.
void BackupImportPlan::validate() const
{
    try {
        // A missing or non-array table reads as empty, so later lookups never fail on an absent
        // table.
        auto rowsOf = [this](std::string_view table) -> const Json & {
            static const Json empty = Json::array();
            const Json *rows = member(m_tables, std::string(table).c_str());
            return rows && rows->is_array() ? *rows : empty;
        };

        // 1. Keys, fields and amounts.
        for (const sync::SnapshotTable &t : sync::kSnapshotTables) {
            // Each table's own key field must be a non-empty string, unique within that table.
            const std::string key(t.key);
            std::unordered_set<std::string> seen;
            for (const Json &row : rowsOf(t.name)) {
                if (!row.is_object())
                    refuse(kInvalidRecord);
                // Duplicate keys and missing or blank keys share one message naming the table.
                const std::string *id = textOf(member(row, key.c_str()));
                if (!id || id->empty() || !seen.insert(*id).second)
                    refuse(kDuplicateKeys + std::string(t.name));
                for (const auto &field : row.items()) {
                    if (!t.hasField(field.key()))
                        refuse(kUnsupportedFields);
                    // Every money column must be an integer within plus or minus 2^53 - 1; floats,
                    // strings and null are refused.
                    if (endsWith(field.key(), "_minor")) {
                        const std::optional<std::int64_t> amount = integerOf(&field.value());
                        if (!amount || *amount > kMaxAmountMinor || *amount < -kMaxAmountMinor)
                            refuse(kBadAmount);
                    }
                }
            }
        }

        // Collects the "id" of every row in the table, used by the reference checks below.
        auto idsOf = [&](std::string_view table) {
            std::unordered_set<std::string> ids;
            for (const Json &row : rowsOf(table))
                ids.insert(*textOf(member(row, "id")));
            return ids;
        };
        // A missing, non-string or unknown reference all count as a broken link.
        auto refersTo = [](const Json &row, const char *field, const std::unordered_set<std::string> &ids) {
            const std::string *ref = textOf(member(row, field));
            return ref && ids.count(*ref) > 0;
        };

        // 2. Customers named by the money tables.
        const auto customers = idsOf("customers");
        // Every row of these four tables must name an existing customer.
        for (const char *table : {"invoices", "payments", "ledger_entries", "invoice_terms"})
            for (const Json &row : rowsOf(table))
                if (!refersTo(row, "customer_id", customers))
                    refuse(kMissingCustomer);

        // 3. Items.
        const auto invoices = idsOf("invoices");
        // Items grouped by invoice id; each must name a known invoice and have a whole quantity of
        // at least 1.
        std::unordered_map<std::string, std::vector<const Json *>> itemsByInvoice;
        for (const Json &item : rowsOf("invoice_items")) {
            const std::optional<std::int64_t> quantity = integerOf(member(item, "quantity"));
            if (!refersTo(item, "invoice_id", invoices) || !quantity || *quantity < 1)
                refuse(kBadItem);
            // The pointers refer into m_tables, so they stay valid only while the plan is
            // unchanged.
            itemsByInvoice[*textOf(member(item, "invoice_id"))].push_back(&item);
        }

        // 4. Products.
        const auto categories = idsOf("product_categories");
        // Every product needs an existing category.
        for (const Json &product : rowsOf("catalog_products"))
            if (!refersTo(product, "category_id", categories))
                refuse(kMissingCategory);

        // Entries without a string source_id are left out of the index, so they can never satisfy
        // a match.
        std::unordered_map<std::string, std::vector<const Json *>> entriesBySource;
        for (const Json &entry : rowsOf("ledger_entries"))
            if (const std::string *source = textOf(member(entry, "source_id")))
                entriesBySource[*source].push_back(&entry);
        // Exactly one entry of that type for the source, matching amount and customer.
        auto oneMatchingEntry = [&](const std::string &sourceId, const char *eventType, std::int64_t amount,
                                    const Json *customer) {
            // Finding a second entry of the same type returns false at once, so a duplicated
            // charge or receipt fails as surely as a missing one.
            const Json *match = nullptr;
            auto found = entriesBySource.find(sourceId);
            if (found != entriesBySource.end()) {
                for (const Json *entry : found->second) {
                    if (!sameText(member(*entry, "event_type"), eventType))
                        continue;
                    if (match)
                        return false;
                    match = entry;
                }
            }
            // Entries of other types for the same source are ignored when looking for this one.
            if (!match)
                return false;
            const std::optional<std::int64_t> entryAmount = integerOf(member(*match, "amount_minor"));
            const std::string *entryCustomer = textOf(member(*match, "customer_id"));
            const std::string *ownCustomer = textOf(customer);
            // Both customer ids must be present strings and equal, besides the amount.
            return entryAmount && *entryAmount == amount && entryCustomer && ownCustomer &&
                   *entryCustomer == *ownCustomer;
        };

        // 5. Invoices.
        for (const Json &invoice : rowsOf("invoices")) {
            // Only the three known statuses are accepted; a missing status is refused.
            const Json *status = member(invoice, "status");
            if (!sameText(status, "posted") && !sameText(status, "draft") && !sameText(status, "voided"))
                refuse(kBadStatus);
            const std::string &id = *textOf(member(invoice, "id"));
            const std::optional<std::int64_t> total = integerOf(member(invoice, "total_minor"));
            const std::int64_t discount = integerOf(member(invoice, "discount_minor")).value_or(0);
            const auto items = itemsByInvoice.find(id);
            const bool noItems = items == itemsByInvoice.end();
            const Json *manual = member(invoice, "is_manual_amount");
            // Only the integer 1 counts as manual; true, "1" and 1.0 do not.
            const bool manualAmount = manual && manual->is_number_integer() && integerOf(manual) == 1;
            // Only a manual invoice with no items skips the sum check. An itemless invoice that is
            // not manual sums to zero, so it passes only when its total is 0.
            if (!(noItems && manualAmount)) {
                // Item sums are held in 128 bits: a quantity times a price may leave 64.
                __int128 sum = 0;
                // Quantity × unit price − item discount is added per item; the invoice discount is
                // not applied here, since the total must equal the item sum itself.
                if (!noItems) {
                    for (const Json *item : items->second) {
                        const __int128 quantity = *integerOf(member(*item, "quantity"));
                        const __int128 price = integerOf(member(*item, "unit_price_minor")).value_or(0);
                        const __int128 itemDiscount = integerOf(member(*item, "discount_minor")).value_or(0);
                        sum += quantity * price - itemDiscount;
                    }
                }
                // A missing or non-integer total never matches, even against a zero sum.
                if (!total || sum != *total)
                    refuse(kItemsMismatch);
            }
            // Only posted invoices need a charge; drafts and voided invoices must have none
            // matched here. The charge equals total minus invoice discount, so a total of 10000
            // with a 500 discount needs a charge of 9500.
            if (sameText(status, "posted")) {
                if (!total || !oneMatchingEntry(id, "invoice_charge", *total - discount, member(invoice, "customer_id")))
                    refuse(kChargeMismatch);
            }
        }

        // 6. Payments.
        for (const Json &payment : rowsOf("payments")) {
            // Each payment must be positive and have exactly one receipt entry of minus its
            // amount, for the same customer.
            const std::optional<std::int64_t> amount = integerOf(member(payment, "amount_minor"));
            if (!amount || *amount <= 0 ||
                !oneMatchingEntry(*textOf(member(payment, "id")), "payment_receipt", -*amount,
                                  member(payment, "customer_id")))
                refuse(kPaymentMismatch);
        }

        // 7. Ledger sources; the net balance must stay a representable amount.
        const auto payments = idsOf("payments");
        // Summed in 128 bits so many large entries cannot overflow before the final range check.
        __int128 balance = 0;
        for (const Json &entry : rowsOf("ledger_entries")) {
            const Json *type = member(entry, "event_type");
            if (sameText(type, "invoice_charge") && !refersTo(entry, "source_id", invoices))
                refuse(kChargeWithoutSource);
            if (sameText(type, "payment_receipt") && !refersTo(entry, "source_id", payments))
                refuse(kReceiptWithoutSource);
            // Event types other than charge and receipt are not checked for a source but still
            // count toward the balance.
            balance += integerOf(member(entry, "amount_minor")).value_or(0);
        }
        // The net balance must fit in int64, even though each entry already fits the smaller
        // per-amount bound.
        if (balance > std::numeric_limits<std::int64_t>::max() || balance < std::numeric_limits<std::int64_t>::min())
            refuse(kBadAmount);
    } catch (const nlohmann::json::exception &) {
        throw FormatError(kInvalidFile);
    }
}

// Compact output with no indentation; the same stored document always yields the same text.
std::string BackupImportPlan::sourceText() const
{
    return jsonText(m_source);
}

// Hashing the source text gives equal identities for byte-identical serialisations of the same
// backup.
std::string BackupImportPlan::identity() const
{
    return uuidV5(QByteArray::fromStdString(sourceText()));
}

// Charges add and receipts subtract, so the result is the net amount owed across all customers.
// Entries without an integer amount count as zero.
std::int64_t BackupImportPlan::balanceMinor() const
{
    std::int64_t sum = 0;
    if (const Json *entries = member(m_tables, "ledger_entries"); entries && entries->is_array())
        for (const Json &entry : *entries)
            sum += integerOf(member(entry, "amount_minor")).value_or(0);
    return sum;
}

// An unknown table name gives 0 instead of failing.
std::size_t BackupImportPlan::count(std::string_view table) const
{
    const Json *rows = member(m_tables, std::string(table).c_str());
    return rows && rows->is_array() ? rows->size() : 0;
}

} // namespace marqen::services
