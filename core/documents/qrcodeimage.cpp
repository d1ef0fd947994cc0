/*
 * Encodes the text's UTF-8 bytes with libqrencode at error-correction level M. Each dark module is
 * painted as a square of black pixels on a white grayscale picture with a four-module white
 * border. An empty text, a module size below 1, or a text the encoder rejects gives a null image.
 */
#include "core/documents/qrcodeimage.h"

#include <qrencode.h>

#include <memory>

namespace marqen::documents {

QImage QrCodeImage::encode(const QString &text, int moduleSize)
{
    const QByteArray utf8 = text.toUtf8();
    if (utf8.isEmpty() || moduleSize < 1)
        return {};
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    constexpr int quietZone = 4;
    // With a 21-module code and moduleSize 8, the side is (21 + 2 * 4) * 8 = 232 pixels.
    const int modules = code->width + 2 * quietZone;
    QImage image(modules * moduleSize, modules * moduleSize, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of each cell marks a dark module; light cells keep the white
            // fill.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < moduleSize; ++dy) {
                uchar *line = image.scanLine((y + quietZone) * moduleSize + dy);
                for (int dx = 0; dx < moduleSize; ++dx)
                    line[(x + quietZone) * moduleSize + dx] = 0;
            }
        }
    }
    return image;
}

} // namespace marqen::documents
