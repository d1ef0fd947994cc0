/*
 * Renders invoices to a single PDF page, either A4 or a paper roll, and routes finished PDFs to a
 * printer or the share sheet. generateInvoicePdf loads the fonts, business profile and logo, then
 * renderInvoice drives InvoiceLayout. InvoiceLayout keeps a running vertical position and draws
 * header, divider, void mark, logo, contact lines, customer, item table, totals and notes from top
 * to bottom. The table tries smaller and denser styles until it fits above the space reserved for
 * totals and notes, and reports when it had to. A crowded A4 invoice is rendered a second time in
 * compact mode. printDocument prints straight to a stored printer that is still installed,
 * otherwise it opens the dialog and shares the PDF when the user chose to save it instead.
 */
#include "core/documents/pdfservice.h"

#include "core/documents/documentprinter.h"
#include "core/documents/documentsharer.h"
#include "core/documents/pdfcanvas.h"
#include "core/documents/receiptpdf.h"
#include "core/ledger/lineamount.h"
#include "core/settings/settingsstore.h"
#include "core/base/bilingualtext.h"
#include "core/base/errors.h"
#include "core/base/moneyutils.h"

#include <QImage>
#include <QPageSize>

#include <algorithm>
#include <array>
#include <cmath>

namespace marqen::documents {

namespace {

using base::MoneyUtils;
using Style = PdfCanvas::Style;

// 72 points per inch over 25.4 mm per inch: 20 mm is about 56.7 points.
constexpr qreal kPointsPerMm = 72.0 / 25.4;
// In points: padding inside a table cell, cell border width, and the side of the square logo box.
constexpr qreal kCellPadding = 6;
constexpr qreal kBorder = 0.75;
constexpr qreal kLogoBox = 48;
// Printed when the business profile has no name.
const QString kDefaultName = QStringLiteral("Marqen");

// By use: the business name, the rule under the header and the net total use the teal shades. The
// greys fill the table header and draw the totals divider. Green marks the discount line, red the
// void mark, and the dark grey the cell borders.
const QColor kDarkTeal(0x00, 0x69, 0x5C);
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kDarkestTeal(0x00, 0x4D, 0x40);
const QColor kHeaderGrey(0xF5, 0xF5, 0xF5);
const QColor kDividerGrey(0xBD, 0xBD, 0xBD);
const QColor kDiscountGreen(0x38, 0x8E, 0x3C);
const QColor kVoidRed(0xC6, 0x28, 0x28);
const QColor kBorderColour(0x61, 0x61, 0x61);

// clang-format off
constexpr base::BilingualText kWords[] = {
    {"number", "فاتورة رقم ", "Invoice #"},
    {"date", "التاريخ: ", "Date: "},
    {"status", "الحالة: ", "Status: "},
    {"bill_to", "العميل:", "Bill To:"},
    // Short words: on a 58 mm strip a figure's column is narrow.
    {"col_description", "البيان", "Description"},
    {"col_quantity", "كمية", "Qty"},
    {"col_price", "السعر", "Unit Price"},
    {"col_total", "المبلغ", "Total"},
    {"subtotal", "الإجمالي: ", "Subtotal: "},
    {"discount", "الخصم: - ", "Discount: - "},
    {"net", "الصافي: ", "Total Net: "},
    {"notes", "ملاحظات:", "Notes:"},
    {"currency", "ج.م", "EGP"},
    {"omitted", "… بنود لم تُطبع: %1", "… lines not printed: %1"},
    // A stored status as printed.
    {"status_posted", "مرحّلة", "POSTED"},
    {"status_draft", "مسودة", "DRAFT"},
    {"status_voided", "ملغاة", "VOIDED"},
    {"status_preview", "معاينة", "PREVIEW"},
};
// clang-format on

// The invoice's words in the documents' language; the figures are the same in both.
struct InvoiceWords
{
    // Members are initialised in declaration order, and `arabic` is declared first, so every
    // word() below already sees the language.
    explicit InvoiceWords(bool inArabic)
        : arabic(inArabic)
    {
    }

