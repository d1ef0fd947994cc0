// Older-layout product photos: kept apart from the parser so that one builds with Qt Core alone.
#include "core/backup/backupimportplan.h"

#include "core/documents/productimageservice.h"
#include "core/base/errors.h"

#include <QByteArray>
#include <QFuture>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <utility>
#include <vector>

namespace marqen::backup {

namespace {

QString conversionFailed()
{
    return QStringLiteral("تعذر تحويل صورة منتج قديم. الملف الأصلي لم يتغير ولم يُستورد أي سجل.");
}

// The photo bytes of an old data URL (the text after its first comma, Base64).
QByteArray photoBytes(const std::string &dataUrl)
{
    const auto comma = dataUrl.find(',');
    if (comma == std::string::npos)
        throw FormatError(conversionFailed());
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(dataUrl.substr(comma + 1)),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        throw FormatError(conversionFailed());
    return decoded.decoded;
}

} // namespace

void BackupImportPlan::storeLegacyImages(std::vector<std::pair<std::size_t, std::string>> converted)
{
    for (auto &[row, base64] : converted)
        m_document.tables()["catalog_products"][row]["image_webp"] = std::move(base64);
    m_legacyImages.clear();
    std::erase_if(m_notes, [](const QString &note) { return note.contains(QStringLiteral("تحويلها إلى WebP لم يكتمل")); });
}

void BackupImportPlan::prepareLegacyImages()
{
    if (!m_legacy)
        return;
    // Converted first and written afterwards, so a failure leaves the plan as it was.
    std::vector<std::pair<std::size_t, std::string>> converted;
    for (const LegacyConversion::Image &image : m_legacyImages) {
        const QByteArray bytes = photoBytes(image.dataUrl);
        QByteArray webp;
        try {
            QFuture<QByteArray> work = documents::ProductImageService::compressInWorker(bytes);
            webp = work.result();
        } catch (const std::exception &) {
            throw FormatError(conversionFailed());
        }
        converted.emplace_back(image.row, webp.toBase64().toStdString());
    }
    storeLegacyImages(std::move(converted));
}

QCoro::Task<> BackupImportPlan::prepareLegacyImagesAsync(std::function<void(int converted, int total)> progress)
{
    if (!m_legacy)
        co_return;
    const int total = int(m_legacyImages.size());
    if (progress)
        progress(0, total);
    std::vector<std::pair<std::size_t, std::string>> converted;
    for (const LegacyConversion::Image &image : m_legacyImages) {
        const QByteArray bytes = photoBytes(image.dataUrl);
        QByteArray webp;
        try {
            // Bytes in, bytes out: the worker shares nothing with the event loop, which stays free meanwhile.
            QFuture<QByteArray> work = documents::ProductImageService::compressInWorker(bytes);
            webp = co_await work;
        } catch (const std::exception &) {
            throw FormatError(conversionFailed());
        }
        converted.emplace_back(image.row, webp.toBase64().toStdString());
        if (progress)
            progress(int(converted.size()), total);
    }
    storeLegacyImages(std::move(converted));
}

} // namespace marqen::backup
