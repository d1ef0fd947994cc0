#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <memory>

class QTextLayout;

namespace marqen::documents {

// Drawing PDF pages in points (1/72 inch) with the interface font: text blocks laid out within a width, which
// wrap at word boundaries (anywhere inside a word longer than the width) and, when a number of lines is
// given, are cut after it with an ellipsis; lines, boxes and images. Arabic is shaped and ordered by Qt's text
// engine and the font is embedded as a subset.
class PdfCanvas
{
public:
    struct Style
    {
        qreal size = 10;
        bool bold = false;
        QColor color = Qt::black;
        Qt::LayoutDirection direction = Qt::RightToLeft;
        // Physical alignment of the lines inside the width.
        Qt::Alignment alignment = Qt::AlignRight;
        // 0: as many lines as the text needs.
        int maxLines = 0;
        // Distance between lines as a multiple of the size; 0: the font's own (Cairo's is tall, for the marks
        // above and below Arabic letters). A tighter one keeps each line centred on the same baseline band.
        qreal lineHeight = 0;
    };

    // One laid-out block of text. Valid while its canvas lives.
    class Text
    {
    public:
        Text();
        Text(Text &&) noexcept;
        Text &operator=(Text &&) noexcept;
        ~Text();

        [[nodiscard]] qreal height() const { return m_height; }
        [[nodiscard]] qreal width() const { return m_width; }
        // The widest line's own width.
        [[nodiscard]] qreal naturalWidth() const { return m_naturalWidth; }
        [[nodiscard]] int lineCount() const { return m_lines; }
        [[nodiscard]] bool elided() const { return m_elided; }

    private:
        friend class PdfCanvas;
        std::unique_ptr<QTextLayout> m_layout;
        QColor m_color;
        qreal m_height = 0;
        qreal m_width = 0;
        qreal m_naturalWidth = 0;
        int m_lines = 0;
        bool m_elided = false;
    };

    // Registers the regular and bold faces (once per file) and returns their family. Throws StateError
    // "Font not available: <path>" when a face cannot be loaded, or without a graphical application.
    static QString loadFont(const QString &regularPath, const QString &boldPath);

    PdfCanvas(const QPageSize &pageSize, QString fontFamily, const QString &title);
    ~PdfCanvas();
    PdfCanvas(const PdfCanvas &) = delete;
    PdfCanvas &operator=(const PdfCanvas &) = delete;

    // Page size in points.
    [[nodiscard]] QSizeF pageSize() const { return m_pageSize; }
    [[nodiscard]] Text layout(const QString &text, const Style &style, qreal width) const;
    // Width of the text on one line.
    [[nodiscard]] qreal naturalWidth(const QString &text, const Style &style) const;

    void draw(const Text &text, QPointF topLeft);
    void fillRect(const QRectF &rect, const QColor &color);
    void strokeRect(const QRectF &rect, const QColor &color, qreal thickness);
    void horizontalLine(qreal left, qreal right, qreal y, const QColor &color, qreal thickness);
    // The image scaled to fit the box without cropping, against the box's right or left edge.
    void drawImageFitted(const QImage &image, const QRectF &box, Qt::Alignment horizontal);
    void newPage();
    // Ends the document and returns its bytes. Throws StateError when the document could not be written.
    [[nodiscard]] QByteArray finish();

    // Wraps text that must read left to right (amounts, dates) inside right-to-left lines.
    [[nodiscard]] static QString leftToRight(const QString &text);

private:
    [[nodiscard]] QFont font(const Style &style) const;

    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    QString m_family;
    QSizeF m_pageSize;
};

} // namespace marqen::documents