    bool arabic;
    // Each label is looked up once, when the object is built.
    QString number = word("number");
    QString date = word("date");
    QString status = word("status");
    QString billTo = word("bill_to");
    std::array<QString, 4> columns{word("col_description"), word("col_quantity"), word("col_price"),
                                   word("col_total")};
    QString subtotal = word("subtotal");
    QString discount = word("discount");
    QString net = word("net");
    QString notes = word("notes");
    QString currency = word("currency");
    QString omitted = word("omitted");

    // The status as printed: its name in the table, else the stored word (upper case in English).
    [[nodiscard]] QString statusText(const QString &stored) const
    {
        // Stored "posted" looks up "status_posted". A status missing from the table prints as
        // stored in Arabic and upper-cased in English, so "archived" becomes "ARCHIVED".
        return base::findBilingualText(kWords, QStringLiteral("status_") + stored, arabic)
            .value_or(arabic ? stored : stored.toUpper());
    }

private:
    [[nodiscard]] QString word(const char *key) const
    {
        return base::bilingualText(kWords, QLatin1String(key), arabic);
    }
};

// A hidden logo gives a null image, which the layout skips. Stored logo bytes that do not decode
// throw ArgumentError. Otherwise the bundled logo file is used, and a missing one throws
// StateError.
QImage loadLogo(const settings::BusinessProfile &profile, const DocumentAssets &assets)
{
    if (!profile.showLogo())
        return {};
    if (const auto bytes = profile.logoBytes()) {
        QImage image = QImage::fromData(*bytes);
        if (image.isNull())
            throw ArgumentError(QStringLiteral("Invalid business logo"));
        return image;
    }
    QImage image(assets.logo);
    if (image.isNull())
        throw StateError(QStringLiteral("Logo not available: %1").arg(assets.logo));
    return image;
}

// One page laid out top to bottom inside the content rectangle.
class InvoiceLayout
{
public:
    using Row = std::array<QString, 4>;

    // `compact`: a long invoice on A4, laid out tighter so that more of its lines fit.
    InvoiceLayout(PdfCanvas &canvas, QRectF content, qreal baseSize, const InvoiceWords &words, bool compact)
        : m_canvas(canvas), m_content(content), m_base(baseSize), m_y(content.top()), m_words(words), m_compact(compact)
    {
    }

    // The start group (business name, then invoice number) is pinned to the right edge. The end
    // group (date, then status) is pinned to the left.
    void header(const QString &businessName, const QString &number, const QString &date, const QString &status)
    {
        // Positional fields: size, bold, colour, direction, alignment, maxLines. Each header block
        // is cut after two lines.
        const Style nameStyle{20, true, kDarkTeal, Qt::RightToLeft, Qt::AlignRight, 2};
        const Style numberStyle{14, true, Qt::black, Qt::RightToLeft, Qt::AlignRight, 2};
        const Style endStyle{m_base, false, Qt::black, m_words.arabic ? Qt::RightToLeft : Qt::LeftToRight, Qt::AlignLeft,
                             2};
        // In Arabic, the number and date are wrapped left to right so their digits and separators
        // keep their order inside the right-to-left line.
        const QString numberText =
            m_words.arabic ? m_words.number + PdfCanvas::leftToRight(number) : m_words.number + number;
        const QString dateText = m_words.arabic ? m_words.date + PdfCanvas::leftToRight(date) : m_words.date + date;
        const QString statusText = m_words.status + status;

        const qreal width = m_content.width();
        const qreal gap = 12;
        // The end group's width is its wider line, but never more than the content.
        const qreal endWidth = std::min(
            width, std::max(m_canvas.naturalWidth(dateText, endStyle), m_canvas.naturalWidth(statusText, endStyle)));
        const qreal startWidth = std::max(m_canvas.naturalWidth(businessName, nameStyle),
                                          m_canvas.naturalWidth(numberText, numberStyle));
        // Side by side when both groups fit at their own widths; otherwise the end group goes under the start.
        const bool sideBySide = startWidth + gap + endWidth <= width;
        // Example: content 500, start 300, end 150, gap 12. 462 ≤ 500, so they sit side by side,
        // and the start box is 500 − 150 − 12 = 338.
        const qreal startBox = sideBySide ? width - endWidth - gap : width;

        const auto name = m_canvas.layout(businessName, nameStyle, startBox);
        const auto numberBlock = m_canvas.layout(numberText, numberStyle, startBox);
        const qreal startLeft = m_content.right() - startBox;
        m_canvas.draw(name, {startLeft, m_y});
        m_canvas.draw(numberBlock, {startLeft, m_y + name.height() + 4});
        const qreal startHeight = name.height() + 4 + numberBlock.height();

        // Stacked, the end group starts 4 points below the start group and spans the full width.
        const qreal endTop = sideBySide ? m_y : m_y + startHeight + 4;
        const qreal endBox = sideBySide ? endWidth : width;
        const auto dateBlock = m_canvas.layout(dateText, endStyle, endBox);
        const auto statusBlock = m_canvas.layout(statusText, endStyle, endBox);
        m_canvas.draw(dateBlock, {m_content.left(), endTop});
        m_canvas.draw(statusBlock, {m_content.left(), endTop + dateBlock.height()});
        const qreal endBottom = endTop + dateBlock.height() + statusBlock.height();
        // The layout continues below whichever group ends lower.
        m_y = std::max(m_y + startHeight, endBottom);
    }

