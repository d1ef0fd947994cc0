/*
 * Tests the product image compression: format sniffing by leading bytes, a hand-checked resample,
 * the 960-pixel first reduction and three-quarter steps, the output byte limit, EXIF orientation,
 * and refusal of oversized, unknown or damaged input. Helpers build seeded pictures with Qt's
 * writers and patch PNG and JPEG bytes at known offsets to damage them in precise ways. Most
 * compression checks go through refusal, which turns a FormatError into its message so expected
 * texts can be compared directly. Every output is decoded again with Qt's WebP reader to check its
 * size and colours. The last tests run the same work through the coroutine and the worker future.
 */
#include "core/documents/productimageservice.h"

#include <QBuffer>
#include <QColor>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using marqen::documents::ProductImageService;
using FormatError = ProductImageService::FormatError;
using ImageFormat = ProductImageService::ImageFormat;
using Pixel = std::array<int, 4>; // red, green, blue, alpha

// ---------------------------------------------------------------------------------------------
// Helpers

// A photo-like picture: smooth gradients with seeded noise, so encoders cannot shrink it to
// nothing and every run produces the same bytes.
QImage photoLike(int width, int height, int noise, bool withAlpha = false, unsigned seed = 7)
{
    // RGBX8888 and RGBA8888 both store red, green, blue, then the alpha or filler byte, in memory
    // order, which the byte indices 0 to 3 below rely on.
    QImage image(width, height, withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    // Seeded generator: the same seed gives the same noise, so the encoded sizes that the
    // compression tests depend on repeat from run to run.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> jitter(-noise, noise);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Red ramps from 0 to 255 across the width and green down the height; max(1, ...)
            // keeps a one-pixel side from dividing by zero. For width 5, x = 2 gives 255 * 2 / 4 =
            // 127.
            const int r = 255 * x / std::max(1, width - 1);
            const int g = 255 * y / std::max(1, height - 1);
            const int b = (r + g) / 2;
            line[4 * x + 0] = uchar(std::clamp(r + jitter(random), 0, 255));
            line[4 * x + 1] = uchar(std::clamp(g + jitter(random), 0, 255));
            line[4 * x + 2] = uchar(std::clamp(b + jitter(random), 0, 255));
            // Alpha 128 gives half transparency when asked for; in RGBX the fourth byte must still
            // be 255.
            line[4 * x + 3] = withAlpha ? uchar(128) : uchar(255);
        }
    }
    return image;
}

QImage solid(int width, int height, QColor colour)
{
    // ARGB32 keeps alpha, so a translucent fill survives into the PNG case.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// format is a Qt writer's name, or "progressive jpeg" for a JPEG written in several scans.
QByteArray encoded(const QImage &image, const char *format, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // "progressive jpeg" is not a Qt format name; it selects the jpeg writer with progressive
    // scans switched on.
    const bool progressive = std::string(format) == "progressive jpeg";
    QImageWriter writer(&buffer, progressive ? "jpeg" : format);
    writer.setProgressiveScanWrite(progressive);
    writer.setQuality(quality);
    // A failed write is reported, but the empty bytes are still returned, so the test goes on and
    // fails on its own checks.
    if (!writer.write(image))
        ADD_FAILURE() << "could not write a " << format << " test picture: "
                      << writer.errorString().toStdString();
    return bytes;
}

QImage decodedWebp(const QByteArray &webp)
{
    // QBuffer needs a non-const array to attach to, hence the copy.
    QByteArray copy = webp;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "webp");
    QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << reader.errorString().toStdString();
    // Converted to RGBA8888 so callers read channels in one known layout, whatever the reader
    // returned.
    return image.convertToFormat(QImage::Format_RGBA8888);
}

