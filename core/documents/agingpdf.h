#pragma once

#include "core/documents/pdfservice.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace marqen::documents {

// The aging of overdue dues as an A4 document in Arabic, right to left: per customer the overdue amounts 1–30,
// 31–60, 61–90 and over 90 days late with their total, then the totals; the table continues over as many pages as
// it needs, its header repeated, with "page / pages" at the foot of every page. Amounts in minor units.
class AgingPdf
{
public:
    struct Row
    {
        QString customer;
        std::array<std::int64_t, 4> buckets{};
        std::int64_t total = 0;
    };

    explicit AgingPdf(DocumentAssets assets);

    // `shopName` heads the document when not empty. Throws StateError when the font or the writer fails.
    [[nodiscard]] QByteArray generate(const QString &shopName, const QDate &at, const std::vector<Row> &rows,
                                      const Row &totals) const;

private:
    DocumentAssets m_assets;
};

} // namespace marqen::documents
