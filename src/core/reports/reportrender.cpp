#include "reports/reportrender.h"

#include "app/error.h"
#include "app/outputfile.h"
#include "app/programfolder.h"
#include "reports/odtassembler.h"
#include "reports/pdfwriter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QTransform>

#include <ctemplate/template.h>
#include <ctemplate/template_dictionary.h>

#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <optional>

namespace {

// Layout happens in units of 1/96 inch, whatever device the pages go to.
constexpr double kLayoutDpi = 96.0;
constexpr double kMmToUnits = kLayoutDpi / 25.4;
// Page margins inside the sheet, in millimetres; the foot line sits in the bottom margin.
constexpr double kMarginLeft = 12, kMarginRight = 10, kMarginTop = 10, kMarginBottom = 14;
constexpr double kFooterFromBottom = 7;
// A chunk laid out at once holds whole groups and at least this many detail rows (or the rest).
constexpr int kDefaultChunkRows = 800;
// When less than this is left on a page, the next chunk starts on a new page.
constexpr double kMinRest = 40;

QString readTemplate(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        throw SomratError(QStringLiteral("не найден шаблон отчета ") + QDir::toNativeSeparators(path));
    if (!f.open(QIODevice::ReadOnly))
        throw SomratError(QStringLiteral("не удалось прочитать шаблон отчета ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(" (") + f.errorString() + QLatin1Char(')'));
    return QString::fromUtf8(f.readAll());
}

std::string str(const QString &s)
{
    return s.toStdString();
}

void setValue(ctemplate::TemplateDictionary *dict, const QString &key, const QString &value)
{
    dict->SetValue(str(key), str(value.toHtmlEscaped()));
}

void setRecord(ctemplate::TemplateDictionary *dict, const TSetVariables &record)
{
    // The last value of a key wins: later SetValue calls replace earlier ones.
    for (const auto &v : record.fList)
        setValue(dict, v.fKey, record.text(v.fKey));
}

QString metaContent(const QString &html, const QString &name)
{
    const QRegularExpression re(QStringLiteral("<meta\\s+name\\s*=\\s*\"%1\"\\s+content\\s*=\\s*\"([^\"]*)\"")
                                    .arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(html);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The part of a filled template inside <body>...</body>, and what stands before and after it.
struct BodySplit {
    qsizetype bodyStart = 0; // after the ">" of <body ...>
    qsizetype bodyEnd = 0;   // at "</body>"
};

BodySplit splitBody(const QString &html)
{
    BodySplit s{0, html.size()};
    const qsizetype open = html.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive);
    if (open >= 0) {
        const qsizetype gt = html.indexOf(QLatin1Char('>'), open);
        if (gt >= 0)
            s.bodyStart = gt + 1;
    }
    const qsizetype close = html.lastIndexOf(QStringLiteral("</body>"), -1, Qt::CaseInsensitive);
    if (close >= s.bodyStart)
        s.bodyEnd = close;
    return s;
}

// The paint device the layout measures fonts with: fixed at 96 dots per inch, so the preview,
// the printer and the PDF get the same line and page breaks.
QImage &layoutDevice()
{
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(kLayoutDpi / 0.0254));
        i.setDotsPerMeterY(qRound(kLayoutDpi / 0.0254));
        return i;
    }();
    return img;
}

// ---- detail rows drawn one by one ----
//
// A detail table of thousands of rows costs far too much when a text document lays it out cell by
// cell. Where the template's detail row is a plain row of cells, each holding text and {{names}},
// the rows are drawn directly: the template still decides everything (the columns and captions
// come from its table header, fonts, alignment, padding and borders from its row as the document
// lays it out once), only the rows themselves are not laid out as a document.

// Stands in the filled template where a master's detail table goes; values are HTML-escaped, so no
// value can contain it.
const QString kRowsMarker = QStringLiteral("<!--somrat-detail-rows-->");

// A cell of the template's detail row: literal text and data names, in order.
struct CellPart {
    bool variable = false;
    QString text; // the literal text, or the data name
};

struct RowTemplate {
    QString mainSource;   // the template with the detail table replaced by kRowsMarker
    QString headerSource; // the template's head and the detail table up to its rows
    QString probeSource;  // the same with one row of sample values
    bool repeatHeader = false;
    std::vector<std::vector<CellPart>> cells;
};

int countOf(QStringView text, QStringView what)
{
    return int(text.count(what, Qt::CaseInsensitive));
}

// HTML collapses runs of blanks and line breaks into one space and drops them at the ends of a
// paragraph (a no-break space stays).
QString collapseBlanks(const QString &s)
{
    QString out;
    out.reserve(s.size());
    bool blank = false;
    for (QChar ch : s) {
        const bool isBlank = ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\n') ||
                             ch == QLatin1Char('\r') || ch == QLatin1Char('\f');
        if (isBlank) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += ch;
    }
    return out;
}

// The text of literal template markup between data names: entities decoded, inline tags dropped.
// False when it holds something else (a line break, a block, an unknown entity).
bool literalText(const QString &markup, QString &out)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z]+)\\b[^>]*>"));
    static const QStringList inlineTags{QStringLiteral("b"),    QStringLiteral("i"),      QStringLiteral("u"),
                                        QStringLiteral("s"),    QStringLiteral("strong"), QStringLiteral("em"),
                                        QStringLiteral("span"), QStringLiteral("font")};
    QString text;
    qsizetype at = 0;
    for (auto it = tag.globalMatch(markup); it.hasNext();) {
        const auto m = it.next();
        if (!inlineTags.contains(m.captured(2).toLower()))
            return false;
        text += markup.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
    }
    text += markup.mid(at);
    if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>')))
        return false;
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    out.clear();
    at = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString e = m.captured(1);
        char32_t code = 0;
        bool ok = true;
        if (e.startsWith(QLatin1String("#x")) || e.startsWith(QLatin1String("#X")))
            code = e.mid(2).toUInt(&ok, 16);
        else if (e.startsWith(QLatin1Char('#')))
            code = e.mid(1).toUInt(&ok, 10);
        else {
            static const QHash<QString, char32_t> named{{QStringLiteral("amp"), U'&'},   {QStringLiteral("lt"), U'<'},
                                                        {QStringLiteral("gt"), U'>'},    {QStringLiteral("quot"), U'"'},
                                                        {QStringLiteral("apos"), U'\''}, {QStringLiteral("nbsp"), 0xA0},
                                                        {QStringLiteral("shy"), 0xAD}};
            code = named.value(e, 0);
            ok = code != 0;
        }
        if (!ok || code == 0 || code > 0x10FFFF)
            return false;
        out += QString::fromUcs4(&code, 1);
    }
    out += text.mid(at);
    return !out.contains(QLatin1Char('&'));
}

