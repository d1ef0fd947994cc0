/*
 * Builds a payment receipt PDF through PdfCanvas, either as a centred 120 mm column near the top
 * of an A4 sheet or as a 58 or 80 mm roll strip. A ReceiptLayout walks down the content rectangle,
 * each call drawing one block and moving a shared vertical cursor, and drawReceipt makes those
 * calls in receipt order. A strip is drawn twice: first on a tall scratch page to learn where the
 * content ends, then on a page cut to that height. Labels come from a bilingual table and follow
 * the reading direction, while figures stay left to right.
 */
#include "core/documents/receiptpdf.h"

#include "core/base/bilingualtext.h"
#include "core/base/moneyutils.h"
#include "core/documents/pdfcanvas.h"
#include "core/documents/qrcodeimage.h"

#include <QPageSize>

#include <algorithm>
#include <cmath>

namespace marqen::documents {

namespace {

using base::MoneyUtils;
using Style = PdfCanvas::Style;

// 72 points to the inch over 25.4 mm to the inch, so 120 mm is about 340.2 points.
constexpr qreal kPointsPerMm = 72.0 / 25.4;
const QColor kDarkTeal(0x00, 0x69, 0x5C);
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kGrey(0x61, 0x61, 0x61);

// clang-format off
constexpr base::BilingualText kWords[] = {
    {"title", "إيصال استلام دفعة", "Payment receipt"},
    {"number", "رقم الإيصال", "Receipt no."},
    {"date", "التاريخ", "Date"},
    {"customer", "العميل", "Customer"},
    {"amount", "المبلغ المدفوع", "Amount paid"},
    {"before", "الرصيد قبل الدفع", "Balance before"},
    {"after", "الرصيد بعد الدفع", "Balance after"},
    {"next_date", "القسط القادم", "Next installment"},
    {"next_amount", "قيمة القسط القادم", "Next installment amount"},
    {"thanks", "شكرًا لتعاملكم", "Thank you"},
    {"currency", "ج.م", "EGP"},
};
// clang-format on

QString word(const char *key, bool arabic)
{
    // Looks the key up in kWords and takes the Arabic or English text by the flag.
    return base::bilingualText(kWords, QLatin1String(key), arabic);
}

// Lays the receipt out from the top of `content` and returns where it ends.
class ReceiptLayout
{
public:
    // The cursor starts at the content's top; each drawing call below moves it down.
    ReceiptLayout(PdfCanvas &canvas, QRectF content, qreal base, bool arabic)
        : m_canvas(canvas), m_content(content), m_base(base), m_arabic(arabic), m_y(content.top())
    {
    }

    void centred(const QString &text, qreal size, bool bold, const QColor &colour, int maxLines, qreal after)
    {
        const Style style{size, bold, colour, direction(), Qt::AlignHCenter, maxLines};
        const auto block = m_canvas.layout(text, style, m_content.width());
        m_canvas.draw(block, {m_content.left(), m_y});
        // The next block starts below this one's laid-out height plus the requested spacing.
        m_y += block.height() + after;
    }

    void divider()
    {
        // 3 points above the 1-point line and 5 below, so a divider moves the cursor 9 points in
        // all.
        m_y += 3;
        m_canvas.horizontalLine(m_content.left(), m_content.right(), m_y, kTeal, 1);
        m_y += 1 + 5;
    }

