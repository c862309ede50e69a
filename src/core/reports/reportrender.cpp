#include "reports/reportrender.h"

#include "app/error.h"
#include "app/outputerror.h"
#include "app/outputfile.h"
#include "app/outputname.h"
#include "reports/documentpaginator.h"
#include "reports/htmlparts.h"
#include "reports/odtassembler.h"
#include "reports/odtrows.h"
#include "reports/pagegeometry.h"
#include "reports/pdfwriter.h"
#include "reports/reporttemplate.h"
#include "reports/rowpaginator.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextDocumentWriter>
#include <QTransform>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

namespace {

// A chunk laid out at once holds whole groups and at least this many detail rows (or the rest).
constexpr int kDefaultChunkRows = 800;

// Pages streamed onto a device as they are laid out, each with its foot line; newPage() moves the
// device to a new sheet. The page count of the foot lines is pageCount; a PDF streamed before the
// count is known (0) gets it as a form filled at the end.
class DeviceSink : public PageSink {
public:
    DeviceSink(QPaintDevice &device, std::function<void()> newPage, const PageGeometry &page, int fromPage, int toPage,
               bool pdf, int pageCount)
        : device(device), newPage(std::move(newPage)), page(page), first(fromPage > 0 ? fromPage - 1 : 0),
          last(toPage > 0 ? toPage - 1 : std::numeric_limits<int>::max()), onPdf(pdf), pageCount(pageCount)
    {}

    QPainter *painterFor(int pageNo) override
    {
        if (pageNo < first || pageNo > last)
            return nullptr;
        if (!begun) {
            begin();
            painter.scale(device.logicalDpiX() / kLayoutDpi, device.logicalDpiY() / kLayoutDpi);
        } else if (pageNo != current) {
            newPage();
        }
        if (pageNo != current)
            drawFooter(pageNo);
        current = pageNo;
        return &painter;
    }

    bool pdf() const override { return onPdf; }

    // Ends the output (an empty one when no page was wanted) of pages pages.
    void finish(int pages)
    {
        if (!begun)
            begin();
        if (countForm) {
            TPdfWriter::beginForm(painter);
            page.drawPageCount(painter, pages);
            TPdfWriter::endForm(painter, countForm);
        }
        painter.end();
    }

private:
    void drawFooter(int pageNo)
    {
        const double countX = page.drawFooter(painter, pageNo, pageCount);
        if (pageCount > 0 || !onPdf)
            return;
        if (!countForm) {
            countForm = TPdfWriter::reserveForm(painter);
            countDrawnWith = painter.combinedTransform();
        }
        painter.save();
        painter.translate(countX, 0);
        TPdfWriter::placeForm(painter, countForm, countDrawnWith);
        painter.restore();
    }

    void begin()
    {
        if (!painter.begin(&device))
            throw SomratError(QStringLiteral("не удалось начать вывод страниц"));
        begun = true;
    }

    QPaintDevice &device;
    std::function<void()> newPage;
    const PageGeometry &page;
    int first, last;
    bool onPdf;
    int pageCount;
    int countForm = 0; // the PDF form of the page count
    QTransform countDrawnWith;
    QPainter painter;
    bool begun = false;
    int current = -1; // the sheet the painter is on
};

} // namespace

struct TReportRenderer::Impl {
    Impl(const TReportManager &report, const QString &templatesFolder)
        : tpl(report, templatesFolder), page(tpl.orientation())
    {
        page.setFooter(tpl.footer());
    }

    // The rows drawn one by one where the template allows, else the whole document laid out.
    Paginator &paginator()
    {
        if (!pages) {
            if (auto rows = RowPaginator::create(tpl, page))
                pages = std::move(rows);
            else
                pages = std::make_unique<DocumentPaginator>(tpl, page, chunkRows);
        }
        return *pages;
    }

    void printTo(QPaintDevice &device, const std::function<void()> &newPage, Progress *progress, int fromPage,
                 int toPage, bool pdf)
    {
        // A printer gets the page count before the pages; a PDF gets it at its end, unless it is known.
        if (!pdf && !paginated)
            paginate(progress);
        if (progress)
            progress->setMaximum(tpl.report().masterCount());
        DeviceSink sink(device, newPage, page, fromPage, toPage, pdf, paginated ? totalPages : 0);
        totalPages = paginator().layOut(progress, &sink);
        paginated = true;
        sink.finish(totalPages);
    }

    int paginate(Progress *progress)
    {
        if (!paginated) {
            if (progress)
                progress->setMaximum(tpl.report().masterCount());
            totalPages = paginator().layOut(progress, nullptr);
            paginated = true;
        }
        return totalPages;
    }

    ReportTemplate tpl;
    PageGeometry page;
    int chunkRows = kDefaultChunkRows;
    std::unique_ptr<Paginator> pages;
    bool paginated = false;
    int totalPages = 0;
};

TReportRenderer::TReportRenderer(const TReportManager &report, const QString &templatesFolder)
    : d(std::make_unique<Impl>(report, templatesFolder))
{}

TReportRenderer::~TReportRenderer() = default;

QPageLayout TReportRenderer::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), d->page.orientation(), QMarginsF(0, 0, 0, 0));
}

QString TReportRenderer::html() const
{
    return d->tpl.fill(MasterRange{0, d->tpl.report().fDataReport1.count(), true, true});
}

void TReportRenderer::setChunkRows(int rows)
{
    d->chunkRows = std::max(1, rows);
    d->pages.reset();
    d->paginated = false;
}

QString TReportRenderer::supportedExtensions()
{
    return QStringLiteral(".pdf, .odt, .html");
}

int TReportRenderer::paginate(Progress *progress)
{
    return d->paginate(progress);
}

