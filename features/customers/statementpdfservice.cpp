/*
 * Builds a customer's account statement as a paginated A4 PDF in Arabic or English. generate
 * queues paragraphs, spaces and table rows as Items in reading order. StatementLayout::render then
 * places them on pages in a first pass that measures every item. A second pass paints them, adding
 * each page's "page / pages" footer once the page count is known. Table rows keep only a line
 * index and are turned into cells from the statement on demand, in the language's column order,
 * and all measuring uses the same PdfCanvas layout that drawing uses.
 */
#include "features/customers/statementpdfservice.h"

#include "core/documents/pdfcanvas.h"
#include "core/base/bilingualtext.h"
#include "core/base/moneyutils.h"

#include <QPageSize>

#include <algorithm>
#include <array>
#include <vector>

namespace marqen::customers {

namespace {

using documents::PdfCanvas;
using Style = PdfCanvas::Style;
using base::MoneyUtils;

// Page margin on every side and padding inside each table cell, in the canvas's units; kBorder is
// the width of each cell's outline.
constexpr qreal kMargin = 24;
constexpr qreal kCellPadding = 4;
constexpr qreal kBorder = 0.5;
constexpr int kColumns = 6;
const QString kDash = QStringLiteral("—");
// clang-format off
constexpr base::BilingualText kWords[] = {
    {"title", "كشف حساب العميل", "Customer account statement"},
    {"period", "الفترة: ", "Period: "},
    {"until", " إلى ", " to "},
    {"opening", "رصيد أول الفترة: ", "Opening balance: "},
    {"debit", "إجمالي المدين: ", "Total debit: "},
    {"credit", "    إجمالي الدائن: ", "    Total credit: "},
    {"closing", "رصيد آخر الفترة: ", "Closing balance: "},
    {"in_favour", "رصيد لصالح العميل", "Balance in the customer's favour"},
    {"currency", " ج.م", " EGP"},
    {"col_date", "التاريخ", "Date"},
    {"col_description", "البيان", "Description"},
    {"col_reference", "المرجع", "Reference"},
    {"col_debit", "مدين", "Debit"},
    {"col_credit", "دائن", "Credit"},
    {"col_balance", "الرصيد", "Balance"},
};
// clang-format on

// The statement's words; the figures are the same in both languages.
struct StatementWords
{
    explicit StatementWords(bool inArabic)
        : arabic(inArabic)
    {
    }

    // Declared before the word members, so it is already set when their initialisers call word();
    // placing it after them would read it before it is initialised.
    bool arabic;
    QString title = word("title");
    QString period = word("period");
    QString until = word("until");
    QString opening = word("opening");
    QString debit = word("debit");
    QString credit = word("credit");
    QString closing = word("closing");
    QString inFavour = word("in_favour");
    QString currency = word("currency");
    // In the statement's order: date, description, reference, debit, credit, balance.
    std::array<QString, 6> columns{word("col_date"), word("col_description"), word("col_reference"),
                                   word("col_debit"), word("col_credit"), word("col_balance")};

private:
    [[nodiscard]] QString word(const char *key) const
    {
        return base::bilingualText(kWords, QLatin1String(key), arabic);
    }
};
const QColor kClosingGreen(0x2E, 0x7D, 0x32);

// Columns as the table lays them out from the left edge: balance, credit, debit, reference, description, date;
// read from the right they come in the statement's order. Shares of the content width.
constexpr std::array<qreal, kColumns> kColumnShares{0.16, 0.135, 0.135, 0.32, 0.13, 0.12};
using Row = std::array<QString, kColumns>;

// Formats a minor-unit amount without a currency symbol, passed through PdfCanvas::leftToRight;
// callers append words.currency where a currency is shown.
QString amount(std::int64_t minor)
{
    return PdfCanvas::leftToRight(MoneyUtils::formatMinorNoSymbol(minor));
}

QString date(const QDateTime &when)
{
    // Day and month without leading zeros and a four-digit year, taken from the QDateTime's own
    // date.
    return when.date().toString(QStringLiteral("d/M/yyyy"));
}

// The cells in the table's order from the left edge: right to left in Arabic (balance first), left to right in
// English (date first).
Row ordered(Row statementOrder, bool arabic)
{
    // Reversing the statement order puts balance at the left edge for right-to-left reading.
    if (arabic)
        std::reverse(statementOrder.begin(), statementOrder.end());
    return statementOrder;
}

Row lineRow(const StatementLine &line, bool arabic)
{
    // A positive amount is a debit and a negative one a credit shown as its absolute value, so
    // -1500 puts amount(1500) in credit and a dash in debit; zero gives two dashes.
    const StatementMovement &m = line.movement;
    // A correction carries its reason after its label.
    const QString description =
        m.notes && !m.notes->isEmpty() ? m.description + QStringLiteral(" — ") + *m.notes : m.description;
    return ordered({date(m.occurredAt), description, m.reference, m.amountMinor > 0 ? amount(m.amountMinor) : kDash,
                    m.amountMinor < 0 ? amount(-m.amountMinor) : kDash, amount(line.balanceMinor)},
                   arabic);
}

// One thing that flows down the pages: a paragraph, a table row or a vertical space.
struct Item
{
    enum class Kind { Paragraph, Row, Space };
    Kind kind = Kind::Space;
    QString text;
    Style style;
    std::int64_t line = -1; // index into the statement's lines; -1 with kind Row: the header row
    qreal space = 0;
};

class StatementLayout
{
public:
    StatementLayout(PdfCanvas &canvas, const AccountStatement &statement, const StatementWords &words)
        : m_canvas(canvas), m_statement(statement), m_words(words)
    {
        // The footer's height is measured on a sample "1 / 1" label, and the body must end 6 above
        // the footer's top.
        const QSizeF page = canvas.pageSize();
        m_left = kMargin;
        m_width = page.width() - 2 * kMargin;
        m_footerTop = page.height() - kMargin - canvas.layout(QStringLiteral("1 / 1"), footerStyle(), m_width).height();
        m_bottom = m_footerTop - 6;
        qreal x = m_left;
        for (int c = 0; c < kColumns; ++c) {
            m_columnLeft[size_t(c)] = x;
            // English mirrors the Arabic columns: the same widths in the reading order.
            m_columnWidth[size_t(c)] = m_width * kColumnShares[size_t(words.arabic ? c : kColumns - 1 - c)];
            x += m_columnWidth[size_t(c)];
        }
        // The last column takes whatever is left up to the right edge, so rounding in the products
        // cannot leave a gap or overrun it.
        m_columnWidth[kColumns - 1] = m_left + m_width - m_columnLeft[kColumns - 1];
    }

