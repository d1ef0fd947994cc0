/*
 * Generates a reproducible demo shop and writes it through the application's repositories:
 * customers, categories and products with drawn PNG photos, then invoices and the payments made on
 * them. Every random choice goes through one Dice wrapped around the DemoShop's seeded generator,
 * so each draw depends on the exact order of all earlier calls. fill writes customers, then the
 * catalog, then plans invoices and payments in memory, and only then writes them. Reordering any
 * step, or any draw inside one, changes the whole shop for a given seed. fill returns a Summary
 * that counts what was written and the money invoiced and received.
 */
#include "cli/demoshop.h"

#include "core/base/localday.h"
#include "core/documents/fonts.h"
#include "core/documents/productimageservice.h"
#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "features/customers/customerrepository.h"
#include "features/invoices/invoicerepository.h"
#include "features/accounts/paymentschedule.h"
#include "features/payments/paymentrepository.h"
#include "features/products/catalogrepository.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <array>
#include <vector>

namespace marqen::cli {

namespace {

// Table prices are whole pounds; multiplying by this gives minor units. For example, 24500 becomes
// 2450000.
constexpr std::int64_t kPound = 100;

struct CategorySpec
{
    const char *name;
    int hue; // of the category's photos
};

struct ProductSpec
{
    // Index into kCategories and also into the category ids that writeCatalog saves in the same
    // order.
    int category;
    const char *name;
    int pricePounds;
    // May be nullptr, in which case the product gets no description.
    const char *description;
};

// Hues are degrees on the HSL wheel and are passed to QColor::fromHsl when the photos are drawn.
constexpr std::array kCategories{
    CategorySpec{"أجهزة كهربائية", 186},
    CategorySpec{"موبايلات وإكسسوارات", 228},
    CategorySpec{"مفروشات", 345},
    CategorySpec{"أدوات منزلية", 32},
};

// A product's index in this table is its picture variant, so its position fixes its shape (index %
// 3).
constexpr std::array kProducts{
    ProductSpec{0, "ثلاجة شارب 16 قدم", 24500, "نوفروست، لون فضي، ضمان 5 سنوات"},
    ProductSpec{0, "غسالة توشيبا 8 كيلو", 18900, "فوق أوتوماتيك، 8 برامج غسيل"},
    ProductSpec{0, "بوتاجاز 5 شعلة", 11250, "أمان كامل، فرن وشواية"},
    ProductSpec{0, "مروحة ستاند 18 بوصة", 2150, nullptr},
    ProductSpec{0, "خلاط 600 وات", 1850, "بمطحنة توابل"},
    ProductSpec{1, "موبايل سامسونج A15", 8999, "128 جيجا، ضمان الوكيل"},
    ProductSpec{1, "سماعة بلوتوث", 650, nullptr},
    ProductSpec{1, "شاحن سريع 25 وات", 425, nullptr},
    ProductSpec{2, "طقم ملايات قطن", 1200, "سرير مزدوج، 4 قطع"},
    ProductSpec{2, "بطانية مزدوجة", 1750, nullptr},
    ProductSpec{3, "طقم حلل جرانيت 10 قطع", 3400, "يصلح لكل أنواع البوتاجاز"},
    ProductSpec{3, "مكواة بخار", 1350, nullptr},
};

// dice.pick draws uniformly from these pools. Adding, removing or reordering entries changes every
// shop built from a given seed.
constexpr std::array kMaleNames{"محمد", "أحمد", "محمود", "مصطفى", "إبراهيم", "عمرو", "كريم", "حسن", "علي",
                                "يوسف", "طارق", "خالد", "شريف", "هشام", "سامح", "وليد", "عادل", "أشرف",
                                "رامي", "إسلام", "عبد الله", "سيد", "جمال", "ياسر"};
constexpr std::array kFemaleNames{"فاطمة", "منى", "هبة", "ياسمين", "نادية", "سعاد", "إيمان", "رانيا",
                                  "دعاء", "أسماء", "شيماء", "نجلاء", "عزة", "سامية", "هناء", "مروة"};
constexpr std::array kFamilyNames{"عبد الرحمن", "السيد", "محمود", "إبراهيم", "عبد العزيز", "الشافعي", "المصري",
                                  "حسين", "عبد الفتاح", "فؤاد", "رمضان", "شحاتة", "عبد الحميد", "النجار",
                                  "الحداد", "سليمان", "منصور", "عطية", "جاد", "الشرقاوي", "عبد الغني", "البحيري"};
constexpr std::array kCustomerNotes{"جار المحل", "يقبض أول الشهر", "عميل قديم", "موظفة بالمدرسة",
                                    "يفضل التواصل واتساب", "يعمل بالمصنع", "قريب الحاج سيد"};
// A phone number is one of these three-digit prefixes followed by eight random digits, eleven
// digits in all.
constexpr std::array kPhonePrefixes{"010", "011", "012", "015"};
constexpr std::array kManualNotes{"بضاعة متنوعة", "فاتورة مجمعة", "تركيب وتوصيل", "أجهزة عرض بخصم"};
constexpr std::array kPaymentNotes{"فودافون كاش", "تحويل إنستاباي", "دفعها ابنه", "سدد جزءًا"};
// Indexed by month number minus one in planPayments.
constexpr std::array kMonthNames{"يناير", "فبراير", "مارس", "أبريل", "مايو", "يونيو",
                                 "يوليو", "أغسطس", "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};

// How a customer pays the dues of an invoice.
enum class Habit { OnTime, Late, StopsPaying };

// An invoice plus its customer's paying habit. planPayments reads the habit; it is not written to
// the ledger.
struct PlannedInvoice
{
    Habit habit = Habit::OnTime;
    ledger::NewInvoice invoice;
};

// A payment to be written after all invoices. It refers only to the customer, not to an invoice.
struct PlannedPayment
{
    QString customerId;
    QDateTime date;
    std::int64_t amountMinor = 0;
    std::optional<QString> notes;
};

// Converts the UTF-8 literals of the tables above into QString.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A plain product picture: the category's colour, a simple shape and the product's first letter.
QByteArray productPicture(const QString &name, int hue, int variant)
{
    constexpr int side = 480;
    // A new QImage holds undefined pixels. The full-size fillRect below covers every pixel before
    // anything else is drawn.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient background(0, 0, side, side);
    // Two lightnesses of the same hue make a faint diagonal gradient from top left to bottom
    // right.
    background.setColorAt(0, QColor::fromHsl(hue, 120, 238));
    background.setColorAt(1, QColor::fromHsl(hue, 110, 214));
    painter.fillRect(image.rect(), background);

    painter.setPen(Qt::NoPen);
    // Alpha 110 of 255 makes the two circles translucent. Both extend past the edges of the
    // 480-pixel image, at top right and bottom left.
    painter.setBrush(QColor::fromHsl(hue, 140, 200, 110));
    painter.drawEllipse(QPointF(side - 70, 80), 120, 120);
    painter.drawEllipse(QPointF(60, side - 50), 100, 100);

    // Tall for appliances and phones, round or square for the rest, so a grid of products does not look cloned.
    QPainterPath shape;
    // The variant is the product's index. For example, product 5 gives 5 % 3 = 2, the rounded
    // square.
    switch (variant % 3) {
    case 0:
        shape.addRoundedRect(QRectF(150, 90, 180, 300), 36, 36);
        break;
    case 1:
        shape.addEllipse(QRectF(110, 110, 260, 260));
        break;
    default:
        shape.addRoundedRect(QRectF(115, 115, 250, 250), 56, 56);
        break;
    }
    // A copy of the shape 12 pixels lower, in translucent black, is drawn first as a drop shadow.
    painter.setBrush(QColor(0, 0, 0, 38));
    painter.drawPath(shape.translated(0, 12));
    // The vertical gradient spans y 90 to 390, the extent of the tallest shape.
    QLinearGradient body(0, 90, 0, 390);
    body.setColorAt(0, QColor::fromHsl(hue, 150, 120));
    body.setColorAt(1, QColor::fromHsl(hue, 160, 88));
    painter.setBrush(body);
    painter.drawPath(shape);

    // writeCatalog calls documents::loadInterfaceFont before it draws the first picture.
    QFont font(documents::kInterfaceFontFamily);
    font.setPixelSize(140);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Only the first character of the name is drawn, centred in the shape's bounding box.
    painter.drawText(shape.boundingRect(), Qt::AlignCenter, name.left(1));
    // The painter is ended before the image is saved, so all drawing has reached the image.
    painter.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG bytes go into the QByteArray through the buffer. writeCatalog passes them to the
    // image service for compression.
    image.save(&buffer, "PNG");
    return png;
}

class Dice
{
public:
    // Holds a reference, so the generator must outlive the Dice. In fill it is the DemoShop's own
    // member.
    explicit Dice(QRandomGenerator &random) : m_random(random) {}

    // From `low` to `high`, both included.
    int between(int low, int high) { return low + static_cast<int>(m_random.bounded(high - low + 1)); }
    // True for percent of the 100 equally likely draws. For example, chance(30) is true for draws
    // 1 to 30.
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <typename List>
    auto pick(const List &list)
    {
        // Draws an index from 0 to size - 1. For kPhonePrefixes that is between(0, 3).
        return list[static_cast<std::size_t>(between(0, static_cast<int>(list.size()) - 1))];
    }

private:
    QRandomGenerator &m_random;
};

// A moment of that day in opening hours, never later than now.
QDateTime during(Dice &dice, QDate day, const QDateTime &now)
{
    // Hours 10 to 21 with any minute give a local time between 10:00 and 21:59.
    const QDateTime at = base::LocalDay::instant(day, QTime(dice.between(10, 21), dice.between(0, 59)));
    // Clamped so a sale or payment dated today never lies in the future. For example, at 11:30 a
    // draw of 18:05 today becomes 11:30.
    return std::min(at, now);
}

QCoro::Task<std::vector<QString>> writeCustomers(ledger::DatabaseService &database, Dice &dice, int count)
{
    const customers::CustomerRepository repository(database);
    std::vector<QString> ids;
    QSet<QString> names;
    // Loops until count distinct names are created. A repeated name is dropped and drawn again, so
    // collisions change how many draws happen and therefore everything drawn later.
    while (static_cast<int>(ids.size()) < count) {
        QString name;
        // 30 percent of customers get women's names. Of those, 40 percent are named with the
        // prefix literal followed by a man's name.
        if (dice.chance(30)) {
            // "أم أحمد" is how many shops know their women customers.
            name = dice.chance(40) ? text("أم ") + text(dice.pick(kMaleNames))
                                   : text(dice.pick(kFemaleNames)) + u' ' + text(dice.pick(kFamilyNames));
        } else {
            name = text(dice.pick(kMaleNames)) + u' ' + text(dice.pick(kFamilyNames));
            if (dice.chance(12))
                name = text("الحاج ") + name;
        }
        QString phone = text(dice.pick(kPhonePrefixes));
        for (int i = 0; i < 8; ++i)
            phone += QChar(u'0' + dice.between(0, 9));
        // The phone and note are drawn before the duplicate check, so a rejected name still
        // consumes those draws.
        const bool knownPhone = dice.chance(90);
        const std::optional<QString> notes =
            dice.chance(25) ? std::optional<QString>(text(dice.pick(kCustomerNotes))) : std::nullopt;
        if (names.contains(name))
            continue;
        names.insert(name);
        // About 10 percent of customers are created without a phone.
        auto created = repository.create(name, knownPhone ? std::optional(phone) : std::nullopt, notes);
        // Each customer is awaited before the next name is drawn, so ids follow creation order.
        ids.push_back(co_await std::move(created));
    }
    co_return ids;
}

// EAN-13 under Egypt's prefix, with its check digit.
QString barcode(Dice &dice)
{
    // Three fixed digits and nine random ones make the twelve digits that the check digit covers.
    QString code = QStringLiteral("622");
    for (int d = 0; d < 9; ++d)
        code += QChar(u'0' + dice.between(0, 9));
    int sum = 0;
    for (int d = 0; d < 12; ++d)
        sum += (code.at(d).unicode() - u'0') * (d % 2 ? 3 : 1);
    return code + QChar(u'0' + (10 - sum % 10) % 10);
}

// Each photo compressed as the product form compresses a picked one.
QCoro::Task<> writeCatalog(ledger::DatabaseService &database, Dice &dice)
{
    const products::CatalogRepository catalog(database);
    std::vector<QString> categoryIds;
    for (const CategorySpec &category : kCategories) {
        // Categories are saved first, in table order, so categoryIds[i] is the id of
        // kCategories[i].
        auto saved = catalog.saveCategory(std::nullopt, text(category.name));
        categoryIds.push_back(co_await std::move(saved));
    }
    documents::loadInterfaceFont();
    const documents::ProductImageService images;
    for (std::size_t i = 0; i < kProducts.size(); ++i) {
        const ProductSpec &spec = kProducts[i];
        const auto category = static_cast<std::size_t>(spec.category);
        ledger::CatalogProductInput product;
        product.categoryId = categoryIds[category];
        product.barcode = barcode(dice);
        product.name = text(spec.name);
        // For example, 8999 pounds becomes 899900 minor units.
        product.priceMinor = spec.pricePounds * kPound;
        if (spec.description)
            product.description = text(spec.description);
        auto compressed = images.compress(productPicture(product.name, kCategories[category].hue, static_cast<int>(i)));
        // The compressed picture is stored as Base64 text in the photo field.
        product.photo = QString::fromLatin1((co_await std::move(compressed)).toBase64());
        auto saved = catalog.saveProduct(std::move(product));
        // Products are saved one at a time, in table order.
        co_await std::move(saved);
    }
}

// Lines from the catalog, or one typed amount; a cash sale is mostly the small things.
void fillAmount(Dice &dice, ledger::NewInvoice &invoice)
{
    // Cash sales get at most two lines and mostly avoid products priced over 3000 pounds.
    const bool cash = invoice.method == u"cash";
    // 65 percent of invoices list catalog products; the rest carry only a typed total.
    if (dice.chance(65)) {
        const int lines = dice.between(1, cash ? 2 : 3);
        std::vector<std::size_t> chosen;
        while (static_cast<int>(chosen.size()) < lines) {
            const auto p = static_cast<std::size_t>(dice.between(0, static_cast<int>(kProducts.size()) - 1));
            // An expensive product drawn for a cash sale is redrawn 80 percent of the time, so a
            // few still get through.
            if (cash && kProducts[p].pricePounds > 3000 && dice.chance(80))
                continue;
            // A product already chosen is skipped and another is drawn, so each product appears at
            // most once. The table has enough products for the at most three lines.
            if (std::find(chosen.begin(), chosen.end(), p) == chosen.end())
                chosen.push_back(p);
        }
        for (const std::size_t p : chosen) {
            // Items under 1000 pounds come in quantities of 1 to 3. For example, two chargers at
            // 425 pounds add 2 * 42500 = 85000 minor units to the total.
            const std::int64_t quantity = kProducts[p].pricePounds < 1000 ? dice.between(1, 3) : 1;
            const std::int64_t price = kProducts[p].pricePounds * kPound;
            invoice.items.push_back({text(kProducts[p].name), quantity, price, std::int64_t{0}, std::nullopt});
            invoice.totalMinor += quantity * price;
        }
    } else {
        invoice.manualAmount = true;
        // Typed totals are round amounts: cash 200 to 2500 pounds in steps of 50, credit 500 to
        // 6000 in steps of 50, installments 3000 to 30000 in steps of 100.
        invoice.totalMinor = cash                     ? dice.between(4, 50) * 50 * kPound
            : invoice.method == u"credit"             ? dice.between(10, 120) * 50 * kPound
                                                      : dice.between(30, 300) * 100 * kPound;
        if (dice.chance(50))
            invoice.notes = text(dice.pick(kManualNotes));
    }
    if (dice.chance(30)) {
        const std::int64_t offered = dice.pick(std::array{50, 100, 150, 200, 250, 500}) * kPound;
        // The discount is capped at a tenth of the total, rounded down to whole pounds. For
        // example, a total of 85000 allows at most 8500, so an offer of 10000 becomes 8500.
        invoice.discountMinor = std::min(offered, invoice.totalMinor / 10 / kPound * kPound);
    }
}

// Every customer has a habit of paying; every fifth stopped paying an installment sale some months ago, and every
// fourth has an installment sale from the last two months, so the program opens with overdue dues and dues of
// this month.
std::vector<PlannedInvoice> planInvoices(Dice &dice, const std::vector<QString> &customerIds, const QDateTime &now)
{
    const QDate today = now.date();
    std::vector<PlannedInvoice> sales;
    for (std::size_t c = 0; c < customerIds.size(); ++c) {
        // Customers at positions 4, 9, 14 and so on stop paying. Each gets exactly one invoice, in
        // installments.
        const bool stopsPaying = c % 5 == 4;
        // For a stopping customer the conditional skips the chance draw, so no habit roll is made.
        const Habit habit = stopsPaying ? Habit::StopsPaying : dice.chance(65) ? Habit::OnTime : Habit::Late;
        const int count = stopsPaying ? 1 : dice.between(1, 3);
        for (int n = 0; n < count; ++n) {
            // A day up to 240 days back is drawn for every invoice, including those whose day the
            // branches below replace.
            QDate day = today.addDays(-dice.between(1, DemoShop::kHistoryMonths * 30));
            ledger::NewInvoice invoice;
            if (n == 0 && stopsPaying) {
                // between(4, kHistoryMonths - 1) gives 4 to 7 months back.
                day = today.addMonths(-dice.between(4, DemoShop::kHistoryMonths - 1));
                invoice.method = QStringLiteral("installments");
            } else if (n == 0 && c % 4 == 1) {
                const QDate month = today.addMonths(-dice.between(1, 2));
                day = QDate(month.year(), month.month(), dice.between(1, 28));
                invoice.method = QStringLiteral("installments");
            } else {
                // Other invoices are 30 percent cash, 20 percent credit and 50 percent
                // installments.
                const int roll = dice.between(1, 100);
                invoice.method = roll <= 30 ? QStringLiteral("cash")
                    : roll <= 50            ? QStringLiteral("credit")
                                            : QStringLiteral("installments");
            }
            invoice.customerId = customerIds[c];
            invoice.invoiceDate = during(dice, day, now);
            // As the invoice form proposes it: one month after the invoice date.
            invoice.firstDueDate = accounts::installmentDate(invoice.invoiceDate, 1);
            fillAmount(dice, invoice);

            const std::int64_t net = invoice.totalMinor - invoice.discountMinor;
            if (invoice.method == u"cash") {
                // A cash sale is paid in full upfront, so it leaves nothing financed.
                invoice.upfrontMinor = net;
            } else if (invoice.method == u"credit") {
                if (dice.chance(25))
                    invoice.upfrontMinor = net * dice.between(20, 40) / 100 / (50 * kPound) * (50 * kPound);
            } else {
                // Stopping customers get 6 to 12 months; everyone else gets 3 to 12.
                invoice.months = stopsPaying ? dice.between(6, 12) : dice.between(3, 12);
                if (!stopsPaying && dice.chance(65))
                    invoice.upfrontMinor = net * dice.between(10, 30) / 100 / (100 * kPound) * (100 * kPound);
                // Only added if fillAmount left the notes empty.
                if (!invoice.notes && dice.chance(25))
                    invoice.notes = text("ضامن: ") + text(dice.pick(kMaleNames)) + u' ' + text(dice.pick(kFamilyNames));
            }
            sales.push_back({habit, std::move(invoice)});
        }
    }
    // A stable sort by date lets invoices be written in time order, with equal dates keeping plan
    // order. All draws for invoices are done before the sort.
    std::stable_sort(sales.begin(), sales.end(), [](const PlannedInvoice &a, const PlannedInvoice &b) {
        return a.invoice.invoiceDate < b.invoice.invoiceDate;
    });
    return sales;
}

// The payments each habit makes on the dues up to today. Each due is paid at most once, so nobody pays more than
// they owe.
std::vector<PlannedPayment> planPayments(Dice &dice, const std::vector<PlannedInvoice> &sales, const QDateTime &now)
{
    const QDate today = now.date();
    std::vector<PlannedPayment> receipts;
    for (const PlannedInvoice &planned : sales) {
        const ledger::NewInvoice &invoice = planned.invoice;
        // Discount and upfront are taken off first. Cash invoices and fully prepaid ones have
        // nothing left and get no payments.
        const std::int64_t financed = invoice.totalMinor - invoice.discountMinor - invoice.upfrontMinor;
        if (invoice.method == u"cash" || financed <= 0)
            continue;
        const auto amounts = accounts::installmentAmounts(financed, invoice.months);
        // A stopping customer pays only the first 0 to 2 dues. Everyone else is limited only by
        // the dues and by today.
        const int paysFirst = planned.habit == Habit::StopsPaying ? dice.between(0, 2) : invoice.months;
        for (int k = 0; k < invoice.months && k < paysFirst; ++k) {
            const QDate due = base::LocalDay::of(accounts::installmentDate(invoice.firstDueDate, k));
            // Late payers pay 4 to 35 days after the due, stopping ones 0 to 10 days after, and
            // on-time ones up to 4 days early.
            const QDate paid = planned.habit == Habit::Late ? due.addDays(dice.between(4, 35))
                : planned.habit == Habit::StopsPaying       ? due.addDays(dice.between(0, 10))
                                                            : due.addDays(-dice.between(0, 4));
            // The first payment that would fall after today ends this invoice's payments, so no
            // later due is paid either.
            if (paid > today)
                break;
            // Each due is paid as its own payment of that due's amount, at a time within opening
            // hours.
            PlannedPayment payment{invoice.customerId, during(dice, paid, now), amounts[static_cast<std::size_t>(k)],
                                   std::nullopt};
            if (planned.habit == Habit::Late && dice.chance(20)) {
                // 20 percent of late payments are halves rounded down to whole pounds, at least
                // one pound. For example, a due of 123450 becomes 61700.
                payment.amountMinor = std::max<std::int64_t>(payment.amountMinor / 2 / kPound * kPound, kPound);
                payment.notes = text("سدد جزءًا");
            } else if (dice.chance(25)) {
                // For invoices over several months, the note names the month of the due.
                payment.notes = invoice.months > 1
                    ? text("قسط شهر ") + text(kMonthNames[static_cast<std::size_t>(due.month() - 1)])
                    : text(dice.pick(kPaymentNotes));
            }
            receipts.push_back(std::move(payment));
        }
    }
    // Payments are written in date order, after all invoices.
    std::stable_sort(receipts.begin(), receipts.end(),
                     [](const PlannedPayment &a, const PlannedPayment &b) { return a.date < b.date; });
    return receipts;
}

} // namespace

// Only a pointer is kept, so the database service must outlive the DemoShop. The generator is
// seeded once here, so a second fill on the same object continues the sequence and gives a
// different shop.
DemoShop::DemoShop(ledger::DatabaseService &database, quint32 seed, QDateTime now)
    : m_database(&database)
    , m_random(seed)
    , m_now(std::move(now))
{
}

QCoro::Task<DemoShop::Summary> DemoShop::fill()
{
    // The Dice refers to m_random, so all draws in fill form one sequence from the seed.
    Dice dice(m_random);
    Summary summary;

    // Customers are written before the catalog. Both consume draws, so their order fixes every
    // later draw.
    auto customers = writeCustomers(*m_database, dice, kCustomerCount);
    const std::vector<QString> customerIds = co_await std::move(customers);
    // writeCustomers loops until it has kCustomerCount distinct names, so this count equals that
    // constant.
    summary.customers = static_cast<int>(customerIds.size());
    auto catalog = writeCatalog(*m_database, dice);
    co_await std::move(catalog);
    summary.categories = static_cast<int>(kCategories.size());
    summary.products = static_cast<int>(kProducts.size());

    // Invoices and payments are fully planned before anything is written, so the draw sequence
    // does not depend on repository results.
    std::vector<PlannedInvoice> sales = planInvoices(dice, customerIds, m_now);
    std::vector<PlannedPayment> receipts = planPayments(dice, sales, m_now);

    const invoices::InvoiceRepository invoiceRepository(*m_database);
    for (PlannedInvoice &planned : sales) {
        const ledger::NewInvoice &invoice = planned.invoice;
        // Invoiced money is counted net of discount. Received money counts the upfront amount, and
        // each non-zero upfront counts as a payment.
        summary.invoicedMinor += invoice.totalMinor - invoice.discountMinor;
        summary.receivedMinor += invoice.upfrontMinor;
        if (invoice.upfrontMinor > 0)
            ++summary.payments;
        if (invoice.method == u"cash")
            ++summary.cashInvoices;
        else if (invoice.method == u"credit")
            ++summary.creditInvoices;
        else
            ++summary.installmentInvoices;
        // The summary reads the invoice before it is moved into the repository.
        auto created = invoiceRepository.createWithTerms(std::move(planned.invoice));
        co_await std::move(created);
    }
    const payments::PaymentRepository paymentRepository(*m_database);
    for (PlannedPayment &payment : receipts) {
        summary.receivedMinor += payment.amountMinor;
        ++summary.payments;
        // Each payment id comes from QUuid, not from the seeded generator, so these ids differ
        // between runs with the same seed.
        auto added = paymentRepository.addPayment(payment.amountMinor, payment.customerId,
                                                  QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                  std::move(payment.notes), payment.date);
        co_await std::move(added);
    }
    co_return summary;
}

} // namespace marqen::cli
