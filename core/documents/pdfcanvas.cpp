/*
 * Draws PDF pages through a QPainter on a QPdfWriter that writes into an in-memory buffer. Font
 * files are registered once per path and looked up by family name. layout() turns a string into a
 * Text block (a QTextLayout measured against the writer, with wrapping and optional ellipsis
 * cutting), and draw() paints it at a given top-left point. The constructor starts painting at
 * once; drawing calls and newPage() belong between construction and finish(), which ends the
 * painter and returns the document's bytes.
 */
#include "core/documents/pdfcanvas.h"

#include "core/base/errors.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QTextLayout>

namespace marqen::documents {

namespace {

// Appended to the last kept line when a block is cut.
constexpr QChar kEllipsis(0x2026);

// Faces already registered, by file: registering a file twice would only add a duplicate.
QHash<QString, QString> &loadedFaces()
{
    // Path to the first family Qt reported for that file; shared by all canvases for the life of
    // the program.
    static QHash<QString, QString> faces;
    return faces;
}

QString loadFace(const QString &path)
{
    // Checked before the cache: without a QGuiApplication the call throws even for a face that was
    // already registered.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw StateError(QStringLiteral("Font not available: %1 (documents need a graphical application)").arg(path));
    auto &faces = loadedFaces();
    // A known path returns its cached family without touching the file system.
    if (auto it = faces.constFind(path); it != faces.constEnd())
        return *it;
    if (!QFile::exists(path))
        throw StateError(QStringLiteral("Font not available: %1").arg(path));
    const int id = QFontDatabase::addApplicationFont(path);
    // addApplicationFont returns -1 on failure; both that and an empty family list end in the same
    // "Font not available" error.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        throw StateError(QStringLiteral("Font not available: %1").arg(path));
    // Only the first family is kept and returned.
    faces.insert(path, families.constFirst());
    return families.constFirst();
}

// `lineHeight`: points between lines; 0 for the font's own.
qreal layOut(QTextLayout &layout, qreal width, int maxLines, int &lines, qreal &natural, qreal lineHeight = 0)
{
    // Lays out lines of `width` until the text runs out or `maxLines` is reached (0 or less means
    // no limit). `lines` and `natural` are outputs; the return value is the total height.
    qreal y = 0;
    lines = 0;
    natural = 0;
    layout.beginLayout();
    while (maxLines <= 0 || lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With a set line height each line is centred in its step. A 16-point-tall line in a
        // 12-point step is placed 2 points higher, so the extra 4 points split evenly above and
        // below.
        const qreal step = lineHeight > 0 ? lineHeight : line.height();
        line.setPosition(QPointF(0, y - (line.height() - step) / 2));
        y += step;
        // The widest line's own text width, not the layout width.
        natural = std::max(natural, line.naturalTextWidth());
        ++lines;
    }
    layout.endLayout();
    // With a fixed step the height is lines × step, for example 3 lines at 9.6 gives 28.8.
    return y;
}

} // namespace

// Defined here, where QTextLayout is a complete type, because std::unique_ptr needs one to destroy
// its object.
PdfCanvas::Text::Text() = default;
PdfCanvas::Text::Text(Text &&) noexcept = default;
PdfCanvas::Text &PdfCanvas::Text::operator=(Text &&) noexcept = default;
PdfCanvas::Text::~Text() = default;

// Both files must report the same family. A bold file that belongs to another family throws with
// the bold path.
QString PdfCanvas::loadFont(const QString &regularPath, const QString &boldPath)
{
    const QString family = loadFace(regularPath);
    if (loadFace(boldPath) != family)
        throw StateError(QStringLiteral("Font not available: %1").arg(boldPath));
    return family;
}

// m_bytes is declared before m_buffer, so the buffer is given the address of an already built
// array.
PdfCanvas::PdfCanvas(const QPageSize &pageSize, QString fontFamily, const QString &title)
    : m_buffer(&m_bytes)
    , m_family(std::move(fontFamily))
{
    // The buffer is opened before the writer is created on it.
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
    m_writer->setResolution(72); // one device unit is one point
    // No page margins: content margins are the caller's choice, given in points.
    m_writer->setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF()));
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("Marqen"));
    m_pageSize = pageSize.size(QPageSize::Point);
    // On success the painter is active from here on; on failure the constructor throws.
    if (!m_painter.begin(m_writer.get()))
        throw StateError(QStringLiteral("Could not start the PDF document"));
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

// Ends painting only when finish() was not called. The bytes this produces are discarded with the
// canvas.
PdfCanvas::~PdfCanvas()
{
    if (m_painter.isActive())
        m_painter.end();
}