bool isWebp(const QByteArray &bytes)
{
    // A RIFF container has "RIFF", four size bytes, then the form type at offset 8, so 12 bytes
    // are the least that can hold "WEBP".
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

// The message compression refuses the bytes with (UTF-8), or nothing when it succeeds.
std::optional<std::string> refusal(QByteArrayView bytes,
                                   qsizetype maxOutputBytes = ProductImageService::kMaxOutputBytes)
{
    // Only FormatError is caught; any other exception escapes and fails the test through gtest.
    try {
        (void)ProductImageService::compressNow(bytes, maxOutputBytes);
        return std::nullopt;
    } catch (const FormatError &error) {
        return error.message().toStdString();
    }
}

quint32 crc32(QByteArrayView data)
{
    // Bitwise CRC-32 as PNG chunks use it: start with all ones, shift right with the reflected
    // polynomial 0xEDB88320, invert at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Offset of the first PNG chunk of the given type (its length field), or -1.
qsizetype pngChunk(const QByteArray &png, const char *type)
{
    // Chunks start right after the 8-byte PNG signature.
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        if (png.mid(pos + 4, 4) == type)
            return pos;
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so the next one
        // starts 12 + length bytes on; an IHDR of length 13 spans 25 bytes.
        pos += 12 + qsizetype(length);
    }
    return -1;
}

// Recomputes a chunk's CRC after its bytes were edited, so the decoder sees a chunk that passes
// its check and has to fail on the content itself.
void refreshPngCrc(QByteArray &png, qsizetype chunk)
{
    const quint32 length = qFromBigEndian<quint32>(png.constData() + chunk);
    // The CRC covers the type and the data, not the length field, and is stored right after the
    // data.
    const quint32 crc = crc32(QByteArrayView(png).sliced(chunk + 4, 4 + qsizetype(length)));
    qToBigEndian(crc, png.data() + chunk + 8 + qsizetype(length));
}

// Offset just past the start-of-scan segment of a JPEG: where its entropy-coded data begins.
qsizetype jpegScanData(const QByteArray &jpeg)
{
    // Skips the two-byte start-of-image marker.
    qsizetype pos = 2;
    // Walks marker segments, each FF, a marker byte and a big-endian length that counts its own
    // two bytes but not the marker; stops at the first byte that is not FF.
    while (pos + 4 <= jpeg.size() && quint8(jpeg[pos]) == 0xFF) {
        const quint8 marker = quint8(jpeg[pos + 1]);
        const int length = qFromBigEndian<quint16>(jpeg.constData() + pos + 2);
        // An APP0 segment of length 16 at position 2 puts the next marker at 2 + 2 + 16 = 20.
        pos += 2 + length;
        // 0xDA is start of scan; its header length has already been added, so pos is where the
        // coded data begins.
        if (marker == 0xDA)
            return pos;
    }
    return -1;
}

qsizetype jpegFrameHeader(const QByteArray &jpeg)
{
    // FF C0 marks a baseline frame header and FF C2 a progressive one; callers find the height 5
    // bytes and the width 7 bytes past it.
    const qsizetype pos = jpeg.indexOf("\xFF\xC0");
    return pos >= 0 ? pos : jpeg.indexOf("\xFF\xC2");
}

QByteArray randomBytes(qsizetype count, unsigned seed)
{
    std::mt19937 random(seed);
    // Every byte is written below, so no fill is needed.
    QByteArray bytes(count, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Resample: pictures of a few pixels whose expected values are worked out by hand.

struct ResampleCase
{
    // Shown by gtest as the case's name.
    std::string name;
    QSize sourceSize;
    std::vector<Pixel> source; // row by row
    QSize targetSize;
    // Also row by row, targetSize.width() * targetSize.height() entries.
    std::vector<Pixel> expected;
};

// Lets gtest name a failing case instead of dumping its bytes.
void PrintTo(const ResampleCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds an RGBA8888 picture from row-major pixels at index y * width + x, so for width 2 pixel
// (1, 1) is entry 3.
QImage pictureOf(QSize size, const std::vector<Pixel> &pixels)
{
    QImage image(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            for (int c = 0; c < 4; ++c)
                line[4 * x + c] = uchar(pixels[size_t(y * size.width() + x)][size_t(c)]);
        }
    }
    return image;
}

// Reads four bytes per pixel in memory order, which gives red, green, blue, alpha for RGBA8888,
// the format the test also checks.
std::vector<Pixel> pixelsOf(const QImage &image)
{
    std::vector<Pixel> pixels;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back({line[4 * x], line[4 * x + 1], line[4 * x + 2], line[4 * x + 3]});
    }
    return pixels;
}

class ResampleTest : public ::testing::TestWithParam<ResampleCase>
{
};

TEST_P(ResampleTest, GivesTheHandComputedPixels)
{
    const ResampleCase &c = GetParam();
    const QImage result =
        ProductImageService::resample(pictureOf(c.sourceSize, c.source), c.targetSize);
    // ASSERT, so pixelsOf never reads a result of the wrong size.
    ASSERT_EQ(result.size(), c.targetSize);
    EXPECT_EQ(result.format(), QImage::Format_RGBA8888);
    EXPECT_EQ(pixelsOf(result), c.expected);
}

// The cases place each target pixel centre at (d + 0.5) * source / target - 0.5 source pixels,
// blend the nearest neighbours linearly, clamp at the edges and round each channel half up; from
// three columns to two that gives 0.5 * 1.5 - 0.5 = 0.25 and 1.5 * 1.5 - 0.5 = 1.75. Alpha blends
// like any other channel and is not premultiplied: in TwoByTwoToOne (0 + 0 + 255 + 255) / 4 =
// 127.5 becomes 128.
INSTANTIATE_TEST_SUITE_P(
    ProductImage, ResampleTest,
    ::testing::Values(
        // Same size: every position falls on a pixel centre, nothing blends.
        ResampleCase{"SameSizeKeepsPixels",
                     {2, 2},
                     {{1, 2, 3, 4}, {250, 251, 252, 253}, {9, 99, 199, 0}, {17, 34, 51, 68}},
                     {2, 2},
                     {{1, 2, 3, 4}, {250, 251, 252, 253}, {9, 99, 199, 0}, {17, 34, 51, 68}}},
        // x = 0.5: half of each; 15.5 and 147.5 round up, each channel on its own.
        ResampleCase{"HalvesRoundUp",
                     {2, 1},
                     {{10, 20, 30, 40}, {21, 50, 0, 255}},
                     {1, 1},
                     {{16, 35, 15, 148}}},
        // x = 0.5 and 2.5: neighbouring pairs averaged (227.5 rounds up).
        ResampleCase{"HalfWidthAveragesPairs",
                     {4, 1},
                     {{0, 0, 0, 255}, {100, 0, 0, 255}, {200, 0, 0, 255}, {255, 0, 0, 255}},
                     {2, 1},
                     {{50, 0, 0, 255}, {228, 0, 0, 255}}},
        // x = 0.25 (weights 0.75 / 0.25) and 1.75 (0.25 / 0.75); 191.25 -> 191, 7.5 -> 8.
        ResampleCase{"ThreeToTwoColumns",
                     {3, 1},
                     {{0, 255, 7, 255}, {100, 0, 9, 255}, {200, 0, 13, 255}},
                     {2, 1},
                     {{25, 191, 8, 255}, {175, 0, 12, 255}}},
        // Centre of a 2x2 block: the mean of four, 61 / 4 = 15.25 -> 15, 11.75 -> 12.
        ResampleCase{"TwoByTwoToOne",
                     {2, 2},
                     {{0, 1, 255, 0}, {10, 2, 255, 0}, {20, 30, 255, 255}, {31, 14, 255, 255}},
                     {1, 1},
                     {{15, 12, 255, 128}}},
        // Enlarging rows: y = -0.25 clamps to the first row, 0.25, 0.75, then 1.25 clamps to
        // the last; 62.5 -> 63 and 187.5 -> 188 in the blue channel.
        ResampleCase{"EdgesClampWhenEnlarging",
                     {1, 2},
                     {{0, 10, 0, 255}, {200, 30, 250, 255}},
                     {1, 4},
                     {{0, 10, 0, 255}, {50, 15, 63, 255}, {150, 25, 188, 255}, {200, 30, 250, 255}}},
        // Both axes at 0.25 / 1.75. Red worked out row then column, e.g. bottom left:
        // rows 1-2 at x 0.25 give 130 and 242.5, then 130 * 0.25 + 242.5 * 0.75 = 214.375.
        // Green is 255 - red in the source: 215, 155, 40.625 -> 41, 17.1875 -> 17.
        ResampleCase{"ThreeByThreeToTwoByTwo",
                     {3, 3},
                     {{0, 255, 0, 255},
                      {40, 215, 0, 255},
                      {80, 175, 0, 255},
                      {120, 135, 0, 255},
                      {160, 95, 0, 255},
                      {200, 55, 0, 255},
                      {240, 15, 0, 255},
                      {250, 5, 0, 255},
                      {255, 0, 0, 255}},
                     {2, 2},
                     {{40, 215, 0, 255}, {100, 155, 0, 255}, {214, 41, 0, 255}, {238, 17, 0, 255}}}),
    [](const ::testing::TestParamInfo<ResampleCase> &info) { return info.param.name; });

// Uses the same two pixels as HalvesRoundUp, so the expected (16, 35, 15, 148) comes out only if
// red and blue keep their own bytes.
TEST(ProductImageResample, ThirtyTwoBitFormatsKeepTheirLayout)
{
    // The resample blends bytes position by position, so ARGB32 (B, G, R, A in memory) must come
    // back as ARGB32 with each channel still in its place.
    QImage source(2, 1, QImage::Format_ARGB32);
    // setPixel on ARGB32 stores the colour as given, with no premultiplying.
    source.setPixel(0, 0, qRgba(10, 20, 30, 40));
    source.setPixel(1, 0, qRgba(21, 50, 0, 255));
    // The result must keep the source's format, not turn into RGBA8888.
    const QImage result = ProductImageService::resample(source, {1, 1});
    ASSERT_EQ(result.format(), QImage::Format_ARGB32);
    EXPECT_EQ(result.pixel(0, 0), qRgba(16, 35, 15, 148));
}

// ---------------------------------------------------------------------------------------------
// Sizes of the reduction steps.

struct SizeCase
{
    QSize from;
    QSize to;
};

// Above 960 the larger side becomes 960 and the other is scaled by 960 / larger side, rounded half
// away from zero and never below 1; 4000x3000 gives 3000 * 960 / 4000 = 720.
TEST(ProductImageSizes, FirstReductionBringsTheLargerSideTo960)
{
    const std::vector<SizeCase> cases = {
        {{4000, 3000}, {960, 720}},
        {{500, 2000}, {240, 960}},
        {{960, 960}, {960, 960}},   // not above the limit: unchanged
        {{100, 100}, {100, 100}},
        {{961, 960}, {960, 959}},   // 959.0008 -> 959
        {{1920, 5}, {960, 3}},      // 2.5 rounds away from zero
        {{1920, 3}, {960, 2}},      // 1.5 -> 2
        {{5000, 2}, {960, 1}},      // 0.384 clamps to 1
        {{3000, 4001}, {720, 960}}, // 719.82 -> 720
    };
    for (const SizeCase &c : cases) {
        EXPECT_EQ(ProductImageService::firstReductionSize(c.from), c.to)
            << c.from.width() << "x" << c.from.height();
    }
}

// Each side is multiplied by 0.75 and rounded half away from zero, with no limit of its own:
// 960x720 gives 720x540.
TEST(ProductImageSizes, EachStepTakesThreeQuartersRounded)
{
    const std::vector<SizeCase> cases = {
        {{960, 720}, {720, 540}},
        {{540, 405}, {405, 304}}, // 303.75 -> 304
        {{6, 2}, {5, 2}},         // 4.5 -> 5, 1.5 -> 2
        {{214, 161}, {161, 121}}, // 160.5 -> 161, 120.75 -> 121
    };
    for (const SizeCase &c : cases) {
        EXPECT_EQ(ProductImageService::stepSize(c.from), c.to)
            << c.from.width() << "x" << c.from.height();
    }
}

// ---------------------------------------------------------------------------------------------
// Format sniffing: the bytes decide, whatever a file was called.

struct SniffCase
{
    std::string name;
    QByteArray bytes;
    ImageFormat format;
};

// Only leading bytes count: JPEG needs FF D8 FF, PNG the full 8-byte signature, and WebP "RIFF"
// plus "WEBP" at offset 8, so shorter prefixes and other RIFF types stay Unknown.
TEST(ProductImageSniff, RecognisesFormatsFromLeadingBytes)
{
    const std::vector<SniffCase> cases = {
        {"jpeg", QByteArray("\xFF\xD8\xFF\xE0", 4), ImageFormat::Jpeg},
        {"png", QByteArray("\x89PNG\r\n\x1A\n", 8), ImageFormat::Png},
        {"webp", QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), ImageFormat::Webp},
        {"riff wave", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), ImageFormat::Unknown},
        {"gif", QByteArray("GIF89a\x01\0\x01\0", 10), ImageFormat::Unknown},
        {"text", QByteArray("just some notes\n"), ImageFormat::Unknown},
        {"empty", QByteArray(), ImageFormat::Unknown},
        {"two jpeg bytes", QByteArray("\xFF\xD8", 2), ImageFormat::Unknown},
        {"png signature cut", QByteArray("\x89PNG\r\n", 6), ImageFormat::Unknown},
        {"riff too short", QByteArray("RIFF\0\0\0\0WEB", 11), ImageFormat::Unknown},
    };
    for (const SniffCase &c : cases)
        EXPECT_EQ(ProductImageService::sniffFormat(c.bytes), c.format) << c.name;
}

