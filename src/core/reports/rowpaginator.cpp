#include "reports/rowpaginator.h"

#include "app/ui.h"
#include "reports/htmlparts.h"
#include "reports/pdfwriter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <cmath>

std::unique_ptr<RowPaginator> RowPaginator::create(const ReportTemplate &tpl, const PageGeometry &page)
{
    if (!tpl.rowTemplate() || tpl.report().fDataReport1.count() == 0)
        return nullptr;
    std::unique_ptr<RowPaginator> p(new RowPaginator(tpl, page));
    auto probe = page.unpagedDocument(tpl.fillProbe());
    if (!p->rows.measure(*probe))
        return nullptr;
    return p;
}

RowPaginator::RowPaginator(const ReportTemplate &tpl, const PageGeometry &page)
    : tpl(tpl), report(tpl.report()), page(page), rows(*tpl.rowTemplate(), tpl.report(), page.left())
{}

// ---- layout ----

int RowPaginator::layOut(Progress *progress, PageSink *s)
{
    items.clear();
    sink = s;
    headerForm = {}; // forms belong to one file
    pageNo = 0;
    y = page.top();
    for (int k = 0; k < report.fDataReport1.count(); ++k) {
        placeMaster(k);
        if (progress)
            progress->setPosition(k + 1);
    }
    sink = nullptr;
    return pageNo + 1;
}

void RowPaginator::placeMaster(int k)
{
    const TDetailRecords records = report.details(k);
    const auto &details = *records;
    laid.clear();
    laid.emplace_back();
    if (!details.empty())
        rows.layRow(details.front(), report.fDataReport1.at(k), laid.back());
    const double closing = keptClosing(k);
    // A table of one or two rows keeps the closing block under them from its start.
    const double kept =
        closing > 0 && details.size() <= 2 ? rowsHeight(k, 0) + rows.tableBorder() + closing : laid.back().height;
    placeLead(k, laid.back().height, kept);
    placeRows(k, closing);
    placeTrail(k);
}

// What stands before the table, and its header: together with the first row (and what must stay
// with it), unless that does not fit on a page (a long title).
void RowPaginator::placeLead(int k, double firstRowHeight, double keptHeight)
{
    const double leadHeight = leadOf(k).height;
    if (leadHeight + firstRowHeight <= page.pageEnd() - page.top()) {
        placeAboveRows(Item::Lead, k, leadHeight, keptHeight);
    } else {
        placeSegment(2 * k, segmentHtml(2 * k), 0);
        placeAboveRows(Item::Header, k, headerOf(k).height, keptHeight);
    }
}

// The lead or the header with what must stand under it, on a new page if needed.
void RowPaginator::placeAboveRows(Item::Kind kind, int k, double height, double keptHeight)
{
    if (y + height + keptHeight > page.pageEnd() && y > page.top())
        startPage();
    putBlock(kind, k);
    y += height;
}

// The height of the closing block after the last master's table (the totals, the signatures, the
// date) when it must stay with the table's last two rows: it fits on a page with them under the
// table's header. 0 for any other master, or when the block is too long for that.
double RowPaginator::keptClosing(int k)
{
    if (k + 1 != report.fDataReport1.count() || segmentHtml(2 * k + 1).isEmpty())
        return 0;
    const double closing = trailHeight(k);
    const double tail = rowsHeight(k, std::max(0, report.detailCount(k) - 2));
    const double room = page.pageEnd() - page.top() - headerOf(k).height - rows.tableBorder();
    return tail + closing <= room ? closing : 0;
}

// The height of master k's rows from the row from to the last.
double RowPaginator::rowsHeight(int k, int from)
{
    const TDetailRecords records = report.details(k);
    const auto &details = *records;
    const TSetVariables &master = report.fDataReport1.at(k);
    double height = 0;
    DetailRows::Row row;
    for (size_t i = size_t(from); i < details.size(); ++i) {
        rows.layRow(details[i], master, row);
        height += row.height;
    }
    return height;
}

