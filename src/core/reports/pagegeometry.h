#pragma once

// The sheet a report is laid out on: A4 in the template's orientation, the margins kept inside it,
// the foot line of every page, and text documents laid out on such sheets.
//
// Layout happens in units of 1/96 inch, whatever device the pages go to, and text is measured on a
// device of that resolution: the preview, the printer and the PDF get the same line and page breaks.

#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class QPaintDevice;
class QPainter;
class QTextDocument;

constexpr double kLayoutDpi = 96.0;

class PageGeometry {
public:
    explicit PageGeometry(QPageLayout::Orientation orientation = QPageLayout::Portrait);

    QPageLayout::Orientation orientation() const { return orient; }
    QSizeF pageSize() const;
    double left() const;         // the text's left edge
    double top() const;          // where a page's content begins
    double pageEnd() const;      // where a page's content must end
    double contentWidth() const; // between the side margins

    // The paint device text is measured with.
    static QPaintDevice &layoutDevice();

    // The HTML laid out on pages of this size, with an empty space of spacer height before its
    // content (it goes on where something else ended on the first page). Both kinds of document
    // keep the words of their table cells whole (reports/wholewords.h).
    std::unique_ptr<QTextDocument> pagedDocument(const QString &html, double spacer) const;
    // The HTML as wide as the page's text, unpaginated, without margins.
    std::unique_ptr<QTextDocument> unpagedDocument(const QString &html) const;
    // Where the content of a paged document ends, from the top of its first page. The document's
    // own page count may add a page for the bottom margin after content that ends low on a page.
    static double contentBottom(QTextDocument &doc);
    // Draws one page of a paged document onto the sheet; nothing above clipTop is drawn.
    void drawDocumentPage(QPainter &p, QTextDocument &doc, int pageInDoc, double clipTop = 0) const;

    // The text at the left of the foot line.
    void setFooter(const QString &text) { footer = text; }
    // The foot line of a page (0-based) of pageCount pages: the footer text at the left,
    // "Страница N из M" at the right. With pageCount 0 (not known yet) the line ends with "из " and
    // the x where the count goes is returned, for drawPageCount() to draw it there later.
    double drawFooter(QPainter &p, int page, int pageCount) const;
    // The page count of a foot line whose count goes at x 0.
    void drawPageCount(QPainter &p, int pageCount) const;

private:
    QRectF footerLine() const;

    QPageLayout::Orientation orient;
    QString footer;
};

// When less than this is left on a page, the next piece of a report starts on a new page.
constexpr double kMinRest = 40;