// Checks the writers' real output too; BMP, which the service does not take, must stay Unknown.
TEST(ProductImageSniff, RealPicturesAreRecognised)
{
    const QImage picture = photoLike(16, 16, 4);
    EXPECT_EQ(ProductImageService::sniffFormat(encoded(picture, "jpeg")), ImageFormat::Jpeg);
    EXPECT_EQ(ProductImageService::sniffFormat(encoded(picture, "png")), ImageFormat::Png);
    EXPECT_EQ(ProductImageService::sniffFormat(encoded(picture, "webp")), ImageFormat::Webp);
    EXPECT_EQ(ProductImageService::sniffFormat(encoded(picture, "bmp")), ImageFormat::Unknown);
}

TEST(ProductImageSniff, OtherFormatsAreRefusedWithTheFormatMessage)
{
    // A small GIF, 43 bytes long, whose leading bytes are those of a real GIF, so its refusal
    // cannot come from being short.
    const QByteArray gif("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xFF\xFF\xFF!\xF9\x04\x01\0\0\0\0,\0\0\0\0"
                         "\x01\0\x01\0\0\x02\x02\x44\x01\0;",
                         43);
    const std::vector<std::pair<std::string, QByteArray>> cases = {
        {"gif", gif},
        {"text", QByteArray("name,price\nlamp,120\n")},
        {"bmp", encoded(photoLike(8, 8, 0), "bmp")},
        {"empty", QByteArray()},
    };
    // Empty input gets the same format message, not a size or damage one.
    for (const auto &[name, bytes] : cases)
        EXPECT_EQ(refusal(bytes), std::string("اختر صورة JPG أو PNG أو WebP")) << name;
}

