/*
 * Draws a report's detail rows straight with a painter instead of through a text document.
 * measure() reads the geometry of the last row of the probe document's only table: column boxes,
 * fonts, colours, paddings and borders. layRow() fills each column's template with variable values
 * and lays the text out, keeping a per-column cache. drawRows() paints backgrounds, then edges,
 * then text for a batch of laid rows. layRow and drawRows index the columns and caches that a
 * successful measure() sizes, so measure must come first.
 */
#include "reports/detailrows.h"

#include "reports/htmlparts.h"
#include "reports/pagegeometry.h"
#include "reports/pdfwriter.h"
#include "reports/wholewords.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace {

// The edge colour of a 3D border: an inset looks pressed in (dark above and left), an outset raised.
QColor edgeColor(QTextFrameFormat::BorderStyle style, bool topOrLeft, const QColor &base)
{
    // Inset is dark on top and left and lighter on bottom and right, outset the reverse; any other
    // style gives the base colour on every side.
    if ((style == QTextFrameFormat::BorderStyle_Inset && !topOrLeft) ||
        (style == QTextFrameFormat::BorderStyle_Outset && topOrLeft))
        return base.lighter();
    return base;
}

double padding(const QTextTableCell &cell, const QTextTableFormat &tf, QTextFormat::Property side)
{
    const QTextTableCellFormat cf = cell.format().toTableCellFormat();
    // A cell's own padding wins over the table's cell padding.
    return cf.hasProperty(side) ? cf.doubleProperty(side) : tf.cellPadding();
}

// The character format of a block when all its text has one; false otherwise.
bool uniformFormat(const QTextBlock &b, QTextCharFormat &f)
{
    // An empty block has no fragments, so its block character format is returned and counts as
    // uniform.
    f = b.charFormat();
    bool first = true;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        if (first)
            f = it.fragment().charFormat();
        else if (it.fragment().charFormat() != f)
            return false;
        first = false;
    }
    return true;
}

} // namespace

QTextTable *lastTable(QTextDocument &doc)
{
    const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
    // Only the last child frame is looked at; if it is not a table the result is null even when an
    // earlier frame is one.
    return frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.back());
}

QTextTable *firstTable(QTextDocument &doc)
{
    for (QTextFrame *f : doc.rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    return nullptr;
}

QTextTable *onlyTable(QTextDocument &doc)
{
    QTextTable *found = nullptr;
    for (QTextFrame *f : doc.rootFrame()->childFrames()) {
        auto *t = qobject_cast<QTextTable *>(f);
        // Any frame that is not a table, or a second table, gives null.
        if (!t || found)
            return nullptr;
        found = t;
    }
    return found;
}

// Laid out against the page geometry's layout device, so the text takes that device's metrics and
// not the screen's.
DetailRows::CellText::CellText(const QString &text, const QFont &font)
    : layout(text, font, &PageGeometry::layoutDevice())
{}

DetailRows::DetailRows(const RowTemplate &tpl, const TReportManager &report, double left) : tpl(tpl), x0(left)
{
    // The report variables are copied once; lookup falls back to them after the detail and master
    // values.
    for (const QString &key : report.variableKeys())
        globals.insert(key, report.variableText(key));
}

double DetailRows::rowBottom(QTextDocument &doc, QTextTable *t, int row) const
{
    double bottom = 0;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell cell = t->cellAt(row, c);
        const QRectF box = doc.documentLayout()->blockBoundingRect(cell.lastCursorPosition().block());
        // The row's bottom is the lowest last block of its cells plus that cell's bottom padding
        // and one cell border.
        bottom = std::max(bottom, box.bottom() + padding(cell, t->format(), QTextFormat::TableCellBottomPadding) +
                                      geo.cellBorder);
    }
    return bottom;
}