    void add(Item item) { m_items.push_back(std::move(item)); }

    // Places every item on its page, then paints the pages with their footers.
    void render()
    {
        // First pass: decides each item's page and its height on that page, without drawing
        // anything.
        std::vector<int> pageOf(m_items.size(), 0);
        std::vector<qreal> heights(m_items.size(), 0);
        int page = 0;
        qreal y = kMargin;
        const qreal headerHeight = rowHeight(headerRow());
        for (size_t i = 0; i < m_items.size(); ++i) {
            const Item &item = m_items[i];
            heights[i] = height(item);
            const bool bodyRow = item.kind == Item::Kind::Row && item.line >= 0;
            // A space at the top of a page takes no height.
            if (item.kind == Item::Kind::Space && y == kMargin) {
                heights[i] = 0; // no space at the top of a page
            } else if (y + heights[i] > m_bottom && y > kMargin) {
                ++page;
                // A body row that starts a page is placed below a repeated header; a space carried
                // over collapses to zero height.
                y = kMargin + (bodyRow ? headerHeight : 0);
                if (item.kind == Item::Kind::Space)
                    heights[i] = 0;
            }
            pageOf[i] = page;
            y += heights[i];
        }
        const int pages = page + 1;

        y = kMargin;
        page = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            // Second pass: reaching an item of a later page gives the finished page its footer,
            // then starts a new page and redraws the header for a body row, matching the room
            // reserved in the first pass.
            if (pageOf[i] != page) {
                footer(page, pages);
                m_canvas.newPage();
                page = pageOf[i];
                y = kMargin;
                if (m_items[i].kind == Item::Kind::Row && m_items[i].line >= 0)
                    y += drawRow(headerRow(), y, true);
            }
            const Item &item = m_items[i];
            switch (item.kind) {
            case Item::Kind::Paragraph:
                m_canvas.draw(m_canvas.layout(item.text, item.style, m_width), {m_left, y});
                break;
            case Item::Kind::Row:
                drawRow(item.line < 0 ? headerRow() : lineRow(m_statement.lines()[size_t(item.line)], m_words.arabic),
                        y, item.line < 0);
                break;
            case Item::Kind::Space:
                break;
            }
            // Advances by the first pass's height, so drawing follows the pagination exactly.
            y += heights[i];
        }
        // The last page's footer, which the loop never reaches.
        footer(page, pages);
    }

    [[nodiscard]] Style text(qreal size = 11, bool bold = false, QColor color = Qt::black) const
    {
        // Arabic text is right to left and right aligned, English left to right and left aligned.
        return m_words.arabic ? Style{size, bold, color, Qt::RightToLeft, Qt::AlignRight, 0}
                              : Style{size, bold, color, Qt::LeftToRight, Qt::AlignLeft, 0};
    }

private:
    // Centred and always left to right, so a label such as "2 / 5" reads the same in both
    // languages.
    [[nodiscard]] static Style footerStyle() { return Style{9, false, Qt::black, Qt::LeftToRight, Qt::AlignHCenter, 1}; }
    [[nodiscard]] Style cellStyle(bool header) const
    {
        // Header cells are 10 bold, body cells 9 regular.
        Style style = text(header ? 10.0 : 9.0, header);
        return style;
    }

    [[nodiscard]] Row headerRow() const { return ordered(m_words.columns, m_words.arabic); }

