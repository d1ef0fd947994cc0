#include "core/documents/productimageservice.h"

#include <QBuffer>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <qcoro/qcorofuture.h>

#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace marqen::documents {

namespace {

using FormatError = ProductImageService::FormatError;

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The encoder's balanced effort on its 0 (fast) to 6 (slow) scale.
constexpr int kBalancedMethod = 4;

QString damaged(const QString &detail)
{
    return QStringLiteral("Damaged picture: ") + detail;
}

// Walks the marker segments of a JPEG up to its end-of-image marker. libjpeg only warns about a
// file cut short or about bytes that cannot be entropy-coded data, and hands back a picture with
// grey or garbled rows; a photo like that must be refused instead of stored.
bool jpegStructureIsSound(QByteArrayView bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    qsizetype pos = 2;
    for (;;) {
        if (pos >= n || b[pos] != 0xFF)
            return false;
        while (pos < n && b[pos] == 0xFF) // fill bytes may precede any marker
            ++pos;
        if (pos >= n)
            return false;
        const unsigned char marker = b[pos++];
        if (marker == 0xD9) // end of image
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) // stand-alone markers
            continue;
        if (marker < 0xC0 || marker == 0xD8) // reserved codes, stuffed zero, a second start
            return false;
        if (pos + 2 > n)
            return false;
        const int length = (b[pos] << 8) | b[pos + 1];
        if (length < 2 || pos + length > n)
            return false;
        pos += length;
        if (marker != 0xDA) // not a start of scan: next comes another marker
            continue;
        // Entropy-coded data runs to the next marker; inside it 0xFF is followed only by a
        // stuffed zero, a restart marker or more fill bytes.
        for (;;) {
            const void *ff = std::memchr(b + pos, 0xFF, size_t(n - pos));
            if (!ff)
                return false;
            pos = static_cast<const unsigned char *>(ff) - b;
            if (pos + 1 >= n)
                return false;
            const unsigned char next = b[pos + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                pos += 2;
                continue;
            }
            if (next == 0xFF) {
                ++pos;
                continue;
            }
            break; // a marker: the outer loop checks it
        }
    }
}

[[nodiscard]] bool littleEndian()
{
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian;
}

// Formats the resample and the encoder take as they are: 4 bytes a pixel, not premultiplied.
// The 32-bit ARGB formats lie in memory as B, G, R, A on little-endian machines.
[[nodiscard]] bool isWorkingFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBX8888:
        return true;
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        return littleEndian();
    default:
        return false;
    }
}

struct DecodedPicture
{
    QImage image;
    QSize headerSize; // the picture's own size, before any reduced-scale decoding
};