QFont PdfCanvas::font(const Style &style) const
{
    QFont f(m_family);
    f.setPointSizeF(style.size);
    f.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    // Hinting is turned off so glyph widths agree with the design metrics the layout uses.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

PdfCanvas::Text PdfCanvas::layout(const QString &text, const Style &style, qreal width) const
{
    QTextOption option;
    option.setTextDirection(style.direction);
    // AlignAbsolute makes AlignRight mean the physical right edge in both directions.
    option.setAlignment(style.alignment | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);

    const QFont f = font(style);
    Text block;
    block.m_color = style.color;
    block.m_width = width;
    // Measured against the writer, so sizes are in the writer's 72-dpi points.
    block.m_layout = std::make_unique<QTextLayout>(text, f, m_writer.get());
    block.m_layout->setTextOption(option);
    // The multiple is converted to points. Size 8 with lineHeight 1.2 gives a 9.6-point step.
    const qreal lineHeight = style.lineHeight > 0 ? style.lineHeight * style.size : 0;
    // The first pass has no line limit, to learn how many lines the full text needs.
    block.m_height = layOut(*block.m_layout, width, 0, block.m_lines, block.m_naturalWidth, lineHeight);

    if (style.maxLines > 0 && block.m_lines > style.maxLines) {
        // Keep the first lines as laid out and cut the rest down to one line ending with an ellipsis.
        const int keptEnd = block.m_layout->lineAt(style.maxLines - 1).textStart();
        // simplified() joins the tail's whitespace and line breaks so it can read as one line.
        const QString tail = text.mid(keptEnd).simplified();
        const QFontMetricsF metrics(f, m_writer.get());
        // Elided to 97% of the width, for example 194 of 200 points.
        QString last = metrics.elidedText(tail, Qt::ElideRight, width * 0.97);
        // elidedText leaves text unchanged when it fits, so the ellipsis is added here to mark the
        // cut anyway.
        if (!last.endsWith(kEllipsis))
            last += kEllipsis;
        QString cut = text.left(keptEnd);
        // The line separator forces the elided text onto its own line. It is skipped when maxLines
        // is 1 and nothing came before.
        if (!cut.isEmpty())
            cut += QChar(QChar::LineSeparator);
        cut += last;
        block.m_layout = std::make_unique<QTextLayout>(cut, f, m_writer.get());
        block.m_layout->setTextOption(option);
        // The second pass is capped at maxLines and replaces the first pass's height, line count
        // and natural width.
        block.m_height =
            layOut(*block.m_layout, width, style.maxLines, block.m_lines, block.m_naturalWidth, lineHeight);
        block.m_elided = true;
    }
    return block;
}

qreal PdfCanvas::naturalWidth(const QString &text, const Style &style) const
{
    Style single = style;
    single.maxLines = 0;
    // No line cap and a very wide box keep the text on one line, unless it contains explicit
    // breaks.
    const Text block = layout(text, single, 1e6);
    return block.naturalWidth();
}

void PdfCanvas::draw(const Text &text, QPointF topLeft)
{
    // A default-constructed Text has no layout, so drawing it does nothing.
    if (!text.m_layout)
        return;
    // The pen colour is the text colour for QTextLayout::draw.
    m_painter.setPen(text.m_color);
    text.m_layout->draw(&m_painter, topLeft);
}

void PdfCanvas::fillRect(const QRectF &rect, const QColor &color)
{
    m_painter.fillRect(rect, color);
}

void PdfCanvas::strokeRect(const QRectF &rect, const QColor &color, qreal thickness)
{
    m_painter.setPen(QPen(color, thickness));
    // The brush is cleared so only the outline is drawn, whatever fill was set before.
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect);
}

void PdfCanvas::horizontalLine(qreal left, qreal right, qreal y, const QColor &color, qreal thickness)
{
    // Drawn as a filled strip with its top edge at y, extending `thickness` downward.
    m_painter.fillRect(QRectF(left, y, right - left, thickness), color);
}

void PdfCanvas::drawImageFitted(const QImage &image, const QRectF &box, Qt::Alignment horizontal)
{
    // Empty images are skipped without drawing anything.
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    // Aspect kept: a 200×100 image in a 48×48 box becomes 48×24, placed 12 points down from the
    // top so it is centred vertically.
    const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
    // Any alignment other than AlignLeft puts the image against the box's right edge.
    const qreal x = (horizontal & Qt::AlignLeft) ? box.left() : box.right() - fitted.width();
    const qreal y = box.top() + (box.height() - fitted.height()) / 2;
    m_painter.drawImage(QRectF(QPointF(x, y), fitted), image);
}

void PdfCanvas::newPage()
{
    if (!m_writer->newPage())
        throw StateError(QStringLiteral("Could not add a page to the PDF document"));
}

QByteArray PdfCanvas::finish()
{
    // Ending the painter writes the document into m_bytes; an empty result is treated as failure
    // too.
    if (!m_painter.end() || m_bytes.isEmpty())
        throw StateError(QStringLiteral("Could not write the PDF document"));
    // The returned QByteArray shares its data with m_bytes.
    m_buffer.close();
    return m_bytes;
}

QString PdfCanvas::leftToRight(const QString &text)
{
    return QChar(0x202A) + text + QChar(0x202C); // LRE … PDF
}

} // namespace marqen::documents
