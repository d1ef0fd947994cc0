// The older backup layout (schema version 1): pounds as decimal numbers, customers' payments on the invoice, the
// shop settings beside the data. Needs only Qt Core and nlohmann, so it can be fuzzed on its own.
#include "core/backup/legacyconverter.h"

#include "core/base/errors.h"
#include "core/base/jsonfields.h"
#include "core/base/localday.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QUuid>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace marqen::backup {

using Json = nlohmann::ordered_json;
using base::json::integerOf;
using base::json::member;
using base::json::sameText;
using base::json::textOf;

namespace {

constexpr std::int64_t kMaxAmountMinor = 9007199254740991; // 2^53 - 1
// At the largest accepted number, 90071992547400 × 100 = 9007199254740000, still below
// kMaxAmountMinor, so any single valid number converts.
constexpr double kMaxLegacyNumber = 90071992547400.0;



// Refusal texts shown to the user; each becomes the message of the FormatError that refuse throws.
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

// Notes attached to every conversion, in the order they are pushed; the owner note is added only
// when the root has no owner_id or it is null, and the images note only when some product has an
// image field.
const char *const kLegacyTotalsNote = "يتم الحفاظ على إجماليات الفواتير القديمة؛ البنود ذات الكميات الكسرية تُعرض كبند "
                                      "مرحّل مع تفاصيل الكمية الأصلية.";
const char *const kLegacyArchiveNote = "سيُحفظ الملف الأصلي كاملًا داخل أرشيف الاستيراد على هذا الجهاز، دون رفعه إلى الكلاود.";
const char *const kLegacyOwnerNote = "النسخة القديمة لا تحدد مالك الملف؛ تأكد أنها تخص الحساب المفتوح.";
const char *const kLegacyImagesNote = "صور المنتجات القديمة محفوظة في الأرشيف الأصلي؛ تحويلها إلى WebP لم يكتمل بعد.";

// Every refusal in the conversion leaves by this FormatError, so the first bad field stops the
// whole conversion.
[[noreturn]] void refuse(const std::string &message)
{
    throw FormatError(message);
}

// Builds a name-based (version 5) UUID from the kind and key under a fixed namespace, so
// converting the same file again gives the same ids, and different kinds never share a key space.
std::string legacyId(const char *kind, const std::string &key)
{
    static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    const QByteArray name = QByteArray("marqen-legacy/") + kind + '/' + QByteArray::fromStdString(key);
    return QUuid::createUuidV5(urlNamespace, name).toString(QUuid::WithoutBraces).toStdString();
}

// Row field values in the table's own column order.
Json orderedRow(std::initializer_list<std::pair<const char *, Json>> fields)
{
    // ordered_json keeps insertion order, so each row lists its columns in the order given.
    Json row = Json::object();
    for (const auto &[name, value] : fields)
        row[name] = value;
    return row;
}

// ---------------------------------------------------------------------------------------------------------------
// Older layout

class LegacyConverter
{
public:
    // Holds references to the output, root and data; all three must outlive run.
    LegacyConverter(LegacyConversion &out, const Json &root, const Json &data) : m_out(out), m_root(root), m_data(data)
    {
    }

    // m_updatedAt is read first because every converted row takes its created and updated times
    // from it. Records are converted in a fixed order (customers, products, invoices,
    // free-standing customer payments, settings) and the first refusal throws out of run.
    void run()
    {
        m_updatedAt = dateOf(m_data, "updatedAt");
        const Json &customers = requiredArray(m_data, "customers");
        const Json &invoices = requiredArray(m_data, "invoices");
        const Json &products = requiredArray(m_data, "products");

        m_out.notes.push_back(QString::fromUtf8(kLegacyTotalsNote));
        m_out.notes.push_back(QString::fromUtf8(kLegacyArchiveNote));
        const Json *owner = member(m_root, "owner_id");
        if (!owner || owner->is_null())
            m_out.notes.push_back(QString::fromUtf8(kLegacyOwnerNote));

        for (const Json &customer : customers)
            convertCustomer(objectIn(customer, "customers"));
        convertProducts(products);
        for (const Json &invoice : invoices)
            convertInvoice(objectIn(invoice, "invoices"));
        if (const Json *payments = member(m_data, "customerPayments"); payments && !payments->is_null()) {
            if (!payments->is_array())
                refuse(std::string("بيانات customerPayments غير صالحة"));
            for (const Json &payment : *payments)
                convertCustomerPayment(objectIn(payment, "customerPayments"));
        }
        convertSettings();
    }

private:
    // --- reading members -------------------------------------------------------------------------------------

    [[noreturn]] static void badField(const char *name) { refuse(std::string("حقل ") + name + " غير صالح"); }

    // A missing member or one that is not an array is refused; an empty array is accepted.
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