// The detail table of a template when its rows can be drawn one by one; nothing when the template
// does something else with its details (another layout, nested sections, markup in the cells).
std::optional<RowTemplate> rowTemplate(const QString &src)
{
    const QString open = QStringLiteral("{{#DETAIL}}"), close = QStringLiteral("{{/DETAIL}}");
    const qsizetype o = src.indexOf(open);
    const qsizetype c = src.indexOf(close);
    const qsizetype mo = src.indexOf(QStringLiteral("{{#MASTER}}"));
    const qsizetype mc = src.indexOf(QStringLiteral("{{/MASTER}}"));
    if (o < 0 || c < o || src.indexOf(open, o + 1) >= 0 || src.indexOf(close, c + 1) >= 0 || mo < 0 || mc < c ||
        mo > o || src.indexOf(QStringLiteral("{{#MASTER}}"), mo + 1) >= 0)
        return std::nullopt;
    static const QRegularExpression tableOpen(QStringLiteral("<table[\\s>]"), QRegularExpression::CaseInsensitiveOption);
    const qsizetype t = src.lastIndexOf(tableOpen, o);
    if (t < mo + 11)
        return std::nullopt;
    const qsizetype masterBody = mo + qsizetype(sizeof("{{#MASTER}}") - 1);
    const QStringView before = QStringView(src).mid(masterBody, t - masterBody);
    const QStringView head = QStringView(src).mid(t, o - t);
    if (countOf(QStringView(src).left(t), u"<table") != countOf(QStringView(src).left(t), u"</table") ||
        countOf(before, u"{{#") != countOf(before, u"{{/") || head.contains(u"{{#") || head.contains(u"{{/") ||
        countOf(head, u"<table") != 1 || head.contains(u"</table", Qt::CaseInsensitive))
        return std::nullopt;
    static const QRegularExpression tableClose(QStringLiteral("^\\s*</table\\s*>"),
                                               QRegularExpression::CaseInsensitiveOption);
    const auto endMatch = tableClose.match(src.mid(c + close.size()));
    if (!endMatch.hasMatch())
        return std::nullopt;
    const qsizetype tableEnd = c + close.size() + endMatch.capturedEnd();
    const QStringView after = QStringView(src).mid(tableEnd, mc - tableEnd);
    if (countOf(after, u"{{#") != countOf(after, u"{{/"))
        return std::nullopt;

    // The row: <tr> with plain <td> cells.
    const QString row = src.mid(o + open.size(), c - o - open.size()).trimmed();
    static const QRegularExpression rowRe(QStringLiteral("^<tr(\\s[^>]*)?>(.*)</tr>$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const auto rm = rowRe.match(row);
    if (!rm.hasMatch() || rm.captured(1).contains(QStringLiteral("{{")))
        return std::nullopt;
    RowTemplate rt;
    static const QRegularExpression cellRe(QStringLiteral("\\G\\s*<td(\\s[^>]*)?>(.*?)</td>\\s*"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression nameRe(QStringLiteral("\\{\\{([A-Za-z_][A-Za-z0-9_]*)\\}\\}"));
    const QString cells = rm.captured(2);
    QString sampleRow = QStringLiteral("<tr") + rm.captured(1) + QLatin1Char('>');
    qsizetype at = 0;
    for (auto it = cellRe.globalMatch(cells); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() != at)
            return std::nullopt;
        at = m.capturedEnd();
        const QString attrs = m.captured(1);
        if (attrs.contains(QStringLiteral("{{")) || attrs.contains(QStringLiteral("colspan"), Qt::CaseInsensitive) ||
            attrs.contains(QStringLiteral("rowspan"), Qt::CaseInsensitive))
            return std::nullopt;
        const QString content = m.captured(2);
        std::vector<CellPart> parts;
        qsizetype from = 0;
        QString sample;
        auto literal = [&](qsizetype to) {
            QString text;
            if (!literalText(content.mid(from, to - from), text))
                return false;
            if (!text.isEmpty())
                parts.push_back({false, text});
            return true;
        };
        for (auto names = nameRe.globalMatch(content); names.hasNext();) {
            const auto n = names.next();
            if (!literal(n.capturedStart()))
                return std::nullopt;
            parts.push_back({true, n.captured(1)});
            from = n.capturedEnd();
        }
        if (!literal(content.size()) || content.mid(from).contains(QStringLiteral("{{")))
            return std::nullopt;
        for (const auto &p : parts)
            if (!p.variable && p.text.contains(QStringLiteral("{{")))
                return std::nullopt;
        QString sampleContent = content;
        sampleContent.replace(nameRe, QStringLiteral("0"));
        sampleRow += QStringLiteral("<td") + attrs + QLatin1Char('>') + sampleContent + QStringLiteral("</td>");
        rt.cells.push_back(std::move(parts));
    }
    if (at != cells.size() || rt.cells.empty())
        return std::nullopt;
    sampleRow += QStringLiteral("</tr>");

    const BodySplit body = splitBody(src);
    const QString docHead = src.left(body.bodyStart);
    rt.mainSource = src.left(t) + kRowsMarker + src.mid(tableEnd);
    rt.headerSource = docHead + head.toString() + QStringLiteral("</table></body></html>");
    rt.probeSource = docHead + head.toString() + sampleRow + QStringLiteral("</table></body></html>");
    rt.repeatHeader = head.contains(u"<thead", Qt::CaseInsensitive);
    return rt;
}

// How the rows of a detail table look, measured on the template's row as the document lays it out.
struct RowGeometry {
    struct Column {
        double x = 0, width = 0;    // the text's box
        double lineHeight = 0;      // one line of text
        double top = 0;             // from the row's top to the text's box, in a row of one line
        double left = 0, right = 0; // the cell's outer edges
        QFont font;
        QColor color;
        QBrush background;
        Qt::Alignment align;
        QTextCharFormat::VerticalAlignment valign = QTextCharFormat::AlignTop;
        QTextOption option;
    };
    std::vector<Column> columns;
    double frame = 0;       // a row's height beyond its tallest text
    double textTop = 0;     // from a row's top to its text's box
    double cellBorder = 0;  // each cell's own edge
    double tableBorder = 0; // the table's outer edge
    QTextFrameFormat::BorderStyle cellStyle = QTextFrameFormat::BorderStyle_Inset;
    QTextFrameFormat::BorderStyle tableStyle = QTextFrameFormat::BorderStyle_Outset;
    QColor borderColor;
};

// The edge colour of a 3D border: an inset looks pressed in (dark above and left), an outset raised.
QColor edgeColor(QTextFrameFormat::BorderStyle style, bool topOrLeft, const QColor &base)
{
    if ((style == QTextFrameFormat::BorderStyle_Inset && !topOrLeft) ||
        (style == QTextFrameFormat::BorderStyle_Outset && topOrLeft))
        return base.lighter();
    return base;
}

} // namespace

struct TReportRenderer::Impl {
    const TReportManager &report;
    QString templatePath;
    std::unique_ptr<ctemplate::Template> tpl;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QString footer;
    bool footerKnown = false;

    struct Chunk {
        int firstMaster = 0;
        int endMaster = 0; // past the last
        bool title = false;
        bool summary = false;
        // Filled by the pagination:
        int startPage = 0;     // the sheet its first page is drawn on
        double spacer = 0;     // blank height before its content on that sheet (it goes on a page
                               // another chunk began)
        int pages = 0;
    };
    std::vector<Chunk> chunks;
    bool paginated = false;
    int totalPages = 0;
    int chunkRows = kDefaultChunkRows;

    // Laid-out chunks kept for drawing single pages.
    std::list<std::pair<int, std::unique_ptr<QTextDocument>>> cache;

    // The detail rows drawn one by one (see rowTemplate()); nothing when the template's details
    // need the document layout. Then the pages are made of pieces: the template's text between two
    // detail tables (a "segment", laid out as a document), each table's header (a document of its
    // own) and its rows.
    std::optional<RowTemplate> rows;
    std::unique_ptr<ctemplate::Template> mainTpl, headerTpl, probeTpl;
    bool measured = false;
    RowGeometry geo;

    // A cell's text laid out in the cell's width, and its glyphs.
    struct CellText {
        CellText(const QString &text, const QFont &font) : layout(text, font, &layoutDevice()) {}
        QTextLayout layout;
        int lines = 1;
        QList<QGlyphRun> glyphs; // positions from the top left corner of the text's box
    };
    struct RowLayout {
        std::vector<std::shared_ptr<const CellText>> cells;
        double height = 0;
    };
    // Laid-out cell texts by column: dates, codes and professions repeat from row to row.
    std::vector<QHash<QString, std::shared_ptr<const CellText>>> cellCache;
    QHash<QString, QString> globals;

    struct HeaderDoc {
        int master = -1;
        std::unique_ptr<QTextDocument> doc;
        double height = 0; // down to the table's bottom edge, which the rows draw themselves
    };
    HeaderDoc header, lead, trail;
    struct {
        int master = -1;
        int id = 0;
        QTransform drawnWith;
        const QPaintDevice *device = nullptr;
    } headerForm; // the header as a PDF form

    // What stands on each page, in page order: filled by the pagination with detail rows.
    struct PageItem {
        enum Kind { Segment, Lead, Header, Rows, Trail } kind = Segment;
        int page = 0;
        int index = 0;     // the segment (see segmentHtml()), or the master of the others
        int docPage = 0;   // Segment: the page of its document
        double spacer = 0; // Segment: as laid out
        bool lifted = false; // Segment: laid out after its table's header (see trailHtml())
        int firstRow = 0, endRow = 0;
        double y = 0; // Header, Rows: top on the sheet
    };
    std::vector<PageItem> items;
    std::pair<int, QString> filledMasters[2] = {{-1, QString()}, {-1, QString()}};
    std::list<std::pair<int, std::unique_ptr<QTextDocument>>> segmentCache;

    explicit Impl(const TReportManager &r) : report(r) {}

    void printTo(QPaintDevice &device, const std::function<void()> &newPage, Progress *progress, int fromPage,
                 int toPage);

    QSizeF pageSize() const
    {
        const QSizeF a4(210 * kMmToUnits, 297 * kMmToUnits);
        return orientation == QPageLayout::Landscape ? a4.transposed() : a4;
    }

    void makeChunks()
    {
        chunks.clear();
        cache.clear();
        paginated = false;
        const TMasVariables &masters = report.fDataReport1;
        int i = 0;
        do {
            Chunk c;
            c.firstMaster = i;
            int rows = 0;
            while (i < masters.count() && (rows < chunkRows || i == c.firstMaster)) {
                rows += 1 + int(report.fDataReport2.recordsWithId(masters.at(i).text(QStringLiteral("id"))).size());
                ++i;
            }
            c.endMaster = i;
            chunks.push_back(c);
        } while (i < masters.count());
        chunks.front().title = true;
        chunks.back().summary = true;
    }

    QString fill(const Chunk &c) const { return fill(*tpl, c, true); }

    QString fill(const ctemplate::Template &t, const Chunk &c, bool details) const
    {
        ctemplate::TemplateDictionary dict("report");
        for (const QString &key : report.variableKeys())
            setValue(&dict, key, report.variableText(key));
        if (c.title)
            dict.ShowSection("TITLE");
        const QString idKey = QStringLiteral("id");
        for (int m = c.firstMaster; m < c.endMaster; ++m) {
            const TSetVariables &master = report.fDataReport1.at(m);
            auto *md = dict.AddSectionDictionary("MASTER");
            setRecord(md, master);
            if (details)
                for (int di : report.fDataReport2.recordsWithId(master.text(idKey)))
                    setRecord(md->AddSectionDictionary("DETAIL"), report.fDataReport2.at(di));
        }
        if (c.summary) {
            auto *sd = dict.AddSectionDictionary("SUMMARY");
            if (report.fDataReport3.count() > 0) {
                auto *block = sd->AddSectionDictionary("THIRD_BLOCK");
                for (int i = 0; i < report.fDataReport3.count(); ++i)
                    setRecord(block->AddSectionDictionary("THIRD"), report.fDataReport3.at(i));
            }
            if (!report.basisCounts.isEmpty()) {
                auto *block = sd->AddSectionDictionary("BASIS_BLOCK");
                for (const auto &b : report.basisCounts) {
                    auto *row = block->AddSectionDictionary("BASIS");
                    setValue(row, QStringLiteral("pbName"), b.pbName);
                    setValue(row, QStringLiteral("pbCount"), QString::number(b.pbCount));
                }
            }
        }
        std::string out;
        if (!t.Expand(&out, &dict))
            throw SomratError(QStringLiteral("не удалось заполнить шаблон отчета ") +
                              QDir::toNativeSeparators(templatePath));
        return QString::fromStdString(out);
    }

    void learnFooter(const QString &html)
    {
        if (footerKnown)
            return;
        footer = QTextDocumentFragment::fromHtml(metaContent(html, QStringLiteral("somrat-footer"))).toPlainText();
        footerKnown = true;
    }

    std::unique_ptr<QTextDocument> layOut(const Chunk &c, double spacer) { return layOutHtml(fill(c), spacer); }

    std::unique_ptr<QTextDocument> layOutHtml(const QString &html, double spacer)
    {
        learnFooter(html);
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(&layoutDevice());
        doc->setUseDesignMetrics(true);
        doc->setHtml(html);
        if (spacer > 0) {
            // An empty frame as high as the part of the page already used, so the chunk goes on
            // where the last one ended. (The document's first block always stands in its root frame,
            // before any table.)
            QTextCursor cursor(doc.get());
            cursor.movePosition(QTextCursor::Start);
            QTextFrameFormat f;
            f.setHeight(spacer);
            f.setMargin(0);
            f.setPadding(0);
            f.setBorder(0);
            cursor.insertFrame(f);
        }
        QTextFrameFormat f = doc->rootFrame()->frameFormat();
        f.setLeftMargin(kMarginLeft * kMmToUnits);
        f.setRightMargin(kMarginRight * kMmToUnits);
        f.setTopMargin(kMarginTop * kMmToUnits);
        f.setBottomMargin(kMarginBottom * kMmToUnits);
        doc->rootFrame()->setFrameFormat(f);
        doc->setPageSize(pageSize());
        return doc;
    }

    // Where the content of a laid-out chunk ends, from the top of its first page. The document's
    // own page count may add a page for the bottom margin after content that ends low on a page.
    static double contentBottom(QTextDocument &doc)
    {
        return doc.documentLayout()->blockBoundingRect(doc.lastBlock()).bottom();
    }

    // Lays out every chunk in order, deciding where each begins. Calls page(doc, chunk) after each.
    template <typename F>
    void walk(Progress *progress, F &&each)
    {
        int nextPage = 0; // the sheet after the last one used
        double usedOnLast = -1;
        const double pageEnd = pageSize().height() - kMarginBottom * kMmToUnits;
        for (size_t i = 0; i < chunks.size(); ++i) {
            Chunk &c = chunks[i];
            const bool goOn = usedOnLast >= 0 && pageEnd - usedOnLast >= kMinRest;
            c.spacer = goOn ? usedOnLast - kMarginTop * kMmToUnits : 0;
            c.startPage = goOn ? nextPage - 1 : nextPage;
            auto doc = layOut(c, c.spacer);
            const double h = pageSize().height();
            const double bottom = contentBottom(*doc);
            c.pages = std::max(1, int(std::floor(bottom / h)) + 1);
            usedOnLast = bottom - (c.pages - 1) * h;
            nextPage = c.startPage + c.pages;
            each(*doc, c, int(i));
            if (progress)
                progress->setPosition(c.endMaster);
        }
        totalPages = nextPage;
    }

    // clipTop: nothing above it is drawn (a table's header that a segment is laid out after).
    void drawChunkPage(QPainter &p, QTextDocument &doc, int pageInChunk, double clipTop = 0) const
    {
        const QSizeF ps = pageSize();
        p.save();
        const QRectF sheet(0, clipTop, ps.width(), ps.height() - clipTop);
        p.setClipRect(sheet);
        p.translate(0, -pageInChunk * ps.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, pageInChunk * ps.height(), ps.width(), ps.height());
        ctx.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
    }

    void drawFooter(QPainter &p, int page) const
    {
        const QSizeF ps = pageSize();
        p.save();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(9); // 7 points in layout units
        p.setFont(font);
        p.setPen(Qt::black);
        const double y = ps.height() - kFooterFromBottom * kMmToUnits;
        const QRectF line(kMarginLeft * kMmToUnits, y - 12, ps.width() - (kMarginLeft + kMarginRight) * kMmToUnits,
                          14);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, footer);
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Страница ") + QString::number(page + 1));
        p.restore();
    }

    // ---- detail rows drawn one by one ----

    double contentWidth() const { return pageSize().width() - (kMarginLeft + kMarginRight) * kMmToUnits; }

    // A document of a table alone, as wide as the page's text, unpaginated.
    std::unique_ptr<QTextDocument> tableDoc(const QString &html) const
    {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(&layoutDevice());
        doc->setUseDesignMetrics(true);
        doc->setHtml(html);
        QTextFrameFormat f = doc->rootFrame()->frameFormat();
        f.setMargin(0);
        f.setPadding(0);
        f.setBorder(0);
        doc->rootFrame()->setFrameFormat(f);
        doc->setTextWidth(contentWidth());
        return doc;
    }

    static QTextTable *lastTable(QTextDocument &doc)
    {
        const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
        return frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.back());
    }

    static QTextTable *onlyTable(QTextDocument &doc)
    {
        QTextTable *found = nullptr;
        for (QTextFrame *f : doc.rootFrame()->childFrames()) {
            auto *t = qobject_cast<QTextTable *>(f);
            if (!t || found)
                return nullptr;
            found = t;
        }
        return found;
    }

    // The header or probe template filled with the report's variables and one master's values.
    QString fillTable(const ctemplate::Template &t, int master) const
    {
        ctemplate::TemplateDictionary dict("table");
        for (const QString &key : report.variableKeys())
            setValue(&dict, key, report.variableText(key));
        if (master >= 0 && master < report.fDataReport1.count())
            setRecord(&dict, report.fDataReport1.at(master));
        std::string out;
        if (!t.Expand(&out, &dict))
            throw SomratError(QStringLiteral("не удалось заполнить шаблон отчета ") +
                              QDir::toNativeSeparators(templatePath));
        return QString::fromStdString(out);
    }

    static double padding(const QTextTableCell &cell, const QTextTableFormat &tf, QTextFormat::Property side)
    {
        const QTextTableCellFormat cf = cell.format().toTableCellFormat();
        return cf.hasProperty(side) ? cf.doubleProperty(side) : tf.cellPadding();
    }

    // Where a table row ends (its cells' lower edges), from the text in its cells.
    double rowBottom(QTextDocument &doc, QTextTable *t, int row) const
    {
        double bottom = 0;
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell cell = t->cellAt(row, c);
            const QRectF box = doc.documentLayout()->blockBoundingRect(cell.lastCursorPosition().block());
            bottom = std::max(bottom, box.bottom() + padding(cell, t->format(), QTextFormat::TableCellBottomPadding) +
                                          geo.cellBorder);
        }
        return bottom;
    }

    // Measures the template's row as the document lays it out. False when the table is one the rows
    // cannot be drawn like (then the whole report goes through the document layout).
    bool measure()
    {
        auto pdoc = tableDoc(fillTable(*probeTpl, 0));
        QTextTable *pt = onlyTable(*pdoc);
        const int columns = int(rows->cells.size());
        if (!pt || pt->rows() < 2 || pt->columns() != columns)
            return false;
        const QTextTableFormat tf = pt->format();
        if (tf.borderCollapse())
            return false;
        auto *lay = pdoc->documentLayout();
        geo.tableBorder = tf.border();
        geo.borderColor = tf.borderBrush().style() == Qt::NoBrush ? QColor(Qt::darkGray) : tf.borderBrush().color();
        geo.tableStyle = tf.borderStyle();
        geo.cellStyle = geo.tableStyle == QTextFrameFormat::BorderStyle_Outset ? QTextFrameFormat::BorderStyle_Inset
                                                                               : geo.tableStyle;
        const int r = pt->rows() - 1;
        geo.columns.assign(size_t(columns), RowGeometry::Column());
        std::vector<double> padLeft(static_cast<size_t>(columns)), padRight(static_cast<size_t>(columns));
        std::vector<QRectF> boxes;
        double tallest = 0;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = pt->cellAt(r, c);
            if (cell.rowSpan() != 1 || cell.columnSpan() != 1)
                return false;
            const QTextBlock b = cell.firstCursorPosition().block();
            if (b != cell.lastCursorPosition().block() || !b.layout() || b.layout()->lineCount() != 1)
                return false;
            QTextCharFormat f = b.charFormat();
            bool first = true;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (first)
                    f = it.fragment().charFormat();
                else if (it.fragment().charFormat() != f)
                    return false;
                first = false;
            }
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            if (cf.hasProperty(QTextFormat::TableCellTopBorderStyle))
                geo.cellStyle = cf.topBorderStyle();
            auto &col = geo.columns[size_t(c)];
            const QRectF box = lay->blockBoundingRect(b);
            boxes.push_back(box);
            col.x = box.left();
            col.width = b.layout()->lineAt(0).width();
            col.lineHeight = box.height();
            col.font = f.font();
            col.color = f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
            col.background = cf.background();
            col.align = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            if (!col.align)
                col.align = Qt::AlignLeft;
            col.valign = cf.verticalAlignment();
            col.option = QTextOption(col.align);
            col.option.setWrapMode(pdoc->defaultTextOption().wrapMode());
            col.option.setUseDesignMetrics(true);
            col.option.setTextDirection(Qt::LeftToRight);
            padLeft[size_t(c)] = padding(cell, tf, QTextFormat::TableCellLeftPadding);
            padRight[size_t(c)] = padding(cell, tf, QTextFormat::TableCellRightPadding);
            tallest = std::max(tallest, col.lineHeight);
        }
        // The cells' own edges: what stands between two texts beside the paddings and the spacing.
        if (columns > 1) {
            const auto &a = geo.columns[0], &b = geo.columns[1];
            geo.cellBorder = std::max(0.0, (b.x - (a.x + a.width) - padRight[0] - padLeft[1] - tf.cellSpacing()) / 2);
        } else {
            geo.cellBorder = geo.tableBorder > 0 ? 1 : 0;
        }
        const double rowTop = rowBottom(*pdoc, pt, r - 1);
        geo.frame = (rowBottom(*pdoc, pt, r) - rowTop) - tallest;
        for (int c = 0; c < columns; ++c) {
            auto &col = geo.columns[size_t(c)];
            col.top = boxes[size_t(c)].top() - rowTop;
            col.left = col.x - padLeft[size_t(c)] - geo.cellBorder;
            col.right = col.x + col.width + padRight[size_t(c)] + geo.cellBorder;
        }
        cellCache.assign(size_t(columns), {});
        for (const QString &key : report.variableKeys())
            globals.insert(key, report.variableText(key));
        return geo.frame >= 0;
    }

    // Whether the pages are made with detail rows drawn one by one.
    bool fast()
    {
        if (rows && !measured) {
            measured = true;
            if (report.fDataReport1.count() == 0 || !measure())
                rows.reset();
        }
        return rows.has_value();
    }

    // The main template (its detail tables replaced by the marker) filled for one master, with the
    // title before the first and the summary after the last.
    const QString &filledMaster(int m)
    {
        for (auto &f : filledMasters)
            if (f.first == m)
                return f.second;
        Chunk c;
        c.firstMaster = m;
        c.endMaster = m + 1;
        c.title = m == 0;
        c.summary = m + 1 == report.fDataReport1.count();
        std::swap(filledMasters[0], filledMasters[1]);
        filledMasters[0] = {m, fill(*mainTpl, c, false)};
        if (!filledMasters[0].second.contains(kRowsMarker))
            throw SomratError(QStringLiteral("не удалось заполнить шаблон отчета ") +
                              QDir::toNativeSeparators(templatePath));
        return filledMasters[0].second;
    }

    // The template's text around the detail table of a master, by segment number: 2m is what
    // stands before master m's table (with the title before the first), 2m+1 what follows it (with
    // the summary after the last). Empty when there is nothing to show.
    QString segmentHtml(int segment)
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
    QString leadHtml(int master)
    {
        const QString pre = segmentHtml(2 * master);
        const QString table = fillTable(*headerTpl, master);
        if (pre.isEmpty())
            return table;
        const BodySplit a = splitBody(pre), b = splitBody(table);
        return pre.left(a.bodyEnd) + table.mid(b.bodyStart);
    }

    // A segment laid out on pages of its own as in the pagination (with a spacer where it goes on
    // on the page the last thing ended).
    QTextDocument &segmentDoc(int k, double spacer, bool afterHeader)
    {
        for (auto it = segmentCache.begin(); it != segmentCache.end(); ++it)
            if (it->first == k) {
                segmentCache.splice(segmentCache.begin(), segmentCache, it);
                return *segmentCache.front().second;
            }
        segmentCache.emplace_front(k, layOutHtml(afterHeader ? trailHtml(k / 2) : segmentHtml(k), spacer));
        while (segmentCache.size() > 3)
            segmentCache.pop_back();
        return *segmentCache.front().second;
    }

    HeaderDoc &leadOf(int master)
    {
        if (lead.master != master) {
            lead.doc = tableDoc(leadHtml(master));
            QTextTable *t = lastTable(*lead.doc);
            lead.height = t ? rowBottom(*lead.doc, t, t->rows() - 1) : lead.doc->size().height();
            lead.master = master;
        }
        return lead;
    }

    // What follows a master's table, laid out after the table's header alone so that it stands
    // where the template puts it; height is where the table ends in it.
    QString trailHtml(int master)
    {
        const QString post = segmentHtml(2 * master + 1);
        const QString table = fillTable(*headerTpl, master);
        return table.left(splitBody(table).bodyEnd) + post.mid(splitBody(post).bodyStart);
    }

    HeaderDoc &trailOf(int master)
    {
        if (trail.master != master) {
            trail.doc = tableDoc(trailHtml(master));
            const QList<QTextFrame *> frames = trail.doc->rootFrame()->childFrames();
            auto *t = frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.front());
            trail.height = t ? rowBottom(*trail.doc, t, t->rows() - 1) + geo.tableBorder : 0;
            trail.master = master;
        }
        return trail;
    }

    void drawTrail(QPainter &p, int master, double y)
    {
        HeaderDoc &h = trailOf(master);
        p.save();
        p.translate(kMarginLeft * kMmToUnits, y - h.height);
        const QRectF area(-kMarginLeft * kMmToUnits, h.height, pageSize().width(), h.doc->size().height());
        p.setClipRect(area);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = area;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        h.doc->documentLayout()->draw(&p, ctx);
        p.restore();
    }

    void drawLead(QPainter &p, int master, double y)
    {
        HeaderDoc &h = leadOf(master);
        p.save();
        p.translate(kMarginLeft * kMmToUnits, y);
        const QRectF area(-kMarginLeft * kMmToUnits, 0, pageSize().width(), h.height);
        p.setClipRect(area);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = area;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        h.doc->documentLayout()->draw(&p, ctx);
        p.restore();
    }

    HeaderDoc &headerOf(int master)
    {
        if (header.master != master) {
            header.doc = tableDoc(fillTable(*headerTpl, master));
            QTextTable *t = onlyTable(*header.doc);
            header.height = t ? rowBottom(*header.doc, t, t->rows() - 1) : header.doc->size().height();
            header.master = master;
        }
        return header;
    }

    void drawHeader(QPainter &p, int master, double y)
    {
        HeaderDoc &h = headerOf(master);
        p.save();
        p.translate(kMarginLeft * kMmToUnits, y);
        // A PDF gets the header once per subdivision and places it on each of its pages.
        if (headerForm.master == master && headerForm.device == p.device() &&
            TPdfWriter::placeForm(p, headerForm.id, headerForm.drawnWith)) {
            p.restore();
            return;
        }
        const bool form = TPdfWriter::beginForm(p);
        const QTransform drawnWith = p.combinedTransform();
        const QRectF area(-geo.tableBorder - 1, 0, contentWidth() + 2 * geo.tableBorder + 2, h.height);
        p.setClipRect(area);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = area;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        h.doc->documentLayout()->draw(&p, ctx);
        if (form) {
            headerForm = {master, TPdfWriter::endForm(p), drawnWith, p.device()};
            TPdfWriter::placeForm(p, headerForm.id, drawnWith);
        }
        p.restore();
    }

    QString lookup(const TSetVariables &detail, const TSetVariables &master, const QString &key) const
    {
        if (detail.contains(key))
            return detail.text(key);
        if (master.contains(key))
            return master.text(key);
        return globals.value(key);
    }

    void layRow(const TSetVariables &detail, const TSetVariables &master, RowLayout &out)
    {
        const size_t columns = geo.columns.size();
        out.cells.resize(columns);
        double tallest = 0;
        QString text;
        for (size_t c = 0; c < columns; ++c) {
            text.clear();
            for (const CellPart &part : rows->cells[c])
                text += part.variable ? lookup(detail, master, part.text) : part.text;
            text = collapseBlanks(text);
            auto &cache = cellCache[c];
            auto it = cache.constFind(text);
            if (it == cache.cend()) {
                const auto &col = geo.columns[c];
                auto cell = std::make_shared<CellText>(text, col.font);
                QTextLayout &layout = cell->layout;
                layout.setTextOption(col.option);
                layout.setCacheEnabled(true);
                int n = 0;
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(col.width);
                    line.setPosition(QPointF(0, n * col.lineHeight));
                    ++n;
                }
                layout.endLayout();
                cell->lines = std::max(1, n);
                if (!text.isEmpty())
                    cell->glyphs = layout.glyphRuns();
                if (cache.size() > 4000)
                    cache.clear();
                it = cache.insert(text, std::move(cell));
            }
            out.cells[c] = *it;
            tallest = std::max(tallest, (*it)->lines * geo.columns[c].lineHeight);
        }
        out.height = geo.frame + tallest;
    }

    // Draws rows one under another from y, with the table's bottom edge under the last. The cell
    // edges are drawn as whole lines (a row's top and bottom, a column's sides all the way down):
    // the same picture as cell by cell, with far less to write into a PDF.
    void drawRows(QPainter &p, const std::vector<RowLayout> &laid, double y) const
    {
        const double x0 = kMarginLeft * kMmToUnits;
        const double bw = geo.cellBorder;
        const auto &first = geo.columns.front(), &last = geo.columns.back();
        double total = 0;
        for (const auto &row : laid)
            total += row.height;
        std::vector<QRectF> dark, light;
        if (total > 0 && bw > 0) {
            const double width = last.right - first.left;
            double ry = y;
            for (const auto &row : laid) {
                dark.emplace_back(x0 + first.left, ry, width, bw);
                light.emplace_back(x0 + first.left, ry + row.height - bw, width, bw);
                ry += row.height;
            }
            for (const auto &col : geo.columns) {
                dark.emplace_back(x0 + col.left, y, bw, total);
                light.emplace_back(x0 + col.right - bw, y, bw, total);
            }
        }
        p.save();
        p.setPen(Qt::NoPen);
        double ry = y;
        for (const auto &row : laid) {
            for (const auto &col : geo.columns)
                if (col.background.style() != Qt::NoBrush)
                    p.fillRect(QRectF(x0 + col.left + bw, ry + bw, col.right - col.left - 2 * bw, row.height - 2 * bw),
                               col.background);
            ry += row.height;
        }
        auto fill = [&](const std::vector<QRectF> &rects, const QColor &color) {
            if (rects.empty())
                return;
            p.setBrush(color);
            p.drawRects(rects.data(), int(rects.size()));
        };
        fill(dark, edgeColor(geo.cellStyle, true, geo.borderColor));
        fill(light, edgeColor(geo.cellStyle, false, geo.borderColor));
        if (geo.tableBorder > 0) {
            const double tb = geo.tableBorder;
            if (total > 0) {
                fill({QRectF(x0 + first.left - tb, y, tb, total)}, edgeColor(geo.tableStyle, true, geo.borderColor));
                fill({QRectF(x0 + last.right, y, tb, total)}, edgeColor(geo.tableStyle, false, geo.borderColor));
            }
            fill({QRectF(x0 + first.left - tb, y + total, last.right - first.left + 2 * tb, tb)},
                 edgeColor(geo.tableStyle, false, geo.borderColor));
        }
        // The text: the glyphs of every cell gathered into a run per font and colour, so that a PDF
        // gets one text object for all the rows rather than one per line of each cell.
        struct Run {
            QGlyphRun run;
            QColor color;
            QList<quint32> glyphs;
            QList<QPointF> positions;
        };
        std::vector<Run> runs;
        ry = y;
        for (const auto &row : laid) {
            double tallest = 0;
            for (size_t c = 0; c < geo.columns.size(); ++c)
                tallest = std::max(tallest, row.cells[c]->lines * geo.columns[c].lineHeight);
            for (size_t c = 0; c < geo.columns.size(); ++c) {
                const auto &col = geo.columns[c];
                const CellText &cell = *row.cells[c];
                double top = ry + col.top;
                const double height = cell.lines * col.lineHeight;
                if (col.valign == QTextCharFormat::AlignMiddle)
                    top += (tallest - height) / 2;
                else if (col.valign == QTextCharFormat::AlignBottom)
                    top += tallest - height;
                const QPointF at(x0 + col.x, top);
                for (const QGlyphRun &g : cell.glyphs) {
                    auto run = std::find_if(runs.begin(), runs.end(), [&](const Run &r) {
                        return r.color == col.color && r.run.rawFont() == g.rawFont() && r.run.flags() == g.flags();
                    });
                    if (run == runs.end()) {
                        runs.push_back({g, col.color, {}, {}});
                        run = runs.end() - 1;
                    }
                    run->glyphs += g.glyphIndexes();
                    for (const QPointF &pos : g.positions())
                        run->positions.append(pos + at);
                }
            }
            ry += row.height;
        }
        p.setBrush(Qt::NoBrush);
        for (auto &r : runs) {
            r.run.setGlyphIndexes(r.glyphs);
            r.run.setPositions(r.positions);
            r.run.setBoundingRect(QRectF());
            if (TPdfWriter::drawGlyphRun(p, r.run, r.color))
                continue;
            p.setPen(r.color);
            p.drawGlyphRun(QPointF(0, 0), r.run);
        }
        p.restore();
    }

    // Lays the pages out with detail rows drawn one by one, filling items. The sink is called in
    // page order: sink(item, segment document or null, the rows of a Rows item or null).
    template <typename Sink>
    void walkFast(Progress *progress, Sink &&sink)
    {
        items.clear();
        const double top = kMarginTop * kMmToUnits;
        const double h = pageSize().height();
        const double pageEnd = h - kMarginBottom * kMmToUnits;
        const int masters = report.fDataReport1.count();
        const QString idKey = QStringLiteral("id");
        int page = 0;
        double y = top;
        auto put = [&](const PageItem &item, QTextDocument *doc, const std::vector<RowLayout> *laid) {
            items.push_back(item);
            sink(item, doc, laid);
        };
        // A lead, a repeated header or a trail of master k at height y of the current page.
        auto putBlock = [&](PageItem::Kind kind, int k) {
            PageItem item;
            item.kind = kind;
            item.page = page;
            item.index = k;
            item.y = y;
            put(item, nullptr, nullptr);
        };
        // A segment on pages of its own, beginning where the last thing ended.
        auto paginated = [&](int segment, const QString &html, double lift) {
            if (pageEnd - y < kMinRest && y > top) {
                ++page;
                y = top;
            }
            const double clipTop = y - top >= lift ? y : 0;
            double spacer = y - top - (clipTop > 0 ? lift : 0);
            auto doc = clipTop > 0 && lift > 0 ? layOutHtml(trailHtml(segment / 2), spacer) : layOutHtml(html, spacer);
            if (clipTop > 0 && lift > 0) {
                // The spacer moves the table's header a little differently than the text before it
                // would: laid out again so that the table ends where its rows ended.
                QTextTable *t = nullptr;
                for (QTextFrame *f : doc->rootFrame()->childFrames())
                    if ((t = qobject_cast<QTextTable *>(f)))
                        break;
                const double shift = t ? rowBottom(*doc, t, t->rows() - 1) + geo.tableBorder - clipTop : 0;
                if (std::abs(shift) > 0.01 && spacer - shift >= 0) {
                    spacer -= shift;
                    doc = layOutHtml(trailHtml(segment / 2), spacer);
                }
            }
            const double bottom = contentBottom(*doc);
            const int pages = std::max(1, int(std::floor(bottom / h)) + 1);
            for (int i = 0; i < pages; ++i) {
                PageItem item;
                item.kind = PageItem::Segment;
                item.page = page + i;
                item.index = segment;
                item.docPage = i;
                item.spacer = spacer;
                item.y = i == 0 && lift > 0 ? clipTop : 0;
                item.lifted = clipTop > 0 && lift > 0;
                put(item, doc.get(), nullptr);
            }
            page += pages - 1;
            y = bottom - (pages - 1) * h;
        };
        std::vector<RowLayout> laid;
        for (int k = 0; k < masters; ++k) {
            const TSetVariables &master = report.fDataReport1.at(k);
            const QList<int> &details = report.fDataReport2.recordsWithId(master.text(idKey));
            const double headerHeight = headerOf(k).height;
            laid.clear();
            laid.emplace_back();
            if (!details.isEmpty())
                layRow(report.fDataReport2.at(details.front()), master, laid.back());

            // What stands before the table, and its header: together, unless that does not fit on a
            // page (a long title).
            learnFooter(segmentHtml(2 * k));
            const double leadHeight = leadOf(k).height;
            // Places the lead or the header with the first row under it, on a new page if needed.
            const auto placeAboveRows = [&](PageItem::Kind kind, double height) {
                if (y + height + laid.back().height > pageEnd && y > top) {
                    ++page;
                    y = top;
                }
                putBlock(kind, k);
                y += height;
            };
            if (leadHeight + laid.back().height <= pageEnd - top) {
                placeAboveRows(PageItem::Lead, leadHeight);
            } else {
                paginated(2 * k, segmentHtml(2 * k), 0);
                placeAboveRows(PageItem::Header, headerHeight);
            }

            PageItem piece;
            piece.kind = PageItem::Rows;
            piece.index = k;
            piece.page = page;
            piece.y = y;
            if (details.isEmpty())
                laid.clear();
            for (int i = 0; i < details.size(); ++i) {
                if (i > 0) {
                    laid.emplace_back();
                    layRow(report.fDataReport2.at(details[i]), master, laid.back());
                }
                const double rowHeight = laid.back().height;
                if (y + rowHeight > pageEnd && i > piece.firstRow) {
                    piece.endRow = i;
                    std::vector<RowLayout> rest{std::move(laid.back())};
                    laid.pop_back();
                    put(piece, nullptr, &laid);
                    laid = std::move(rest);
                    ++page;
                    y = top;
                    if (rows->repeatHeader) {
                        putBlock(PageItem::Header, k);
                        y += headerHeight;
                    }
                    piece.page = page;
                    piece.y = y;
                    piece.firstRow = i;
                }
                y += rowHeight;
            }
            piece.endRow = int(details.size());
            put(piece, nullptr, &laid);
            y += geo.tableBorder;

            // What follows the table (with the summary after the last): where the table ended when
            // it fits there.
            const QString post = segmentHtml(2 * k + 1);
            if (!post.isEmpty()) {
                HeaderDoc &trail = trailOf(k);
                // Down to the margin under its last paragraph, which the next table keeps its
                // distance by.
                const double height = contentBottom(*trail.doc) - trail.height +
                                      trail.doc->lastBlock().blockFormat().bottomMargin();
                if (y + height <= pageEnd) {
                    putBlock(PageItem::Trail, k);
                    y += height;
                } else {
                    paginated(2 * k + 1, post, trail.height);
                }
            }
            if (progress)
                progress->setPosition(k + 1);
        }
        totalPages = page + 1;
    }

    // Draws what stands on one page, from the items of the pagination.
    void drawFastPage(QPainter &p, int page)
    {
        auto it = std::lower_bound(items.begin(), items.end(), page,
                                   [](const PageItem &item, int pg) { return item.page < pg; });
        for (; it != items.end() && it->page == page; ++it) {
            switch (it->kind) {
            case PageItem::Segment:
                drawChunkPage(p, segmentDoc(it->index, it->spacer, it->lifted), it->docPage, it->y);
                break;
            case PageItem::Header:
                drawHeader(p, it->index, it->y);
                break;
            case PageItem::Lead:
                drawLead(p, it->index, it->y);
                break;
            case PageItem::Trail:
                drawTrail(p, it->index, it->y);
                break;
            case PageItem::Rows: {
                const TSetVariables &master = report.fDataReport1.at(it->index);
                const QList<int> &details = report.fDataReport2.recordsWithId(master.text(QStringLiteral("id")));
                std::vector<RowLayout> laid(size_t(it->endRow - it->firstRow));
                for (int i = it->firstRow; i < it->endRow; ++i)
                    layRow(report.fDataReport2.at(details[i]), master, laid[size_t(i - it->firstRow)]);
                drawRows(p, laid, it->y);
                break;
            }
            }
        }
    }

    QTextDocument &cached(int chunk)
    {
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (it->first == chunk) {
                cache.splice(cache.begin(), cache, it);
                return *cache.front().second;
            }
        cache.emplace_front(chunk, layOut(chunks[size_t(chunk)], chunks[size_t(chunk)].spacer));
        while (cache.size() > 3)
            cache.pop_back();
        return *cache.front().second;
    }
};

