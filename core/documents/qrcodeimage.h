#pragma once

#include <QImage>
#include <QString>

namespace marqen::documents {

// The QR code of a text (a device link) as a black-on-white picture.
class QrCodeImage
{
public:
    // Each module drawn as `moduleSize` pixels square, with the standard quiet zone of 4 modules; a null image
    // when the text does not fit in a QR code.
    [[nodiscard]] static QImage encode(const QString &text, int moduleSize = 8);
};

} // namespace marqen::documents