// Mirror and flip come first, then the quarter turn clockwise, as the EXIF orientations are defined.
QImage upright(QImage image, QImageIOHandler::Transformations orientation)
{
    if (orientation == QImageIOHandler::TransformationNone)
        return image;
    const bool mirror = orientation.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = orientation.testFlag(QImageIOHandler::TransformationFlip);
    if (mirror || flip)
        image = image.mirrored(mirror, flip);
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

DecodedPicture decode(QByteArrayView bytes, ProductImageService::ImageFormat format)
{
    using ImageFormat = ProductImageService::ImageFormat;
    if (format == ImageFormat::Jpeg && !jpegStructureIsSound(bytes))
        throw FormatError(damaged(QStringLiteral("the JPEG data is cut short or corrupt")));

    QByteArray raw = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray formatName = format == ImageFormat::Jpeg  ? QByteArrayLiteral("jpeg")
                                  : format == ImageFormat::Png ? QByteArrayLiteral("png")
                                                               : QByteArrayLiteral("webp");
    QImageReader reader(&buffer, formatName);
    reader.setAutoDetectImageFormat(false);
    // The orientation is applied by hand after the size checks, which speak of the stored sides.
    reader.setAutoTransform(false);
    const QImageIOHandler::Transformations orientation = reader.transformation();

    const QSize headerSize = reader.size();
    if (!headerSize.isValid() || headerSize.isEmpty())
        throw FormatError(damaged(reader.errorString()));

    QSize decodeSize = headerSize;
    if (format == ImageFormat::Jpeg) {
        // libjpeg can decode straight at 1/2, 1/4 or 1/8 scale. Qt asks it for exactly the
        // requested size (and scales nothing itself) only when the sides divide evenly, so only
        // those factors are used; the result must still be at least the first reduction's size.
        const QSize target = ProductImageService::firstReductionSize(headerSize);
        for (const int k : {8, 4, 2}) {
            if (headerSize.width() % k == 0 && headerSize.height() % k == 0
                && headerSize.width() / k >= target.width()
                && headerSize.height() / k >= target.height()) {
                decodeSize = headerSize / k;
                reader.setScaledSize(decodeSize);
                break;
            }
        }
    }
    if (qint64(decodeSize.width()) * decodeSize.height() > ProductImageService::kMaxDecodedPixels) {
        throw FormatError(damaged(QStringLiteral("%1 x %2 pixels is more than can be decoded")
                                      .arg(headerSize.width())
                                      .arg(headerSize.height())));
    }

    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw FormatError(damaged(reader.errorString()));
    if (image.size() != decodeSize) {
        throw FormatError(damaged(QStringLiteral("decoded %1 x %2 pixels, expected %3 x %4")
                                      .arg(image.width())
                                      .arg(image.height())
                                      .arg(decodeSize.width())
                                      .arg(decodeSize.height())));
    }
    if (!isWorkingFormat(image.format()))
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull())
        throw FormatError(damaged(QStringLiteral("out of memory while converting the picture")));
    // Phones store a portrait photo sideways and say so in its EXIF orientation; shown as stored it would lie on
    // its side in the catalogue.
    image = upright(std::move(image), orientation);
    if (image.isNull())
        throw FormatError(damaged(QStringLiteral("out of memory while turning the picture upright")));
    const bool quarterTurn = orientation.testFlag(QImageIOHandler::TransformationRotate90);
    return {std::move(image), quarterTurn ? headerSize.transposed() : headerSize};
}

QByteArray encodeWebp(const QImage &image, int quality)
{
    WebPConfig config;
    if (!WebPConfigInit(&config))
        throw FormatError(QStringLiteral("WebP encoder version mismatch"));
    config.quality = float(quality);
    config.method = kBalancedMethod;

    WebPPicture picture;
    if (!WebPPictureInit(&picture))
        throw FormatError(QStringLiteral("WebP encoder version mismatch"));
    std::unique_ptr<WebPPicture, decltype(&WebPPictureFree)> pictureGuard(&picture, WebPPictureFree);
    picture.use_argb = 0;
    picture.width = image.width();
    picture.height = image.height();

    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    std::unique_ptr<WebPMemoryWriter, decltype(&WebPMemoryWriterClear)> writerGuard(
        &writer, WebPMemoryWriterClear);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;

    const uint8_t *bits = image.constBits();
    const int stride = int(image.bytesPerLine());
    int imported = 0;
    switch (image.format()) {
    case QImage::Format_RGBA8888:
        imported = WebPPictureImportRGBA(&picture, bits, stride);
        break;
    case QImage::Format_RGBX8888:
        imported = WebPPictureImportRGBX(&picture, bits, stride);
        break;
    case QImage::Format_ARGB32:
        imported = WebPPictureImportBGRA(&picture, bits, stride);
        break;
    case QImage::Format_RGB32:
        imported = WebPPictureImportBGRX(&picture, bits, stride);
        break;
    default:
        break;
    }
    if (!imported)
        throw FormatError(QStringLiteral("WebP encoding failed: the picture could not be imported"));
    if (!WebPEncode(&config, &picture)) {
        throw FormatError(
            QStringLiteral("WebP encoding failed with error %1").arg(int(picture.error_code)));
    }
    return QByteArray(reinterpret_cast<const char *>(writer.mem), qsizetype(writer.size));
}

// Rounds n / d half up for the sums of the resample, n below 2^64 / 256 and d below 2^28, with
// a multiplication by the reciprocal: exact because the error of m stays below 1 / d there.
struct RoundingDivider
{
    explicit RoundingDivider(std::uint64_t d)
        : divisor(d), half(d / 2), reciprocal(d < (1ULL << 28) ? ~std::uint64_t(0) / d + 1 : 0)
    {
    }