// ---------------------------------------------------------------------------------------------
// Sizes of whole compressions on generated pictures.

struct CompressCase
{
    std::string name;
    QImage picture;
    // A writer name for encoded(), including "progressive jpeg".
    const char *format;
    // Size of the decoded WebP output.
    QSize expected;
};

// 4001x3001 gives 3001 * 960 / 4001 = 720.07, so 720; 2000x1000 becomes 960x480; 1200x1200 becomes
// 960x960; 100x100 and 960x40 are not above the limit and stay as they are.
TEST(ProductImageCompress, ReducesToTheExpectedSize)
{
    const std::vector<CompressCase> cases = {
        {"4000x3000 jpeg", photoLike(4000, 3000, 6), "jpeg", {960, 720}},
        // Sides that do not divide by 2: decoded at full size.
        {"4001x3001 jpeg", photoLike(4001, 3001, 6), "jpeg", {960, 720}},
        {"2000x1000 progressive jpeg", photoLike(2000, 1000, 6), "progressive jpeg", {960, 480}},
        {"500x2000 png", photoLike(500, 2000, 6), "png", {240, 960}},
        {"100x100 webp", photoLike(100, 100, 6), "webp", {100, 100}},
        {"1200x1200 webp", photoLike(1200, 1200, 6), "webp", {960, 960}},
        {"960x40 png", photoLike(960, 40, 6), "png", {960, 40}},
    };
    for (const CompressCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray input = encoded(c.picture, c.format);
        // The input must be within the input limit so the case tests reduction, not the size
        // refusal.
        ASSERT_LE(input.size(), ProductImageService::kMaxInputBytes);
        if (std::string(c.format) == "progressive jpeg") {
            // A progressive frame header FF C2 in the bytes shows the progressive decoding path is
            // the one being tested.
            ASSERT_GE(input.indexOf("\xFF\xC2"), 0) << "not written as a progressive JPEG";
        }
        const QByteArray output = ProductImageService::compressNow(input);
        // Whatever the input format, the output is WebP within the output limit.
        EXPECT_TRUE(isWebp(output));
        EXPECT_LE(output.size(), ProductImageService::kMaxOutputBytes);
        EXPECT_EQ(decodedWebp(output).size(), c.expected);
    }
}

