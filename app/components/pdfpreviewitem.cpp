/*
 * Draws one page of an in-memory PDF in a QML item through Poppler. The static helpers reopen the
 * document from its bytes on each call and keep no state. The item stores the bytes, the page, the
 * page count and the page's size in points, and keeps the last rendered image as a cache. Setting
 * the document, setting the page or changing the width drops the cache, and paint renders again
 * for the current pixel width.
 */
#include "app/components/pdfpreviewitem.h"

#include <QPainter>
#include <QQuickWindow>

#include <poppler/qt6/poppler-qt6.h>

#include <cmath>
#include <memory>

namespace marqen::app {

namespace {

// Empty bytes, unreadable data and password-locked documents all give null, so every caller treats
// them alike as no document.
std::unique_ptr<Poppler::Document> open(const QByteArray &pdf)
{
    if (pdf.isEmpty())
        return nullptr;
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document || document->isLocked())
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

} // namespace

PdfPreviewItem::PdfPreviewItem(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(false);
}

int PdfPreviewItem::countPages(const QByteArray &pdf)
{
    const auto document = open(pdf);
    return document ? document->numPages() : 0;
}

QSizeF PdfPreviewItem::pageSize(const QByteArray &pdf, int page)
{
    const auto document = open(pdf);
    if (!document || page < 0 || page >= document->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> p = document->page(page);
    return p ? p->pageSizeF() : QSizeF();
}

QImage PdfPreviewItem::renderPage(const QByteArray &pdf, int page, int widthPixels)
{
    const auto document = open(pdf);
    if (!document || page < 0 || page >= document->numPages() || widthPixels < 1)
        return {};
    const std::unique_ptr<Poppler::Page> p = document->page(page);
    if (!p)
        return {};
    const QSizeF points = p->pageSizeF();
    if (points.width() <= 0 || points.height() <= 0)
        return {};
    // Points are 1/72 inch: the resolution that makes the page `widthPixels` wide.
    const double dpi = 72.0 * widthPixels / points.width();
    // For example, a 595-point-wide page asked for at 1190 pixels renders at 72 × 1190 / 595 = 144
    // dpi.
    QImage image = p->renderToImage(dpi, dpi);
    if (image.isNull())
        return {};
    // Painting Poppler's image onto an opaque white RGB32 canvas gives any transparent areas a
    // white page background.
    QImage onWhite(image.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter painter(&onWhite);
    painter.drawImage(0, 0, image);
    return onWhite;
}

void PdfPreviewItem::setPdf(const QByteArray &pdf)
{
    if (pdf == m_pdf)
        return;
    m_pdf = pdf;
    m_pageCount = countPages(pdf);
    // The current page is kept while the new document has it; otherwise it moves to the last page,
    // or to 0 when there are no pages.
    m_page = std::clamp(m_page, 0, std::max(0, m_pageCount - 1));
    m_image = {};
    refreshSize();
    emit pdfChanged();
    update();
}

void PdfPreviewItem::setPage(int page)
{
    page = std::clamp(page, 0, std::max(0, m_pageCount - 1));
    if (page == m_page)
        return;
    m_page = page;
    m_image = {};
    refreshSize();
    // All four properties share this one notify signal, so a page change also tells bindings on
    // pdf, pageCount and valid to read again.
    emit pdfChanged();
    update();
}

void PdfPreviewItem::refreshSize()
{
    m_pageSize = pageSize(m_pdf, m_page);
    // Without a page size, as with unreadable bytes, the implicit height is 0; an A4 page (595 ×
    // 842) in a 300-wide item gives about 424.5.
    if (m_pageSize.width() > 0)
        setImplicitHeight(width() * m_pageSize.height() / m_pageSize.width());
    else
        setImplicitHeight(0);
}

void PdfPreviewItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Only a width change matters, because the height is derived from the width.
    if (newGeometry.width() != oldGeometry.width()) {
        m_image = {};
        if (m_pageSize.width() > 0)
            setImplicitHeight(newGeometry.width() * m_pageSize.height() / m_pageSize.width());
        update();
    }
}

void PdfPreviewItem::paint(QPainter *painter)
{
    if (m_pageCount == 0 || width() < 1)
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // A 300-wide item at ratio 1.5 renders 450 pixels wide, so the image stays sharp on
    // high-density screens.
    const int pixels = static_cast<int>(std::ceil(width() * ratio));
    if (m_image.isNull() || m_image.width() != pixels)
        m_image = renderPage(m_pdf, m_page, pixels);
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(QRectF(0, 0, width(), width() * m_image.height() / m_image.width()), m_image);
}

} // namespace marqen::app