// One column of the sample row: its text box, font, colours and alignment. False when the cell
// is not a single line of text in one format.
bool DetailRows::measureColumn(QTextDocument &probe, QTextTable *t, int row, int c, double &padLeft, double &padRight)
{
    const QTextTableCell cell = t->cellAt(row, c);
    // A spanned cell has no single column width to measure.
    if (cell.rowSpan() != 1 || cell.columnSpan() != 1)
        return false;
    const QTextBlock b = cell.firstCursorPosition().block();
    // The sample must be one block laid out as one line, or its height and width would not be
    // those of a line.
    if (b != cell.lastCursorPosition().block() || !b.layout() || b.layout()->lineCount() != 1)
        return false;
    QTextCharFormat f;
    if (!uniformFormat(b, f))
        return false;
    const QTextTableCellFormat cf = cell.format().toTableCellFormat();
    // A cell's own top border style overrides the one derived from the table; the last column that
    // has one wins.
    if (cf.hasProperty(QTextFormat::TableCellTopBorderStyle))
        geo.cellStyle = cf.topBorderStyle();
    Column &col = geo.columns[size_t(c)];
    const QRectF box = probe.documentLayout()->blockBoundingRect(b);
    col.x = box.left();
    col.top = box.top(); // made relative to the row's top by measure()
    // The line's width becomes the column's text width, which every later line of the column is
    // given.
    col.width = b.layout()->lineAt(0).width();
    col.lineHeight = box.height();
    col.font = f.font();
    // With no foreground brush the text is drawn black.
    col.color = f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
    col.background = cf.background();
    // Only the horizontal bits are kept; with none set the column aligns left.
    col.align = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (!col.align)
        col.align = Qt::AlignLeft;
    col.valign = cf.verticalAlignment();
    col.option = QTextOption(col.align);
    // A cell the template keeps on one line ("white-space: nowrap": codes, numbers, dates) never
    // breaks.
    col.option.setWrapMode(b.blockFormat().nonBreakableLines() ? QTextOption::NoWrap
                                                               : probe.defaultTextOption().wrapMode());
    // Design metrics keep the widths from depending on hinting, so layouts match the measured
    // widths.
    col.option.setUseDesignMetrics(true);
    col.option.setTextDirection(Qt::LeftToRight);
    padLeft = padding(cell, t->format(), QTextFormat::TableCellLeftPadding);
    padRight = padding(cell, t->format(), QTextFormat::TableCellRightPadding);
    return true;
}

// The cells' own edges: what stands between two texts beside the paddings and the spacing.
void DetailRows::measureEdges(const std::vector<double> &padLeft, const std::vector<double> &padRight, double spacing)
{
    if (geo.columns.size() > 1) {
        const auto &a = geo.columns[0], &b = geo.columns[1];
        // The border is derived from the gap between the first two texts, less both paddings and
        // the spacing, halved for the two borders meeting there. For example, text 0 ends at 100,
        // text 1 starts at 112, paddings 4 and 4, spacing 2: (112 − 100 − 4 − 4 − 2) / 2 = 1. It
        // is clamped at 0.
        geo.cellBorder = std::max(0.0, (b.x - (a.x + a.width) - padRight[0] - padLeft[1] - spacing) / 2);
    } else {
        // With one column there is no gap to measure, so a bordered table gets a 1-unit cell
        // border.
        geo.cellBorder = geo.tableBorder > 0 ? 1 : 0;
    }
    for (size_t c = 0; c < geo.columns.size(); ++c) {
        auto &col = geo.columns[c];
        // left and right are the cell's outer edges, border included, which backgrounds and edges
        // are drawn from.
        col.left = col.x - padLeft[c] - geo.cellBorder;
        col.right = col.x + col.width + padRight[c] + geo.cellBorder;
    }
}

bool DetailRows::measure(QTextDocument &probe)
{
    QTextTable *pt = onlyTable(probe);
    const int columns = int(tpl.cells.size());
    // Needs at least a row above the sample row, and exactly as many columns as the template has
    // cells.
    if (!pt || pt->rows() < 2 || pt->columns() != columns)
        return false;
    const QTextTableFormat tf = pt->format();
    // Collapsed borders are not measured: the edge arithmetic assumes each cell has its own
    // border.
    if (tf.borderCollapse())
        return false;
    geo.tableBorder = tf.border();
    geo.borderColor = tf.borderBrush().style() == Qt::NoBrush ? QColor(Qt::darkGray) : tf.borderBrush().color();
    geo.tableStyle = tf.borderStyle();
    // An outset table gets inset cells; any other table style is used for the cells as well.
    geo.cellStyle =
        geo.tableStyle == QTextFrameFormat::BorderStyle_Outset ? QTextFrameFormat::BorderStyle_Inset : geo.tableStyle;
    // The last row is the sample row whose look every detail row copies.
    const int r = pt->rows() - 1;
    geo.columns.assign(size_t(columns), Column());
    std::vector<double> padLeft(static_cast<size_t>(columns)), padRight(static_cast<size_t>(columns));
    double tallest = 0;
    for (int c = 0; c < columns; ++c) {
        if (!measureColumn(probe, pt, r, c, padLeft[size_t(c)], padRight[size_t(c)]))
            return false;
        tallest = std::max(tallest, geo.columns[size_t(c)].lineHeight);
    }
    measureEdges(padLeft, padRight, tf.cellSpacing());
    // The previous row's bottom is the sample row's top. frame is the sample row's height less its
    // tallest line: the paddings, borders and spacing each laid row adds to its text.
    const double rowTop = rowBottom(probe, pt, r - 1);
    geo.frame = (rowBottom(probe, pt, r) - rowTop) - tallest;
    for (auto &col : geo.columns)
        col.top -= rowTop;
    // The caches are reset because the texts laid out so far belong to the old geometry.
    cellCache.assign(size_t(columns), {});
    // A negative frame means the measured boxes do not fit together, and the template is refused.
    return geo.frame >= 0;
}