    [[nodiscard]] qreal height(const Item &item) const
    {
        switch (item.kind) {
        case Item::Kind::Paragraph:
            return m_canvas.layout(item.text, item.style, m_width).height();
        case Item::Kind::Row:
            // A row is rebuilt from the statement each time it is measured, exactly as when it is
            // drawn, so the two passes agree.
            return rowHeight(item.line < 0 ? headerRow() : lineRow(m_statement.lines()[size_t(item.line)], m_words.arabic),
                             item.line < 0);
        case Item::Kind::Space:
            return item.space;
        }
        return 0;
    }

    [[nodiscard]] qreal rowHeight(const Row &cells, bool header = true) const
    {
        // The tallest wrapped cell sets the row's height, plus padding above and below; each
        // cell's text width is its column less the padding on both sides.
        qreal height = 0;
        for (size_t c = 0; c < kColumns; ++c)
            height = std::max(height,
                              m_canvas.layout(cells[c], cellStyle(header), m_columnWidth[c] - 2 * kCellPadding).height());
        return height + 2 * kCellPadding;
    }

    qreal drawRow(const Row &cells, qreal y, bool header)
    {
        // Each cell is laid out once and reused for drawing, so the returned height equals what
        // rowHeight gives for the same cells.
        std::array<PdfCanvas::Text, kColumns> blocks;
        qreal height = 0;
        for (size_t c = 0; c < kColumns; ++c) {
            blocks[c] = m_canvas.layout(cells[c], cellStyle(header), m_columnWidth[c] - 2 * kCellPadding);
            height = std::max(height, blocks[c].height());
        }
        height += 2 * kCellPadding;
        for (size_t c = 0; c < kColumns; ++c) {
            // Every cell is outlined at the full row height, so neighbouring cells line up even
            // when one wraps further.
            m_canvas.strokeRect(QRectF(m_columnLeft[c], y, m_columnWidth[c], height), Qt::black, kBorder);
            m_canvas.draw(blocks[c], {m_columnLeft[c] + kCellPadding, y + kCellPadding});
        }
        return height;
    }

    void footer(int page, int pages)
    {
        // Page indexes are zero-based, so the first of three pages shows "1 / 3".
        const QString text = QStringLiteral("%1 / %2").arg(page + 1).arg(pages);
        m_canvas.draw(m_canvas.layout(text, footerStyle(), m_width), {m_left, m_footerTop});
    }

    PdfCanvas &m_canvas;
    const AccountStatement &m_statement;
    const StatementWords &m_words;
    std::vector<Item> m_items;
    qreal m_left = 0;
    qreal m_width = 0;
    qreal m_bottom = 0;
    qreal m_footerTop = 0;
    std::array<qreal, kColumns> m_columnLeft{};
    std::array<qreal, kColumns> m_columnWidth{};
};

Item paragraph(QString text, Style style)
{
    return Item{Item::Kind::Paragraph, std::move(text), style, -1, 0};
}

Item space(qreal points)
{
    return Item{Item::Kind::Space, QString(), Style{}, -1, points};
}

// A line of -1 makes the header row; any other value indexes the statement's lines.
Item row(std::int64_t line)
{
    return Item{Item::Kind::Row, QString(), Style{}, line, 0};
}

} // namespace

StatementPdfService::StatementPdfService(documents::DocumentAssets assets) : m_assets(std::move(assets)) {}

QByteArray StatementPdfService::generate(const QString &customerName, const std::optional<QString> &phone,
                                         const AccountStatement &statement, bool forPrinting, bool arabic) const
{
    (void)forPrinting; // the same document either way
    const StatementWords words(arabic);
    // Fonts are loaded first, and the returned family is given to the canvas.
    const QString family = PdfCanvas::loadFont(m_assets.regularFont, m_assets.boldFont);
    PdfCanvas canvas(QPageSize(QPageSize::A4), family, words.title);
    StatementLayout layout(canvas, statement, words);

    // Items are only queued here; render decides their pages.
    layout.add(paragraph(words.title, layout.text(20, true)));
    layout.add(paragraph(customerName + QStringLiteral("  ") + phone.value_or(QString()), layout.text()));
    layout.add(paragraph(words.period + date(statement.from()) + words.until + date(statement.to()), layout.text()));
    layout.add(space(16));
    layout.add(paragraph(words.opening + amount(statement.openingMinor()) + words.currency, layout.text()));
    layout.add(space(8));
    // The header row is queued once, then one row per line; render repeats the header on later
    // pages.
    layout.add(row(-1));
    for (size_t i = 0; i < statement.lines().size(); ++i)
        layout.add(row(std::int64_t(i)));
    layout.add(space(14));
    layout.add(paragraph(words.debit + amount(statement.debitMinor()) + words.currency + words.credit +
                             amount(statement.creditMinor()) + words.currency,
                         layout.text()));
    layout.add(paragraph(words.closing + amount(statement.closingMinor()) + words.currency,
                         layout.text(11, true, kClosingGreen)));
    // A negative closing balance is in the customer's favour, and the document says so below the
    // closing line.
    if (statement.closingMinor() < 0)
        layout.add(paragraph(words.inFavour, layout.text()));
    layout.render();
    return canvas.finish();
}

} // namespace marqen::customers