TReportRenderer::TReportRenderer(const TReportManager &report, const QString &templatesFolder)
    : d(std::make_unique<Impl>(report))
{
    if (report.templateName.isEmpty())
        throw SomratError(QStringLiteral("отчет не подготовлен"));
    const QString name = report.templateName + QStringLiteral(".html");
    d->templatePath = templatesFolder.isEmpty() ? dataFile(QStringLiteral("templates/") + name)
                                                : QDir(templatesFolder).filePath(name);
    const QString text = readTemplate(d->templatePath);
    d->tpl.reset(ctemplate::Template::StringToTemplate(str(text), ctemplate::DO_NOT_STRIP));
    if (!d->tpl)
        throw SomratError(QStringLiteral("шаблон отчета ") + QDir::toNativeSeparators(d->templatePath) +
                          QStringLiteral(" содержит ошибку разметки (незакрытый или лишний раздел {{#...}})"));
    if (metaContent(text, QStringLiteral("somrat-page")).compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
        d->orientation = QPageLayout::Landscape;
    d->rows = rowTemplate(text);
    if (d->rows) {
        d->mainTpl.reset(ctemplate::Template::StringToTemplate(str(d->rows->mainSource), ctemplate::DO_NOT_STRIP));
        d->headerTpl.reset(ctemplate::Template::StringToTemplate(str(d->rows->headerSource), ctemplate::DO_NOT_STRIP));
        d->probeTpl.reset(ctemplate::Template::StringToTemplate(str(d->rows->probeSource), ctemplate::DO_NOT_STRIP));
        if (!d->mainTpl || !d->headerTpl || !d->probeTpl)
            d->rows.reset();
    }
    d->makeChunks();
}

TReportRenderer::~TReportRenderer() = default;

QPageLayout TReportRenderer::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), d->orientation, QMarginsF(0, 0, 0, 0));
}