TEST(ProductImageCompress, KeepsColoursAndTransparency)
{
    // Catches swapped channels between decoder, resample and encoder, and lost alpha.
    struct ColourCase
    {
        std::string name;
        QImage picture;
        const char *format;
        QColor expected;
    };
    // Solid colours keep the centre pixel free of edge blending, so a shift beyond lossy coding
    // means swapped channels or lost alpha; the grey case is a one-channel PNG, whose grey must
    // come out as equal red, green and blue.
    const std::vector<ColourCase> cases = {
        {"jpeg orange", solid(1600, 1200, QColor(230, 120, 20)), "jpeg", QColor(230, 120, 20)},
        {"png translucent blue", solid(1300, 700, QColor(20, 60, 200, 128)), "png",
         QColor(20, 60, 200, 128)},
        {"webp green", solid(300, 200, QColor(30, 180, 90)), "webp", QColor(30, 180, 90)},
        {"grey png", solid(1000, 1000, QColor(128, 128, 128)).convertToFormat(QImage::Format_Grayscale8),
         "png", QColor(128, 128, 128)},
    };
    for (const ColourCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage output =
            decodedWebp(ProductImageService::compressNow(encoded(c.picture, c.format, 95)));
        ASSERT_FALSE(output.isNull());
        const QColor centre = output.pixelColor(output.width() / 2, output.height() / 2);
        // A tolerance of 6 leaves room for lossy coding; alpha gets only 2.
        EXPECT_NEAR(centre.red(), c.expected.red(), 6);
        EXPECT_NEAR(centre.green(), c.expected.green(), 6);
        EXPECT_NEAR(centre.blue(), c.expected.blue(), 6);
        EXPECT_NEAR(centre.alpha(), c.expected.alpha(), 2);
    }
}

// A picture of four coloured quarters, quarter by quarter: top start, top end, bottom start, bottom end.
using Quarters = std::array<QColor, 4>;

// Fills each quarter with its colour: (y < halfH ? 0 : 2) + (x < halfW ? 0 : 1) picks 0 top start,
// 1 top end, 2 bottom start, 3 bottom end.
QImage quarters(int width, int height, const Quarters &colours)
{
    // RGB32 carries no alpha, as JPEG has none.
    QImage image(width, height, QImage::Format_RGB32);
    const int halfW = width / 2;
    const int halfH = height / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, colours[size_t((y < halfH ? 0 : 2) + (x < halfW ? 0 : 1))]);
    }
    return image;
}