    // The label at the start edge, the value at the end edge; a long value wraps within its half.
    void row(const QString &label, const QString &value, bool strong = false, int maxLines = 1)
    {
        const qreal gap = 6;
        const Style labelStyle{m_base, false, kGrey, direction(), start(), 2};
        const Style valueStyle{strong ? m_base + 2 : m_base, true, strong ? kDarkTeal : QColor(Qt::black), direction(),
                               end(), maxLines};
        // The label gets its natural width plus 1 point, but never more than half the content. For
        // a 200-point column and a 60-point label, the label gets 61 and the value 200 - 61 - 6 =
        // 133.
        const qreal labelWidth = std::min(m_canvas.naturalWidth(label, labelStyle) + 1, m_content.width() * 0.5);
        const qreal valueWidth = m_content.width() - labelWidth - gap;
        const auto labelBlock = m_canvas.layout(label, labelStyle, labelWidth);
        const auto valueBlock = m_canvas.layout(value, valueStyle, valueWidth);
        // In Arabic the label sits against the right edge and the value against the left,
        // mirroring the English row.
        const qreal labelLeft = m_arabic ? m_content.right() - labelWidth : m_content.left();
        const qreal valueLeft = m_arabic ? m_content.left() : m_content.right() - valueWidth;
        m_canvas.draw(labelBlock, {labelLeft, m_y});
        m_canvas.draw(valueBlock, {valueLeft, m_y});
        // The taller block sets the row height, so a value wrapped onto several lines pushes the
        // next row down.
        m_y += std::max(labelBlock.height(), valueBlock.height()) + 3;
    }

    void image(const QImage &picture, qreal side)
    {
        // A null picture, such as a QR code that could not be encoded, reserves no space.
        if (picture.isNull())
            return;
        m_y += 4;
        // The picture goes in a side-by-side square centred on the content's middle.
        m_canvas.drawImageFitted(picture, QRectF(m_content.center().x() - side / 2, m_y, side, side), Qt::AlignHCenter);
        m_y += side + 4;
    }

    [[nodiscard]] qreal y() const { return m_y; }

private:
    [[nodiscard]] Qt::LayoutDirection direction() const { return m_arabic ? Qt::RightToLeft : Qt::LeftToRight; }
    [[nodiscard]] Qt::Alignment start() const { return m_arabic ? Qt::AlignRight : Qt::AlignLeft; }
    [[nodiscard]] Qt::Alignment end() const { return m_arabic ? Qt::AlignLeft : Qt::AlignRight; }

