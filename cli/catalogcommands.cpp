// Commands over the product catalog and the local export of the whole ledger.
#include "cli/cliapp.h"

#include "core/ledger/appdao.h"
#include "core/ledger/databaseservice.h"
#include "core/documents/productimageservice.h"
#include "core/base/moneyutils.h"
#include "core/base/waitfor.h"
#include "features/products/catalogcontroller.h"
#include "features/products/catalogrepository.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>


#include <iostream>

namespace marqen::cli {

namespace {

using nlohmann::ordered_json;
using products::CatalogRepository;

// The texts the category dialog and the product form show for what the store itself does not word.
const QString kPhotoFailed = QStringLiteral("تعذر قراءة الصورة أو ضغطها؛ جرّب صورة أصغر");
// kBadPrice is the failure text when the price cannot be parsed.
const QString kBadPrice = QStringLiteral("اكتب سعرًا صحيحًا");

// The photo as the product form takes it: at most 10 MiB read, compressed to WebP, kept as Base64 text.
QString photoFromFile(const QString &path)
{
    QFile file(path);
    // The size is checked before opening, so an oversized file is refused without being read.
    if (QFileInfo(path).size() > documents::ProductImageService::kMaxInputBytes)
        throw CliError(kPhotoFailed + QStringLiteral("\n") + documents::ProductImageService::tooLargeInputMessage());
    if (!file.open(QIODevice::ReadOnly))
        throw CliError(kPhotoFailed + QStringLiteral("\n") + path + QStringLiteral(": ") + file.errorString());
    // Reads at most kMaxInputBytes + 1 bytes, which bounds memory even if the file grew after the
    // size check.
    const QByteArray bytes = file.read(documents::ProductImageService::kMaxInputBytes + 1);
    // Any std::exception from compression becomes the photo-failed text plus the exception's own
    // message.
    try {
        documents::ProductImageService images;
        const QByteArray webp = marqen::waitFor(images.compress(bytes));
        // Base64 output is plain ASCII, so the Latin-1 conversion loses nothing.
        return QString::fromLatin1(webp.toBase64());
    } catch (const std::exception &e) {
        throw CliError(kPhotoFailed + QStringLiteral("\n") + QString::fromUtf8(e.what()));
    }
}

std::optional<qsizetype> photoBytes(const std::optional<QString> &photo)
{
    if (!photo)
        return std::nullopt;
    // Reports the decoded size: 8 Base64 characters decode to 6 bytes.
    return QByteArray::fromBase64(photo->toLatin1()).size();
}

int categoryAdd(CommandContext &ctx)
{
    ctx.parse({}, {QStringLiteral("NAME")});
    CatalogRepository repository(ctx.database());
    // A nullopt id makes a new category; the returned id is the whole output, as JSON or as text.
    const QString id = marqen::waitFor(repository.saveCategory(std::nullopt, ctx.positional(0)));
    ctx.print({{"id", id.toStdString()}}, id);
    return 0;
}

int categoryList(CommandContext &ctx)
{
    ctx.parse({});
    CatalogRepository repository(ctx.database());
    // Only the first delivery of the watch is taken, a snapshot of the categories at this moment.
    const auto categories = firstDelivery<std::vector<ledger::ProductCategory>>(
        [&](auto onData, auto onError) { return repository.watchCategories(onData, onError); });
    ordered_json json = ordered_json::array();
    QString text;
    for (const auto &c : categories) {
        json.push_back({{"id", c.id.toStdString()}, {"name", c.name.toStdString()}});
        // One tab-separated line per category: id, then name.
        text += c.id + QLatin1Char('\t') + c.name + QLatin1Char('\n');
    }
    ctx.print(json, text);
    return 0;
}

int productAdd(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("category"), QString(), QStringLiteral("ID")},
               {QStringLiteral("barcode"), QString(), QStringLiteral("B")},
               {QStringLiteral("name"), QString(), QStringLiteral("N")},
               {QStringLiteral("price"), QString(), QStringLiteral("AMOUNT")},
               {QStringLiteral("photo"), QString(), QStringLiteral("FILE")},
               {QStringLiteral("description"), QString(), QStringLiteral("D")}});
    ledger::CatalogProductInput product;
    product.categoryId = ctx.value(QStringLiteral("category"));
    product.barcode = ctx.value(QStringLiteral("barcode"));
    product.name = ctx.value(QStringLiteral("name"));
    // A price that parseToMinor cannot read is refused with code 2, before the other checks and
    // before the photo.
    const auto price = base::MoneyUtils::parseToMinor(ctx.value(QStringLiteral("price")));
    if (!price)
        throw CliError(kBadPrice, 2);
    product.priceMinor = *price;
    // Trimmed as the form sends it; an empty one is no description.
    if (const auto description = ctx.optValue(QStringLiteral("description"))) {
        if (!description->trimmed().isEmpty())
            product.description = description->trimmed();
    }
    // The cheap checks first, so a refused product never waits for its photo.
    (void)ledger::CatalogDao::checkedProduct(product);
    if (const auto photo = ctx.optValue(QStringLiteral("photo")))
        product.photo = photoFromFile(*photo);

    CatalogRepository repository(ctx.database());
    const QString id = marqen::waitFor(repository.saveProduct(std::move(product)));
    ctx.print({{"id", id.toStdString()}}, id);
    return 0;
}