    [[nodiscard]] std::uint64_t operator()(std::uint64_t n) const
    {
        n += half;
        if (reciprocal == 0)
            return n / divisor;
        return std::uint64_t((static_cast<unsigned __int128>(n) * reciprocal) >> 64);
    }

    std::uint64_t divisor;
    std::uint64_t half;
    std::uint64_t reciprocal;
};

// One axis of the resample: for target index t the two source indices and the weight of the
// second, as a numerator over 2 * target. Exact rational arithmetic, so no rounding drifts.
struct AxisTaps
{
    std::vector<int> first;
    std::vector<int> second;
    std::vector<std::int64_t> weight;
};

AxisTaps axisTaps(int source, int target)
{
    AxisTaps taps;
    taps.first.resize(size_t(target));
    taps.second.resize(size_t(target));
    taps.weight.resize(size_t(target));
    const std::int64_t denominator = 2LL * target;
    for (int t = 0; t < target; ++t) {
        // position = ((t + 0.5) * source / target - 0.5) = numerator / denominator
        const std::int64_t numerator = (2LL * t + 1) * source - target;
        std::int64_t floor = numerator / denominator;
        if (numerator % denominator != 0 && numerator < 0)
            --floor;
        const std::int64_t p0 = std::clamp<std::int64_t>(floor, 0, source - 1);
        const std::int64_t p1 = std::clamp<std::int64_t>(p0 + 1, 0, source - 1);
        taps.first[size_t(t)] = int(p0);
        taps.second[size_t(t)] = int(p1);
        taps.weight[size_t(t)] = std::clamp<std::int64_t>(numerator - p0 * denominator, 0, denominator);
    }
    return taps;
}

} // namespace

ProductImageService::FormatError::FormatError(const QString &message)
    : m_utf8(message.toUtf8())
{
}

const char *ProductImageService::FormatError::what() const noexcept
{
    return m_utf8.constData();
}

QString ProductImageService::FormatError::message() const
{
    return QString::fromUtf8(m_utf8);
}

void ProductImageService::FormatError::raise() const
{
    throw *this;
}

ProductImageService::FormatError *ProductImageService::FormatError::clone() const
{
    return new FormatError(*this);
}

QString ProductImageService::tooLargeInputMessage()
{
    return QStringLiteral("اختر صورة أصغر من 10 ميجابايت");
}

QString ProductImageService::unsupportedFormatMessage()
{
    return QStringLiteral("اختر صورة JPG أو PNG أو WebP");
}

QString ProductImageService::cannotFitMessage()
{
    return QStringLiteral("تعذر ضغط الصورة للحجم المناسب");
}

QCoro::Task<QByteArray> ProductImageService::compress(QByteArray bytes) const
{
    co_return co_await compressInWorker(std::move(bytes));
}

QFuture<QByteArray> ProductImageService::compressInWorker(QByteArray bytes)
{
    return QtConcurrent::run([bytes = std::move(bytes)]() -> QByteArray {
        try {
            return compressNow(bytes);
        } catch (const FormatError &) {
            throw;
        } catch (const std::exception &error) {
            throw FormatError(QString::fromLocal8Bit(error.what()));
        }
    });
}

QByteArray ProductImageService::compressNow(QByteArrayView bytes, qsizetype maxOutputBytes)
{
    if (bytes.size() > kMaxInputBytes)
        throw FormatError(tooLargeInputMessage());
    const ImageFormat format = sniffFormat(bytes);
    if (format == ImageFormat::Unknown)
        throw FormatError(unsupportedFormatMessage());

    QImage picture;
    {
        DecodedPicture decoded = decode(bytes, format);
        const QSize target = firstReductionSize(decoded.headerSize);
        picture = decoded.image.size() == target ? std::move(decoded.image)
                                                 : resample(decoded.image, target);
    } // the full decoded picture is released here

    QByteArray encoded = encodeWebp(picture, kFirstQuality);
    while (encoded.size() > maxOutputBytes) {
        if (picture.width() <= kFloorSide || picture.height() <= kFloorSide)
            throw FormatError(cannotFitMessage());
        picture = resample(picture, stepSize(picture.size()));
        encoded = encodeWebp(picture, kStepQuality);
    }
    return encoded;
}