QString DetailRows::lookup(const TSetVariables &detail, const TSetVariables &master, const QString &key) const
{
    // Detail values win over master values, and master values over report variables; a key found
    // nowhere gives an empty text.
    if (detail.contains(key))
        return detail.text(key);
    if (master.contains(key))
        return master.text(key);
    return globals.value(key);
}

std::shared_ptr<DetailRows::CellText> DetailRows::layText(const Column &col, const QString &text, const QFont &font,
                                                          double lineHeight) const
{
    auto cell = std::make_shared<CellText>(text, font);
    QTextLayout &layout = cell->layout;
    layout.setTextOption(col.option);
    layout.setCacheEnabled(true);
    int n = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Every line gets the full column width and sits at a multiple of the given line height,
        // not the font's, so rows keep the template's spacing.
        line.setLineWidth(col.width);
        line.setPosition(QPointF(0, n * lineHeight));
        ++n;
    }
    layout.endLayout();
    // Empty text makes no lines but still takes one line's height.
    cell->lines = std::max(1, n);
    cell->lineHeight = lineHeight;
    return cell;
}

// A cell's text laid out in its column, from the cache when the column had that text before. A
// word wider than the column makes the text a step smaller before it is broken.
std::shared_ptr<const DetailRows::CellText> DetailRows::layCell(size_t c, const QString &text)
{
    // The cache is keyed by the text before its slashes are joined.
    auto &cache = cellCache[c];
    auto it = cache.constFind(text);
    if (it != cache.cend())
        return *it;
    const auto &col = geo.columns[c];
    const QString shown = WholeWords::joinSlashes(text);
    auto cell = layText(col, shown, col.font, col.lineHeight);
    // When a word does not fit and is broken inside, the text is laid out again in a step smaller
    // font, with the line height scaled by the same ratio.
    if (WholeWords::breaksInsideWord(cell->layout, shown)) {
        double ratio = 1;
        const QFont small = WholeWords::smallerStep(col.font, &ratio);
        cell = layText(col, shown, small, col.lineHeight * ratio);
    }
    // Glyph runs are taken once here, so drawing many rows with the same text does not shape it
    // again; empty text has none.
    if (!text.isEmpty())
        cell->glyphs = cell->layout.glyphRuns();
    // Past 4000 texts the whole cache is dropped, which keeps its size bounded.
    if (cache.size() > 4000)
        cache.clear();
    return *cache.insert(text, std::move(cell));
}

void DetailRows::layRow(const TSetVariables &detail, const TSetVariables &master, Row &out)
{
    const size_t columns = geo.columns.size();
    out.cells.resize(columns);
    double tallest = 0;
    // One buffer is reused across the columns and rows to spare allocations.
    QString text;
    for (size_t c = 0; c < columns; ++c) {
        text.clear();
        for (const CellPart &part : tpl.cells[c])
            text += part.variable ? lookup(detail, master, part.text) : part.text;
        // Blanks are collapsed before the lookup, so texts that differ only in spacing share one
        // cache entry.
        out.cells[c] = layCell(c, collapseBlanks(text));
        tallest = std::max(tallest, out.cells[c]->height());
    }
    // A row is as tall as its tallest cell text plus the frame measured from the sample row.
    out.height = geo.frame + tallest;
}

