// marqen-cli's catalog and export commands, run as the separate program they are.
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace marqen::test {
namespace {

using nlohmann::ordered_json;

// One run's outcome: exit code -1 when the run did not finish or crashed, stdout as raw bytes,
// stderr decoded as UTF-8.
struct CliResult
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

// Runs marqen-cli in its own process against a temporary folder made fresh for each test.
class CatalogCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The program is looked for beside the test executable; the test stops at once when it is
        // not there or not executable.
        m_cli = QCoreApplication::applicationDirPath() + QStringLiteral("/marqen-cli");
        ASSERT_TRUE(QFileInfo(m_cli).isExecutable()) << "build marqen-cli next to the tests: " << m_cli.toStdString();
    }

    CliResult cli(const QStringList &arguments)
    {
        QProcess process;
        process.setProgram(m_cli);
        // Each run points at the profile folder inside the temporary directory, so later commands
        // in a test see what earlier ones wrote.
        process.setArguments(QStringList{QStringLiteral("--data-dir"), m_dir.filePath(QStringLiteral("profile"))}
                             + arguments);
        process.start();
        CliResult result;
        // Waits up to 60000 ms; on timeout the process is killed and the result keeps exit code -1
        // with empty output.
        if (!process.waitForFinished(60000)) {
            ADD_FAILURE() << "marqen-cli did not finish: " << arguments.join(u' ').toStdString();
            process.kill();
            process.waitForFinished();
            return result;
        }
        // A crash counts as -1 instead of whatever exitCode reports.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    // Runs a command that must succeed and gives its JSON output.
    ordered_json json(QStringList arguments)
    {
        // A non-zero exit is recorded but parsing still goes ahead; output that is not JSON fails
        // the test and gives an empty value so the caller can carry on.
        const CliResult r = cli(QStringList{QStringLiteral("--json")} + arguments);
        EXPECT_EQ(r.exitCode, 0) << arguments.join(u' ').toStdString() << ": " << r.err.toStdString();
        try {
            return ordered_json::parse(r.out.toStdString());
        } catch (const std::exception &) {
            ADD_FAILURE() << "not JSON: " << r.out.toStdString();
            return {};
        }
    }

    std::string addCategory(const QString &name)
    {
        // Returns the id member of the add command's JSON output.
        return json({QStringLiteral("category"), QStringLiteral("add"), name})["id"].get<std::string>();
    }

    QStringList productArgs(const std::string &category, const QString &barcode, const QString &price)
    {
        // Product add arguments with the given category id, barcode and price text, and a fixed
        // name.
        return {QStringLiteral("product"), QStringLiteral("add"), QStringLiteral("--category"),
                QString::fromStdString(category), QStringLiteral("--barcode"), barcode, QStringLiteral("--name"),
                QStringLiteral("مفك"), QStringLiteral("--price"), price};
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_cli;
};

TEST_F(CatalogCliTest, AddsListsAndExports)
{
    // The spaces around the name are trimmed: the first listed category shows the bare name and
    // carries this id.
    const std::string tools = addCategory(QStringLiteral("  أدوات "));
    addCategory(QStringLiteral("ألعاب"));
    const ordered_json categories = json({QStringLiteral("category"), QStringLiteral("list")});
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0]["name"], "أدوات");
    EXPECT_EQ(categories[0]["id"], tools);

    // A 1200×800 picture is brought to 960×640 WebP, as the product form does.
    QImage picture(1200, 800, QImage::Format_RGB32);
    // Each pixel is set from its own coordinates, so the picture has varied content to compress.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    ASSERT_TRUE(picture.save(path(QStringLiteral("photo.png"))));
    // The price text 1,250.50, with its thousands comma, is stored as 125050 minor units; the
    // description is trimmed like the category name.
    QStringList add = productArgs(tools, QStringLiteral("622-1"), QStringLiteral("1,250.50"));
    add << QStringLiteral("--photo") << path(QStringLiteral("photo.png")) << QStringLiteral("--description")
        << QStringLiteral("  مفك صليبي  ");
    const std::string productId = json(add)["id"].get<std::string>();

    const ordered_json products = json({QStringLiteral("product"), QStringLiteral("list")});
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0]["id"], productId);
    EXPECT_EQ(products[0]["category_name"], "أدوات");
    EXPECT_EQ(products[0]["price_minor"], 125050);
    EXPECT_EQ(products[0]["description"], "مفك صليبي");
    // photo_bytes above 12 shows that a picture was stored with the product.
    EXPECT_GT(products[0]["photo_bytes"].get<int>(), 12);
    const auto listed = [&](const QString &search) {
        return json({QStringLiteral("product"), QStringLiteral("list"), QStringLiteral("--search"), search}).size();
    };
    EXPECT_EQ(listed(QStringLiteral("دوات")), 1u); // part of the category name
    EXPECT_EQ(listed(QStringLiteral("zzz")), 0u);

    // To a file, then to standard output both ways: the same export.
    const CliResult toFile = cli({QStringLiteral("export-snapshot"), path(QStringLiteral("out.json"))});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    QFile file(path(QStringLiteral("out.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ordered_json snapshot = ordered_json::parse(file.readAll().toStdString());
    const ordered_json viaDash = json({QStringLiteral("export-snapshot"), QStringLiteral("-")});
    const CliResult plain = cli({QStringLiteral("export-snapshot")});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    const ordered_json viaStdout = ordered_json::parse(plain.out.toStdString());
    // All three exports must begin with schema_version, end with invoice_items, hold the same
    // products and list three outbox entries.
    for (const ordered_json *s : {&snapshot, &viaDash, &viaStdout}) {
        std::vector<std::string> members;
        for (const auto &[key, value] : s->items())
            members.push_back(key);
        EXPECT_EQ(members.front(), "schema_version");
        EXPECT_EQ(members.back(), "invoice_items");
        EXPECT_EQ((*s)["catalog_products"], snapshot["catalog_products"]);
        EXPECT_EQ((*s)["sync_outbox"].size(), 3u);
    }
    // The picture comes back base64 in image_webp; RIFF at the start and WEBP at bytes 8 to 11
    // mark a WebP file, and 1200×800 scaled to 960×640 keeps its 3:2 shape.
    const auto photo = QByteArray::fromBase64(
        QByteArray::fromStdString(snapshot["catalog_products"][0]["image_webp"].get<std::string>()));
    EXPECT_TRUE(photo.startsWith("RIFF"));
    EXPECT_EQ(photo.mid(8, 4), "WEBP");
    EXPECT_EQ(QImage::fromData(photo).size(), QSize(960, 640));

    // Archiving the product empties the product list, and only then can its category be archived
    // with --category, leaving one category.
    const CliResult archived = cli({QStringLiteral("archive"), QString::fromStdString(productId)});
    EXPECT_EQ(archived.exitCode, 0) << archived.err.toStdString();
    EXPECT_TRUE(json({QStringLiteral("product"), QStringLiteral("list")}).empty());
    EXPECT_EQ(cli({QStringLiteral("archive"), QString::fromStdString(tools), QStringLiteral("--category")}).exitCode, 0);
    EXPECT_EQ(json({QStringLiteral("category"), QStringLiteral("list")}).size(), 1u);
}

// Every refusal prints the text the user reads on stderr, exits non-zero and writes nothing.
TEST_F(CatalogCliTest, RefusalsPrintTheirMessageAndWriteNothing)
{
    const std::string tools = addCategory(QStringLiteral("أدوات"));
    // B-1 is taken here, so the duplicate_barcode case with b-1 shows that a barcode clash does
    // not depend on case.
    const std::string productId =
        json(productArgs(tools, QStringLiteral("B-1"), QStringLiteral("10")))["id"].get<std::string>();
    // A file holding only text and a path never created are both photos the program cannot read.
    QFile text(path(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all, only words\n");
    text.close();
    QStringList withTextPhoto = productArgs(tools, QStringLiteral("B-2"), QStringLiteral("10"));
    withTextPhoto << QStringLiteral("--photo") << path(QStringLiteral("notes.txt"));
    QStringList withMissingPhoto = productArgs(tools, QStringLiteral("B-3"), QStringLiteral("10"));
    withMissingPhoto << QStringLiteral("--photo") << path(QStringLiteral("missing.jpg"));

    const struct
    {
        const char *label;
        QStringList arguments;
        QString message;
    } cases[] = {
        {"duplicate_category", {QStringLiteral("category"), QStringLiteral("add"), QStringLiteral("أدوات")},
         QStringLiteral("تعذر الحفظ؛ قد يوجد قسم بنفس الاسم")},
        {"empty_category", {QStringLiteral("category"), QStringLiteral("add"), QStringLiteral("   ")},
         QStringLiteral("اسم القسم مطلوب وبحد أقصى 100 حرف")},
        {"duplicate_barcode", productArgs(tools, QStringLiteral("b-1"), QStringLiteral("10")),
         QStringLiteral("تعذر حفظ المنتج؛ تأكد أن الباركود غير مستخدم لمنتج آخر")},
        {"unknown_category", productArgs("no-such-id", QStringLiteral("B-9"), QStringLiteral("10")),
         QStringLiteral("اختر قسمًا متاحًا")},
        {"price_not_amount", productArgs(tools, QStringLiteral("B-9"), QStringLiteral("ten")),
         QStringLiteral("اكتب سعرًا صحيحًا")},
        {"price_negative", productArgs(tools, QStringLiteral("B-9"), QStringLiteral("-5")),
         QStringLiteral("راجع اسم المنتج والباركود والسعر")},
        {"photo_not_a_picture", withTextPhoto, QStringLiteral("تعذر قراءة الصورة أو ضغطها؛ جرّب صورة أصغر")},
        {"photo_missing", withMissingPhoto, QStringLiteral("تعذر قراءة الصورة أو ضغطها؛ جرّب صورة أصغر")},
        {"archive_category_in_use",
         {QStringLiteral("archive"), QString::fromStdString(tools), QStringLiteral("--category")},
         QStringLiteral("انقل أو أرشف منتجات القسم أولًا")},
        {"archive_unknown", {QStringLiteral("archive"), QStringLiteral("no-such-id")}, QStringLiteral("العنصر غير متاح")},
        {"archive_product_as_category",
         {QStringLiteral("archive"), QString::fromStdString(productId), QStringLiteral("--category")},
         QStringLiteral("العنصر غير متاح")},
    };
    // The snapshot before and after all cases must agree on categories, products and the outbox,
    // so no refusal may have written anything.
    const ordered_json before = json({QStringLiteral("export-snapshot")});
    for (const auto &c : cases) {
        // Tags every failure inside this pass with the case's label.
        SCOPED_TRACE(c.label);
        const CliResult r = cli(c.arguments);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    const ordered_json after = json({QStringLiteral("export-snapshot")});
    for (const char *member : {"product_categories", "catalog_products", "sync_outbox"})
        EXPECT_EQ(after[member], before[member]) << member;
}

} // namespace
} // namespace marqen::test
