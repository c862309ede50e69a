#pragma once

// Pages of a report whose detail rows are drawn one by one (see reports/rowtemplate.h). Each master
// stands on the pages as its lead (the template's text before its table with the table's header),
// its rows (the header repeated on every page the table runs over) and its trail (the text after
// the table, with the summary after the last master). Text that does not fit where it stands goes
// on as a document over pages of its own (a "segment").

#include "reports/detailrows.h"
#include "reports/pagegeometry.h"
#include "reports/paginator.h"
#include "reports/reporttemplate.h"
#include "reports/smallcache.h"

#include <QTransform>

#include <memory>
#include <vector>

class QPaintDevice;
class QTextDocument;

class RowPaginator : public Paginator {
public:
    // Null when the report's rows cannot be drawn one by one (the template's details need the
    // document layout, or there are no masters).
    static std::unique_ptr<RowPaginator> create(const ReportTemplate &tpl, const PageGeometry &page);

    int layOut(Progress *progress, PageSink *sink) override;
    void drawPage(QPainter &painter, int page) override;

private:
    RowPaginator(const ReportTemplate &tpl, const PageGeometry &page);

    // What stands on each page, in page order.
    struct Item {
        enum Kind { Segment, Lead, Header, Rows, Trail } kind = Segment;
        int page = 0;
        int index = 0;       // the segment (see segmentHtml()), or the master of the others
        int docPage = 0;     // Segment: the page of its document
        double spacer = 0;   // Segment: as laid out
        bool lifted = false; // Segment: laid out after its table's header (see trailHtml())
        int firstRow = 0, endRow = 0;
        double y = 0; // top on the sheet (a Segment: nothing above it is drawn)
    };
    // A master's lead, header or trail laid out as a document of its own.
    struct Block {
        int master = -1;
        std::unique_ptr<QTextDocument> doc;
        double height = 0; // down to the table's bottom edge, which the rows draw themselves
    };

    // Layout, in the order a master is placed.
    void placeMaster(int k);
    void placeLead(int k, double firstRowHeight, double keptHeight);
    void placeAboveRows(Item::Kind kind, int k, double height, double keptHeight);
    void placeRows(int k, double closing);
    void placeTrail(int k);
    double trailHeight(int k);
    double keptClosing(int k);
    double rowsHeight(int k, int from);
    void placeSegment(int segment, const QString &html, double lift);
    std::unique_ptr<QTextDocument> liftedSegment(int segment, double clipTop, double &spacer);
    void startPage();
    void putBlock(Item::Kind kind, int k);
    void put(const Item &item, QTextDocument *doc, const std::vector<DetailRows::Row> *laid);

    // Drawing.
    void drawItem(QPainter &p, const Item &item, QTextDocument *doc, const std::vector<DetailRows::Row> *laid,
                  bool pdf);
    void drawLead(QPainter &p, int master, double y);
    void drawHeader(QPainter &p, int master, double y, bool pdf);
    void drawTrail(QPainter &p, int master, double y);
    void drawBlock(QPainter &p, const Block &b, double y, const QRectF &area) const;

    // The template's pieces.
    const QString &filledMaster(int m);
    QString segmentHtml(int segment);
    QString leadHtml(int master);
    QString trailHtml(int master);
    QTextDocument &segmentDoc(int segment, double spacer, bool lifted);
    Block &leadOf(int master);
    Block &headerOf(int master);
    Block &trailOf(int master);

    const ReportTemplate &tpl;
    const TReportManager &report;
    const PageGeometry &page;
    DetailRows rows;
    std::vector<Item> items;

    // Where the layout stands.
    int pageNo = 0;
    double y = 0;
    PageSink *sink = nullptr;
    std::vector<DetailRows::Row> laid; // the current master's rows not yet put on a page

    Block header, lead, trail;
    struct {
        int master = -1;
        int id = 0;
        QTransform drawnWith;
        const QPaintDevice *device = nullptr;
    } headerForm; // the header as a PDF form
    SmallCache<int, QString> filledMasters{2};
    SmallCache<int, std::unique_ptr<QTextDocument>> segmentCache{3};
};
