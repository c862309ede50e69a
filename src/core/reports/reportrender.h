#pragma once

// Lays a prepared report (reports/reportdata.h) out through its template and writes it as pages
// (PDF, a printer, the preview), as ODT or as HTML. One renderer serves the preview window, printing
// and the console.
//
// The template is "templates/<templateName>.html" of the program folder, else of the installed
// data (app/programfolder.h, dataFile): HTML filled with
// ctemplate. What it can use:
//   {{name}}                      every report variable (orgName, regNum, year, period, version, ...)
//   {{#TITLE}}...{{/TITLE}}       shown once, at the start (the title block)
//   {{#MASTER}}...{{/MASTER}}     once per master record (fDataReport1) with its keys ({{subDivision}})
//     {{#DETAIL}}...{{/DETAIL}}   inside MASTER: its detail records (fDataReport2 with the same "id"),
//                                 in their order; a master without details shows alone
//   {{#SUMMARY}}...{{/SUMMARY}}   shown once, at the end (totals, signatures)
//     {{#THIRD_BLOCK}}{{#THIRD}}...{{/THIRD}}{{/THIRD_BLOCK}}   the third record set, when not empty
//     {{#BASIS_BLOCK}}{{#BASIS}}{{pbName}} {{pbCount}}{{/BASIS}}{{/BASIS_BLOCK}}   employees per basis
//   <meta name="somrat-page" content="landscape">   page orientation of A4 (portrait by default)
//   <meta name="somrat-footer" content="...">       text at the foot of every page, left; the page
//                                                   number stands at the right
// Values are HTML-escaped by the renderer: write {{name}}, no modifiers. A table's <thead> row is
// repeated at the top of every page the table runs over.
//
// A big report is laid out a few groups (masters with their details) at a time: memory stays bounded
// by the largest group, whatever the number of pages.
//
// Detail rows are drawn one by one, without laying them out as a document, when the template's
// detail table is plain: {{#DETAIL}} holds one <tr> of <td> cells whose contents are text and
// {{names}} (inline <b>, <i>, <span> and the like around them are fine), inside the <table> that
// {{#MASTER}} shows. The rows keep what the template says: columns and captions come from the
// table's header, fonts, alignment, paddings and borders from the row as the document lays it out.
// A template that does more in its details (line breaks, nested sections, attributes with {{names}})
// is laid out as a whole document: the same pages, only slower for thousands of rows. An ODT file's
// rows of a plain detail table are likewise written straight into its text (reports/odtrows.h).
//
// The details of a report read from the database come master by master as they are laid out
// (TReportManager::details()): no output holds the whole list's rows.
//
// Every failure (the template missing or broken, a file that cannot be written) throws SomratError
// with the reason; show it with reportFailureMessage().

#include "app/ui.h"
#include "reports/reportdata.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class QPainter;
class QPagedPaintDevice;

class TReportRenderer {
public:
    // Reads and parses the template of report.templateName from templatesFolder (default: the
    // program folder's "templates"). The report must outlive the renderer.
    explicit TReportRenderer(const TReportManager &report, const QString &templatesFolder = QString());
    ~TReportRenderer();
    TReportRenderer(const TReportRenderer &) = delete;
    TReportRenderer &operator=(const TReportRenderer &) = delete;

    // A4 in the template's orientation, no margins (the renderer keeps its own inside the page).
    QPageLayout pageLayout() const;

    // The whole report as one HTML text (small reports, tests).
    QString html() const;

    // Lays every page out once: needed before pageCount() and drawPage(). Returns the page count.
    // The progress counts master records.
    int paginate(Progress *progress = nullptr);
    int pageCount() const;
    // Draws one page (0-based) onto a painter whose device shows one whole sheet of pageLayout() at
    // dpi dots per inch (its origin at the sheet's top left corner).
    // A failure (a master's rows that cannot be read) shows on the page; it throws nothing.
    void drawPage(QPainter &painter, int page, double dpi);

    // Streams the pages onto a paged device (a PDF writer, a printer) whose page layout is
    // pageLayout() with the full sheet as its paint area. fromPage/toPage are 1-based, 0 for all.
    void print(QPagedPaintDevice &device, Progress *progress = nullptr, int fromPage = 0, int toPage = 0);
    void writePdf(const QString &file, Progress *progress = nullptr);
    void writeHtml(const QString &file, Progress *progress = nullptr);
    void writeOdt(const QString &file, Progress *progress = nullptr);
    // By the file's extension: ".pdf", ".odt", ".html" or ".htm"; another throws SomratError. A file
    // that cannot be written (a full disk, a read-only folder) throws OutputError naming it; the
    // target is left as it was.
    void write(const QString &file, Progress *progress = nullptr);

    // How many detail rows (at least) are laid out at once; whole groups always. Smaller keeps less
    // in memory, larger gives fewer joins. Set before paginate() or any output.
    void setChunkRows(int rows);

    // The extensions write() accepts, for messages.
    static QString supportedExtensions();

private:
    void writeOdtPieces(const QString &file, Progress *progress);

    struct Impl;
    std::unique_ptr<Impl> d;
};
