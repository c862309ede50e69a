/*
 * Lays out report text on A4 sheets in layout units, with millimetre margins converted through
 * kLayoutDpi. Every document is measured against one fixed-resolution image, so its layout does
 * not depend on any screen. A paged document carries the margins in its root frame and can start
 * with an empty spacer frame; an unpaged one is a single strip as wide as the content area. Pages
 * are painted one at a time, and the foot line holds the footer text and "page N of M". The count
 * M can be drawn later, at the x that drawFooter returns.
 */
#include "reports/pagegeometry.h"

#include "reports/wholewords.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

namespace {

// One inch is 25.4 mm, so at kLayoutDpi units per inch a millimetre is kLayoutDpi / 25.4 units.
constexpr double kMmToUnits = kLayoutDpi / 25.4;
// Page margins inside the sheet, in millimetres; the foot line sits in the bottom margin.
constexpr double kMarginLeft = 12, kMarginRight = 10, kMarginTop = 10, kMarginBottom = 14;
// footerLine spans from 12 units above this height over the sheet's bottom edge to 2 units below
// it.
constexpr double kFooterFromBottom = 7;

void insertSpacer(QTextDocument &doc, double height)
{
    // An empty frame as high as the part of the page already used. (The document's first block
    // always stands in its root frame, before any table.)
    QTextCursor cursor(&doc);
    // At the start, the frame pushes the whole content down by its height.
    cursor.movePosition(QTextCursor::Start);
    QTextFrameFormat f;
    f.setHeight(height);
    f.setMargin(0);
    f.setPadding(0);
    f.setBorder(0);
    cursor.insertFrame(f);
}

QFont footerFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(9); // 7 points in layout units
    return font;
}

std::unique_ptr<QTextDocument> measuredDocument(const QString &html)
{
    auto doc = std::make_unique<QTextDocument>();
    // The layout takes its font metrics from this device, so every document is measured at the
    // same resolution.
    doc->documentLayout()->setPaintDevice(&PageGeometry::layoutDevice());
    doc->setUseDesignMetrics(true);
    doc->setHtml(html);
    return doc;
}

} // namespace

PageGeometry::PageGeometry(QPageLayout::Orientation orientation) : orient(orientation) {}

QSizeF PageGeometry::pageSize() const
{
    // 210 × 297 mm in layout units; landscape swaps width and height.
    const QSizeF a4(210 * kMmToUnits, 297 * kMmToUnits);
    return orient == QPageLayout::Landscape ? a4.transposed() : a4;
}

double PageGeometry::left() const
{
    return kMarginLeft * kMmToUnits;
}

double PageGeometry::top() const
{
    return kMarginTop * kMmToUnits;
}

double PageGeometry::pageEnd() const
{
    return pageSize().height() - kMarginBottom * kMmToUnits;
}

double PageGeometry::contentWidth() const
{
    return pageSize().width() - (kMarginLeft + kMarginRight) * kMmToUnits;
}

QPaintDevice &PageGeometry::layoutDevice()
{
    // The image is created once and only carries the resolution: dots per metre is the DPI divided
    // by 0.0254 metres per inch.
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
        return i;
    }();
    return img;
}

std::unique_ptr<QTextDocument> PageGeometry::pagedDocument(const QString &html, double spacer) const
{
    auto doc = measuredDocument(html);
    // A spacer of zero or less inserts no frame.
    if (spacer > 0)
        insertSpacer(*doc, spacer);
    QTextFrameFormat f = doc->rootFrame()->frameFormat();
    f.setLeftMargin(kMarginLeft * kMmToUnits);
    f.setRightMargin(kMarginRight * kMmToUnits);
    f.setTopMargin(kMarginTop * kMmToUnits);
    f.setBottomMargin(kMarginBottom * kMmToUnits);
    doc->rootFrame()->setFrameFormat(f);
    // With a page size the layout breaks into pages of this height, and the root frame's margins
    // apply on every page.
    doc->setPageSize(pageSize());
    WholeWords::keepWordsWhole(*doc);
    return doc;
}

std::unique_ptr<QTextDocument> PageGeometry::unpagedDocument(const QString &html) const
{
    auto doc = measuredDocument(html);
    QTextFrameFormat f = doc->rootFrame()->frameFormat();
    f.setMargin(0);
    f.setPadding(0);
    f.setBorder(0);
    doc->rootFrame()->setFrameFormat(f);
    // With no page size the document stays one page, as tall as its content.
    doc->setTextWidth(contentWidth());
    WholeWords::keepWordsWhole(*doc);
    return doc;
}

double PageGeometry::contentBottom(QTextDocument &doc)
{
    // For a paged document this y counts from the top of its first page, across the pages before.
    return doc.documentLayout()->blockBoundingRect(doc.lastBlock()).bottom();
}

void PageGeometry::drawDocumentPage(QPainter &p, QTextDocument &doc, int pageInDoc, double clipTop) const
{
    const QSizeF ps = pageSize();
    p.save();
    const QRectF sheet(0, clipTop, ps.width(), ps.height() - clipTop);
    p.setClipRect(sheet);
    // For pageInDoc 2 the painter shifts up by two page heights, and ctx.clip keeps y from 2h to
    // 3h, so only that page lands on the sheet.
    p.translate(0, -pageInDoc * ps.height());
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(0, pageInDoc * ps.height(), ps.width(), ps.height());
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&p, ctx);
    p.restore();
}

QRectF PageGeometry::footerLine() const
{
    const double y = pageSize().height() - kFooterFromBottom * kMmToUnits;
    return QRectF(left(), y - 12, contentWidth(), 14);
}

double PageGeometry::drawFooter(QPainter &p, int page, int pageCount) const
{
    const QRectF line = footerLine();
    p.save();
    p.setFont(footerFont());
    p.setPen(Qt::black);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, footer);
    // The page number in a column of its own at the right, as wide as four-digit numbers need, so
    // that the count can follow it where it is drawn later.
    const QFontMetricsF metrics(footerFont(), &layoutDevice());
    // The column starts where the widest expected label would, so the number always starts at the
    // same x, whatever the page number.
    const double x = line.right() - metrics.horizontalAdvance(QStringLiteral("Страница 8888 из 8888"));
    const QString number = QStringLiteral("Страница ") + QString::number(page + 1) + QStringLiteral(" из ");
    p.drawText(QRectF(x, line.top(), line.right() - x, line.height()), Qt::AlignLeft | Qt::AlignVCenter, number);
    const double countX = x + metrics.horizontalAdvance(number);
    p.restore();
    // With no count given, only countX comes back; the caller translates to it and calls
    // drawPageCount once the count is known.
    if (pageCount > 0) {
        p.save();
        p.translate(countX, 0);
        drawPageCount(p, pageCount);
        p.restore();
    }
    return countX;
}

void PageGeometry::drawPageCount(QPainter &p, int pageCount) const
{
    const QRectF line = footerLine();
    p.save();
    p.setFont(footerFont());
    p.setPen(Qt::black);
    // The count is drawn at x 0, so it lands wherever the caller's translation puts it.
    p.drawText(QRectF(0, line.top(), line.width(), line.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(pageCount));
    p.restore();
}
