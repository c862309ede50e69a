#pragma once

// Cutting a report into pages, in one of two ways: DocumentPaginator lays the filled template out
// as text documents a few groups at a time; RowPaginator draws the detail rows one by one and lays
// out only what stands around them (see reports/rowtemplate.h).

class Progress;
class QPainter;

// Where pages go while they are laid out.
class PageSink {
public:
    virtual ~PageSink() = default;
    // The painter moved onto the page (0-based; pages come in order), or null when that page is not
    // wanted.
    virtual QPainter *painterFor(int page) = 0;
    // Whether the painter paints on our own PDF writer, which takes repeated headers as forms and
    // text in one piece.
    virtual bool pdf() const = 0;
};

class Paginator {
public:
    virtual ~Paginator() = default;
    // Lays every page out in order and gives what stands on each page to the sink (when there is
    // one) as soon as it is placed. Returns the page count; the progress moves by master records.
    virtual int layOut(Progress *progress, PageSink *sink) = 0;
    // Draws one page (0-based) of the last layOut() onto a painter in layout units.
    virtual void drawPage(QPainter &painter, int page) = 0;
};
