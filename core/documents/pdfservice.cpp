#include "core/documents/pdfservice.h"

#include "core/documents/documentprinter.h"
#include "core/documents/documentsharer.h"
#include "core/documents/pdfcanvas.h"
#include "core/ledger/lineamount.h"
#include "core/settings/settingsstore.h"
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

constexpr qreal kPointsPerMm = 72.0 / 25.4;
constexpr qreal kCellPadding = 6;
constexpr qreal kBorder = 0.75;
constexpr qreal kLogoBox = 48;
const QString kCurrency = QStringLiteral("EGP");
const QString kDefaultName = QStringLiteral("Marqen");

const QColor kDarkTeal(0x00, 0x69, 0x5C);
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kDarkestTeal(0x00, 0x4D, 0x40);
const QColor kHeaderGrey(0xF5, 0xF5, 0xF5);
const QColor kDividerGrey(0xBD, 0xBD, 0xBD);
const QColor kDiscountGreen(0x38, 0x8E, 0x3C);
const QColor kVoidRed(0xC6, 0x28, 0x28);
const QColor kBorderColour(0x61, 0x61, 0x61);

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

    InvoiceLayout(PdfCanvas &canvas, QRectF content, qreal baseSize)
        : m_canvas(canvas), m_content(content), m_base(baseSize), m_y(content.top())
    {
    }

    void header(const QString &businessName, const QString &number, const QString &date, const QString &status)
    {
        const Style nameStyle{20, true, kDarkTeal, Qt::RightToLeft, Qt::AlignRight, 2};
        const Style numberStyle{14, true, Qt::black, Qt::RightToLeft, Qt::AlignRight, 2};
        const Style endStyle{m_base, false, Qt::black, Qt::LeftToRight, Qt::AlignLeft, 2};
        const QString numberText = QStringLiteral("Invoice #") + number;
        const QString dateText = QStringLiteral("Date: ") + date;
        const QString statusText = QStringLiteral("Status: ") + status;

        const qreal width = m_content.width();
        const qreal gap = 12;
        const qreal endWidth = std::min(
            width, std::max(m_canvas.naturalWidth(dateText, endStyle), m_canvas.naturalWidth(statusText, endStyle)));
        const qreal startWidth = std::max(m_canvas.naturalWidth(businessName, nameStyle),
                                          m_canvas.naturalWidth(numberText, numberStyle));
        // Side by side when both groups fit at their own widths; otherwise the end group goes under the start.
        const bool sideBySide = startWidth + gap + endWidth <= width;
        const qreal startBox = sideBySide ? width - endWidth - gap : width;

        const auto name = m_canvas.layout(businessName, nameStyle, startBox);
        const auto numberBlock = m_canvas.layout(numberText, numberStyle, startBox);
        const qreal startLeft = m_content.right() - startBox;
        m_canvas.draw(name, {startLeft, m_y});
        m_canvas.draw(numberBlock, {startLeft, m_y + name.height() + 4});
        const qreal startHeight = name.height() + 4 + numberBlock.height();

        const qreal endTop = sideBySide ? m_y : m_y + startHeight + 4;
        const qreal endBox = sideBySide ? endWidth : width;
        const auto dateBlock = m_canvas.layout(dateText, endStyle, endBox);
        const auto statusBlock = m_canvas.layout(statusText, endStyle, endBox);
        m_canvas.draw(dateBlock, {m_content.left(), endTop});
        m_canvas.draw(statusBlock, {m_content.left(), endTop + dateBlock.height()});
        const qreal endBottom = endTop + dateBlock.height() + statusBlock.height();
        m_y = std::max(m_y + startHeight, endBottom);
    }

    void divider()
    {
        m_y += 8;
        m_canvas.horizontalLine(m_content.left(), m_content.right(), m_y, kTeal, 1.5);
        m_y += 1.5 + 12;
    }

    void logo(const QImage &image)
    {
        if (image.isNull())
            return;
        m_canvas.drawImageFitted(image, QRectF(m_content.right() - kLogoBox, m_y, kLogoBox, kLogoBox), Qt::AlignRight);
        m_y += kLogoBox + 6;
    }

    void paragraph(const QString &text, const Style &style, qreal spaceAfter)
    {
        const auto block = m_canvas.layout(text, style, m_content.width());
        m_canvas.draw(block, {m_content.left(), m_y});
        m_y += block.height() + spaceAfter;
    }

    [[nodiscard]] Style body(bool bold = false, int maxLines = 2) const
    {
        return Style{m_base, bold, Qt::black, Qt::RightToLeft, Qt::AlignRight, maxLines};
    }

    // Heights the totals and the first line of the notes need below the table.
    [[nodiscard]] qreal reserveBelowTable(const std::vector<std::pair<QString, Style>> &totals,
                                          const std::optional<QString> &notes) const
    {
        qreal height = 16 + totalsHeight(totals);
        if (notes)
            height += 24 + m_canvas.layout(*notes, notesStyle(1), m_content.width()).height();
        return height;
    }

    // The lines as a table. When they do not all fit above the totals, their text shrinks (down to 6 points);
    // beyond that the rows that no longer fit give way to one row holding an ellipsis.
    void table(const std::vector<ledger::InvoiceItemModel> &items, qreal reserve)
    {
        std::vector<Row> rows;
        rows.reserve(items.size());
        for (const auto &item : items) {
            const std::int64_t lineTotal =
                ledger::lineAmountMinor(item.quantity, item.unitPriceMinor, item.discountMinor).value_or(0);
            rows.push_back({item.description, QString::number(item.quantity),
                            base::MoneyUtils::formatMinorNoSymbol(item.unitPriceMinor),
                            base::MoneyUtils::formatMinorNoSymbol(lineTotal)});
        }
        const qreal limit = m_content.bottom() - reserve;
        constexpr qreal kSmallest = 6;
        for (qreal size = m_base;; size -= 0.5) {
            const TableStyles styles{style(size, true, 2), style(size, false, 2), style(size, false, 4)};
            const std::array<qreal, 4> widths = columnWidths(rows, styles);
            qreal height = rowHeight(headerRow(), widths, styles.header, styles.header);
            for (const Row &row : rows) {
                height += rowHeight(row, widths, styles.description, styles.cell);
                if (m_y + height > limit)
                    break;
            }
            if (m_y + height <= limit || size - 0.5 < kSmallest) {
                drawTable(rows, widths, styles, limit);
                break;
            }
        }
        m_y += 16;
    }

    void totals(const std::vector<std::pair<QString, Style>> &lines)
    {
        qreal blockWidth = 0;
        for (const auto &[text, style] : lines)
            if (!text.isEmpty())
                blockWidth = std::max(blockWidth, m_canvas.naturalWidth(text, style) + 1);
        blockWidth = std::min(blockWidth, m_content.width());
        const qreal left = m_content.right() - blockWidth;
        for (const auto &[text, style] : lines) {
            if (text.isEmpty()) { // the divider before the net total
                m_y += 4;
                m_canvas.horizontalLine(left, m_content.right(), m_y, kDividerGrey, 1);
                m_y += 1 + 4;
                continue;
            }
            const auto block = m_canvas.layout(text, style, blockWidth);
            m_canvas.draw(block, {left, m_y});
            m_y += block.height();
        }
    }

    void notes(const QString &text)
    {
        m_y += 24;
        const qreal oneLine = m_canvas.layout(text, notesStyle(1), m_content.width()).height();
        const int lines = int(std::floor((m_content.bottom() - m_y) / std::max(oneLine, 1.0)));
        if (lines < 1)
            return;
        paragraph(text, notesStyle(lines), 0);
    }

    [[nodiscard]] Style notesStyle(int maxLines) const
    {
        return Style{10, false, Qt::black, Qt::RightToLeft, Qt::AlignRight, maxLines};
    }