int TReportRenderer::pageCount() const
{
    return d->totalPages;
}

void TReportRenderer::drawPage(QPainter &painter, int page, double dpi)
{
    painter.save();
    try {
        paginate();
        painter.scale(dpi / kLayoutDpi, dpi / kLayoutDpi);
        d->paginator().drawPage(painter, page);
        d->page.drawFooter(painter, page, d->totalPages);
    } catch (const SomratError &e) {
        // A page is drawn when a window shows it, where nothing could take the exception: the
        // reason (the database gone since the report was prepared, say) stands on the page instead.
        painter.restore();
        painter.save();
        painter.setPen(Qt::red);
        painter.drawText(QRectF(0, 0, painter.device()->width(), painter.device()->height()),
                         Qt::AlignCenter | Qt::TextWordWrap, reportFailureMessage(e.message()));
    }
    painter.restore();
}

void TReportRenderer::print(QPagedPaintDevice &device, Progress *progress, int fromPage, int toPage)
{
    d->printTo(
        device, [&] { device.newPage(); }, progress, fromPage, toPage, false);
}

namespace {
void commitFile(OutputFile &f)
{
    if (!f.commit())
        throw OutputError(f.fileName(), f.errorString());
}

// A report is written under its own kind's name, and never over a file of the program; said before
// the report is laid out.
void requireName(const QString &file, const QString &extension)
{
    QStringList extensions{extension};
    if (extension == QLatin1String("html"))
        extensions << QStringLiteral("htm");
    if (const QString refusal = OutputName::refusal(file, extensions); !refusal.isEmpty())
        throw SomratError(refusal);
}

void openFile(OutputFile &f)
{
    if (!f.open())
        throw OutputError(f.fileName(), f.errorString());
}

// A writer that knows only its device tells a failed write without the file: named here.
template <class Write> void naming(const QString &file, Write &&write)
{
    try {
        write();
    } catch (const OutputError &e) {
        if (!e.file().isEmpty())
            throw;
        throw OutputError(file, e.systemText());
    }
}
} // namespace

void TReportRenderer::writePdf(const QString &file, Progress *progress)
{
    requireName(file, QStringLiteral("pdf"));
    // The PDF is written by a writer of our own, a page at a time: fast for thousands of pages.
    OutputFile f(file);
    openFile(f);
    naming(file, [&] {
        const QSizeF points = pageLayout().fullRect(QPageLayout::Point).size();
        TPdfWriter pdf(f.device(), points, d->tpl.report().variableText(QStringLiteral("orgName")),
                       QStringLiteral("Сомрат"));
        d->printTo(
            pdf, [&] { pdf.newPage(); }, progress, 0, 0, true);
        pdf.finish();
    });
    commitFile(f);
}

void TReportRenderer::writeHtml(const QString &file, Progress *progress)
{
    requireName(file, QStringLiteral("html"));
    OutputFile f(file);
    openFile(f);
    if (progress)
        progress->setMaximum(d->tpl.report().masterCount());
    const std::vector<MasterRange> chunks = d->tpl.chunks(d->chunkRows);
    for (size_t i = 0; i < chunks.size(); ++i) {
        const auto &c = chunks[i];
        const QString html = d->tpl.fill(c);
        const BodySplit b = splitBody(html);
        const qsizetype from = i == 0 ? 0 : b.bodyStart;
        const qsizetype to = i + 1 == chunks.size() ? html.size() : b.bodyEnd;
        const QByteArray bytes = QStringView(html).mid(from, to - from).toUtf8();
        if (f.device().write(bytes) != bytes.size())
            break; // commit() reports the error
        if (progress)
            progress->setPosition(c.end);
    }
    commitFile(f);
}

namespace {
// An ODF text file of one filled piece of the template.
QByteArray odfPiece(const QString &html)
{

    QByteArray piece;
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertFragment(QTextDocumentFragment::fromHtml(html));
    QBuffer buffer(&piece);
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter w(&buffer, "ODF");
    if (!w.write(&doc))
        throw SomratError(QStringLiteral("не удалось сформировать документ ODT"));
    return piece;
}
} // namespace

void TReportRenderer::writeOdt(const QString &file, Progress *progress)
{
    requireName(file, QStringLiteral("odt"));
    // The assembler puts the pieces' text one after another into the file, so the whole report is
    // never one document in memory.
    naming(file, [&] { writeOdtPieces(file, progress); });
}

void TReportRenderer::writeOdtPieces(const QString &file, Progress *progress)
{
    TOdtAssembler odt;
    const TReportManager &report = d->tpl.report();
    const int masters = report.masterCount();
    if (progress)
        progress->setMaximum(masters);
    // A few groups at a time become a small document; the assembler puts their text one after
    // another into the file.
    const RowTemplate *rowTemplate = d->tpl.rowTemplate();
    const std::optional<OdtRows> rows =
        rowTemplate ? std::optional<OdtRows>(std::in_place, *rowTemplate, report) : std::nullopt;
    for (const auto &c : d->tpl.chunks(d->chunkRows)) {
        // With two sample rows per master in place of its details, the rows written straight into
        // the text; a chunk whose sample rows cannot be used so is laid out with its rows.
        bool written = false;
        if (rows)
            odt.addPiece(odfPiece(d->tpl.fillWithRows(c, [&](int k) { return rows->sampleRows(k); })),
                         [&](const QByteArray &text, const TOdtAssembler::Write &write) {
                             written = rows->write(text, c.first, c.end, write);
                         });
        if (!written)
            odt.addPiece(odfPiece(d->tpl.fill(c)));
        if (progress)
            progress->setPosition(c.end);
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