    PdfCanvas &m_canvas;
    QRectF m_content;
    qreal m_base;
    bool m_arabic;
    qreal m_y;
};

// Draws the whole receipt; returns the bottom of its content.
qreal drawReceipt(PdfCanvas &canvas, const QRectF &content, qreal base, const ReceiptData &receipt,
                  const settings::BusinessProfile &profile, bool arabic)
{
    // Figures and dates read left to right inside Arabic lines.
    const auto figure = [](const QString &text) { return PdfCanvas::leftToRight(text); };
    // An amount reads as one left-to-right unit ("1,234.50 ج.م"), as on the screens; a credit is in parentheses.
    const QString currency = word("currency", arabic);
    const auto money = [&](std::int64_t minor) { return figure(MoneyUtils::formatMinor(minor, currency)); };

    ReceiptLayout layout(canvas, content, base, arabic);
    // Without a shop name in the profile the heading falls back to "Marqen" and may wrap to two
    // lines.
    layout.centred(profile.name().value_or(QStringLiteral("Marqen")), base + 5, true, kDarkTeal, 2, 2);
    if (const QString phone = profile.phone(); !phone.isEmpty())
        layout.centred(figure(phone), base, false, Qt::black, 1, 0);
    layout.divider();
    layout.centred(word("title", arabic), base + 3, true, Qt::black, 1, 4);
    layout.row(word("number", arabic), figure(receipt.number));
    layout.row(word("date", arabic), figure(receipt.date.date().toString(QStringLiteral("yyyy-MM-dd"))));
    layout.row(word("customer", arabic), receipt.customerName, false, 3);
    layout.row(word("amount", arabic), money(receipt.amountMinor), true);
    layout.row(word("before", arabic), money(receipt.balanceBeforeMinor));
    layout.row(word("after", arabic), money(receipt.balanceAfterMinor));
    // Both installment rows appear only together, and only when a next due date is set.
    if (receipt.nextDueDate) {
        layout.row(word("next_date", arabic), figure(receipt.nextDueDate->toString(QStringLiteral("yyyy-MM-dd"))));
        layout.row(word("next_amount", arabic), money(receipt.nextDueMinor));
    }
    layout.divider();
    // The QR square is 60% of the content width, capped at 34 mm (about 96.4 points). An 80 mm
    // roll with 72 mm of content hits the cap. A 58 mm roll with 50 mm (about 141.7 points) gets
    // about 85 points.
    const qreal side = std::min(content.width() * 0.6, 34 * kPointsPerMm);
    layout.image(QrCodeImage::encode(ReceiptPdf::qrText(receipt), 6), side);
    layout.centred(word("thanks", arabic), base, false, kGrey, 1, 0);
    return layout.y();
}

} // namespace

QString ReceiptPdf::qrText(const ReceiptData &receipt)
{
    // The QR text is always English, with the amount unformatted by currency symbol, whatever the
    // receipt's language.
    return QStringLiteral("Receipt %1\nAmount %2 EGP\nDate %3")
        .arg(receipt.number, MoneyUtils::formatMinorNoSymbol(receipt.amountMinor),
             receipt.date.date().toString(QStringLiteral("yyyy-MM-dd")));
}

QByteArray ReceiptPdf::generate(const ReceiptData &receipt, const settings::BusinessProfile &profile,
                                const DocumentAssets &assets, bool arabic)
{
    const QString family = PdfCanvas::loadFont(assets.regularFont, assets.boldFont);
    const QString paper = profile.paper();
    const QString title = QStringLiteral("Receipt ") + receipt.number;
    // Only the exact text "A4" picks the sheet; "58" picks the narrow strip and every other value
    // the 80 mm strip.
    if (paper == u"A4") {
        PdfCanvas canvas(QPageSize(QPageSize::A4), family, title);
        // A receipt is a slip: a column of 120 mm at the top of the sheet.
        const qreal width = 120 * kPointsPerMm;
        // On a 210 mm A4 sheet the 120 mm column starts 45 mm from the left and 20 mm from the
        // top.
        const QRectF content((canvas.pageSize().width() - width) / 2, 20 * kPointsPerMm, width,
                             canvas.pageSize().height() - 40 * kPointsPerMm);
        // The sheet has a fixed size, so the returned bottom is not needed here.
        drawReceipt(canvas, content, 11, receipt, profile, arabic);
        return canvas.finish();
    }
    const qreal widthMm = paper == u"58" ? 58 : 80;
    const qreal margin = 4 * kPointsPerMm;
    const qreal base = paper == u"58" ? 8 : 9;
    // The strip is as long as its content: measured once on a long strip, then drawn on one of that length.
    qreal bottom = 0;
    {
        // The 1000 mm page is only for measuring; its finished output is discarded.
        PdfCanvas measure(QPageSize(QSizeF(widthMm, 1000), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                          family, title);
        const QRectF content(margin, margin, measure.pageSize().width() - 2 * margin, 1e6);
        bottom = drawReceipt(measure, content, base, receipt, profile, arabic);
        (void)measure.finish();
    }
    // Adds the bottom margin and rounds up to whole millimetres. For example, a bottom of 500
    // points plus 11.3 points of margin is about 180.4 mm, giving a 181 mm strip.
    const qreal heightMm = std::ceil((bottom + margin) / kPointsPerMm);
    PdfCanvas canvas(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter,
                               QStringLiteral("Roll %1 mm").arg(widthMm), QPageSize::ExactMatch),
                     family, title);
    // The same width, base size and data repeat the measured layout, so it ends at the measured
    // bottom inside this page.
    const QRectF content(margin, margin, canvas.pageSize().width() - 2 * margin,
                         canvas.pageSize().height() - 2 * margin);
    drawReceipt(canvas, content, base, receipt, profile, arabic);
    return canvas.finish();
}

} // namespace marqen::documents
