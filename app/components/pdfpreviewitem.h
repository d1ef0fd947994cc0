#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

namespace marqen::app {

// A PDF document's page drawn as an image, for previews: give it the document's bytes; it keeps the page's
// proportions within its width (implicitHeight follows).
class PdfPreviewItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray pdf READ pdf WRITE setPdf NOTIFY pdfChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pdfChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pdfChanged)
    // False for bytes that are no readable PDF.
    Q_PROPERTY(bool valid READ valid NOTIFY pdfChanged)

public:
    explicit PdfPreviewItem(QQuickItem *parent = nullptr);

    [[nodiscard]] const QByteArray &pdf() const { return m_pdf; }
    [[nodiscard]] int page() const { return m_page; }
    [[nodiscard]] int pageCount() const { return m_pageCount; }
    [[nodiscard]] bool valid() const { return m_pageCount > 0; }

    void setPdf(const QByteArray &pdf);
    void setPage(int page);
    void paint(QPainter *painter) override;

    // The page count of a document, 0 when it cannot be read.
    [[nodiscard]] static int countPages(const QByteArray &pdf);
    // The page's size in points; empty when there is no such page.
    [[nodiscard]] static QSizeF pageSize(const QByteArray &pdf, int page);
    // The page rendered `widthPixels` wide on white, height in the page's proportion; a null image when the
    // document or the page cannot be read.
    [[nodiscard]] static QImage renderPage(const QByteArray &pdf, int page, int widthPixels);

signals:
    void pdfChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void refreshSize();

    QByteArray m_pdf;
    int m_page = 0;
    int m_pageCount = 0;
    QSizeF m_pageSize;
    QImage m_image;
};

} // namespace marqen::app