QString TReportRenderer::html() const
{
    Impl::Chunk all;
    all.firstMaster = 0;
    all.endMaster = d->report.fDataReport1.count();
    all.title = all.summary = true;
    return d->fill(all);
}

void TReportRenderer::setChunkRows(int rows)
{
    d->chunkRows = std::max(1, rows);
    d->makeChunks();
}

QString TReportRenderer::supportedExtensions()
{
    return QStringLiteral(".pdf, .odt, .html");
}

int TReportRenderer::paginate(Progress *progress)
{
    if (!d->paginated) {
        if (progress)
            progress->setMaximum(d->report.fDataReport1.count());
        if (d->fast())
            d->walkFast(progress, [](const Impl::PageItem &, QTextDocument *, const std::vector<Impl::RowLayout> *) {});
        else
            d->walk(progress, [](QTextDocument &, const Impl::Chunk &, int) {});
        d->paginated = true;
    }
    return d->totalPages;
}

int TReportRenderer::pageCount() const
{
    return d->totalPages;
}

void TReportRenderer::drawPage(QPainter &painter, int page, double dpi)
{
    paginate();
    painter.save();
    painter.scale(dpi / kLayoutDpi, dpi / kLayoutDpi);
    if (d->fast()) {
        d->drawFastPage(painter, page);
        d->drawFooter(painter, page);
        painter.restore();
        return;
    }
    for (size_t i = 0; i < d->chunks.size(); ++i) {
        const auto &c = d->chunks[i];
        if (page >= c.startPage && page < c.startPage + c.pages)
            d->drawChunkPage(painter, d->cached(int(i)), page - c.startPage);
    }
    d->drawFooter(painter, page);
    painter.restore();
}