    void divider()
    {
        // Compact mode uses 4 + 1.5 + 6 points in total, against 8 + 1.5 + 12 otherwise.
        m_y += m_compact ? 4 : 8;
        m_canvas.horizontalLine(m_content.left(), m_content.right(), m_y, kTeal, 1.5);
        m_y += 1.5 + (m_compact ? 6 : 12);
    }

    void logo(const QImage &image)
    {
        if (image.isNull())
            return;
        // Compact mode halves the logo box to 24 points.
        const qreal box = m_compact ? kLogoBox / 2 : kLogoBox;
        m_canvas.drawImageFitted(image, QRectF(m_content.right() - box, m_y, box, box), Qt::AlignRight);
        m_y += box + (m_compact ? 3 : 6);
    }

    [[nodiscard]] bool compact() const { return m_compact; }

    // Full content width, advancing by the block's height plus `spaceAfter`.
    void paragraph(const QString &text, const Style &style, qreal spaceAfter)
    {
        const auto block = m_canvas.layout(text, style, m_content.width());
        m_canvas.draw(block, {m_content.left(), m_y});
        m_y += block.height() + spaceAfter;
    }

    // Base size, right to left and right aligned, cut after two lines unless told otherwise.
    [[nodiscard]] Style body(bool bold = false, int maxLines = 2) const
    {
        return Style{m_base, bold, Qt::black, Qt::RightToLeft, Qt::AlignRight, maxLines};
    }

    // Heights the totals and the first line of the notes need below the table.
    [[nodiscard]] qreal reserveBelowTable(const std::vector<std::pair<QString, Style>> &totals,
                                          const std::optional<QString> &notes) const
    {
        // These amounts must match what table(), totals() and notes() actually add below the
        // table: the gap after the table, each totals line, then the notes gap and one notes line.
        qreal height = (m_compact ? 8 : 16) + totalsHeight(totals);
        if (notes)
            height += (m_compact ? 8 : 24) + m_canvas.layout(*notes, notesStyle(1), m_content.width()).height();
        return height;
    }

