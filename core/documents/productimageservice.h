#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QException>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

namespace marqen::documents {

// Turns the bytes of a picked product photo (JPEG, PNG or WebP) into WebP bytes small enough to
// travel inside every cloud snapshot and backup. Only bytes go in and out, so the work can run on
// a worker thread without sharing anything else with the caller.
class ProductImageService final
{
public:
    enum class ImageFormat { Unknown, Jpeg, Png, Webp };

    // Carries either one of the three user-facing texts or, for damaged bytes, the decoder's own
    // account of what went wrong. Derives from QException so it crosses a QFuture unchanged.
    class FormatError final : public QException
    {
    public:
        explicit FormatError(const QString &message);

        [[nodiscard]] const char *what() const noexcept override;
        [[nodiscard]] QString message() const;
        void raise() const override;
        [[nodiscard]] FormatError *clone() const override;

    private:
        QByteArray m_utf8;
    };

    static constexpr qsizetype kMaxInputBytes = 10485760;
    static constexpr qsizetype kMaxOutputBytes = 524288;
    static constexpr int kFirstReductionSide = 960;
    static constexpr int kFloorSide = 160;
    static constexpr int kFirstQuality = 80;
    static constexpr int kStepQuality = 72;
    // Largest picture decoded at full size, 4 bytes a pixel (128 MiB). Checked against the
    // header before any pixel memory is allocated. JPEGs whose sides allow it are decoded at
    // 1/2, 1/4 or 1/8 scale instead, which keeps big camera photos far below this.
    static constexpr qint64 kMaxDecodedPixels = 32LL * 1024 * 1024;

    [[nodiscard]] static QString tooLargeInputMessage();
    [[nodiscard]] static QString unsupportedFormatMessage();
    [[nodiscard]] static QString cannotFitMessage();

    // Compresses on a pool thread; the task resolves to the WebP bytes or throws FormatError.
    [[nodiscard]] QCoro::Task<QByteArray> compress(QByteArray bytes) const;
    // The same work as a future, for callers that are not coroutines.
    [[nodiscard]] static QFuture<QByteArray> compressInWorker(QByteArray bytes);

    // The whole compression on the calling thread. maxOutputBytes is the size the result must
    // fit; it is a parameter only so the shrinking loop can be exercised with small pictures.
    [[nodiscard]] static QByteArray compressNow(QByteArrayView bytes,
                                                qsizetype maxOutputBytes = kMaxOutputBytes);

    // Recognises the format from the leading bytes alone; the file name plays no part.
    [[nodiscard]] static ImageFormat sniffFormat(QByteArrayView bytes);

    // Bilinear resample with pixel centres aligned. Works channel by channel on any picture of
    // 4 bytes a pixel that is not premultiplied; the result has the source's format.
    [[nodiscard]] static QImage resample(const QImage &source, QSize target);

    // Size after the first reduction: the larger side brought to 960 when either side exceeds it.
    [[nodiscard]] static QSize firstReductionSize(QSize decoded);
    // Size of one further shrinking step: 0.75 of each side, rounded half away from zero.
    [[nodiscard]] static QSize stepSize(QSize current);
};

} // namespace marqen::documents