// Streams the pages onto a device; newPage() moves it to a new sheet.
void TReportRenderer::Impl::printTo(QPaintDevice &device, const std::function<void()> &newPage, Progress *progress,
                                    int fromPage, int toPage)
{
    headerForm = {}; // forms belong to one file
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? toPage - 1 : std::numeric_limits<int>::max();
    QPainter painter;
    bool begun = false;
    int current = -1; // the sheet the painter is on
    const double scale = device.logicalDpiX() / kLayoutDpi;
    if (progress)
        progress->setMaximum(report.fDataReport1.count());
    // Moves the painter to a page; false when the page is not printed.
    auto onPage = [&](int page) {
        if (page < first || page > last)
            return false;
        if (!begun) {
            if (!painter.begin(&device))
                throw SomratError(QStringLiteral("не удалось начать вывод страниц"));
            painter.scale(scale, device.logicalDpiY() / kLayoutDpi);
            begun = true;
        } else if (page != current) {
            newPage();
        }
        if (page != current)
            drawFooter(painter, page);
        current = page;
        return true;
    };
    if (fast()) {
        walkFast(progress, [&](const PageItem &item, QTextDocument *doc,
                                  const std::vector<RowLayout> *laid) {
            if (!onPage(item.page))
                return;
            switch (item.kind) {
            case PageItem::Segment:
                drawChunkPage(painter, *doc, item.docPage, item.y);
                break;
            case PageItem::Header:
                drawHeader(painter, item.index, item.y);
                break;
            case PageItem::Lead:
                drawLead(painter, item.index, item.y);
                break;
            case PageItem::Trail:
                drawTrail(painter, item.index, item.y);
                break;
            case PageItem::Rows:
                drawRows(painter, *laid, item.y);
                break;
            }
        });
    } else {
        walk(progress, [&](QTextDocument &doc, const Chunk &c, int) {
            for (int k = 0; k < c.pages; ++k)
                if (onPage(c.startPage + k))
                    drawChunkPage(painter, doc, k);
        });
    }
    paginated = true;
    if (!begun) {
        if (!painter.begin(&device))
            throw SomratError(QStringLiteral("не удалось начать вывод страниц"));
    }
    painter.end();
}