// The cell edges are drawn as whole lines (a row's top and bottom, a column's sides all the way
// down): the same picture as cell by cell, with far less to write into a PDF.
void DetailRows::drawEdges(QPainter &p, const std::vector<Row> &rows, double y, double total) const
{
    const double bw = geo.cellBorder;
    const auto &first = geo.columns.front(), &last = geo.columns.back();
    std::vector<QRectF> dark, light;
    // Nothing is drawn for an empty batch or borderless cells. Each row gets a dark bar along its
    // top and a light one along its bottom, and each column a dark bar on its left and a light one
    // on its right for the full height.
    if (total > 0 && bw > 0) {
        const double width = last.right - first.left;
        double top = y;
        for (const auto &row : rows) {
            dark.emplace_back(x0 + first.left, top, width, bw);
            light.emplace_back(x0 + first.left, top + row.height - bw, width, bw);
            top += row.height;
        }
        for (const auto &col : geo.columns) {
            dark.emplace_back(x0 + col.left, y, bw, total);
            light.emplace_back(x0 + col.right - bw, y, bw, total);
        }
    }
    auto fill = [&](const std::vector<QRectF> &rects, const QColor &color) {
        if (rects.empty())
            return;
        p.setBrush(color);
        // One drawRects call per colour, so a PDF receives a single fill operation for each
        // colour.
        p.drawRects(rects.data(), int(rects.size()));
    };
    fill(dark, edgeColor(geo.cellStyle, true, geo.borderColor));
    fill(light, edgeColor(geo.cellStyle, false, geo.borderColor));
    // The table's side bars need rows to span; its bottom bar is drawn even for an empty batch and
    // reaches past both side bars.
    if (geo.tableBorder > 0) {
        const double tb = geo.tableBorder;
        if (total > 0) {
            fill({QRectF(x0 + first.left - tb, y, tb, total)}, edgeColor(geo.tableStyle, true, geo.borderColor));
            fill({QRectF(x0 + last.right, y, tb, total)}, edgeColor(geo.tableStyle, false, geo.borderColor));
        }
        fill({QRectF(x0 + first.left - tb, y + total, last.right - first.left + 2 * tb, tb)},
             edgeColor(geo.tableStyle, false, geo.borderColor));
    }
}

void DetailRows::drawBackgrounds(QPainter &p, const std::vector<Row> &rows, double y) const
{
    const double bw = geo.cellBorder;
    double top = y;
    for (const auto &row : rows) {
        for (const auto &col : geo.columns)
            if (col.background.style() != Qt::NoBrush)
                p.fillRect(QRectF(x0 + col.left + bw, top + bw, col.right - col.left - 2 * bw, row.height - 2 * bw),
                           col.background);
        top += row.height;
    }
}

// The glyphs of every cell gathered into a run per font and colour, so that a PDF gets one text
// object for all the rows rather than one per line of each cell.
void DetailRows::drawTexts(QPainter &p, const std::vector<Row> &rows, double y, bool pdf) const
{
    struct Run {
        QGlyphRun run;
        QColor color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    std::vector<Run> runs;
    double rowTop = y;
    for (const auto &row : rows) {
        // The tallest text sets the space in which a cell is aligned middle or bottom; a
        // top-aligned cell stays at its column top.
        double tallest = 0;
        for (size_t c = 0; c < geo.columns.size(); ++c)
            tallest = std::max(tallest, row.cells[c]->height());
        for (size_t c = 0; c < geo.columns.size(); ++c) {
            const auto &col = geo.columns[c];
            const CellText &cell = *row.cells[c];
            double top = rowTop + col.top;
            const double height = cell.height();
            if (col.valign == QTextCharFormat::AlignMiddle)
                top += (tallest - height) / 2;
            else if (col.valign == QTextCharFormat::AlignBottom)
                top += tallest - height;
            const QPointF at(x0 + col.x, top);
            for (const QGlyphRun &g : cell.glyphs) {
                // A linear search, since a table has only a few fonts and colours.
                auto run = std::find_if(runs.begin(), runs.end(), [&](const Run &r) {
                    return r.color == col.color && r.run.rawFont() == g.rawFont() && r.run.flags() == g.flags();
                });
                if (run == runs.end()) {
                    runs.push_back({g, col.color, {}, {}});
                    run = runs.end() - 1;
                }
                run->glyphs += g.glyphIndexes();
                // Positions are moved to page coordinates here, so one run can hold glyphs from
                // any cell and is drawn at the origin.
                for (const QPointF &pos : g.positions())
                    run->positions.append(pos + at);
            }
        }
        rowTop += row.height;
    }
    p.setBrush(Qt::NoBrush);
    for (auto &r : runs) {
        r.run.setGlyphIndexes(r.glyphs);
        r.run.setPositions(r.positions);
        // The bounding rect kept from the first cell's run no longer fits the merged glyphs, so it
        // is cleared.
        r.run.setBoundingRect(QRectF());
        // For a PDF the writer's own glyph drawing is tried first; when it returns false the
        // painter draws the run.
        if (pdf && TPdfWriter::drawGlyphRun(p, r.run, r.color))
            continue;
        p.setPen(r.color);
        p.drawGlyphRun(QPointF(0, 0), r.run);
    }
}

void DetailRows::drawRows(QPainter &p, const std::vector<Row> &rows, double y, bool pdf) const
{
    double total = 0;
    for (const auto &row : rows)
        total += row.height;
    // save and restore keep the pen and brush changes from reaching the caller. Edges are painted
    // over the backgrounds, and the text over both.
    p.save();
    p.setPen(Qt::NoPen);
    drawBackgrounds(p, rows, y);
    drawEdges(p, rows, y, total);
    drawTexts(p, rows, y, pdf);
    p.restore();
}
