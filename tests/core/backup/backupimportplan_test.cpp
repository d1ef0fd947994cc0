// Parsing and validating backup files of both layouts, without a database.
#include "core/backup/backupimportplan.h"
#include "support/testpaths.h"
#include "core/base/errors.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace marqen::test {
namespace {

using backup::BackupImportPlan;
using Json = nlohmann::ordered_json;

// A small, valid current-layout file: one customer with a posted invoice (one item, 10 discount), its charge, a
// payment with its receipt, terms and a catalog product.
Json currentFile()
{
    return Json::parse(R"({
      "schema_version": 3, "workspace_id": "default", "exported_at": "2026-01-01T10:00:00.000",
      "customers": [{"id": "c1", "workspace_id": "default", "name": "A", "phone": null, "notes": null,
                     "version": 0, "created_at": 1, "updated_at": 1, "deleted_at": null}],
      "invoices": [{"id": "i1", "workspace_id": "default", "customer_id": "c1", "invoice_number": null,
                    "status": "posted", "total_minor": 5000, "discount_minor": 1000, "notes": null,
                    "is_manual_amount": 0, "invoice_date": 1, "due_date": null, "version": 0, "created_at": 1,
                    "updated_at": 1, "deleted_at": null}],
      "payments": [{"id": "p1", "workspace_id": "default", "customer_id": "c1", "amount_minor": 1500,
                    "notes": null, "payment_date": 2, "idempotency_key": "k1", "version": 0, "created_at": 2,
                    "updated_at": 2, "deleted_at": null}],
      "ledger_entries": [
        {"id": "l1", "workspace_id": "default", "customer_id": "c1", "source_id": "i1",
         "event_type": "invoice_charge", "amount_minor": 4000, "notes": null, "occurred_at": 1, "created_at": 1},
        {"id": "l2", "workspace_id": "default", "customer_id": "c1", "source_id": "p1",
         "event_type": "payment_receipt", "amount_minor": -1500, "notes": null, "occurred_at": 2, "created_at": 2}],
      "invoice_terms": [{"invoice_id": "i1", "workspace_id": "default", "customer_id": "c1", "method": "cash",
                         "upfront_minor": 0, "months": 1, "first_due_date": 1}],
      "sync_outbox": [],
      "product_categories": [{"id": "g1", "workspace_id": "default", "name": "G", "created_at": 1,
                              "updated_at": 1, "version": 0, "deleted_at": null}],
      "catalog_products": [{"id": "pr1", "workspace_id": "default", "category_id": "g1", "barcode": "1",
                            "name": "P", "price_minor": 100, "image_webp": null, "description": null,
                            "created_at": 1, "updated_at": 1, "version": 0, "deleted_at": null}],
      "import_archives": [],
      "invoice_items": [{"id": "it1", "invoice_id": "i1", "product_id": null, "description": "x",
                         "quantity": 2, "unit_price_minor": 2500, "discount_minor": 0, "created_at": 1}],
      "owner_id": "u1",
      "business_profile": {"name": "Shop", "paper": "A4"}
    })");
}