private:
    static constexpr QChar kEllipsisChar{0x2026};

    struct TableStyles
    {
        Style header;
        Style cell;
        Style description;
    };

    [[nodiscard]] static Style style(qreal size, bool bold, int maxLines)
    {
        return Style{size, bold, Qt::black, Qt::RightToLeft, Qt::AlignRight, maxLines};
    }

    [[nodiscard]] static Row headerRow()
    {
        return {QStringLiteral("Description"), QStringLiteral("Qty"), QStringLiteral("Unit Price"),
                QStringLiteral("Total")};
    }

    // Figures get their natural width; on a narrow strip a header may wrap between its words. The description
    // takes the rest, at least a quarter of the table, and the figures shrink together when it would get less.
    [[nodiscard]] std::array<qreal, 4> columnWidths(const std::vector<Row> &rows, const TableStyles &styles) const
    {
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
                widths[c] = std::min(natural + 2 * kCellPadding + 1, width * 0.3);
            }
            if (width - (widths[1] + widths[2] + widths[3]) >= width * 0.25)
                break;
        }
        qreal figures = widths[1] + widths[2] + widths[3];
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
        const Row ellipsisRow{QString(kEllipsisChar), QString(), QString(), QString()};
        drawRow(headerRow(), widths, styles.header, styles.header, kHeaderGrey);
        const qreal ellipsisHeight = rowHeight(ellipsisRow, widths, styles.cell, styles.cell);
        for (size_t i = 0; i < rows.size(); ++i) {
            const qreal needed = rowHeight(rows[i], widths, styles.description, styles.cell) +
                                 (i + 1 < rows.size() ? ellipsisHeight : 0);
            if (m_y + needed > limit) {
                // The page ends here: one row says that lines were left out.
                drawRow(ellipsisRow, widths, styles.cell, styles.cell, QColor());
                break;
            }
            drawRow(rows[i], widths, styles.description, styles.cell, QColor());
        }
    }

    [[nodiscard]] qreal totalsHeight(const std::vector<std::pair<QString, Style>> &lines) const
    {
        qreal height = 0;
        for (const auto &[text, style] : lines)
            height += text.isEmpty() ? 9 : m_canvas.layout(text, style, m_content.width()).height();
        return height;
    }

    [[nodiscard]] qreal rowHeight(const Row &cells, const std::array<qreal, 4> &widths,
                                  const Style &first, const Style &rest) const
    {
        qreal height = 0;
        for (size_t c = 0; c < 4; ++c) {
            const auto block = m_canvas.layout(cells[c], c == 0 ? first : rest, widths[c] - 2 * kCellPadding);
            height = std::max(height, block.height());
        }
        return height + 2 * kCellPadding;
    }

    void drawRow(const Row &cells, const std::array<qreal, 4> &widths, const Style &first,
                 const Style &rest, const QColor &background)
    {
        std::array<PdfCanvas::Text, 4> blocks;
        qreal height = 0;
        for (size_t c = 0; c < 4; ++c) {
            blocks[c] = m_canvas.layout(cells[c], c == 0 ? first : rest, widths[c] - 2 * kCellPadding);
            height = std::max(height, blocks[c].height());
        }
        height += 2 * kCellPadding;
        qreal x = m_content.left();
        for (size_t c = 0; c < 4; ++c) {
            const QRectF box(x, m_y, widths[c], height);
            if (background.isValid())
                m_canvas.fillRect(box, background);
            m_canvas.strokeRect(box, kBorderColour, kBorder);
            m_canvas.draw(blocks[c], {x + kCellPadding, m_y + kCellPadding});
            x += widths[c];
        }
        m_y += height;
    }

    PdfCanvas &m_canvas;
    QRectF m_content;
    qreal m_base;
    qreal m_y;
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
    return settings::BusinessProfile::load(m_settings, m_currentUser ? m_currentUser() : std::nullopt);
}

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
    const QString family = PdfCanvas::loadFont(m_assets.regularFont, m_assets.boldFont);
    const settings::BusinessProfile businessProfile = profile();
    const QImage logo = loadLogo(businessProfile, m_assets);

    const QString paper = businessProfile.paper();
    const bool a4 = paper == u"A4";
    const QSizeF millimetres = pageSizeMillimetres(paper, qsizetype(items.size()));
    const QPageSize pageSize = a4 ? QPageSize(QPageSize::A4)
                                  : QPageSize(millimetres, QPageSize::Millimeter, QStringLiteral("Roll %1 mm").arg(paper == u"58" ? 58 : 80),
                                              QPageSize::ExactMatch);
    const qreal margin = a4 ? 20 * kPointsPerMm : 4 * kPointsPerMm;
    const qreal padding = a4 ? 24 : 0;
    const qreal baseSize = a4 ? 10 : (paper == u"58" ? 7 : 8);

    PdfCanvas canvas(pageSize, family, QStringLiteral("Invoice ") + invoice.displayNumber());
    const QSizeF page = canvas.pageSize();
    const QRectF content(margin + padding, margin + padding, page.width() - 2 * (margin + padding),
                         page.height() - 2 * (margin + padding));
    InvoiceLayout layout(canvas, content, baseSize);

    layout.header(businessProfile.name().value_or(kDefaultName), invoice.displayNumber(),
                  invoice.invoiceDate().date().toString(QStringLiteral("yyyy-MM-dd")), invoice.status.toUpper());
    layout.divider();
    // A voided invoice says so before anything else: it charges nothing.
    if (invoice.isVoided())
        layout.paragraph(PdfCanvas::leftToRight(QStringLiteral("VOIDED")) + QStringLiteral(" — ملغاة"),
                         Style{baseSize + 6, true, kVoidRed, Qt::RightToLeft, Qt::AlignHCenter, 1}, 10);
    layout.logo(logo);
    if (const QString phone = businessProfile.phone(); !phone.isEmpty())
        layout.paragraph(PdfCanvas::leftToRight(phone), layout.body(), 2); // digits in their written order
    if (const QString address = businessProfile.address(); !address.isEmpty())
        layout.paragraph(address, layout.body(false, 3), 2);
    if (customerName)
        layout.paragraph(PdfCanvas::leftToRight(QStringLiteral("Bill To:")) + QLatin1Char(' ') + *customerName, layout.body(true), 16);

    const Style plain{baseSize, false, Qt::black, Qt::LeftToRight, Qt::AlignLeft, 2};
    std::vector<std::pair<QString, Style>> totals;
    totals.emplace_back(QStringLiteral("Subtotal: ") + base::MoneyUtils::formatMinor(invoice.totalMinor, kCurrency), plain);
    if (invoice.discountMinor > 0) {
        Style discount = plain;
        discount.color = kDiscountGreen;
        totals.emplace_back(
            QStringLiteral("Discount: - ") + base::MoneyUtils::formatMinor(invoice.discountMinor, kCurrency), discount);
    }
    totals.emplace_back(QString(), plain); // the divider
    totals.emplace_back(QStringLiteral("Total Net: ") + base::MoneyUtils::formatMinor(invoice.netMinor(), kCurrency),
                        Style{14, true, kDarkestTeal, Qt::LeftToRight, Qt::AlignLeft, 2});

    const std::optional<QString> notes = invoice.notes && !invoice.notes->isEmpty()
                                             ? std::optional(PdfCanvas::leftToRight(QStringLiteral("Notes:")) + QLatin1Char(' ') + *invoice.notes)
                                             : std::nullopt;
    if (!invoice.manualAmount && !items.empty())
        layout.table(items, layout.reserveBelowTable(totals, notes));
    layout.totals(totals);
    if (notes)
        layout.notes(*notes);
    return canvas.finish();
}

QCoro::Task<> PdfService::printDocument(QByteArray pdf, QString name)
{
    const std::optional<QString> printer = profile().printer();
    if (printer && !printer->isEmpty()) {
        auto printing = m_printer->printDirect(std::move(pdf), std::move(name), *printer);
        co_await std::move(printing);
        co_return;
    }
    auto printing = m_printer->printWithDialog(std::move(pdf), std::move(name));
    co_await std::move(printing);
}

QCoro::Task<> PdfService::shareDocument(QByteArray pdf, QString fileName)
{
    auto sharing = m_sharer->share(std::move(pdf), std::move(fileName), kPdfMimeType, QString());
    co_await std::move(sharing);
}

} // namespace marqen::documents