    // The lines as a table. When they do not all fit above the totals, their text shrinks a little (down to 8
    // points), then the rows turn dense (tight lines, thin padding) down to 6 points; beyond that the rows that no
    // longer fit give way to one row saying how many were left out.
    void table(const std::vector<ledger::InvoiceItemModel> &items, qreal reserve)
    {
        // Every cell is already text; a line amount that lineAmountMinor cannot give is shown as
        // 0.
        std::vector<Row> rows;
        rows.reserve(items.size());
        for (const auto &item : items) {
            const std::int64_t lineTotal =
                ledger::lineAmountMinor(item.quantity, item.unitPriceMinor, item.discountMinor).value_or(0);
            rows.push_back({item.description, QString::number(item.quantity),
                            base::MoneyUtils::formatMinorNoSymbol(item.unitPriceMinor),
                            base::MoneyUtils::formatMinorNoSymbol(lineTotal)});
        }
        // Rows must end above this line so that the reserved totals and notes still fit.
        const qreal limit = m_content.bottom() - reserve;
        std::vector<TableStyles> tries;
        // Base 10 gives roomy tries at 10, 9.5, 9, 8.5 and 8, then dense tries at 8, 7.5, 7, 6.5
        // and 6. Base 7 gives one roomy try and three dense ones. The 0.01 absorbs rounding in the
        // half-point steps.
        const qreal roomy = std::min<qreal>(m_base, 8);
        for (qreal size = m_base; size >= roomy - 0.01; size -= 0.5)
            tries.push_back({style(size, true, 2), style(size, false, 2), style(size, false, 4), kCellPadding});
        for (qreal size = roomy; size >= 6 - 0.01; size -= 0.5) {
            // Dense: one line for headers and figures, two for descriptions, 1.5-point padding and
            // a 1.2 line-height multiple.
            TableStyles dense{style(size, true, 1), style(size, false, 1), style(size, false, 2), 1.5};
            dense.header.lineHeight = dense.cell.lineHeight = dense.description.lineHeight = 1.2;
            tries.push_back(dense);
        }
        // Each try is measured with its own column widths. Measuring stops once the rows pass the
        // limit, since that try has already failed.
        for (size_t t = 0; t < tries.size(); ++t) {
            const TableStyles &styles = tries[t];
            const std::array<qreal, 4> widths = columnWidths(rows, styles);
            qreal height = rowHeight(headerRow(), widths, styles.header, styles.header, styles.padding);
            for (const Row &row : rows) {
                height += rowHeight(row, widths, styles.description, styles.cell, styles.padding);
                if (m_y + height > limit)
                    break;
            }
            // The first try that fits is drawn. If none fits, the last, smallest one is drawn
            // anyway, and drawTable drops the rows that do not fit. Any try after the first marks
            // the table crowded.
            if (m_y + height <= limit || t + 1 == tries.size()) {
                m_crowded = t > 0;
                drawTable(rows, widths, styles, limit);
                break;
            }
        }
        // This gap is counted in reserveBelowTable.
        m_y += m_compact ? 8 : 16;
    }

    // The table did not fit at its own size: its text shrank, or lines were left out.
    [[nodiscard]] bool crowded() const { return m_crowded; }

    void totals(const std::vector<std::pair<QString, Style>> &lines)
    {
        // The widest non-empty line plus one point sets the block width, so all totals share one
        // left edge.
        qreal blockWidth = 0;
        for (const auto &[text, style] : lines)
            if (!text.isEmpty())
                blockWidth = std::max(blockWidth, m_canvas.naturalWidth(text, style) + 1);
        blockWidth = std::min(blockWidth, m_content.width());
        // At the right edge in English; Arabic mirrors it to the left edge.
        const qreal left = m_words.arabic ? m_content.left() : m_content.right() - blockWidth;
        const qreal right = left + blockWidth;
        for (const auto &[text, style] : lines) {
            if (text.isEmpty()) { // the divider before the net total
                // A divider takes 4 + 1 + 4 = 9 points, the height totalsHeight counts for an
                // empty entry.
                m_y += 4;
                m_canvas.horizontalLine(left, right, m_y, kDividerGrey, 1);
                m_y += 1 + 4;
                continue;
            }
            // Laid out at the block width, so each line keeps its own style's direction and
            // alignment.
            const auto block = m_canvas.layout(text, style, blockWidth);
            m_canvas.draw(block, {left, m_y});
            m_y += block.height();
        }
    }

    void notes(const QString &text)
    {
        m_y += m_compact ? 8 : 24;
        // The notes get as many lines as fit in the rest of the page: 50 points left at 14 per
        // line gives 3. The floor of 1 point only protects the division.
        const qreal oneLine = m_canvas.layout(text, notesStyle(1), m_content.width()).height();
        const int lines = int(std::floor((m_content.bottom() - m_y) / std::max(oneLine, 1.0)));
        // With no room for even one line the notes are left out.
        if (lines < 1)
            return;
        paragraph(text, notesStyle(lines), 0);
    }