    // A missing field or one that is not text is refused; an empty string is accepted and returned
    // as it is.
    static const std::string &text(const Json &object, const char *name)
    {
        const std::string *t = textOf(member(object, name));
        if (!t)
            badField(name);
        return *t;
    }

    // Exactly ten characters are read as a date only and become the start of that local day;
    // longer text whose eleventh character is 'T' or a space goes to the ISO date-time parser;
    // anything else, or a parse that stays invalid, is refused.
    static std::int64_t parseDate(const std::string &text)
    {
        const QString s = QString::fromStdString(text).trimmed();
        QDateTime at;
        if (s.size() == 10) {
            const QDate date = QDate::fromString(s, Qt::ISODate);
            if (date.isValid())
                at = base::LocalDay::start(date);
        } else if (s.size() > 10 && (s.at(10) == QLatin1Char('T') || s.at(10) == QLatin1Char(' '))) {
            at = QDateTime::fromString(s, Qt::ISODateWithMs);
            // A local time without a zone that the clocks skipped; read past the jump rather than refused.
            if (!at.isValid() && at.timeSpec() == Qt::LocalTime)
                at = base::LocalDay::instant(at.date(), at.time());
        }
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
        // Integers in the file are accepted too and read as doubles.
        const double n = value->get<double>();
        if (!std::isfinite(n) || n < 0 || n > kMaxLegacyNumber)
            refuse(kBadNumber);
        return n;
    }

    // Rounded to whole minor units, halves away from zero. Sums of valid numbers can leave the range of exact
    // amounts; those are refused rather than stored wrong.
    static std::int64_t minorOf(double pounds)
    {
        // For example 0.125 pounds gives 12.5, which rounds to 13 minor units.
        const double minor = std::round(pounds * 100.0);
        if (!std::isfinite(minor) || minor > static_cast<double>(kMaxAmountMinor) || minor < 0)
            refuse(kBadNumber);
        return static_cast<std::int64_t>(minor);
    }

    // Integers as written, other numbers in their shortest form with at least one digit after the point.
    static std::string numberText(const Json &value)
    {
        // Unsigned values are checked first because nlohmann also reports them as integers, and
        // reading them as int64 could misprint large ones.
        if (value.is_number_unsigned())
            return std::to_string(value.get<std::uint64_t>());
        if (value.is_number_integer())
            return std::to_string(value.get<std::int64_t>());
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>(), std::chars_format::fixed);
        std::string out(buffer, result.ec == std::errc() ? result.ptr : buffer);
        if (out.find('.') == std::string::npos)
            out += ".0";
        return out;
    }

    // The first use of a table creates it as null, and push_back turns null into an array, so
    // tables that get no rows never appear in the output.
    Json &table(const char *name) { return m_out.tables[name]; }

    // --- records ---------------------------------------------------------------------------------------------

