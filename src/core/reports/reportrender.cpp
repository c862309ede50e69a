#include "reports/reportrender.h"

#include "app/error.h"
#include "app/programfolder.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTextFrame>

#include <ctemplate/template.h>
#include <ctemplate/template_dictionary.h>

#include <cmath>
#include <limits>
#include <list>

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

    explicit Impl(const TReportManager &r) : report(r) {}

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

    QString fill(const Chunk &c) const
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
        if (!tpl->Expand(&out, &dict))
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

    std::unique_ptr<QTextDocument> layOut(const Chunk &c, double spacer)
    {
        const QString html = fill(c);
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

    void drawChunkPage(QPainter &p, QTextDocument &doc, int pageInChunk) const
    {
        const QSizeF ps = pageSize();
        p.save();
        const QRectF sheet(0, 0, ps.width(), ps.height());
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
    for (size_t i = 0; i < d->chunks.size(); ++i) {
        const auto &c = d->chunks[i];
        if (page >= c.startPage && page < c.startPage + c.pages)
            d->drawChunkPage(painter, d->cached(int(i)), page - c.startPage);
    }
    d->drawFooter(painter, page);
    painter.restore();
}

void TReportRenderer::print(QPagedPaintDevice &device, Progress *progress, int fromPage, int toPage)
{
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? toPage - 1 : std::numeric_limits<int>::max();
    QPainter painter;
    bool begun = false;
    int current = -1; // the sheet the painter is on
    const double scale = device.logicalDpiX() / kLayoutDpi;
    if (progress)
        progress->setMaximum(d->report.fDataReport1.count());
    d->walk(progress, [&](QTextDocument &doc, const Impl::Chunk &c, int) {
        for (int k = 0; k < c.pages; ++k) {
            const int page = c.startPage + k;
            if (page < first || page > last)
                continue;
            if (!begun) {
                if (!painter.begin(&device))
                    throw SomratError(QStringLiteral("не удалось начать вывод страниц"));
                painter.scale(scale, device.logicalDpiY() / kLayoutDpi);
                begun = true;
            } else if (page != current) {
                device.newPage();
            }
            if (page != current)
                d->drawFooter(painter, page);
            current = page;
            d->drawChunkPage(painter, doc, k);
        }
    });
    d->paginated = true;
    if (!begun) {
        if (!painter.begin(&device))
            throw SomratError(QStringLiteral("не удалось начать вывод страниц"));
    }
    painter.end();
}

namespace {
void commitFile(QSaveFile &f)
{
    if (!f.commit())
        throw SomratError(QStringLiteral("не удалось записать файл ") + QDir::toNativeSeparators(f.fileName()) +
                          QStringLiteral(" (") + f.errorString() + QLatin1Char(')'));
}

void openFile(QSaveFile &f)
{
    if (!f.open(QIODevice::WriteOnly))
        throw SomratError(QStringLiteral("не удалось создать файл ") + QDir::toNativeSeparators(f.fileName()) +
                          QStringLiteral(" (") + f.errorString() + QLatin1Char(')'));
}
} // namespace

void TReportRenderer::writePdf(const QString &file, Progress *progress)
{
    QSaveFile f(file);
    openFile(f);
    {
        QPdfWriter pdf(&f);
        pdf.setResolution(600);
        pdf.setCreator(QStringLiteral("Сомрат"));
        pdf.setTitle(d->report.variableText(QStringLiteral("orgName")));
        pdf.setPageLayout(pageLayout());
        print(pdf, progress);
    }
    commitFile(f);
}

void TReportRenderer::writeHtml(const QString &file, Progress *progress)
{
    QSaveFile f(file);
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
        if (f.write(bytes) != bytes.size())
            break; // commit() reports the error
        if (progress)
            progress->setPosition(c.endMaster);
    }
    commitFile(f);
}

void TReportRenderer::writeOdt(const QString &file, Progress *progress)
{
    // A word-processor file is one document: the whole report is built in memory.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    if (progress)
        progress->setMaximum(d->report.fDataReport1.count());
    for (const auto &c : d->chunks) {
        cursor.movePosition(QTextCursor::End);
        cursor.insertFragment(QTextDocumentFragment::fromHtml(d->fill(c)));
        if (progress)
            progress->setPosition(c.endMaster);
    }
    // The zip writer closes its device when done, which a save file does not allow: the file is
    // assembled in memory and written at once.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter w(&buffer, "ODF");
    if (!w.write(&doc))
        throw SomratError(QStringLiteral("не удалось сформировать документ ODT"));
    QSaveFile f(file);
    openFile(f);
    f.write(buffer.data());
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