int productList(CommandContext &ctx)
{
    ctx.parse({{QStringLiteral("search"), QString(), QStringLiteral("S")},
               {QStringLiteral("category"), QString(), QStringLiteral("ID")}});
    CatalogRepository repository(ctx.database());
    // The whole catalog is read once; the search and category filters are applied here, product by
    // product.
    const auto all = firstDelivery<std::vector<ledger::CatalogProduct>>(
        [&](auto onData, auto onError) { return repository.watchProducts(onData, onError); });
    const QString search = ctx.optValue(QStringLiteral("search")).value_or(QString());
    const std::optional<QString> category = ctx.optValue(QStringLiteral("category"));
    ordered_json json = ordered_json::array();
    QString text;
    for (const auto &p : all) {
        if (!products::CatalogController::matches(p, search, category))
            continue;
        // The photo is reported as its decoded byte count rather than its content, or null when
        // the product has none.
        const auto bytes = photoBytes(p.photo);
        json.push_back({{"id", p.id.toStdString()},
                        {"category_id", p.categoryId.toStdString()},
                        {"category_name", p.categoryName.toStdString()},
                        {"barcode", p.barcode.toStdString()},
                        {"name", p.name.toStdString()},
                        {"price_minor", p.priceMinor},
                        {"description", textOrNull(p.description)},
                        {"photo_bytes", bytes ? ordered_json(*bytes) : ordered_json(nullptr)}});
        // Text mode prints one tab-separated line per product: id, barcode, name, category name,
        // formatted price.
        text += QStringList{p.id, p.barcode, p.name, p.categoryName, p.formattedPrice()}.join(QLatin1Char('\t'))
            + QLatin1Char('\n');
    }
    ctx.print(json, text);
    return 0;
}

int archive(CommandContext &ctx)
{
    // --category is a flag: with it the id names a category, without it a product.
    ctx.parse({QCommandLineOption(QStringLiteral("category"))}, {QStringLiteral("ID")});
    const QString id = ctx.positional(0);
    const bool isCategory = ctx.isSet(QStringLiteral("category"));
    CatalogRepository repository(ctx.database());
    marqen::waitFor(repository.archive(id, isCategory));
    ctx.print({{"id", id.toStdString()}, {"archived", isCategory ? "category" : "product"}}, id);
    return 0;
}

int exportSnapshot(CommandContext &ctx)
{
    // FILE is optional; without it, or as "-", the export goes to standard output.
    const std::optional<QString> file = optionalOutputFile(ctx);
    auto &database = ctx.registry().get<ledger::DatabaseService>();
    // Written indented by two spaces, with a final newline.
    const ordered_json snapshot = marqen::waitFor(database.dao().exportLocalSnapshot());
    return writeOutput(ctx, file, QByteArray::fromStdString(snapshot.dump(2) + "\n"));
}

} // namespace

void addCatalogCommands(Commands &commands)
{
    commands[QStringLiteral("category add")] = {QStringLiteral("NAME"), categoryAdd};
    commands[QStringLiteral("category list")] = {QString(), categoryList};
    commands[QStringLiteral("product add")] = {
        QStringLiteral("--category ID --barcode B --name N --price AMOUNT [--photo FILE] [--description D]"),
        productAdd};
    commands[QStringLiteral("product list")] = {QStringLiteral("[--search S] [--category ID]"), productList};
    commands[QStringLiteral("archive")] = {QStringLiteral("ID [--category]"), archive};
    commands[QStringLiteral("export-snapshot")] = {QStringLiteral("[FILE]   (\"-\" or none: standard output)"),
                                                   exportSnapshot};
}

} // namespace marqen::cli
