/*
 * Lays a report out a chunk of masters at a time, each chunk filled and paged as its own text
 * document, and places the chunks on sheets one after another. layOut must run before drawPage,
 * because drawPage reads the sheet ranges that layOut stores; drawPage lays chunks out again when
 * needed and keeps a few of them in the cache.
 */
#include "reports/documentpaginator.h"

#include "app/ui.h"

#include <QTextDocument>

#include <cmath>

DocumentPaginator::DocumentPaginator(const ReportTemplate &tpl, const PageGeometry &page, int chunkRows)
    : tpl(tpl), page(page)
{
    for (const MasterRange &r : tpl.chunks(chunkRows))
        chunks.push_back(Chunk{r, 0, 0, 0});
}

std::unique_ptr<QTextDocument> DocumentPaginator::layOutChunk(const Chunk &c) const
{
    return page.pagedDocument(tpl.fill(c.masters), c.spacer);
}

int DocumentPaginator::layOut(Progress *progress, PageSink *sink)
{
    cache.clear();
    int nextPage = 0; // the sheet after the last one used
    double usedOnLast = -1;
    const double h = page.pageSize().height();
    for (Chunk &c : chunks) {
        // A chunk goes on the last sheet only when at least kMinRest is left there. For example,
        // with a page height of 1000, content ending at 2350 takes 3 sheets and uses 350 of the
        // last one, so the next chunk starts on that sheet after a spacer of 350 minus the top.
        const bool goOn = usedOnLast >= 0 && page.pageEnd() - usedOnLast >= kMinRest;
        c.spacer = goOn ? usedOnLast - page.top() : 0;
        c.startPage = goOn ? nextPage - 1 : nextPage;
        auto doc = layOutChunk(c);
        const double bottom = PageGeometry::contentBottom(*doc);
        c.pages = std::max(1, int(std::floor(bottom / h)) + 1);
        usedOnLast = bottom - (c.pages - 1) * h;
        nextPage = c.startPage + c.pages;
        for (int k = 0; sink && k < c.pages; ++k)
            if (QPainter *p = sink->painterFor(c.startPage + k))
                page.drawDocumentPage(*p, *doc, k);
        if (progress)
            progress->setPosition(c.masters.end);
    }
    return nextPage;
}

QTextDocument &DocumentPaginator::cached(int chunk)
{
    return *cache.get(chunk, [&] { return layOutChunk(chunks[size_t(chunk)]); });
}

void DocumentPaginator::drawPage(QPainter &painter, int pageNo)
{
    for (size_t i = 0; i < chunks.size(); ++i) {
        const auto &c = chunks[i];
        // A sheet where one chunk ends and the next goes on is drawn from both documents.
        if (pageNo >= c.startPage && pageNo < c.startPage + c.pages)
            page.drawDocumentPage(painter, cached(int(i)), pageNo - c.startPage);
    }
}