// The rows under the header, a new page (with the header again when the template repeats it)
// whenever the next row does not fit.
void RowPaginator::placeRows(int k, double closing)
{
    const TDetailRecords records = report.details(k);
    const auto &details = *records;
    // The rows from here on stay on one page with the closing block.
    const int keptFrom = closing > 0 ? std::max(0, int(details.size()) - 2) : int(details.size());
    const TSetVariables &master = report.fDataReport1.at(k);
    Item piece;
    piece.kind = Item::Rows;
    piece.index = k;
    piece.page = pageNo;
    piece.y = y;
    if (details.empty())
        laid.clear();
    for (int i = 0; i < int(details.size()); ++i) {
        if (i > 0) {
            laid.emplace_back();
            rows.layRow(details[size_t(i)], master, laid.back());
        }
        const double rowHeight = laid.back().height;
        bool full = y + rowHeight > page.pageEnd();
        if (!full && i == keptFrom && i > piece.firstRow)
            full = y + rowsHeight(k, i) + rows.tableBorder() + closing > page.pageEnd();
        if (full && i > piece.firstRow) {
            piece.endRow = i;
            std::vector<DetailRows::Row> rest{std::move(laid.back())};
            laid.pop_back();
            put(piece, nullptr, &laid);
            laid = std::move(rest);
            startPage();
            if (tpl.rowTemplate()->repeatHeader) {
                putBlock(Item::Header, k);
                y += headerOf(k).height;
            }
            piece.page = pageNo;
            piece.y = y;
            piece.firstRow = i;
        }
        y += rowHeight;
    }
    piece.endRow = int(details.size());
    put(piece, nullptr, &laid);
    y += rows.tableBorder();
}

// What follows the table (with the summary after the last): where the table ended when it fits
// there.
void RowPaginator::placeTrail(int k)
{
    const QString post = segmentHtml(2 * k + 1);
    if (post.isEmpty())
        return;
    const double height = trailHeight(k);
    if (y + height <= page.pageEnd()) {
        putBlock(Item::Trail, k);
        y += height;
    } else {
        placeSegment(2 * k + 1, post, trailOf(k).height);
    }
}

// What follows master k's table, down to the margin under its last paragraph, which the next
// table keeps its distance by.
double RowPaginator::trailHeight(int k)
{
    Block &t = trailOf(k);
    return PageGeometry::contentBottom(*t.doc) - t.height + t.doc->lastBlock().blockFormat().bottomMargin();
}

// A segment on pages of its own, beginning where the last thing ended. lift: the height of the
// table's header a trail is laid out after (0 for a lead).
void RowPaginator::placeSegment(int segment, const QString &html, double lift)
{
    if (page.pageEnd() - y < kMinRest && y > page.top())
        startPage();
    const double clipTop = y - page.top() >= lift ? y : 0;
    double spacer = y - page.top() - (clipTop > 0 ? lift : 0);
    const bool lifted = clipTop > 0 && lift > 0;
    auto doc = lifted ? liftedSegment(segment, clipTop, spacer) : page.pagedDocument(html, spacer);
    const double h = page.pageSize().height();
    const double bottom = PageGeometry::contentBottom(*doc);
    const int pages = std::max(1, int(std::floor(bottom / h)) + 1);
    for (int i = 0; i < pages; ++i) {
        Item item;
        item.kind = Item::Segment;
        item.page = pageNo + i;
        item.index = segment;
        item.docPage = i;
        item.spacer = spacer;
        item.y = i == 0 && lift > 0 ? clipTop : 0;
        item.lifted = lifted;
        put(item, doc.get(), nullptr);
    }
    pageNo += pages - 1;
    y = bottom - (pages - 1) * h;
}

// A trail laid out after its table's header, so that the header's bottom edge comes where the rows
// ended (clipTop) and the text stands where the template puts it.
std::unique_ptr<QTextDocument> RowPaginator::liftedSegment(int segment, double clipTop, double &spacer)
{
    const QString html = trailHtml(segment / 2);
    auto doc = page.pagedDocument(html, spacer);
    // The spacer moves the table's header a little differently than the text before it would:
    // laid out again so that the table ends where its rows ended.
    QTextTable *t = firstTable(*doc);
    const double shift = t ? rows.rowBottom(*doc, t, t->rows() - 1) + rows.tableBorder() - clipTop : 0;
    if (std::abs(shift) > 0.01 && spacer - shift >= 0) {
        spacer -= shift;
        doc = page.pagedDocument(html, spacer);
    }
    return doc;
}