// The JPEG with an EXIF block carrying only the orientation tag, placed right after the start marker as
// cameras do.
QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    // A TIFF header: "MM" for big-endian, the number 42, then the first directory's offset 8,
    // right after the header.
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);     // big-endian header, first directory at 8
    tiff.append("\x00\x01", 2);                          // one entry
    // EXIF tag 0x0112 is orientation; type 3 is SHORT, and one value fits in the entry itself.
    tiff.append("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // orientation, SHORT, one value
    // A big-endian SHORT fills the first two of the four value bytes, so the orientation goes in
    // the second; values up to 8 fit in it.
    tiff.append(char(0)).append(char(orientation)).append("\x00\x00", 2);
    tiff.append("\x00\x00\x00\x00", 4); // no further directory
    // The APP1 payload starts with "Exif" and two zero bytes, then the TIFF data: 6 + 8 + 2 + 12 +
    // 4 = 32 bytes.
    QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    // A segment length counts its own two bytes but not the FF E1 marker: 32 + 2 = 34.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    // Inserted after the two-byte start-of-image marker, before the encoder's own segments.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

TEST(ProductImageCompress, PhotosArriveUprightWhateverTheirExifOrientation)
{
    const QColor red(220, 30, 30);
    const QColor green(30, 200, 60);
    const QColor blue(30, 60, 220);
    const QColor yellow(240, 220, 30);
    // Upright, every picture is 40 wide and 20 tall: red, green over blue, yellow. Each row gives how the
    // camera stored it for its orientation value.
    struct OrientationCase
    {
        int orientation;
        QSize stored;
        Quarters storedQuarters;
    };
    // Orientations 5 to 8 swap the axes, so their stored pictures are 20 wide and 40 tall;
    // applying each orientation to its stored quarters must give red, green over blue, yellow.
    const std::vector<OrientationCase> cases = {
        {1, {40, 20}, {red, green, blue, yellow}},
        {2, {40, 20}, {green, red, yellow, blue}},
        {3, {40, 20}, {yellow, blue, green, red}},
        {4, {40, 20}, {blue, yellow, red, green}},
        {5, {20, 40}, {red, blue, green, yellow}},
        {6, {20, 40}, {green, yellow, red, blue}},
        {7, {20, 40}, {yellow, green, blue, red}},
        {8, {20, 40}, {blue, red, yellow, green}},
    };
    const Quarters upright = {red, green, blue, yellow};
    for (const OrientationCase &c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const QImage stored = quarters(c.stored.width(), c.stored.height(), c.storedQuarters);
        const QImage output = decodedWebp(
            ProductImageService::compressNow(withExifOrientation(encoded(stored, "jpeg", 95), c.orientation)));
        // Every case must come out 40x20, well below 960, so only the rotation changes the
        // picture.
        ASSERT_EQ(output.size(), QSize(40, 20));
        // Centres of the four 20x10 quarters, away from the borders where JPEG blends the colours.
        const std::array<QPoint, 4> centres = {QPoint(10, 5), QPoint(30, 5), QPoint(10, 15), QPoint(30, 15)};
        for (size_t q = 0; q < 4; ++q) {
            const QColor seen = output.pixelColor(centres[q]);
            // A tolerance of 40 still tells the colours apart: each pair of the four differs by at
            // least 140 in some channel.
            EXPECT_NEAR(seen.red(), upright[q].red(), 40) << "quarter " << q;
            EXPECT_NEAR(seen.green(), upright[q].green(), 40) << "quarter " << q;
            EXPECT_NEAR(seen.blue(), upright[q].blue(), 40) << "quarter " << q;
        }
    }
}

TEST(ProductImageCompress, TurnedPhotoIsReducedOnItsUprightSides)
{
    // A portrait phone photo stored landscape: the reduction must give a portrait 540 x 960.
    const QByteArray jpeg = withExifOrientation(encoded(photoLike(1920, 1080, 6), "jpeg"), 6);
    // Upright the photo is 1080x1920, so 960 / 1920 halves it to 540x960; reducing the stored
    // 1920x1080 first would give 960x540.
    EXPECT_EQ(decodedWebp(ProductImageService::compressNow(jpeg)).size(), QSize(540, 960));
}

TEST(ProductImageCompress, InputSizeLimitIsCheckedBeforeDecoding)
{
    // Trailing bytes after a PNG's last chunk are ignored by the decoder, so the same picture
    // can be brought to exactly the limit.
    QByteArray atLimit = encoded(photoLike(64, 64, 4), "png");
    // Pads with zeros to exactly kMaxInputBytes.
    atLimit.append(ProductImageService::kMaxInputBytes - atLimit.size(), '\0');
    // 10485760 bytes is 10 MiB; the limit itself is accepted.
    ASSERT_EQ(atLimit.size(), 10485760);
    EXPECT_EQ(refusal(atLimit), std::nullopt);

    // One byte more is refused by size, even though the bytes are no picture at all.
    const QByteArray overLimit(10485761, 'x');
    // A non-picture gets the size message rather than the format one, so the size check comes
    // before sniffing.
    EXPECT_EQ(refusal(overLimit), std::string("اختر صورة أصغر من 10 ميجابايت"));
    QByteArray pngOverLimit = atLimit + QByteArray(1, '\0');
    // A real PNG one byte over the limit gets the same refusal.
    EXPECT_EQ(refusal(pngOverLimit), std::string("اختر صورة أصغر من 10 ميجابايت"));
}

TEST(ProductImageCompress, NoisePhotoAboveTheLimitShrinksUntilItFits)
{
    // Strong noise at 960 pixels encodes above 512 KiB at quality 80.
    const QByteArray input = encoded(photoLike(960, 960, 120, false, 11), "png");
    const QByteArray output = ProductImageService::compressNow(input);
    EXPECT_LE(output.size(), 524288);
    const QSize size = decodedWebp(output).size();
    // Which step first fits depends on the encoder, so any of the first three three-quarter steps
    // from 960 is accepted.
    EXPECT_TRUE(size == QSize(720, 720) || size == QSize(540, 540) || size == QSize(405, 405))
        << size.width() << "x" << size.height();
}

TEST(ProductImageCompress, ShrinkingWalksTheThreeQuarterSteps)
{
    // The limit is set just under what each previous result weighed, so every call has to go
    // exactly one step further than the one before.
    const QByteArray input = encoded(photoLike(960, 720, 60, false, 3), "png");
    // 405 * 0.75 = 303.75 gives 304, and 304 * 0.75 = 228; the first result is 960x720 because the
    // input needs no first reduction.
    const std::vector<QSize> steps = {{960, 720}, {720, 540}, {540, 405}, {405, 304}, {304, 228}};
    qsizetype limit = ProductImageService::kMaxOutputBytes;
    for (const QSize &expected : steps) {
        const QByteArray output = ProductImageService::compressNow(input, limit);
        ASSERT_LE(output.size(), limit);
        // ASSERT ends the loop at the first wrong step, since every later limit is taken from this
        // result.
        ASSERT_EQ(decodedWebp(output).size(), expected);
        // One byte under the last result, so the size that produced it can no longer fit.
        limit = output.size() - 1;
    }
}

TEST(ProductImageCompress, RefusesWhenEvenTheSmallestStepIsTooBig)
{
    // 400x300 -> 300x225 -> 225x169 -> 169x127, whose height is at the floor: then refused.
    const QByteArray input = encoded(photoLike(400, 300, 60), "png");
    // 64 bytes is far below what any step of these pictures encodes to, so every step fails until
    // the floor is reached.
    EXPECT_EQ(refusal(input, 64), std::string("تعذر ضغط الصورة للحجم المناسب"));
    // A picture already at the floor is encoded once and refused without any resample.
    EXPECT_EQ(refusal(encoded(photoLike(160, 900, 60), "png"), 64),
              std::string("تعذر ضغط الصورة للحجم المناسب"));
}

// ---------------------------------------------------------------------------------------------
// Damaged pictures: a clear error, never a crash and never a picture of grey or noise.

struct DamagedCase
{
    std::string name;
    QByteArray bytes;
};

// Each case keeps its format's leading bytes so sniffing still recognises it and the refusal has
// to come from decoding; all come from one noisy 120x90 picture.
std::vector<DamagedCase> damagedCases()
{
    const QImage picture = photoLike(120, 90, 30);
    const QByteArray jpeg = encoded(picture, "jpeg");
    const QByteArray png = encoded(picture, "png");
    const QByteArray webp = encoded(picture, "webp");
    std::vector<DamagedCase> cases;

    cases.push_back({"jpeg cut in half", jpeg.left(jpeg.size() / 2)});
    cases.push_back({"jpeg without end marker", jpeg.left(jpeg.size() - 2)});
    // Ends right after the start-of-scan header: every header is present but no coded data.
    cases.push_back({"jpeg header only", jpeg.left(jpegScanData(jpeg))});
    {
        const qsizetype scan = jpegScanData(jpeg);
        // Random bytes replace the coded data while the total size and the end marker FF D9 stay:
        // scan + (size - scan - 2) + 2 = size.
        QByteArray noise = jpeg.left(scan) + randomBytes(jpeg.size() - scan - 2, 1) + "\xFF\xD9";
        cases.push_back({"jpeg random scan data", noise});
    }
    // FF D8 FF passes sniffing although no real segment follows.
    cases.push_back({"jpeg start then random bytes",
                     QByteArray("\xFF\xD8\xFF", 3) + randomBytes(4000, 2)});
    {
        QByteArray huge = jpeg;
        const qsizetype frame = jpegFrameHeader(huge);
        // In a frame header the marker takes 2 bytes, the length 2 and the precision 1, so the
        // height is at +5 and the width at +7.
        qToBigEndian<quint16>(65001, huge.data() + frame + 5); // height
        qToBigEndian<quint16>(65001, huge.data() + frame + 7); // width
        cases.push_back({"jpeg header claiming 65001x65001", huge});
    }

    {
        QByteArray badCrc = png;
        const qsizetype idat = pngChunk(badCrc, "IDAT");
        const quint32 length = qFromBigEndian<quint32>(badCrc.constData() + idat);
        // Flips bits in the first byte of the IDAT CRC, which follows the 8 header bytes and the
        // data.
        badCrc[idat + 8 + qsizetype(length)] = char(badCrc[idat + 8 + qsizetype(length)] ^ 0x5A);
        cases.push_back({"png idat crc wrong", badCrc});
    }
    {
        QByteArray badData = png;
        const qsizetype idat = pngChunk(badData, "IDAT");
        const quint32 length = qFromBigEndian<quint32>(badData.constData() + idat);
        // length - 2 bytes, so together with the 2 zlib header bytes kept at idat + 8 the chunk
        // keeps its size.
        const QByteArray noise = randomBytes(qsizetype(length) - 2, 3);
        badData.replace(idat + 10, noise.size(), noise); // keep the zlib header
        // A fresh CRC lets the chunk pass its check, so inflating or unfiltering the data has to
        // fail instead.
        refreshPngCrc(badData, idat);
        cases.push_back({"png idat random with good crc", badData});
    }
    {
        QByteArray badHeader = png;
        const qsizetype ihdr = pngChunk(badHeader, "IHDR");
        // ihdr + 8 skips the length and type, and width and height take 8 more, so ihdr + 16 is
        // the bit depth.
        badHeader[ihdr + 16] = char(3); // bit depth 3 does not exist
        refreshPngCrc(badHeader, ihdr);
        cases.push_back({"png impossible bit depth", badHeader});
    }
    // Cuts 40 bytes past the IDAT start: its 8 header bytes and 32 bytes of data.
    cases.push_back({"png cut inside idat", png.left(pngChunk(png, "IDAT") + 40)});
    cases.push_back({"png signature then random bytes",
                     QByteArray("\x89PNG\r\n\x1A\n", 8) + randomBytes(3000, 4)});
    {
        QByteArray huge = png;
        const qsizetype ihdr = pngChunk(huge, "IHDR");
        // Width at ihdr + 8 and height at ihdr + 12, both big-endian.
        qToBigEndian<quint32>(100000, huge.data() + ihdr + 8);
        qToBigEndian<quint32>(100000, huge.data() + ihdr + 12);
        refreshPngCrc(huge, ihdr);
        cases.push_back({"png header claiming 100000x100000", huge});
    }

    cases.push_back({"webp cut in half", webp.left(webp.size() / 2)});
    // Only the 12-byte RIFF header, with no chunk after it.
    cases.push_back({"webp container only", webp.left(12)});
    {
        // A RIFF header, a "VP8 " chunk header and 2000 random bytes.
        QByteArray noise = QByteArray("RIFF", 4) + QByteArray(4, '\0') + "WEBPVP8 "
                           + QByteArray(4, '\0') + randomBytes(2000, 5);
        // The RIFF size counts every byte after its first 8.
        qToLittleEndian<quint32>(quint32(noise.size() - 8), noise.data() + 4);
        // The chunk size at offset 16 matches the 2000 random bytes, so the container is
        // consistent and only the VP8 data is wrong.
        qToLittleEndian<quint32>(2000, noise.data() + 16);
        cases.push_back({"webp chunk header then random bytes", noise});
    }
    return cases;
}

TEST(ProductImageDamaged, RaisesTheDecodersError)
{
    for (const DamagedCase &c : damagedCases()) {
        SCOPED_TRACE(c.name);
        // Checks the premise: a case no longer recognised would get the format message instead of
        // a damage one.
        EXPECT_NE(ProductImageService::sniffFormat(c.bytes), ImageFormat::Unknown);
        const std::optional<std::string> message = refusal(c.bytes);
        if (!message) {
            ADD_FAILURE() << "damaged bytes were compressed";
            continue;
        }
        // Damage messages start with an English prefix, unlike the Arabic refusals above.
        EXPECT_TRUE(message->starts_with("Damaged picture: ")) << *message;
    }
}

TEST(ProductImageDamaged, HostileHeaderIsRefusedBeforeDecoding)
{
    for (const DamagedCase &c : damagedCases()) {
        if (c.name.find("claiming") == std::string::npos)
            continue;
        SCOPED_TRACE(c.name);
        // A successful compression becomes "(compressed)", which lacks the expected text, so the
        // case fails with a readable message.
        const std::string message = refusal(c.bytes).value_or("(compressed)");
        // These are refused from the dimensions the header declares, before any pixels are
        // decoded.
        EXPECT_NE(message.find("more than can be decoded"), std::string::npos) << message;
    }
}

// ---------------------------------------------------------------------------------------------
// Running on a worker: results and errors come back to the caller's event loop.

struct Outcome
{
    // Left empty when the compression is refused.
    QByteArray bytes;
    // Left empty when the compression succeeds.
    QString error;
};

// On FormatError the message is kept instead of bytes; done is set last on both paths, so the
// poller sees a complete outcome.
QCoro::Task<> runCompress(QByteArray input, Outcome &outcome, bool &done)
{
    try {
        outcome.bytes = co_await ProductImageService().compress(std::move(input));
    } catch (const FormatError &error) {
        outcome.error = error.message();
    }
    done = true;
}

Outcome compressInEventLoop(QByteArray input)
{
    Outcome outcome;
    bool done = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A sixty-second deadline ends the loop if the task never finishes, so the test fails on done
    // instead of hanging.
    deadline.start(60000);
    // Started before the loop runs, so it may already have finished by the time exec would be
    // called.
    runCompress(std::move(input), outcome, done);
    QTimer poll;
    // done is a plain bool that raises no signal, so a 5 ms timer checks it and quits the loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(5);
    // Enters the loop only if the task has not finished already.
    if (!done)
        loop.exec();
    EXPECT_TRUE(done) << "compression did not finish";
    return outcome;
}

TEST(ProductImageAsync, CompressDeliversBytesOrTheMessage)
{
    const Outcome ok = compressInEventLoop(encoded(photoLike(1500, 500, 6), "jpeg"));
    EXPECT_TRUE(ok.error.isEmpty()) << ok.error.toStdString();
    // 1500x500 becomes 960 wide and 500 * 960 / 1500 = 320 tall.
    EXPECT_EQ(decodedWebp(ok.bytes).size(), QSize(960, 320));

    // Not a picture: refused with the format message and no bytes.
    const Outcome refused = compressInEventLoop(QByteArray("plain text, not a picture"));
    EXPECT_TRUE(refused.bytes.isEmpty());
    EXPECT_EQ(refused.error.toStdString(), "اختر صورة JPG أو PNG أو WebP");
}

TEST(ProductImageAsync, FutureCarriesTheFormatError)
{
    QFuture<QByteArray> future =
        ProductImageService::compressInWorker(QByteArray("\x89PNG\r\n\x1A\n", 8) + "broken");
    try {
        (void)future.result();
        FAIL() << "a damaged picture gave a result";
    } catch (const FormatError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Damaged picture: "))) << error.what();
    }
}

} // namespace