    [[nodiscard]] Style notesStyle(int maxLines) const
    {
        // Notes stay at 10 points on every paper size.
        return Style{10, false, Qt::black, Qt::RightToLeft, Qt::AlignRight, maxLines};
    }

private:
    // One size step of the table: styles for the header row, the figure cells and the description
    // cell, plus the cell padding.
    struct TableStyles
    {
        Style header;
        Style cell;
        Style description;
        qreal padding = kCellPadding;
    };

    // Black, right to left and right aligned; only size, weight and line cap vary between tries.
    [[nodiscard]] static Style style(qreal size, bool bold, int maxLines)
    {
        return Style{size, bold, Qt::black, Qt::RightToLeft, Qt::AlignRight, maxLines};
    }

    [[nodiscard]] Row headerRow() const { return m_words.columns; }

    // Figures get their natural width; on a narrow strip a header may wrap between its words. The description
    // takes the rest, at least a quarter of the table, and the figures shrink together when it would get less.
    [[nodiscard]] std::array<qreal, 4> columnWidths(const std::vector<Row> &rows, const TableStyles &styles) const
    {
        // Pass one measures each header whole. Pass two, used only when the description would get
        // under a quarter of the width, measures headers word by word so they may wrap. Each
        // figure column is its widest text plus padding on both sides plus one point, capped at
        // 30% of the width.
        const Row headers = headerRow();
        const qreal width = m_content.width();
        std::array<qreal, 4> widths{};
        for (const bool wrapHeaders : {false, true}) {
            for (size_t c = 1; c < 4; ++c) {
                qreal natural = 0;
                for (const QString &part : wrapHeaders ? headers[c].split(QLatin1Char(' ')) : QStringList{headers[c]})
                    natural = std::max(natural, m_canvas.naturalWidth(part, styles.header));
                for (const auto &row : rows)
                    natural = std::max(natural, m_canvas.naturalWidth(row[c], styles.cell));
                widths[c] = std::min(natural + 2 * styles.padding + 1, width * 0.3);
            }
            if (width - (widths[1] + widths[2] + widths[3]) >= width * 0.25)
                break;
        }
        qreal figures = widths[1] + widths[2] + widths[3];
        // Example: width 140 with figures 40 + 45 + 50 = 135. That leaves 5, under 35, so the
        // figures scale by 105/135 to about 31.1, 35 and 38.9, and the description gets 35.
        if (width - figures < width * 0.25) {
            const qreal scale = width * 0.75 / figures;
            for (size_t c = 1; c < 4; ++c)
                widths[c] *= scale;
            figures = width * 0.75;
        }
        widths[0] = width - figures;
        return widths;
    }

    void drawTable(const std::vector<Row> &rows, const std::array<qreal, 4> &widths, const TableStyles &styles,
                   qreal limit)
    {
        // The count goes in the description column; the figure cells stay empty.
        const auto ellipsisRow = [&](size_t left) {
            return Row{m_words.omitted.arg(left), QString(), QString(), QString()};
        };
        // The header row has a grey background.
        drawRow(headerRow(), widths, styles.header, styles.header, kHeaderGrey, styles.padding);
        for (size_t i = 0; i < rows.size(); ++i) {
            // While more rows follow, each row must leave room for an omission row counting the
            // rest. Example: with 10 rows, row 6 is checked together with "3 omitted"; if that
            // does not fit, "4 omitted" is drawn in its place. The last row needs no such room.
            const qreal ellipsisHeight =
                i + 1 < rows.size()
                    ? rowHeight(ellipsisRow(rows.size() - i - 1), widths, styles.cell, styles.cell, styles.padding)
                    : 0;
            const qreal needed = rowHeight(rows[i], widths, styles.description, styles.cell, styles.padding) +
                                 ellipsisHeight;
            if (m_y + needed > limit) {
                // The page ends here: one row says how many lines were left out.
                drawRow(ellipsisRow(rows.size() - i), widths, styles.cell, styles.cell, QColor(), styles.padding);
                m_crowded = true;
                break;
            }
            drawRow(rows[i], widths, styles.description, styles.cell, QColor(), styles.padding);
        }
    }

    // Must agree with totals(): 9 points per divider, and each text line at its laid-out height at
    // full width.
    [[nodiscard]] qreal totalsHeight(const std::vector<std::pair<QString, Style>> &lines) const
    {
        qreal height = 0;
        for (const auto &[text, style] : lines)
            height += text.isEmpty() ? 9 : m_canvas.layout(text, style, m_content.width()).height();
        return height;
    }