void RowPaginator::startPage()
{
    ++pageNo;
    y = page.top();
}

// A lead, a repeated header or a trail of master k at height y of the current page.
void RowPaginator::putBlock(Item::Kind kind, int k)
{
    Item item;
    item.kind = kind;
    item.page = pageNo;
    item.index = k;
    item.y = y;
    put(item, nullptr, nullptr);
}

void RowPaginator::put(const Item &item, QTextDocument *doc, const std::vector<DetailRows::Row> *rowsLaid)
{
    items.push_back(item);
    if (!sink)
        return;
    if (QPainter *p = sink->painterFor(item.page))
        drawItem(*p, item, doc, rowsLaid, sink->pdf());
}

// ---- drawing ----

void RowPaginator::drawItem(QPainter &p, const Item &item, QTextDocument *doc,
                            const std::vector<DetailRows::Row> *rowsLaid, bool pdf)
{
    switch (item.kind) {
    case Item::Segment:
        page.drawDocumentPage(p, doc ? *doc : segmentDoc(item.index, item.spacer, item.lifted), item.docPage, item.y);
        break;
    case Item::Header: drawHeader(p, item.index, item.y, pdf); break;
    case Item::Lead: drawLead(p, item.index, item.y); break;
    case Item::Trail: drawTrail(p, item.index, item.y); break;
    case Item::Rows:
        if (rowsLaid) {
            rows.drawRows(p, *rowsLaid, item.y, pdf);
        } else {
            const TSetVariables &master = report.fDataReport1.at(item.index);
            const TDetailRecords details = report.details(item.index);
            std::vector<DetailRows::Row> again(size_t(item.endRow - item.firstRow));
            for (int i = item.firstRow; i < item.endRow; ++i)
                rows.layRow((*details)[size_t(i)], master, again[size_t(i - item.firstRow)]);
            rows.drawRows(p, again, item.y, pdf);
        }
        break;
    }
}

void RowPaginator::drawPage(QPainter &painter, int pg)
{
    auto it =
        std::lower_bound(items.begin(), items.end(), pg, [](const Item &item, int page) { return item.page < page; });
    for (; it != items.end() && it->page == pg; ++it)
        drawItem(painter, *it, nullptr, nullptr, false);
}

void RowPaginator::drawBlock(QPainter &p, const Block &b, double top, const QRectF &area) const
{
    p.save();
    p.translate(page.left(), top);
    p.setClipRect(area);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = area;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    b.doc->documentLayout()->draw(&p, ctx);
    p.restore();
}

void RowPaginator::drawTrail(QPainter &p, int master, double top)
{
    const Block &b = trailOf(master);
    drawBlock(p, b, top - b.height, QRectF(-page.left(), b.height, page.pageSize().width(), b.doc->size().height()));
}

void RowPaginator::drawLead(QPainter &p, int master, double top)
{
    const Block &b = leadOf(master);
    drawBlock(p, b, top, QRectF(-page.left(), 0, page.pageSize().width(), b.height));
}

void RowPaginator::drawHeader(QPainter &p, int master, double top, bool pdf)
{
    const Block &b = headerOf(master);
    const double tb = rows.tableBorder();
    const QRectF area(-tb - 1, 0, page.contentWidth() + 2 * tb + 2, b.height);
    if (!pdf) {
        drawBlock(p, b, top, area);
        return;
    }
    // A PDF gets the header once per subdivision and places it on each of its pages.
    p.save();
    p.translate(page.left(), top);
    if (headerForm.master == master && headerForm.device == p.device() &&
        TPdfWriter::placeForm(p, headerForm.id, headerForm.drawnWith)) {
        p.restore();
        return;
    }
    const bool form = TPdfWriter::beginForm(p);
    const QTransform drawnWith = p.combinedTransform();
    p.setClipRect(area);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = area;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    b.doc->documentLayout()->draw(&p, ctx);
    if (form) {
        headerForm = {master, TPdfWriter::endForm(p), drawnWith, p.device()};
        TPdfWriter::placeForm(p, headerForm.id, drawnWith);
    }
    p.restore();
}

