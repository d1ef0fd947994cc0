// Older-layout product photos: kept apart from the parser so that one builds with Qt Core alone.
#include "core/backup/backupimportplan.h"

#include "core/documents/productimageservice.h"
#include "core/base/errors.h"

#include <QByteArray>
#include <QFuture>

#include <exception>
#include <utility>
#include <vector>

namespace marqen::backup {

void BackupImportPlan::prepareLegacyImages()
{
    if (!m_legacy)
        return;
    const QString failed = QStringLiteral("تعذر تحويل صورة منتج قديم. الملف الأصلي لم يتغير ولم يُستورد أي سجل.");
    // Converted first and written afterwards, so a failure leaves the plan as it was.
    std::vector<std::pair<std::size_t, std::string>> converted;
    for (const LegacyConversion::Image &image : m_legacyImages) {
        const auto comma = image.dataUrl.find(',');
        if (comma == std::string::npos)
            throw FormatError(failed);
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(image.dataUrl.substr(comma + 1)),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            throw FormatError(failed);
        QByteArray webp;
        try {
            QFuture<QByteArray> work = documents::ProductImageService::compressInWorker(decoded.decoded);
            webp = work.result();
        } catch (const std::exception &) {
            throw FormatError(failed);
        }
        converted.emplace_back(image.row, webp.toBase64().toStdString());
    }
    for (auto &[row, base64] : converted)
        m_document.tables()["catalog_products"][row]["image_webp"] = std::move(base64);
    m_legacyImages.clear();
    std::erase_if(m_notes, [](const QString &note) { return note.contains(QStringLiteral("تحويلها إلى WebP لم يكتمل")); });
}

} // namespace marqen::backup
