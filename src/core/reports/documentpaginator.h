#pragma once

// Pages of a report laid out as whole text documents: a few groups (masters with their details) at
// a time, each chunk going on where the last one ended. Any template works this way; memory stays
// bounded by the largest chunk.

#include "reports/pagegeometry.h"
#include "reports/paginator.h"
#include "reports/reporttemplate.h"
#include "reports/smallcache.h"

#include <memory>
#include <vector>

class QTextDocument;

class DocumentPaginator : public Paginator {
public:
    DocumentPaginator(const ReportTemplate &tpl, const PageGeometry &page, int chunkRows);

    int layOut(Progress *progress, PageSink *sink) override;
    void drawPage(QPainter &painter, int page) override;

private:
    struct Chunk {
        MasterRange masters;
        int startPage = 0; // the sheet its first page is drawn on
        double spacer = 0; // blank height before its content on that sheet (it goes on a page
                           // another chunk began)
        int pages = 0;
    };

    std::unique_ptr<QTextDocument> layOutChunk(const Chunk &c) const;
    QTextDocument &cached(int chunk);

    const ReportTemplate &tpl;
    const PageGeometry &page;
    std::vector<Chunk> chunks;
    // Laid-out chunks kept for drawing single pages.
    SmallCache<int, std::unique_ptr<QTextDocument>> cache{3};
};
