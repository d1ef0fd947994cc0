/*
 * Lays out the aging report with PdfCanvas, running the same drawing code twice. Table works out
 * the column positions from the page width and kShares, draws each row as bordered cells, and
 * starts a new page with the header repeated when a row would reach the footer. The first pass
 * only counts pages; the second pass prints that count in each "page / pages" footer and returns
 * the bytes.
 */
#include "core/documents/agingpdf.h"

#include "core/base/moneyutils.h"
#include "core/documents/pdfcanvas.h"

namespace marqen::documents {

namespace {

using Style = PdfCanvas::Style;

constexpr qreal kMargin = 24;
constexpr qreal kPadding = 4;
// The shares in kShares add up to 1.0, so the columns fill the width between the margins exactly.
constexpr int kColumns = 6;
// From the left edge: total, over 90, 61–90, 31–60, 1–30, customer; read from the right they come in order.
constexpr std::array<qreal, kColumns> kShares{0.15, 0.14, 0.14, 0.14, 0.14, 0.29};
using Cells = std::array<QString, kColumns>;

// Zero and negative amounts show a dash. Positive amounts are wrapped left-to-right so that their
// digits keep their order inside right-to-left text.
QString amount(std::int64_t minor)
{
    return minor > 0 ? PdfCanvas::leftToRight(base::MoneyUtils::formatMinorNoSymbol(minor)) : QStringLiteral("—");
}

Cells cellsOf(const AgingPdf::Row &row)
{
    // Read from the right, the oldest bucket comes last: buckets[3] (over 90 days) sits next to
    // the total, and buckets[0] (1–30 days) sits next to the customer.
    return {amount(row.total), amount(row.buckets[3]), amount(row.buckets[2]), amount(row.buckets[1]),
            amount(row.buckets[0]), row.customer};
}

Cells header()
{
    return {QStringLiteral("الإجمالي"), QStringLiteral("أكثر من 90 يوم"), QStringLiteral("61–90 يوم"),
            QStringLiteral("31–60 يوم"), QStringLiteral("1–30 يوم"), QStringLiteral("العميل")};
}

Style text(qreal size, bool bold = false)
{
    return Style{size, bold, Qt::black, Qt::RightToLeft, Qt::AlignRight, 0};
}

class Table
{
public:
    // `pages`: the page count to print at the foot of each page (0 while counting).
    Table(PdfCanvas &canvas, int pages)
        : m_canvas(canvas)
        , m_total(pages)
    {
        const QSizeF page = canvas.pageSize();
        m_width = page.width() - 2 * kMargin;
        m_footerTop = page.height() - kMargin - 12;
        qreal x = kMargin;
        // Columns are placed from the left margin, each as wide as its share of the usable width.
        // With a usable width of 500, the total column is 75 wide and the customer column, on the
        // far right, is 145.
        for (std::size_t c = 0; c < kColumns; ++c) {
            m_left[c] = x;
            m_columnWidth[c] = m_width * kShares[c];
            x += m_columnWidth[c];
        }
    }

    qreal paragraph(const QString &line, const Style &style, qreal y)
    {
        const PdfCanvas::Text block = m_canvas.layout(line, style, m_width);
        m_canvas.draw(block, {kMargin, y});
        return block.height();
    }

    // Draws the row at `y`, or on a new page under the header when it does not fit; returns the y after it.
    qreal row(const Cells &cells, qreal y, bool bold)
    {
        std::array<PdfCanvas::Text, kColumns> blocks;
        qreal height = 0;
        for (std::size_t c = 0; c < kColumns; ++c) {
            // Every cell is laid out before anything is drawn, so the row's height is its tallest
            // cell plus the padding above and below.
            blocks[c] = m_canvas.layout(cells[c], text(bold ? 10 : 9, bold), m_columnWidth[c] - 2 * kPadding);
            height = std::max(height, blocks[c].height());
        }
        height += 2 * kPadding;
        // A row moves to a new page only when it would come within 6 of the footer and is not
        // already at the page top. A row taller than a page is therefore drawn where it stands
        // instead of breaking again and again. The repeated header starts at kMargin, so it never
        // triggers another break.
        if (y + height > m_footerTop - 6 && y > kMargin) {
            endPage();
            m_canvas.newPage();
            ++m_pages;
            y = row(header(), kMargin, true);
        }
        for (std::size_t c = 0; c < kColumns; ++c) {
            const QRectF box(m_left[c], y, m_columnWidth[c], height);
            // Bold rows, which are the header and the totals, get a tinted fill under their
            // border.
            if (bold)
                m_canvas.fillRect(box, QColor(0xEE, 0xF4, 0xF1));
            m_canvas.strokeRect(box, Qt::black, 0.5);
            m_canvas.draw(blocks[c], {m_left[c] + kPadding, y + kPadding});
        }
        return y + height;
    }

    // The page counter at the foot of the current page.
    void endPage()
    {
        // During the counting pass m_total is 0, so this footer reads "n / 0". That pass's canvas
        // is thrown away.
        const PdfCanvas::Text block =
            m_canvas.layout(QStringLiteral("%1 / %2").arg(m_pages).arg(m_total),
                            Style{9, false, Qt::black, Qt::LeftToRight, Qt::AlignHCenter, 1}, m_width);
        m_canvas.draw(block, {kMargin, m_footerTop});
    }

    [[nodiscard]] int pages() const { return m_pages; }

private:
    PdfCanvas &m_canvas;
    int m_total = 0;
    qreal m_width = 0;
    qreal m_footerTop = 0;
    std::array<qreal, kColumns> m_left{};
    std::array<qreal, kColumns> m_columnWidth{};
    // Starts at 1 for the first page and rises by one at each break.
    int m_pages = 1;
};

} // namespace

AgingPdf::AgingPdf(DocumentAssets assets)
    : m_assets(std::move(assets))
{
}

QByteArray AgingPdf::generate(const QString &shopName, const QDate &at, const std::vector<Row> &rows,
                              const Row &totals) const
{
    const QString family = PdfCanvas::loadFont(m_assets.regularFont, m_assets.boldFont);
    // The counters at the foot need the page count: the first pass only counts the pages.
    int pages = 0;
    // Both passes draw exactly the same content, so the page breaks fall in the same places and
    // the count from pass 0 matches pass 1.
    for (int pass = 0; pass < 2; ++pass) {
        PdfCanvas canvas(QPageSize(QPageSize::A4), family, QStringLiteral("أعمار المتأخرات"));
        Table table(canvas, pages);
        qreal y = kMargin;
        if (!shopName.trimmed().isEmpty())
            y += table.paragraph(shopName.trimmed(), text(13, true), y);
        y += table.paragraph(QStringLiteral("أعمار المتأخرات"), text(20, true), y);
        y += table.paragraph(QStringLiteral("حتى ") + PdfCanvas::leftToRight(at.toString(QStringLiteral("d/M/yyyy"))),
                             text(11), y);
        y = table.row(header(), y + 12, true);
        for (const Row &r : rows)
            y = table.row(cellsOf(r), y, false);
        // An empty list still gets one bordered row, with the note in the customer column and the
        // other cells blank.
        if (rows.empty())
            y = table.row({QString(), QString(), QString(), QString(), QString(), QStringLiteral("لا توجد مبالغ متأخرة")},
                          y, false);
        // The totals row can itself move to a new page, and endPage then numbers that last page.
        table.row(cellsOf(totals), y, true);
        table.endPage();
        if (pass == 1)
            return canvas.finish();
        pages = table.pages();
    }
    return {};
}

} // namespace marqen::documents