ProductImageService::ImageFormat ProductImageService::sniffFormat(QByteArrayView bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return ImageFormat::Jpeg;
    if (n >= 8 && std::memcmp(b, kPngSignature, 8) == 0)
        return ImageFormat::Png;
    if (n >= 12 && std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WEBP", 4) == 0)
        return ImageFormat::Webp;
    return ImageFormat::Unknown;
}

QImage ProductImageService::resample(const QImage &source, QSize target)
{
    if (source.isNull() || target.isEmpty())
        return {};
    QImage image = source;
    if (!isWorkingFormat(image.format())) {
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_RGBA8888
                                                : QImage::Format_RGBX8888);
    }
    const int w = target.width();
    const int h = target.height();
    QImage result(target, image.format());
    if (result.isNull())
        return {};

    const AxisTaps columns = axisTaps(image.width(), w);
    const AxisTaps rows = axisTaps(image.height(), h);
    const std::uint64_t dx = 2ULL * std::uint64_t(w);
    const std::uint64_t dy = 2ULL * std::uint64_t(h);
    const RoundingDivider divide(dx * dy);

    // Per column: byte offsets of the two taps and their horizontal weights.
    std::vector<int> offset0(static_cast<size_t>(w));
    std::vector<int> offset1(static_cast<size_t>(w));
    for (int j = 0; j < w; ++j) {
        offset0[size_t(j)] = columns.first[size_t(j)] * 4;
        offset1[size_t(j)] = columns.second[size_t(j)] * 4;
    }

    for (int i = 0; i < h; ++i) {
        const uchar *row0 = image.constScanLine(rows.first[size_t(i)]);
        const uchar *row1 = image.constScanLine(rows.second[size_t(i)]);
        const std::uint64_t wy1 = std::uint64_t(rows.weight[size_t(i)]);
        const std::uint64_t wy0 = dy - wy1;
        uchar *out = result.scanLine(i);
        for (int j = 0; j < w; ++j) {
            const std::uint64_t wx1 = std::uint64_t(columns.weight[size_t(j)]);
            const std::uint64_t wx0 = dx - wx1;
            const std::uint64_t w00 = wx0 * wy0;
            const std::uint64_t w01 = wx1 * wy0;
            const std::uint64_t w10 = wx0 * wy1;
            const std::uint64_t w11 = wx1 * wy1;
            const uchar *p00 = row0 + offset0[size_t(j)];
            const uchar *p01 = row0 + offset1[size_t(j)];
            const uchar *p10 = row1 + offset0[size_t(j)];
            const uchar *p11 = row1 + offset1[size_t(j)];
            for (int c = 0; c < 4; ++c) {
                const std::uint64_t sum = p00[c] * w00 + p01[c] * w01 + p10[c] * w10 + p11[c] * w11;
                // A weighted mean of bytes: never above 255.
                out[4 * j + c] = uchar(divide(sum));
            }
        }
    }
    return result;
}

QSize ProductImageService::firstReductionSize(QSize decoded)
{
    const qint64 width = decoded.width();
    const qint64 height = decoded.height();
    if (width <= kFirstReductionSide && height <= kFirstReductionSide)
        return decoded;
    const qint64 larger = std::max(width, height);
    // side * 960 / larger, rounded half up (all values positive), in whole numbers.
    const auto scaled = [larger](qint64 side) {
        const qint64 rounded = (2 * side * kFirstReductionSide + larger) / (2 * larger);
        return int(std::clamp<qint64>(rounded, 1, kFirstReductionSide));
    };
    return {scaled(width), scaled(height)};
}

QSize ProductImageService::stepSize(QSize current)
{
    // 0.75 * side rounded half up = (3 * side + 2) / 4 in whole numbers.
    const auto scaled = [](int side) { return std::max(1, int((3LL * side + 2) / 4)); };
    return {scaled(current.width()), scaled(current.height())};
}

} // namespace marqen::documents