void TReportRenderer::print(QPagedPaintDevice &device, Progress *progress, int fromPage, int toPage)
{
    d->printTo(device, [&] { device.newPage(); }, progress, fromPage, toPage);
}

namespace {
void commitFile(OutputFile &f)
{
    if (!f.commit())
        throw SomratError(QStringLiteral("не удалось записать файл ") + QDir::toNativeSeparators(f.fileName()) +
                          QStringLiteral(" (") + f.errorString() + QLatin1Char(')'));
}

void openFile(OutputFile &f)
{
    if (!f.open())
        throw SomratError(QStringLiteral("не удалось создать файл ") + QDir::toNativeSeparators(f.fileName()) +
                          QStringLiteral(" (") + f.errorString() + QLatin1Char(')'));
}
} // namespace

void TReportRenderer::writePdf(const QString &file, Progress *progress)
{
    // The PDF is written by a writer of our own, a page at a time: fast for thousands of pages.
    OutputFile f(file);
    openFile(f);
    {
        const QSizeF points = pageLayout().fullRect(QPageLayout::Point).size();
        TPdfWriter pdf(f.device(), points, d->report.variableText(QStringLiteral("orgName")), QStringLiteral("Сомрат"));
        d->printTo(pdf, [&] { pdf.newPage(); }, progress, 0, 0);
        pdf.finish();
    }
    commitFile(f);
}