    // The tallest cell plus padding above and below. The description column uses `first`, the
    // other columns `rest`.
    [[nodiscard]] qreal rowHeight(const Row &cells, const std::array<qreal, 4> &widths,
                                  const Style &first, const Style &rest, qreal padding) const
    {
        qreal height = 0;
        for (size_t c = 0; c < 4; ++c) {
            const auto block = m_canvas.layout(cells[c], c == 0 ? first : rest, widths[c] - 2 * padding);
            height = std::max(height, block.height());
        }
        return height + 2 * padding;
    }

    void drawRow(const Row &cells, const std::array<qreal, 4> &widths, const Style &first,
                 const Style &rest, const QColor &background, qreal padding)
    {
        // Laid out the same way as in rowHeight, so drawn rows match the heights measured for
        // them.
        std::array<PdfCanvas::Text, 4> blocks;
        qreal height = 0;
        for (size_t c = 0; c < 4; ++c) {
            blocks[c] = m_canvas.layout(cells[c], c == 0 ? first : rest, widths[c] - 2 * padding);
            height = std::max(height, blocks[c].height());
        }
        height += 2 * padding;
        // Arabic tables read from the right: the description stands at the right edge.
        qreal x = m_words.arabic ? m_content.right() : m_content.left();
        for (size_t c = 0; c < 4; ++c) {
            // In Arabic, x moves left before each cell is drawn; in English it moves right after.
            if (m_words.arabic)
                x -= widths[c];
            const QRectF box(x, m_y, widths[c], height);
            // A default QColor is invalid, which means no fill.
            if (background.isValid())
                m_canvas.fillRect(box, background);
            m_canvas.strokeRect(box, kBorderColour, kBorder);
            m_canvas.draw(blocks[c], {x + padding, m_y + padding});
            if (!m_words.arabic)
                x += widths[c];
        }
        m_y += height;
    }