Json legacyFile()
{
    QFile file(fixturesDir() + QStringLiteral("/backup/legacy_basic.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture missing");
    return Json::parse(file.readAll().toStdString());
}

std::string refusal(const Json &file, const std::optional<QString> &account)
{
    try {
        (void)BackupImportPlan::parse(file.dump(), account);
    } catch (const FormatError &e) {
        return e.what();
    }
    return "accepted";
}

const Json &rowWhere(const Json &rows, const char *key, const std::string &value)
{
    for (const Json &row : rows)
        if (row.value(key, Json()) == value)
            return row;
    throw std::runtime_error("no row " + value);
}

struct Case
{
    const char *name;
    std::function<void(Json &)> change;
    std::string message;
};

TEST(BackupImportPlan, CurrentLayoutRefusals)
{
    const std::vector<Case> cases = {
        {"root is not an object", [](Json &f) { f = Json::array(); }, "ملف النسخة غير صالح"},
        {"another account", [](Json &f) { f["owner_id"] = "u2"; }, "هذه النسخة تخص حسابًا آخر"},
        {"owner that is not text", [](Json &f) { f["owner_id"] = 7; }, "هذه النسخة تخص حسابًا آخر"},
        {"unknown version", [](Json &f) { f["schema_version"] = 2; }, "إصدار النسخة غير مدعوم"},
        {"version as text", [](Json &f) { f["schema_version"] = "3"; }, "إصدار النسخة غير مدعوم"},
        {"missing table", [](Json &f) { f.erase("payments"); }, "جدول مفقود: payments"},
        {"table that is not an array", [](Json &f) { f["invoice_terms"] = Json::object(); },
         "جدول مفقود: invoice_terms"},
        {"row that is not an object", [](Json &f) { f["customers"].push_back(1); }, "سجل غير صالح"},
        {"extra column", [](Json &f) { f["customers"][0]["email"] = "x"; }, "حقول غير مدعومة في customers"},
        {"repeated id", [](Json &f) { f["customers"].push_back(f["customers"][0]); },
         "معرفات مكررة أو ناقصة: customers"},
        {"terms without key", [](Json &f) { f["invoice_terms"][0]["invoice_id"] = ""; },
         "معرفات مكررة أو ناقصة: invoice_terms"},
        {"numeric id", [](Json &f) { f["catalog_products"][0]["id"] = 5; },
         "معرفات مكررة أو ناقصة: catalog_products"},
        {"amount beyond 2^53-1", [](Json &f) { f["catalog_products"][0]["price_minor"] = 9007199254740992LL; },
         "مبلغ غير صحيح"},
        {"amount beyond 64 bits", [](Json &f) { f["catalog_products"][0]["price_minor"] = 18446744073709551615ULL; },
         "مبلغ غير صحيح"},
        {"fractional amount", [](Json &f) { f["catalog_products"][0]["price_minor"] = 100.5; }, "مبلغ غير صحيح"},
        {"amount as text", [](Json &f) { f["catalog_products"][0]["price_minor"] = "100"; }, "مبلغ غير صحيح"},
        {"null amount", [](Json &f) { f["catalog_products"][0]["price_minor"] = nullptr; }, "مبلغ غير صحيح"},
        {"payment of an unknown customer", [](Json &f) { f["payments"][0]["customer_id"] = "c9"; }, "عميل مفقود"},
        {"terms without customer", [](Json &f) { f["invoice_terms"][0].erase("customer_id"); }, "عميل مفقود"},
        {"item of an unknown invoice", [](Json &f) { f["invoice_items"][0]["invoice_id"] = "i9"; },
         "بند فاتورة غير صالح"},
        {"item quantity 0", [](Json &f) { f["invoice_items"][0]["quantity"] = 0; }, "بند فاتورة غير صالح"},
        {"item quantity 1.5", [](Json &f) { f["invoice_items"][0]["quantity"] = 1.5; }, "بند فاتورة غير صالح"},
        {"product of an unknown category", [](Json &f) { f["catalog_products"][0]["category_id"] = "g9"; },
         "قسم منتج مفقود"},
        {"unknown status", [](Json &f) { f["invoices"][0]["status"] = "paid"; }, "حالة فاتورة غير صالحة"},
        {"items do not add up", [](Json &f) { f["invoice_items"][0]["unit_price_minor"] = 2400; },
         "إجمالي البنود لا يطابق الفاتورة"},
        {"item product overflowing 64 bits",
         [](Json &f) {
             f["invoice_items"][0]["quantity"] = 9223372036854775807LL;
             f["invoice_items"][0]["unit_price_minor"] = 4;
         },
         "إجمالي البنود لا يطابق الفاتورة"},
        {"manual amount with items still checked", [](Json &f) { f["invoices"][0]["is_manual_amount"] = 1;
                                                                  f["invoices"][0]["total_minor"] = 6000; },
         "إجمالي البنود لا يطابق الفاتورة"},
        {"charge of the wrong amount", [](Json &f) { f["ledger_entries"][0]["amount_minor"] = 5000; },
         "رصيد الفاتورة لا يطابق دفتر الحساب"},
        {"charge of another customer",
         [](Json &f) {
             Json other = f["customers"][0];
             other["id"] = "c2";
             f["customers"].push_back(other);
             f["ledger_entries"][0]["customer_id"] = "c2";
         },
         "رصيد الفاتورة لا يطابق دفتر الحساب"},
        {"charge twice",
         [](Json &f) {
             Json again = f["ledger_entries"][0];
             again["id"] = "l3";
             f["ledger_entries"].push_back(again);
         },
         "رصيد الفاتورة لا يطابق دفتر الحساب"},
        {"payment of 0", [](Json &f) { f["payments"][0]["amount_minor"] = 0; }, "دفعة لا تطابق دفتر الحساب"},
        {"receipt of the wrong amount", [](Json &f) { f["ledger_entries"][1]["amount_minor"] = 1500; },
         "دفعة لا تطابق دفتر الحساب"},
        {"charge without invoice",
         [](Json &f) {
             f["ledger_entries"].push_back({{"id", "l9"}, {"customer_id", "c1"}, {"source_id", "i9"},
                                            {"event_type", "invoice_charge"}, {"amount_minor", 1}});
         },
         "قيد فاتورة بلا مصدر"},
        {"receipt without payment",
         [](Json &f) {
             f["ledger_entries"].push_back({{"id", "l9"}, {"customer_id", "c1"}, {"source_id", "p9"},
                                            {"event_type", "payment_receipt"}, {"amount_minor", -1}});
         },
         "قيد دفعة بلا مصدر"},
        {"archived rows are validated too",
         [](Json &f) {
             f["invoices"][0]["deleted_at"] = 5;
             f["ledger_entries"][0]["amount_minor"] = 1;
         },
         "رصيد الفاتورة لا يطابق دفتر الحساب"},
    };
    for (const Case &c : cases) {
        Json file = currentFile();
        c.change(file);
        EXPECT_EQ(refusal(file, QStringLiteral("u1")), c.message) << c.name;
    }
}

TEST(BackupImportPlan, OwnerIsCheckedAgainstTheAccount)
{
    Json file = currentFile();
    EXPECT_EQ(refusal(file, std::nullopt), "هذه النسخة تخص حسابًا آخر");
    EXPECT_EQ(refusal(file, QStringLiteral("u1")), "accepted");
    file["owner_id"] = nullptr;
    EXPECT_EQ(refusal(file, std::nullopt), "accepted");
    file.erase("owner_id");
    EXPECT_EQ(refusal(file, QStringLiteral("u1")), "accepted");
}

TEST(BackupImportPlan, CurrentLayoutGivesRowsCountsAndBalance)
{
    Json file = currentFile();
    file["customers"][0]["workspace_id"] = "elsewhere";
    file["customers"][0].erase("workspace_id");
    file["payments"][0]["workspace_id"] = "elsewhere";
    const BackupImportPlan plan = BackupImportPlan::parse(file.dump(), QStringLiteral("u1"));

    EXPECT_FALSE(plan.isLegacy());
    std::vector<std::string> tables;
    for (const auto &item : plan.tables().items())
        tables.push_back(item.key());
    EXPECT_EQ(tables, (std::vector<std::string>{"customers", "product_categories", "catalog_products", "invoices",
                                                "invoice_items", "payments", "invoice_terms", "ledger_entries"}));
    EXPECT_EQ(plan.tables()["customers"][0]["workspace_id"], "default");
    EXPECT_EQ(plan.tables()["payments"][0]["workspace_id"], "default");
    EXPECT_FALSE(plan.tables()["invoice_items"][0].contains("workspace_id"));
    EXPECT_EQ(plan.balanceMinor(), 2500);
    EXPECT_EQ(plan.count("customers"), 1u);
    EXPECT_EQ(plan.count("sync_outbox"), 0u);
    EXPECT_EQ(plan.notes(), std::vector<QString>{QStringLiteral("الاستيراد متاح لدفتر فارغ فقط، ولا يستبدل دفترًا قائمًا.")});
    EXPECT_EQ(plan.businessProfile(), file["business_profile"]);
    EXPECT_EQ(plan.source(), file);
}

TEST(BackupImportPlan, DataMayBeNestedAndTheProfileComesFromTheDataFirst)
{
    Json root = Json::object();
    root["owner_id"] = nullptr;
    root["data"] = currentFile();
    root["data"].erase("owner_id"); // read from the root only
    root["business_profile"] = {{"name", "root"}};
    BackupImportPlan plan = BackupImportPlan::parse(root.dump(), std::nullopt);
    EXPECT_EQ(plan.businessProfile()["name"], "Shop");
    EXPECT_EQ(plan.count("invoices"), 1u);

    root["data"].erase("business_profile");
    plan = BackupImportPlan::parse(root.dump(), std::nullopt);
    EXPECT_EQ(plan.businessProfile()["name"], "root");

    // An owner inside the data is not the file's owner.
    root["data"]["owner_id"] = "someone";
    EXPECT_EQ(refusal(root, std::nullopt), "accepted");
}

TEST(BackupImportPlan, IdentityFollowsTheText)
{
    const Json file = currentFile();
    const std::string a = BackupImportPlan::parse(file.dump(), QStringLiteral("u1")).identity();
    EXPECT_EQ(a, BackupImportPlan::parse(file.dump(2), QStringLiteral("u1")).identity()); // whitespace is not content
    Json changed = file;
    changed["exported_at"] = "2026-01-02T10:00:00.000";
    EXPECT_NE(a, BackupImportPlan::parse(changed.dump(), QStringLiteral("u1")).identity());
    EXPECT_EQ(a.size(), 36u);
    EXPECT_EQ(a[14], '5'); // version 5
}

TEST(BackupImportPlan, MalformedTextIsRefusedAsAnInvalidFile)
{
    const std::string good = currentFile().dump();
    std::string duplicated = good;
    duplicated.insert(1, R"("schema_version":3,)");
    const std::vector<std::string> texts = {good.substr(0, good.size() / 2), duplicated, std::string(70, '[') + "]",
                                            "\"just text\"", "{\"schema_version\":3,\"customers\":\"\xff\"}"};
    for (const std::string &text : texts)
        EXPECT_THROW((void)BackupImportPlan::parse(std::string_view(text), QStringLiteral("u1")), FormatError) << text;
}

// --- older layout -------------------------------------------------------------------------------------------------

TEST(BackupImportPlan, OlderLayoutConversion)
{
    const Json file = legacyFile();
    const BackupImportPlan plan = BackupImportPlan::parse(file.dump(), QStringLiteral("u1"));
    const Json &t = plan.tables();
    ASSERT_TRUE(plan.isLegacy());

    // Customers: the address becomes a line of the notes.
    EXPECT_EQ(rowWhere(t["customers"], "id", "c-1")["notes"], "عميل قديم\nالعنوان: شارع النيل");
    EXPECT_EQ(rowWhere(t["customers"], "id", "c-2")["notes"], "");

    // Categories differing in spaces and case are one, named as first seen; a product without one gets "بدون قسم".
    ASSERT_EQ(t["product_categories"].size(), 2u);
    EXPECT_EQ(t["product_categories"][0]["name"], "Drinks");
    EXPECT_EQ(t["product_categories"][0]["id"], "d0af1130-c302-5cc9-9ce2-20e601350c78"); // v5 of ".../category/drinks"
    EXPECT_EQ(t["product_categories"][1]["name"], "بدون قسم");
    EXPECT_EQ(rowWhere(t["catalog_products"], "id", "p-2")["category_id"], t["product_categories"][0]["id"]);
    EXPECT_EQ(rowWhere(t["catalog_products"], "id", "p-2")["barcode"], "LEGACY-p-2");
    EXPECT_EQ(rowWhere(t["catalog_products"], "id", "p-2")["price_minor"], 3550);
    const Json &updatedAt = rowWhere(t["catalog_products"], "id", "p-2")["created_at"];
    EXPECT_EQ(rowWhere(t["catalog_products"], "id", "p-2")["deleted_at"], updatedAt);
    EXPECT_EQ(rowWhere(t["catalog_products"], "id", "p-1")["deleted_at"], nullptr);

    // inv-1: a fractional quantity is carried over; a whole one stays as it was.
    const Json &fractional = rowWhere(t["invoice_items"], "description", "شاي (1.5 × 20 ج.م — بند مرحّل)");
    EXPECT_EQ(fractional["quantity"], 1);
    EXPECT_EQ(fractional["unit_price_minor"], 3000);
    EXPECT_EQ(fractional["id"], "1f78c8f9-75ee-5adc-9968-5b37ffbc8a71"); // v5 of ".../item/inv-1/0"
    const Json &whole = rowWhere(t["invoice_items"], "description", "سكر");
    EXPECT_EQ(whole["quantity"], 2);
    EXPECT_EQ(whole["unit_price_minor"], 2000);
    const Json &inv1 = rowWhere(t["invoices"], "id", "inv-1");
    EXPECT_EQ(inv1["total_minor"], 7000);
    EXPECT_EQ(inv1["status"], "posted");
    EXPECT_EQ(inv1["due_date"], nullptr);
    const Json &terms1 = rowWhere(t["invoice_terms"], "invoice_id", "inv-1");
    EXPECT_EQ(terms1["method"], "installments");
    EXPECT_EQ(terms1["upfront_minor"], 1000);
    EXPECT_EQ(terms1["months"], 3);
    const Json &charge1 = rowWhere(t["ledger_entries"], "source_id", "inv-1");
    EXPECT_EQ(charge1["id"], "78d9e769-dbb6-52b0-90e5-084d8701b752"); // v5 of ".../charge/inv-1"
    EXPECT_EQ(charge1["amount_minor"], 7000);

    // inv-2: three thirds of a pound; the last line absorbs the rounding.
    std::vector<std::int64_t> thirds;
    for (const Json &item : t["invoice_items"])
        if (item["invoice_id"] == "inv-2")
            thirds.push_back(item["unit_price_minor"].get<std::int64_t>() * item["quantity"].get<std::int64_t>());
    EXPECT_EQ(thirds, (std::vector<std::int64_t>{33, 33, 34}));
    EXPECT_EQ(rowWhere(t["invoices"], "id", "inv-2")["total_minor"], 100);
    const Json &terms2 = rowWhere(t["invoice_terms"], "invoice_id", "inv-2");
    EXPECT_EQ(terms2["method"], "credit");
    EXPECT_EQ(terms2["first_due_date"], rowWhere(t["invoices"], "id", "inv-2")["due_date"]);

    // inv-3 is voided: no charge, payments or terms.
    EXPECT_EQ(rowWhere(t["invoices"], "id", "inv-3")["status"], "voided");
    EXPECT_EQ(rowWhere(t["invoices"], "id", "inv-3")["is_manual_amount"], 1);
    for (const Json &entry : t["ledger_entries"])
        EXPECT_NE(entry["source_id"], "inv-3");
    EXPECT_THROW((void)rowWhere(t["invoice_terms"], "invoice_id", "inv-3"), std::runtime_error);

    // Payments: one inside inv-1, one on account; identifiers are the stable ones, also as idempotency keys.
    ASSERT_EQ(t["payments"].size(), 2u);
    EXPECT_EQ(t["payments"][1]["id"], "f857d4ea-43a1-5ea2-b89d-c5f0a33ef3fe"); // v5 of ".../receipt/customer/cp-1"
    EXPECT_EQ(t["payments"][1]["idempotency_key"], t["payments"][1]["id"]);
    EXPECT_EQ(t["payments"][1]["amount_minor"], 525);
    EXPECT_EQ(rowWhere(t["ledger_entries"], "source_id", t["payments"][1]["id"].get<std::string>())["amount_minor"], -525);

    EXPECT_EQ(plan.balanceMinor(), 7000 + 100 - 1000 - 525);
    EXPECT_EQ(plan.businessProfile().dump(), R"({"name":"محل النور","phone":"0223456789","address":"القاهرة"})");
    ASSERT_EQ(plan.notes().size(), 3u);
    EXPECT_EQ(plan.notes()[2], QStringLiteral("النسخة القديمة لا تحدد مالك الملف؛ تأكد أنها تخص الحساب المفتوح."));

    Json owned = file;
    owned["owner_id"] = "u1";
    EXPECT_EQ(BackupImportPlan::parse(owned.dump(), QStringLiteral("u1")).notes().size(), 2u);
    EXPECT_EQ(refusal(owned, QStringLiteral("u2")), "هذه النسخة تخص حسابًا آخر");
}

TEST(BackupImportPlan, OlderLayoutRefusals)
{
    auto invoice = [](Json &f, int i) -> Json & { return f["invoices"][i]; };
    const std::vector<Case> cases = {
        {"missing customers", [](Json &f) { f.erase("customers"); }, "بيانات customers غير صالحة"},
        {"products not an array", [](Json &f) { f["products"] = "x"; }, "بيانات products غير صالحة"},
        {"missing updatedAt", [](Json &f) { f.erase("updatedAt"); }, "حقل updatedAt غير صالح"},
        {"unreadable updatedAt", [](Json &f) { f["updatedAt"] = "yesterday"; }, "تاريخ غير صالح؛ لم يتم تغيير أي بيانات"},
        {"impossible date", [&](Json &f) { invoice(f, 0)["date"] = "2024-02-30"; },
         "تاريخ غير صالح؛ لم يتم تغيير أي بيانات"},
        {"phone as a number", [](Json &f) { f["customers"][0]["phone"] = 100; }, "حقل phone غير صالح"},
        {"customer without notes", [](Json &f) { f["customers"][1].erase("notes"); }, "حقل notes غير صالح"},
        {"negative price", [](Json &f) { f["products"][0]["price"] = -1; }, "مبلغ أو كمية غير صالحة"},
        {"price too large", [](Json &f) { f["products"][0]["price"] = 90071992547401.0; }, "مبلغ أو كمية غير صالحة"},
        {"price as text", [](Json &f) { f["products"][0]["price"] = "20"; }, "حقل price غير صالح"},
        {"line total beyond exact amounts",
         [&](Json &f) {
             invoice(f, 1)["lines"][0]["quantity"] = 90071992547400.0;
             invoice(f, 1)["lines"][0]["price"] = 90071992547400.0;
         },
         "مبلغ أو كمية غير صالحة"},
        {"invoice without lines", [&](Json &f) { invoice(f, 1)["lines"] = Json::array(); }, "فاتورة بلا بنود"},
        {"lines not an array", [&](Json &f) { invoice(f, 1)["lines"] = Json::object(); }, "بيانات lines غير صالحة"},
        {"paid above total", [&](Json &f) { invoice(f, 0)["payments"][0]["amount"] = 71; }, "المدفوع أكبر من الفاتورة"},
        {"quantity 0", [&](Json &f) { invoice(f, 0)["lines"][1]["quantity"] = 0; }, "راجع تقريب بنود الفاتورة"},
        {"unknown method", [&](Json &f) { invoice(f, 1)["method"] = "card"; }, "طريقة دفع غير مدعومة"},
        {"plan of 0 months", [&](Json &f) { invoice(f, 0)["installmentPlan"]["months"] = 0; }, "خطة أقساط غير صالحة"},
        {"plan of 121 months", [&](Json &f) { invoice(f, 0)["installmentPlan"]["months"] = 121; },
         "خطة أقساط غير صالحة"},
        {"plan financing more than the total", [&](Json &f) { invoice(f, 0)["installmentPlan"]["financedAmount"] = 71; },
         "مقدمة خطة الأقساط لا تطابق الدفعات"},
        {"plan upfront above the payments", [&](Json &f) { invoice(f, 0)["installmentPlan"]["financedAmount"] = 50; },
         "مقدمة خطة الأقساط لا تطابق الدفعات"},
        {"payment in thousandths", [](Json &f) { f["customerPayments"][0]["amount"] = 5.255; },
         "دفعة قديمة تحتاج مراجعة تقريب يدوي"},
        {"payment of nothing", [](Json &f) { f["customerPayments"][0]["amount"] = 0; }, "دفعة أقل من قرش أو غير صالحة"},
        {"invoice payment rounding to nothing",
         [&](Json &f) { invoice(f, 0)["payments"][0]["amount"] = 0.004; }, "دفعة أقل من قرش أو غير صالحة"},
        {"foreign currency", [](Json &f) { f["settings"]["currency"] = "USD"; }, "عملة النسخة ليست جنيهًا مصريًا"},
        {"customer of an unknown id", [&](Json &f) { invoice(f, 1)["customerId"] = "c-9"; }, "عميل مفقود"},
        {"repeated product id", [](Json &f) { f["products"][1]["id"] = "p-1"; },
         "معرفات مكررة أو ناقصة: catalog_products"},
    };
    for (const Case &c : cases) {
        Json file = legacyFile();
        c.change(file);
        EXPECT_EQ(refusal(file, std::nullopt), c.message) << c.name;
    }
}

TEST(BackupImportPlan, OlderLayoutPhotosBecomeWebp)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));

    Json file = legacyFile();
    file["products"][0]["image"] = "data:image/png;base64," + png.toBase64().toStdString();
    file["products"][1]["image"] = nullptr;
    BackupImportPlan plan = BackupImportPlan::parse(file.dump(), std::nullopt);
    const QString pending = QStringLiteral("صور المنتجات القديمة محفوظة في الأرشيف الأصلي؛ تحويلها إلى WebP لم يكتمل بعد.");
    ASSERT_NE(std::find(plan.notes().begin(), plan.notes().end(), pending), plan.notes().end());

    const std::string before = plan.identity();
    plan.prepareLegacyImages();
    const Json &converted = rowWhere(plan.tables()["catalog_products"], "id", "p-1")["image_webp"];
    ASSERT_TRUE(converted.is_string());
    const QByteArray webp = QByteArray::fromBase64(QByteArray::fromStdString(converted.get<std::string>()));
    EXPECT_TRUE(webp.startsWith("RIFF") && webp.mid(8, 4) == "WEBP");
    EXPECT_EQ(rowWhere(plan.tables()["catalog_products"], "id", "p-2")["image_webp"], nullptr);
    EXPECT_EQ(std::find(plan.notes().begin(), plan.notes().end(), pending), plan.notes().end());
    EXPECT_EQ(plan.identity(), before); // the source stays as read

    for (const char *broken : {"data:image/png;base64,@@@", "no comma at all", "data:image/png;base64,aGVsbG8="}) {
        Json bad = legacyFile();
        bad["products"][0]["image"] = broken;
        BackupImportPlan badPlan = BackupImportPlan::parse(bad.dump(), std::nullopt);
        try {
            badPlan.prepareLegacyImages();
            ADD_FAILURE() << broken << ": converted";
        } catch (const FormatError &e) {
            EXPECT_STREQ(e.what(), "تعذر تحويل صورة منتج قديم. الملف الأصلي لم يتغير ولم يُستورد أي سجل.");
        }
        EXPECT_EQ(rowWhere(badPlan.tables()["catalog_products"], "id", "p-1")["image_webp"], nullptr);
    }
}

} // namespace
} // namespace marqen::test