// ---- the template's pieces ----

// The main template (its detail tables replaced by the marker) filled for one master, with the
// title before the first and the summary after the last.
const QString &RowPaginator::filledMaster(int m)
{
    return filledMasters.get(m, [&] { return tpl.fillWithoutRows(m); });
}

// The template's text around the detail table of a master, by segment number: 2m is what stands
// before master m's table (with the title before the first), 2m+1 what follows it (with the
// summary after the last). Empty when there is nothing to show.
QString RowPaginator::segmentHtml(int segment)
{
    const int m = segment / 2;
    const bool before = segment % 2 == 0;
    const QString &f = filledMaster(m);
    const BodySplit b = splitBody(f);
    const qsizetype marker = f.indexOf(kRowsMarker);
    const bool last = m + 1 == report.fDataReport1.count();
    const qsizetype from = before ? b.bodyStart : marker + kRowsMarker.size();
    const qsizetype to = before ? marker : b.bodyEnd;
    if (QStringView(f).mid(from, to - from).trimmed().isEmpty() && !(before && m == 0))
        return {};
    if (before)
        return (m == 0 ? f.left(marker) : f.left(b.bodyStart) + f.mid(from, to - from)) +
               QStringLiteral("</body></html>");
    return f.left(b.bodyStart) + (last ? f.mid(from) : f.mid(from, to - from) + QStringLiteral("</body></html>"));
}

// The text before a master's table and the table's header as one document, so the table stands
// where the template puts it.
QString RowPaginator::leadHtml(int master)
{
    const QString pre = segmentHtml(2 * master);
    const QString table = tpl.fillHeader(master);
    if (pre.isEmpty())
        return table;
    const BodySplit a = splitBody(pre), b = splitBody(table);
    return pre.left(a.bodyEnd) + table.mid(b.bodyStart);
}

// What follows a master's table, laid out after the table's header alone so that it stands where
// the template puts it.
QString RowPaginator::trailHtml(int master)
{
    const QString post = segmentHtml(2 * master + 1);
    const QString table = tpl.fillHeader(master);
    return table.left(splitBody(table).bodyEnd) + post.mid(splitBody(post).bodyStart);
}

// A segment laid out on pages of its own as in the layout (with a spacer where it goes on on the
// page the last thing ended).
QTextDocument &RowPaginator::segmentDoc(int segment, double spacer, bool lifted)
{
    return *segmentCache.get(
        segment, [&] { return page.pagedDocument(lifted ? trailHtml(segment / 2) : segmentHtml(segment), spacer); });
}

RowPaginator::Block &RowPaginator::leadOf(int master)
{
    if (lead.master != master) {
        lead.doc = page.unpagedDocument(leadHtml(master));
        QTextTable *t = lastTable(*lead.doc);
        lead.height = t ? rows.rowBottom(*lead.doc, t, t->rows() - 1) : lead.doc->size().height();
        lead.master = master;
    }
    return lead;
}

RowPaginator::Block &RowPaginator::headerOf(int master)
{
    if (header.master != master) {
        header.doc = page.unpagedDocument(tpl.fillHeader(master));
        QTextTable *t = onlyTable(*header.doc);
        header.height = t ? rows.rowBottom(*header.doc, t, t->rows() - 1) : header.doc->size().height();
        header.master = master;
    }
    return header;
}

// Its height is where the table ends in it.
RowPaginator::Block &RowPaginator::trailOf(int master)
{
    if (trail.master != master) {
        trail.doc = page.unpagedDocument(trailHtml(master));
        QTextTable *t = firstTable(*trail.doc);
        trail.height = t ? rows.rowBottom(*trail.doc, t, t->rows() - 1) + rows.tableBorder() : 0;
        trail.master = master;
    }
    return trail;
}