    void convertCustomer(const Json &c)
    {
        const std::string &notes = text(c, "notes");
        const std::string &address = text(c, "address");
        const std::string &id = text(c, "id");
        const std::string &name = text(c, "name");
        const std::string &phone = text(c, "phone");
        // Notes and address are joined with a newline, and the address gets a fixed label; with
        // empty notes only the labelled address remains, with an empty address the notes stay
        // unchanged.
        std::string joined = notes;
        if (!address.empty()) {
            if (!joined.empty())
                joined += '\n';
            joined += "العنوان: " + address;
        }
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

    void convertProducts(const Json &products)
    {
        // Categories are matched by lower-cased, trimmed name, so two spellings differing only in
        // case share one row, named after the first spelling met.
        std::unordered_map<std::string, std::string> categoryIds; // lower-cased name -> id
        bool anyImage = false;
        for (const Json &element : products) {
            const Json &p = objectIn(element, "products");
            const std::string &id = text(p, "id");
            const std::string &name = text(p, "name");
            const std::string &barcode = text(p, "barcode");
            const std::int64_t priceMinor = minorOf(number(p, "price"));

            QString category;
            if (const Json *value = member(p, "category"); value && !value->is_null()) {
                if (!value->is_string())
                    badField("category");
                category = QString::fromStdString(value->get<std::string>()).trimmed();
            }
            // Products with no category, a null one or a blank one all go into one fixed category.
            if (category.isEmpty())
                category = QString::fromUtf8(kNoCategory);
            const std::string key = category.toLower().toStdString();
            auto found = categoryIds.find(key);
            if (found == categoryIds.end()) {
                // The id comes from the lower-cased key, so the same category name gets the same
                // id in every conversion.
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
            // Only a literal true archives the product; other values are ignored rather than
            // refused. An archived product is kept with deleted_at set to the file's update time.
            const bool isArchived = archived && archived->is_boolean() && archived->get<bool>();

            const Json *image = member(p, "image");
            // An image of any string, even an empty one, adds the images note; only a non-empty
            // one is recorded for later work.
            if (image && !image->is_null()) {
                if (!image->is_string())
                    badField("image");
                anyImage = true;
            }

            Json &rows = table("catalog_products");
            // rows.size() before the push is the index the product's row is about to take.
            if (image && image->is_string() && !image->get_ref<const std::string &>().empty())
                m_out.images.push_back({rows.size(), image->get<std::string>()});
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
            m_out.notes.push_back(QString::fromUtf8(kLegacyImagesNote));
    }

    void convertInvoice(const Json &inv)
    {
        const std::string &id = text(inv, "id");
        const std::string &customerId = text(inv, "customerId");
        const std::int64_t invoiceDate = dateOf(inv, "date");
        const Json &lines = requiredArray(inv, "lines");
        const Json &payments = requiredArray(inv, "payments");
        // An invoice with an empty lines array is refused.
        if (lines.empty())
            refuse(kInvoiceWithoutLines);

        struct Line
        {
            // Pointers into the invoice's own JSON, valid while the invoice is.
            const Json *quantity;
            const Json *price;
            double value;
        };
        std::vector<Line> values;
        // The total is the unrounded sum of price × quantity rounded once: two lines of 0.004
        // pounds each round to 0 alone, but their sum 0.008 gives a total of 1.
        double linesTotal = 0;
        for (const Json &element : lines) {
            const Json &line = objectIn(element, "lines");
            const double quantity = number(line, "quantity");
            const double price = number(line, "price");
            values.push_back({member(line, "quantity"), member(line, "price"), price * quantity});
            linesTotal += price * quantity;
        }
        const std::int64_t total = minorOf(linesTotal);
        double paidTotal = 0;
        for (const Json &element : payments)
            paidTotal += number(objectIn(element, "payments"), "amount");
        const std::int64_t paid = minorOf(paidTotal);
        // Payments above the total are refused; the payment sum is rounded the same way as the
        // lines.
        if (total < paid)
            refuse(kPaidAboveTotal);

        const std::string &invoiceNumber = text(inv, "number");
        const Json *voidedFlag = member(inv, "voided");
        const bool voided = voidedFlag && voidedFlag->is_boolean() && voidedFlag->get<bool>();
        const std::string &notes = text(inv, "notes");
        // Only an entryMode matching the text amount marks a manual-amount invoice; a missing one
        // means 0.
        const bool manual = sameText(member(inv, "entryMode"), "amount");
        const std::string &dueText = text(inv, "dueDate");
        // An empty due date stores null; any other text must parse as a date.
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

        std::int64_t earlier = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Json &line = lines[i];
            const Line &v = values[i];
            // Each line but the last is rounded alone and the last takes what remains, so item
            // amounts always add up to total: with total 1000 and earlier lines at 333 and 333,
            // the last gets 334.
            const std::int64_t amount = i + 1 == values.size() ? total - earlier : minorOf(v.value);
            const double quantity = v.quantity->get<double>();
            // A negative remainder, when earlier rounded lines exceed the total, or a zero
            // quantity is refused.
            if (amount < 0 || quantity == 0)
                refuse(kCheckRounding);
            earlier += amount;
            const std::string &name = text(line, "name");
            const std::int64_t unitMinor = minorOf(v.price->get<double>());
            std::int64_t expected = 0;
            // A line is kept as written only when the quantity is an integer and unit price ×
            // quantity, checked for int64 overflow, equals its amount: quantity 3 at 2.5 pounds
            // gives 250 × 3 = 750.
            const bool whole = v.quantity->is_number_integer() &&
                               !__builtin_mul_overflow(unitMinor, *integerOf(v.quantity), &expected) &&
                               expected == amount;
            Json item = Json::object();
            item["id"] = legacyId("item", id + "/" + std::to_string(i));
            item["invoice_id"] = id;
            item["product_id"] = nullptr;
            if (whole) {
                item["description"] = name;
                item["quantity"] = *integerOf(v.quantity);
                item["unit_price_minor"] = unitMinor;
            } else {
                item["description"] = name + " (" + numberText(*v.quantity) + " × " + numberText(*v.price) + kCarriedOver;
                item["quantity"] = 1;
                item["unit_price_minor"] = amount;
            }
            item["discount_minor"] = 0;
            item["created_at"] = m_updatedAt;
            table("invoice_items").push_back(std::move(item));
        }

        // A voided invoice keeps its row and items but gets no charge, receipts or terms, and its
        // method is never checked.
        if (voided)
            return;

        // The charge enters the customer's ledger as a positive amount; receipts enter as negative
        // ones.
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

        std::int64_t paidEarlier = 0;
        for (std::size_t i = 0; i < payments.size(); ++i) {
            const Json &payment = payments[i];
            const std::string &paymentId = text(payment, "id");
            // Payments are split like lines: all but the last are rounded alone and the last takes
            // paid minus the earlier ones, so receipts add up to the rounded payment total.
            const std::int64_t amount =
                i + 1 == payments.size() ? paid - paidEarlier : minorOf(member(payment, "amount")->get<double>());
            paidEarlier += amount;
            receipt(id + "/" + paymentId, customerId, amount, payment);
        }

        const Json *method = member(inv, "method");
        if (!method || !method->is_string())
            badField("method");
        const std::string &methodText = method->get_ref<const std::string &>();
        // Only cash, credit and installment are accepted; installment is stored as installments.
        if (methodText != "cash" && methodText != "credit" && methodText != "installment")
            refuse(kBadMethod);

        Json terms = Json::object();
        terms["invoice_id"] = id;
        terms["workspace_id"] = "default";
        terms["customer_id"] = customerId;
        const Json *plan = member(inv, "installmentPlan");
        if (plan && !plan->is_null()) {
            if (!plan->is_object())
                refuse(kBadPlan);
            // A plan needs whole months from 1 to 120.
            const std::optional<std::int64_t> months = integerOf(member(*plan, "months"));
            if (!months || *months < 1 || *months > 120)
                refuse(kBadPlan);
            const std::int64_t financed = minorOf(number(*plan, "financedAmount"));
            // The upfront part is what is not financed and must be covered by payments: total
            // 10000 with 7000 financed gives 3000 upfront, refused when only 2000 was paid.
            const std::int64_t upfront = total - financed;
            if (upfront < 0 || upfront > paid)
                refuse(kPlanMismatch);
            const std::int64_t firstDue = dateOf(*plan, "firstDueDate");
            terms["method"] = "installments";
            terms["upfront_minor"] = upfront;
            terms["months"] = *months;
            terms["first_due_date"] = firstDue;
        } else {
            // Without a plan, the whole payment counts as upfront over one month, first due on the
            // due date or, when there is none, on the invoice date.
            terms["method"] = methodText == "installment" ? std::string("installments") : methodText;
            terms["upfront_minor"] = paid;
            terms["months"] = 1;
            terms["first_due_date"] = dueDate ? *dueDate : invoiceDate;
        }
        table("invoice_terms").push_back(std::move(terms));
    }

    void convertCustomerPayment(const Json &payment)
    {
        const double pounds = number(payment, "amount");
        const double scaled = pounds * 100.0;
        // Unlike invoice payments, a free-standing payment is not rounded: 12.345 pounds scales to
        // about 1234.5, off by about 0.5, and is refused.
        if (std::fabs(scaled - std::round(scaled)) > 0.000001)
            refuse(kPaymentNeedsRounding);
        const std::int64_t amount = minorOf(pounds);
        const std::string &customerId = text(payment, "customerId");
        const std::string &id = text(payment, "id");
        receipt("customer/" + id, customerId, amount, payment);
    }

    void receipt(const std::string &key, const std::string &customerId, std::int64_t amount, const Json &old)
    {
        // Receipts under one minor unit are refused, including a last split that comes out as
        // zero.
        if (amount < 1)
            refuse(kReceiptTooSmall);
        const std::int64_t date = dateOf(old, "date");
        const std::string &note = text(old, "note");
        // The receipt's id doubles as its idempotency key, and its ledger entry's id is derived
        // from it.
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

    void convertSettings()
    {
        const Json *settings = member(m_data, "settings");
        if (!settings || !settings->is_object())
            badField("settings");
        const Json *currency = member(*settings, "currency");
        // The currency must match one of three fixed texts; a missing one is refused.
        if (!sameText(currency, "جنيه") && !sameText(currency, "ج.م") && !sameText(currency, "EGP"))
            refuse(kNotEgyptianPounds);
        Json profile = Json::object();
        // Each field must exist as text or null, and null is kept as null in the profile.
        for (const auto &[from, to] : {std::pair{"businessName", "name"}, {"phone", "phone"}, {"address", "address"}}) {
            const Json *value = member(*settings, from);
            if (!value || !(value->is_string() || value->is_null()))
                badField(from);
            profile[to] = *value;
        }
        m_out.businessProfile = std::move(profile);
    }

    LegacyConversion &m_out;
    const Json &m_root;
    const Json &m_data;
    std::int64_t m_updatedAt = 0;
};

} // namespace

// Any refusal throws before this return, so a partly filled conversion never reaches the caller.
LegacyConversion convertLegacyBackup(const Json &root, const Json &data)
{
    LegacyConversion out;
    LegacyConverter(out, root, data).run();
    return out;
}

} // namespace marqen::backup