void TReportRenderer::writeHtml(const QString &file, Progress *progress)
{
    OutputFile f(file);
    openFile(f);
    if (progress)
        progress->setMaximum(d->report.fDataReport1.count());
    for (size_t i = 0; i < d->chunks.size(); ++i) {
        const auto &c = d->chunks[i];
        const QString html = d->fill(c);
        const BodySplit b = splitBody(html);
        const qsizetype from = i == 0 ? 0 : b.bodyStart;
        const qsizetype to = i + 1 == d->chunks.size() ? html.size() : b.bodyEnd;
        const QByteArray bytes = QStringView(html).mid(from, to - from).toUtf8();
        if (f.device().write(bytes) != bytes.size())
            break; // commit() reports the error
        if (progress)
            progress->setPosition(c.endMaster);
    }
    commitFile(f);
}

void TReportRenderer::writeOdt(const QString &file, Progress *progress)
{
    // A few groups at a time become a small word-processor document; the assembler puts their text
    // one after another into the file, so the whole report is never one document in memory.
    TOdtAssembler odt;
    if (progress)
        progress->setMaximum(d->report.fDataReport1.count());
    for (const auto &c : d->chunks) {
        QByteArray piece;
        {
            QTextDocument doc;
            QTextCursor cursor(&doc);
            cursor.insertFragment(QTextDocumentFragment::fromHtml(d->fill(c)));
            QBuffer buffer(&piece);
            buffer.open(QIODevice::WriteOnly);
            QTextDocumentWriter w(&buffer, "ODF");
            if (!w.write(&doc))
                throw SomratError(QStringLiteral("не удалось сформировать документ ODT"));
        }
        odt.addPiece(piece);
        if (progress)
            progress->setPosition(c.endMaster);
    }
    OutputFile f(file);
    openFile(f);
    odt.finish(f.device());
    commitFile(f);
}

void TReportRenderer::write(const QString &file, Progress *progress)
{
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        writePdf(file, progress);
    else if (ext == QLatin1String("odt"))
        writeOdt(file, progress);
    else if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        writeHtml(file, progress);
    else
        throw SomratError(QStringLiteral("формат файла определяется расширением: ") + supportedExtensions());
}