    PdfCanvas &m_canvas;
    QRectF m_content;
    qreal m_base;
    qreal m_y;
    const InvoiceWords &m_words;
    bool m_compact = false;
    bool m_crowded = false;
};

} // namespace

PdfService::PdfService(settings::SettingsStore &settings, CurrentUser currentUser, std::shared_ptr<DocumentPrinter> printer,
                       std::shared_ptr<DocumentSharer> sharer, DocumentAssets assets)
    : m_settings(settings)
    , m_currentUser(std::move(currentUser))
    , m_printer(std::move(printer))
    , m_sharer(std::move(sharer))
    , m_assets(std::move(assets))
{
}

settings::BusinessProfile PdfService::profile() const
{
    // Reloaded on each call, so settings changed between documents apply to the next one. Without
    // a current-user function, nullopt is passed.
    return settings::BusinessProfile::load(m_settings, m_currentUser ? m_currentUser() : std::nullopt);
}

// A4 is fixed. Any other paper is a roll, 58 mm wide when named "58" and 80 mm otherwise, 180 mm
// long plus 12 mm per line: five lines give 240 mm.
QSizeF PdfService::pageSizeMillimetres(const QString &paper, qsizetype lineCount)
{
    if (paper == u"A4")
        return {210, 297};
    const qreal width = paper == u"58" ? 58 : 80;
    return {width, 12.0 * qreal(lineCount) + 180};
}

QByteArray PdfService::generateInvoicePdf(const ledger::InvoiceModel &invoice, const std::optional<QString> &customerName,
                                          const std::vector<ledger::InvoiceItemModel> &items) const
{
    // Fonts are loaded first, so a missing face throws before the profile or logo is read.
    const QString family = PdfCanvas::loadFont(m_assets.regularFont, m_assets.boldFont);
    const settings::BusinessProfile businessProfile = profile();
    const QImage logo = loadLogo(businessProfile, m_assets);
    bool crowded = false;
    // The first pass is never compact; `crowded` receives whether the table had to shrink.
    QByteArray bytes = renderInvoice(family, businessProfile, logo, invoice, customerName, items, false, crowded);
    // A long A4 invoice is laid out again, tighter, so that more of its lines fit on the one page.
    if (crowded && businessProfile.paper() == u"A4")
        bytes = renderInvoice(family, businessProfile, logo, invoice, customerName, items, true, crowded);
    // The second, compact render replaces the first.
    return bytes;
}

QByteArray PdfService::renderInvoice(const QString &family, const settings::BusinessProfile &businessProfile,
                                     const QImage &logo, const ledger::InvoiceModel &invoice,
                                     const std::optional<QString> &customerName,
                                     const std::vector<ledger::InvoiceItemModel> &items, bool compact, bool &crowded)
{

    const QString paper = businessProfile.paper();
    const bool a4 = paper == u"A4";
    const QSizeF millimetres = pageSizeMillimetres(paper, qsizetype(items.size()));
    // A roll is a custom size named by its width; ExactMatch keeps Qt from snapping it to a
    // standard size.
    const QPageSize pageSize = a4 ? QPageSize(QPageSize::A4)
                                  : QPageSize(millimetres, QPageSize::Millimeter, QStringLiteral("Roll %1 mm").arg(paper == u"58" ? 58 : 80),
                                              QPageSize::ExactMatch);
    // A4 margins are about 56.7 points, roll margins about 11.3. The extra 24-point inset applies
    // only to non-compact A4.
    const qreal margin = a4 ? 20 * kPointsPerMm : 4 * kPointsPerMm;
    const qreal padding = a4 && !compact ? 24 : 0;
    // Base text size: 10 on A4, 8 on an 80 mm roll, 7 on a 58 mm roll.
    const qreal baseSize = a4 ? 10 : (paper == u"58" ? 7 : 8);

    PdfCanvas canvas(pageSize, family, QStringLiteral("Invoice ") + invoice.displayNumber());
    const QSizeF page = canvas.pageSize();
    // A4 is about 595 × 842 points, so the content is about 434 points wide normally and 482 when
    // compact.
    const QRectF content(margin + padding, margin + padding, page.width() - 2 * (margin + padding),
                         page.height() - 2 * (margin + padding));
    const InvoiceWords words(businessProfile.arabicDocuments());
    InvoiceLayout layout(canvas, content, baseSize, words, compact);

    // The date is always yyyy-MM-dd; the status goes through the word table.
    layout.header(businessProfile.name().value_or(kDefaultName), invoice.displayNumber(),
                  invoice.invoiceDate().date().toString(QStringLiteral("yyyy-MM-dd")), words.statusText(invoice.status));
    layout.divider();
    // A voided invoice says so before anything else: it charges nothing.
    if (invoice.isVoided())
        layout.paragraph(PdfCanvas::leftToRight(QStringLiteral("VOIDED")) + QStringLiteral(" — ملغاة"),
                         Style{baseSize + 6, true, kVoidRed, Qt::RightToLeft, Qt::AlignHCenter, 1}, 10);
    // The logo follows the divider, and the void mark when there is one.
    layout.logo(logo);
    const QString phone = businessProfile.phone();
    const QString address = businessProfile.address();
    // In compact mode, when both exist, address and phone share one line. Otherwise the phone gets
    // up to two lines and the address up to three.
    if (compact && !phone.isEmpty() && !address.isEmpty()) {
        layout.paragraph(address + QStringLiteral("  ·  ") + PdfCanvas::leftToRight(phone), layout.body(false, 1), 2);
    } else {
        if (!phone.isEmpty())
            layout.paragraph(PdfCanvas::leftToRight(phone), layout.body(), 2); // digits in their written order
        if (!address.isEmpty())
            layout.paragraph(address, layout.body(false, 3), 2);
    }
    // English labels are kept left to right inside the right-to-left lines; Arabic ones read with their line.
    const auto label = [&](const QString &text) { return words.arabic ? text : PdfCanvas::leftToRight(text); };
    // In Arabic an amount reads as one left-to-right unit ("1,234.50 ج.م"), as on the screens.
    const auto amount = [&](std::int64_t minor) {
        // The currency word comes from the document language.
        const QString text = base::MoneyUtils::formatMinor(minor, words.currency);
        return words.arabic ? PdfCanvas::leftToRight(text) : text;
    };
    if (customerName)
        layout.paragraph(label(words.billTo) + QLatin1Char(' ') + *customerName, layout.body(true), compact ? 6 : 16);

    // Totals follow the language: right to left and right aligned in Arabic, left to right and
    // left aligned in English.
    const Qt::LayoutDirection totalsDirection = words.arabic ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::Alignment totalsAlignment = words.arabic ? Qt::AlignRight : Qt::AlignLeft;
    const Style plain{baseSize, false, Qt::black, totalsDirection, totalsAlignment, 2};
    std::vector<std::pair<QString, Style>> totals;
    totals.emplace_back(words.subtotal + amount(invoice.totalMinor), plain);
    // The discount line appears only for a positive discount.
    if (invoice.discountMinor > 0) {
        Style discount = plain;
        discount.color = kDiscountGreen;
        totals.emplace_back(words.discount + amount(invoice.discountMinor), discount);
    }
    // An empty string marks the divider for totals() and totalsHeight().
    totals.emplace_back(QString(), plain); // the divider
    totals.emplace_back(words.net + amount(invoice.netMinor()),
                        Style{14, true, kDarkestTeal, totalsDirection, totalsAlignment, 2});

    // Empty notes count as no notes, so neither space nor a label is used for them.
    const std::optional<QString> notes = invoice.notes && !invoice.notes->isEmpty()
                                             ? std::optional(label(words.notes) + QLatin1Char(' ') + *invoice.notes)
                                             : std::nullopt;
    // Manual-amount invoices and invoices without items get no table; the reserve is built from
    // the same totals and notes drawn below.
    if (!invoice.manualAmount && !items.empty())
        layout.table(items, layout.reserveBelowTable(totals, notes));
    layout.totals(totals);
    if (notes)
        layout.notes(*notes);
    // The table sets this flag when it shrank or dropped lines.
    crowded = layout.crowded();
    // Ends the single page and returns the document's bytes.
    return canvas.finish();
}

// Receipts are drawn by ReceiptPdf with the same profile, assets and language.
QByteArray PdfService::generateReceiptPdf(const ReceiptData &receipt) const
{
    const settings::BusinessProfile businessProfile = profile();
    return ReceiptPdf::generate(receipt, businessProfile, m_assets, businessProfile.arabicDocuments());
}

QCoro::Task<PrintOutcome> PdfService::printDocument(QByteArray pdf, QString name)
{
    // The stored printer id comes from the freshly loaded profile; absent or empty means the
    // dialog is used.
    const std::optional<QString> stored = profile().printer();
    QString unavailable;
    if (stored && !stored->isEmpty()) {
        const std::vector<InstalledPrinter> installed = m_printer->installedPrinters();
        // Matched by identifier only. A stored printer that is not installed is named to the
        // dialog instead.
        if (std::any_of(installed.begin(), installed.end(), [&](const InstalledPrinter &p) { return p.id == *stored; })) {
            // One copy, without asking. An exception from printDirect reaches the caller; it does
            // not fall back to the dialog.
            auto printing = m_printer->printDirect(std::move(pdf), std::move(name), *stored, 1);
            co_await std::move(printing);
            co_return PrintOutcome::Printed;
        }
        unavailable = *stored;
    }
    // This local pointer holds the printer for as long as the dialog's task runs.
    std::shared_ptr<DocumentPrinter> printer = m_printer;
    // `pdf` is passed by value here, a copy, so it is still available to share afterwards.
    auto asking = printer->printWithDialog(pdf, name, unavailable);
    const PrintOutcome outcome = co_await std::move(asking);
    if (outcome == PrintOutcome::SaveInstead) {
        // When the user chose to save, the same PDF goes to the share sheet as "<name>.pdf".
        auto sharing = shareDocument(std::move(pdf), name + QStringLiteral(".pdf"));
        co_await std::move(sharing);
    }
    co_return outcome;
}

QCoro::Task<> PdfService::shareDocument(QByteArray pdf, QString fileName)
{
    // Shared with the PDF MIME type and an empty subject.
    auto sharing = m_sharer->share(std::move(pdf), std::move(fileName), kPdfMimeType, QString());
    co_await std::move(sharing);
}

} // namespace marqen::documents
