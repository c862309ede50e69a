/*
 * Writes a PDF file straight to a device through its own QPainter paint engine. Painter calls
 * become PDF content-stream operators collected in a per-page buffer, and each newPage()
 * compresses that buffer into a content object and a page object. Objects are numbered as they are
 * created, and their byte offsets are kept for the cross-reference table. Numbers 1 to 4 are
 * reserved and written last by finish(), together with the font programs, the shared resources and
 * the page tree. Text is reshaped at 96 dpi and written as glyph ids of TrueType subsets with a
 * ToUnicode map, or as filled outlines when the font has no TrueType outlines. Forms let a
 * repeated piece be written once and placed on many pages; callers paint a page, call newPage()
 * between pages and finish() once at the end.
 */
#include "reports/pdfwriter.h"

#include "app/error.h"
#include "app/outputerror.h"

#include <QDateTime>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <map>
#include <vector>

namespace {

// The resolution text is shaped at: the one the report's layout measures with.
QImage &shapingDevice()
{
    // Built once on first use. The image is tiny because only its resolution matters: 96 / 0.0254
    // rounds to 3780 dots per meter in both directions, the same 96 dpi that kLayoutDpi in
    // pagegeometry.h lays reports out with.
    static QImage img = [] {
        QImage i(4, 4, QImage::Format_RGB32);
        i.setDotsPerMeterX(qRound(96.0 / 0.0254));
        i.setDotsPerMeterY(qRound(96.0 / 0.0254));
        return i;
    }();
    return img;
}

// A number with at most `decimals` decimals, without trailing zeros.
void num(QByteArray &b, double v, int decimals = 2)
{
    // Rounds to a fixed number of decimals in integers, so the output never has an exponent or
    // binary noise. For example, 1.5 with 2 decimals gives i = 150, which writes "1" and then
    // ".5"; -0.25 gives "-", then "0", then ".25"; 2.0 gives "2". decimals must be 0 to 4 to index
    // this table.
    static const double scales[] = {1, 10, 100, 1000, 10000};
    const long long scale = static_cast<long long>(scales[decimals]);
    long long i = std::llround(v * double(scale));
    char buf[32];
    char *p = buf;
    // A value that rounds to zero, such as -0.001, gives i = 0 and is written as "0" without a
    // minus sign.
    if (i < 0) {
        *p++ = '-';
        i = -i;
    }
    p = std::to_chars(p, buf + sizeof buf, i / scale).ptr;
    long long frac = i % scale;
    if (frac != 0) {
        *p++ = '.';
        // Fraction digits are written from the highest place down and stop as soon as the
        // remainder is zero, which is what drops the trailing zeros.
        for (long long s = scale / 10; s > 0 && frac != 0; s /= 10) {
            *p++ = char('0' + frac / s);
            frac %= s;
        }
    }
    b.append(buf, p - buf);
}

// Writes the low 16 bits as four upper-case hex digits, the width of one glyph id or one UTF-16
// unit in the hex strings and CMaps below.
void hex4(QByteArray &b, quint32 v)
{
    static const char digits[] = "0123456789ABCDEF";
    const char out[4] = {digits[(v >> 12) & 15], digits[(v >> 8) & 15], digits[(v >> 4) & 15], digits[v & 15]};
    b.append(out, 4);
}

// The buffer starts at zlib's worst-case bound and is cut back to the size compress2 reports. A
// failure throws, so a page is never written with broken stream data.
QByteArray zlibCompress(const QByteArray &data, int level)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), level) != Z_OK)
        throw SomratError(QStringLiteral("не удалось сжать страницу PDF"));
    out.truncate(qsizetype(size));
    return out;
}

// Big-endian reads from font tables. A read that would run past the end returns 0 instead of
// touching memory outside the table.
quint32 be32(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

quint16 be16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint16(p[0] << 8 | p[1]);
}

// Big-endian writers for the font program built by subset(). putBe16 keeps only the low 16 bits of
// its argument.
void putBe32(QByteArray &b, quint32 v)
{
    const char out[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    b.append(out, 4);
}

void putBe16(QByteArray &b, quint32 v)
{
    const char out[2] = {char(v >> 8), char(v)};
    b.append(out, 2);
}

// Each UTF-16 unit becomes four hex digits after the byte order mark. For example, "Аб" gives
// <FEFF04100431>. Characters outside the BMP come out as their surrogate pairs.
QByteArray pdfText(const QString &s)
{
    // UTF-16 with a byte order mark, as a hex string.
    QByteArray b = "<FEFF";
    for (QChar c : s)
        hex4(b, c.unicode());
    return b + '>';
}

// A font as the file embeds it: its TrueType tables, the glyphs used and their widths.
struct PdfFont {
    // The font the glyph runs were shaped with. Its tables are read again when the font is written
    // out in finish().
    QRawFont raw;
    // Resource names are numbered by the order in which fonts are first met.
    QByteArray resource; // "F1"
    bool outlines = false; // TrueType outlines (a glyf table): embedded; otherwise drawn as paths
    // Read from the head table when the font has outlines; it turns hmtx advances into thousandths
    // of the em.
    int unitsPerEm = 1000;
    // The horizontal metrics table: hMetrics entries of 4 bytes each, starting with a big-endian
    // advance width.
    QByteArray hmtx;
    int hMetrics = 0;
    int glyphCount = 0;
    // widths and used are sized to glyphCount only for fonts with outlines; for other fonts both
    // stay empty.
    std::vector<double> widths; // per glyph, in thousandths of the em; < 0: not used yet
    std::vector<bool> used;

    // Reads the advance lazily and marks the glyph as used, so that only glyphs that were actually
    // drawn reach the subset, the /W array and the ToUnicode map. Glyphs past the last hMetrics
    // entry share that entry's advance. For example, with unitsPerEm 2048 and an advance of 1229,
    // 1229 * 1000 / 2048 = 600.098, which is kept as 600.1. Glyph ids past glyphCount give 0.
    double width(quint32 glyph)
    {
        if (glyph >= widths.size())
            return 0;
        double &w = widths[glyph];
        if (w < 0) {
            const int i = int(std::min<quint32>(glyph, quint32(std::max(hMetrics, 1) - 1)));
            w = std::round(be16(hmtx, qsizetype(i) * 4) * 1000.0 / unitsPerEm * 100) / 100;
            used[glyph] = true;
        }
        return w;
    }
};

} // namespace

// The paint engine behind TPdfWriter. Shapes and images are written as PDF operators in page
// coordinates: points go through the painter's transformation first and then have their y flipped
// against the page height, so content streams never use a cm for the painter's matrix. Colour,
// line width and clip are cached, so an operator is written only when its value changes.
class TPdfEngine : public QPaintEngine {
public:
    TPdfEngine(QIODevice &out, const QSizeF &pageSize, const QString &title, const QString &creator)
        : QPaintEngine(AllFeatures), out(out), size(pageSize), title(title), creator(creator)
    {
        // Index 0 is the free entry of the cross-reference table, and 1 to 4 are the catalog, page
        // tree, resources and info, whose offsets are filled in by finish(). The header is written
        // at once, so `written` counts from the first byte.
        offsets.resize(5);
        writeRaw("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    }

    bool begin(QPaintDevice *) override
    {
        setActive(true);
        return true;
    }
    bool end() override
    {
        setActive(false);
        return true;
    }
    Type type() const override { return QPaintEngine::User; }

    // The transformation is taken before the clip because setClip() maps the clip path through the
    // current matrix. A clip that arrives together with a new transformation is therefore mapped
    // with the new one.
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags flags = state.state();
        if (flags & DirtyTransform)
            matrix = state.transform();
        if (flags & DirtyPen)
            pen = state.pen();
        if (flags & DirtyBrush)
            brush = state.brush();
        if (flags & DirtyClipEnabled) {
            clipEnabled = state.isClipEnabled();
            // Only marks the clip as stale; the change is written by applyClip() at the next
            // drawing call.
            clipDirty = true;
        }
        if (flags & DirtyClipPath)
            setClip(state.clipPath(), state.clipOperation());
        if (flags & DirtyClipRegion) {
            QPainterPath p;
            p.addRegion(state.clipRegion());
            setClip(p, state.clipOperation());
        }
    }

    void drawRects(const QRectF *rects, int count) override
    {
        // With neither pen nor brush nothing is written at all. flushedEngine() relies on this
        // when it draws an empty rectangle.
        const bool fill = brush.style() != Qt::NoBrush, stroke = pen.style() != Qt::NoPen;
        if ((!fill && !stroke) || count <= 0)
            return;
        prepare(fill, stroke);
        for (int i = 0; i < count; ++i) {
            // Without rotation or shear a mapped rectangle stays axis-aligned, so the short "re"
            // form can be used. Its corner is the bottom-left one in the flipped y axis, hence
            // height minus bottom.
            if (matrix.type() <= QTransform::TxScale) {
                const QRectF r = matrix.mapRect(rects[i]);
                num(page, r.x());
                page += ' ';
                num(page, size.height() - r.bottom());
                page += ' ';
                num(page, r.width());
                page += ' ';
                num(page, r.height());
                page += " re\n";
            } else {
                polygonPath(QPolygonF(rects[i]), true);
            }
        }
        // One fill or stroke operator covers all rectangles of the call.
        paintOp(fill, stroke, Qt::WindingFill);
    }

    void drawLines(const QLineF *lines, int count) override
    {
        if (pen.style() == Qt::NoPen || count <= 0)
            return;
        prepare(false, true);
        for (int i = 0; i < count; ++i) {
            point(matrix.map(lines[i].p1()));
            page += " m ";
            point(matrix.map(lines[i].p2()));
            page += " l\n";
        }
        // Lines are only stroked, so they ignore the brush.
        page += "S\n";
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        // A polyline is left open and is never filled, even with a brush set.
        const bool line = mode == PolylineMode;
        const bool fill = !line && brush.style() != Qt::NoBrush, stroke = pen.style() != Qt::NoPen;
        if (!fill && !stroke)
            return;
        prepare(fill, stroke);
        polygonPath(QPolygonF(QList<QPointF>(points, points + count)), !line);
        paintOp(fill, stroke, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    }

    void drawPath(const QPainterPath &path) override
    {
        const bool fill = brush.style() != Qt::NoBrush, stroke = pen.style() != Qt::NoPen;
        if (!fill && !stroke)
            return;
        prepare(fill, stroke);
        // writePath() expects page coordinates, so the path is mapped through the matrix first.
        writePath(matrix.map(path));
        paintOp(fill, stroke, path.fillRule());
    }

    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        // Pixmaps are converted to images and go through the same path as drawImage().
        drawImage(r, pm.toImage(), sr, Qt::AutoColor);
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override
    {
        if (image.isNull() || r.isEmpty())
            return;
        // Unlike text and shapes, images set no colour, so only the clip has to be brought up to
        // date here.
        applyClip();
        // The source rectangle is cut out and converted to 8-bit RGB, with no alpha. Rows are then
        // copied width * 3 bytes at a time, which leaves out any padding at the end of each
        // scanline.
        const QImage img =
            image.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_RGB888);
        QByteArray pixels;
        pixels.reserve(qsizetype(img.width()) * img.height() * 3);
        for (int y = 0; y < img.height(); ++y)
            pixels.append(reinterpret_cast<const char *>(img.constScanLine(y)), qsizetype(img.width()) * 3);
        // Each call writes its own image object and adds its own entry to the resource list.
        const int id = newObject();
        QByteArray obj = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(img.width()) +
                         " /Height " + QByteArray::number(img.height()) +
                         " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode";
        writeStream(id, obj, zlibCompress(pixels, 6));
        const QByteArray name = "Im" + QByteArray::number(id);
        images.emplace_back(name, id);
        // The image's unit square onto the target rectangle, through the painter's transformation
        // and the page's upward y axis.
        const QTransform place = QTransform(r.width(), 0, 0, -r.height(), r.x(), r.y() + r.height()) * matrix *
                                 QTransform(1, 0, 0, -1, 0, size.height());
        page += "q ";
        num(page, place.m11(), 4);
        page += ' ';
        num(page, place.m12(), 4);
        page += ' ';
        num(page, place.m21(), 4);
        page += ' ';
        num(page, place.m22(), 4);
        page += ' ';
        num(page, place.dx());
        page += ' ';
        num(page, place.dy());
        page += " cm /" + name + " Do Q\n";
    }

    // Shapes the item's text again at 96 dpi instead of using the glyphs Qt would give for this
    // 72-dpi device, so the PDF gets the glyph positions the layout measured.
    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        const QString text = ti.text();
        if (text.isEmpty())
            return;
        const QFont font = ti.font();
        // The key joins the font's key and the text with a unit separator, so the same text in
        // different fonts is cached separately.
        const QString key = font.key() + QLatin1Char('\x1f') + text;
        auto it = shaped.constFind(key);
        if (it == shaped.cend()) {
            QTextLayout layout(text, font, &shapingDevice());
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid()) {
                // A very wide line together with NoWrap keeps the whole text on one line.
                line.setLineWidth(1e6);
                line.setPosition(QPointF(0, 0));
            }
            layout.endLayout();
            QList<QGlyphRun> runs = line.isValid() ? layout.glyphRuns() : QList<QGlyphRun>();
            const double ascent = line.isValid() ? line.ascent() : 0;
            for (QGlyphRun &r : runs) {
                QList<QPointF> pos = r.positions();
                // The layout places glyphs relative to the top of the line. Taking off the ascent
                // makes them relative to the baseline, which is where the item's point p is.
                for (QPointF &q : pos)
                    q.ry() -= ascent;
                r.setPositions(pos);
            }
            // The cache is emptied as a whole once it holds more than 2000 entries, which keeps
            // memory bounded on long reports.
            if (shaped.size() > 2000)
                shaped.clear();
            it = shaped.insert(key, runs);
        }
        // Text takes its colour from the pen, as QPainter text does.
        const QColor color = pen.color();
        for (const QGlyphRun &r : *it)
            glyphs(r, color, p);
    }

    // The glyphs of a run, at their positions (painter coordinates) moved by origin.
    void glyphs(const QGlyphRun &run, const QColor &color, const QPointF &origin)
    {
        // Positions are in painter coordinates, relative to the run's origin. glyphs() is also
        // called directly by TPdfWriter::drawGlyphRun() with origin (0,0).
        const QList<quint32> ids = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (ids.isEmpty())
            return;
        // Looking the font up also reads its table sizes, which decide below whether its glyphs
        // can be embedded or must be drawn as paths.
        PdfFont &f = fontOf(run.rawFont());
        applyClip();
        if (!f.outlines) {
            // Drawn as shapes: the look stays, only the text cannot be copied.
            const QBrush keep = brush;
            const QPen keepPen = pen;
            brush = QBrush(color);
            pen = QPen(Qt::NoPen);
            QPainterPath path;
            for (qsizetype i = 0; i < ids.size() && i < positions.size(); ++i)
                path.addPath(f.raw.pathForGlyph(ids[i]).translated(positions[i] + origin));
            drawPath(path);
            brush = keep;
            pen = keepPen;
            return;
        }
        setFill(color);
        // The font is selected at size 1 in Tf, so the pixel size goes into the text matrix
        // instead. a and d carry it together with the painter's scale; b and c are negated because
        // both the glyph space and the page have y pointing up while the painter has y pointing
        // down.
        const double px = run.rawFont().pixelSize();
        // The text matrix: the glyph's em square (y up) onto the page (y up) through the painter's
        // transformation.
        // (Rounded as written, so that the pen is followed as a reader will.)
        const auto r3 = [](double v) { return std::round(v * 1000) / 1000; };
        const double a = r3(px * matrix.m11()), b = r3(-px * matrix.m12()), c = r3(-px * matrix.m21()),
                     d = r3(px * matrix.m22());
        // Only for unrotated, unmirrored text are the glyphs of one line joined into a single TJ
        // array. Any other glyph gets its own Tm.
        const bool straight = std::abs(b) < 1e-9 && std::abs(c) < 1e-9 && a > 0;
        page += "BT /" + f.resource + " 1 Tf\n";
        bool inArray = false, inHex = false;
        double penX = 0, lineY = 0;
        bool line = false;
        auto closeHex = [&] {
            if (inHex)
                page += '>';
            inHex = false;
        };
        auto closeArray = [&] {
            closeHex();
            if (inArray)
                page += "]TJ\n";
            inArray = false;
        };
        for (qsizetype i = 0; i < ids.size() && i < positions.size(); ++i) {
            const QPointF dev = matrix.map(positions[i] + origin);
            const double x = dev.x(), y = size.height() - dev.y();
            const quint32 g = ids[i];
            const double w = f.width(g);
            // The same baseline means a difference of less than half a hundredth of a point.
            if (straight && line && std::abs(y - lineY) < 0.005) {
                // Same line: an adjustment where the glyph stands off where the last one left the pen
                // by more than a hundredth of a point (the font's widths and the layout's advances
                // differ by far less than that per glyph).
                if (std::abs(penX - x) >= 0.01) {
                    // TJ numbers are thousandths of text space and are subtracted from the pen.
                    // For example, with a = 12, penX = 100.5 and x = 100.8: (100.5 - 100.8) / 12 *
                    // 1000 = -25, which moves the pen right by 25 / 1000 * 12 = 0.3, back onto x.
                    // The tracked penX is then moved by the rounded amount, exactly as a reader
                    // will move it.
                    const double adjust = std::round((penX - x) / a * 1000.0 * 10) / 10;
                    closeHex();
                    num(page, adjust, 1);
                    penX = penX - adjust / 1000.0 * a;
                }
            } else {
                // A new text matrix cannot be set inside a TJ array, so the open hex string and
                // array are closed first.
                closeArray();
                num(page, a, 3);
                page += ' ';
                num(page, b, 3);
                page += ' ';
                num(page, c, 3);
                page += ' ';
                num(page, d, 3);
                page += ' ';
                num(page, x);
                page += ' ';
                num(page, y);
                page += " Tm\n";
                // The pen starts where the number written puts it.
                penX = std::round(x * 100) / 100;
                lineY = y;
                line = true;
            }
            if (!inArray) {
                page += '[';
                inArray = true;
            }
            if (!inHex) {
                page += '<';
                inHex = true;
            }
            // Glyph ids are written as two-byte codes, which matches the Identity-H encoding and
            // the identity CIDToGIDMap of the font objects.
            hex4(page, g);
            // Advances the tracked pen by the glyph's width from the embedded font, which is the
            // amount a reader will move it.
            penX += w / 1000.0 * a;
        }
        closeArray();
        page += "ET\n";
    }

    // What is drawn between beginForm() and endForm() becomes a form: written once, placed on any
    // page (a table header repeated on every page).
    void beginForm()
    {
        // Keeps the page's content and its cached state aside while the form is drawn, so that the
        // form is not affected by them and they come back unchanged afterwards.
        saved = {page, fillColor, strokeColor, lineWidth, clipOpen};
        page.clear();
        clipOpen = false;
        clipDirty = true;
        // The form's stream starts with no colour, width or clip assumed, so everything it needs
        // is written into it.
        fillColor = strokeColor = QColor();
        lineWidth = -1;
    }

    // A form's number given before the form is drawn.
    int reserveForm()
    {
        // The object number is taken now and entered in the resource list, so the form can be
        // placed before it is written. The caller must later end the form with this number, or the
        // number will have no object when finish() writes the table.
        const int id = newObject();
        images.emplace_back("Fm" + QByteArray::number(id), id);
        return id;
    }

    int endForm(int reserved = 0)
    {
        // A clip group opened inside the form is closed inside the form's own stream.
        endClipGroup();
        const QByteArray content = page;
        page = saved.page;
        fillColor = saved.fill;
        strokeColor = saved.stroke;
        lineWidth = saved.lineWidth;
        clipOpen = saved.clipOpen;
        clipDirty = true;
        const int id = reserved ? reserved : newObject();
        // The form uses the page's bounding box and the shared resources object 3, so every font
        // and image is reachable from it as well. Forms and pages are compressed at level 1,
        // images and fonts at level 6.
        writeStream(id,
                    "<< /Type /XObject /Subtype /Form /BBox [0 0 " + number(size.width()) + ' ' +
                        number(size.height()) + "] /Resources 3 0 R /Filter /FlateDecode",
                    zlibCompress(content, 1));
        if (!reserved)
            images.emplace_back("Fm" + QByteArray::number(id), id);
        return id;
    }

    // Places a form moved by shift (page units, y down).
    void placeForm(int id, const QPointF &shift)
    {
        // The form was drawn in page coordinates, so only a translation is applied. The y shift is
        // negated because the page's y axis points up.
        applyClip();
        page += "q 1 0 0 1 ";
        num(page, shift.x());
        page += ' ';
        num(page, -shift.y());
        page += " cm /Fm" + QByteArray::number(id) + " Do Q\n";
    }

    // Closes the current page: its buffer becomes a compressed content object, and a page object
    // refers to it and to the shared resources. The cached colours are reset because each page's
    // content starts in the default graphics state.
    void newPage()
    {
        endClipGroup();
        const int content = newObject();
        writeStream(content, "<< /Filter /FlateDecode", zlibCompress(page, 1));
        page.clear();
        const int pg = newObject();
        writeObject(pg, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(size.width()) + ' ' +
                            number(size.height()) + "] /Resources 3 0 R /Contents " + QByteArray::number(content) +
                            " 0 R >>");
        pages.push_back(pg);
        fillColor = strokeColor = QColor();
        clipDirty = true;
    }

    // Must be called once, after the last page has been drawn; its own newPage() writes that page,
    // so an extra newPage() before it would add an empty page. The fonts are written now, when all
    // their used glyphs are known. Object 3 comes next and lists them with every image and form.
    void finish()
    {
        newPage();
        QByteArray fontDict;
        for (auto &[key, f] : fonts) {
            // Fonts without TrueType outlines were drawn as paths and have nothing to embed.
            if (f.outlines)
                fontDict += '/' + f.resource + ' ' + QByteArray::number(writeFont(f)) + " 0 R ";
        }
        QByteArray xobjects;
        for (const auto &[name, id] : images)
            xobjects += '/' + name + ' ' + QByteArray::number(id) + " 0 R ";
        writeObject(3, "<< /ProcSet [/PDF /Text /ImageC] /Font << " + fontDict + ">> /XObject << " + xobjects + ">> >>");
        QByteArray kids;
        for (int p : pages)
            kids += QByteArray::number(p) + " 0 R\n";
        writeObject(2, "<< /Type /Pages /Count " + QByteArray::number(qsizetype(pages.size())) + " /Kids [\n" + kids +
                           "] >>");
        writeObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
        // The creation date is in UTC, as the trailing Z states.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        writeObject(4, "<< /Title " + pdfText(title) + " /Creator " + pdfText(creator) + " /Producer " +
                           pdfText(creator) + " /CreationDate (D:" +
                           now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z) >>");
        const qint64 xref = written;
        // Each entry is exactly 20 bytes: a ten-digit offset, generation 0 and "n". Entry 0 is the
        // usual free head of the list.
        QByteArray table = "xref\n0 " + QByteArray::number(qsizetype(offsets.size())) + "\n0000000000 65535 f \n";
        for (size_t i = 1; i < offsets.size(); ++i) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "%010lld 00000 n \n", static_cast<long long>(offsets[i]));
            table += buf;
        }
        table += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size())) +
                 " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        writeRaw(table);
        // Write failures are collected in writeRaw() and reported once here, after the whole file
        // has been attempted.
        if (failed)
            throw OutputError(QString(), out.errorString());
    }

private:
    QIODevice &out;
    QSizeF size;
    QString title, creator;
    qint64 written = 0;
    bool failed = false;
    // Zero until the object is written. Objects are appended through newObject() and may be
    // written later, out of order.
    std::vector<qint64> offsets; // by object number; 1 catalog, 2 page tree, 3 resources, 4 info
    std::vector<int> pages;
    // Resource names and object numbers of images and forms, all listed under /XObject in object
    // 3.
    std::vector<std::pair<QByteArray, int>> images;
    // The content of the page, or of the form, being drawn.
    QByteArray page;
    // Keyed by family, style name, weight and style, as built in fontOf().
    std::map<QString, PdfFont> fonts;
    QHash<QString, QList<QGlyphRun>> shaped;

    QTransform matrix;
    QPen pen;
    QBrush brush;
    // Invalid while unknown, so that the next colour is always written.
    QColor fillColor, strokeColor; // as last set in the page (invalid: not set)
    // -1 while unknown, for the same reason.
    double lineWidth = -1;
    bool clipEnabled = false, hasClip = false, clipDirty = false, clipOpen = false;
    // clipEnabled and hasClip must both be set for a clip to be written; clipOpen means a "q"
    // group holding the clip is open in the page buffer.
    QPainterPath clip; // in page coordinates (y down)
    struct Saved {
        QByteArray page;
        QColor fill, stroke;
        double lineWidth = -1;
        bool clipOpen = false;
    } saved; // the page's state while a form is drawn

    static QByteArray number(double v)
    {
        QByteArray b;
        num(b, v);
        return b;
    }

    // The byte count goes on even when a write fails, so the offsets of later objects stay
    // consistent with what was meant to be written.
    void writeRaw(const QByteArray &b)
    {
        if (out.write(b) != b.size())
            failed = true;
        written += b.size();
    }

    int newObject()
    {
        offsets.push_back(0);
        return int(offsets.size() - 1);
    }

    void writeObject(int id, const QByteArray &body)
    {
        offsets[size_t(id)] = written;
        writeRaw(QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n");
    }

    // dict: the stream's dictionary without its closing ">>" and without /Length.
    void writeStream(int id, const QByteArray &dict, const QByteArray &data)
    {
        offsets[size_t(id)] = written;
        // The length is known because the data is compressed before it is written, so no indirect
        // length object is needed.
        writeRaw(QByteArray::number(id) + " 0 obj\n" + dict + " /Length " + QByteArray::number(data.size()) +
                 " >>\nstream\n");
        writeRaw(data);
        writeRaw("\nendstream\nendobj\n");
    }

    void setClip(const QPainterPath &path, Qt::ClipOperation op)
    {
        clipDirty = true;
        // The clip is dropped, but the clip group it opened is closed only by the next
        // applyClip().
        if (op == Qt::NoClip) {
            hasClip = false;
            return;
        }
        const QPainterPath mapped = matrix.map(path);
        // Intersecting with the previous clip follows the painter's IntersectClip. The clip is
        // kept as a mapped path because later transformation changes must not move it.
        if (op == Qt::IntersectClip && hasClip)
            clip = clip.intersected(mapped);
        else
            clip = mapped;
        hasClip = true;
    }

    // A clip can only be removed by restoring the saved graphics state, which also restores colour
    // and line width, so their caches are reset too.
    void endClipGroup()
    {
        if (clipOpen) {
            page += "Q\n";
            clipOpen = false;
            fillColor = strokeColor = QColor();
            lineWidth = -1;
        }
    }

    // Runs before each drawing operation. A stale clip first closes the previous group and then,
    // when a clip is enabled, opens a new "q" with the clip path and W n, so at most one clip
    // group is open at a time.
    void applyClip()
    {
        if (!clipDirty)
            return;
        clipDirty = false;
        endClipGroup();
        if (clipEnabled && hasClip) {
            page += "q\n";
            clipOpen = true;
            writePath(clip);
            page += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
        }
    }

    void point(const QPointF &p)
    {
        num(page, p.x());
        page += ' ';
        num(page, size.height() - p.y());
    }

    // Points are mapped here, so polygons are passed in painter coordinates.
    void polygonPath(const QPolygonF &poly, bool close)
    {
        for (qsizetype i = 0; i < poly.size(); ++i) {
            point(matrix.map(poly[i]));
            page += i == 0 ? " m\n" : " l\n";
        }
        if (close)
            page += "h\n";
    }

    // A path already in page coordinates.
    void writePath(const QPainterPath &path)
    {
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            switch (e.type) {
            case QPainterPath::MoveToElement:
                point(e);
                page += " m\n";
                break;
            case QPainterPath::LineToElement:
                point(e);
                page += " l\n";
                break;
            case QPainterPath::CurveToElement:
                // A curve's three points are written together and the two data elements that
                // follow are skipped. A curve that is cut short is dropped.
                if (i + 2 < path.elementCount()) {
                    point(e);
                    page += ' ';
                    point(path.elementAt(i + 1));
                    page += ' ';
                    point(path.elementAt(i + 2));
                    page += " c\n";
                    i += 2;
                }
                break;
            case QPainterPath::CurveToDataElement:
                break;
            }
        }
    }

    // Only RGB is written; the colour's alpha is not.
    static void color(QByteArray &b, const QColor &c)
    {
        num(b, c.redF(), 3);
        b += ' ';
        num(b, c.greenF(), 3);
        b += ' ';
        num(b, c.blueF(), 3);
    }

    void setFill(const QColor &c)
    {
        if (c == fillColor)
            return;
        fillColor = c;
        color(page, c);
        page += " rg\n";
    }

    // Brings the clip, the fill colour and the stroke state up to date before a shape is written.
    void prepare(bool fill, bool stroke)
    {
        applyClip();
        if (fill)
            setFill(brush.color());
        if (stroke) {
            if (pen.color() != strokeColor) {
                strokeColor = pen.color();
                color(page, strokeColor);
                page += " RG\n";
            }
            double w = pen.widthF();
            // Points are mapped before they are written, so a pen that scales with the painter
            // gets its width scaled here. For example, a scale of 2 gives a determinant of 4, so a
            // width of 1 becomes 2. Cosmetic pens keep their width.
            if (!pen.isCosmetic())
                w *= std::sqrt(std::abs(matrix.determinant()));
            if (w != lineWidth) {
                lineWidth = w;
                num(page, w, 3);
                page += " w\n";
            }
        }
    }

    void paintOp(bool fill, bool stroke, Qt::FillRule rule)
    {
        const bool oddEven = rule == Qt::OddEvenFill;
        if (fill && stroke)
            page += oddEven ? "B*\n" : "B\n";
        else if (fill)
            page += oddEven ? "f*\n" : "f\n";
        else
            page += "S\n";
    }

    // Each distinct font is examined once, when its first glyph is drawn. Fonts get resource names
    // F1, F2 and so on in that order.
    PdfFont &fontOf(const QRawFont &raw)
    {
        const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') +
                            QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style()));
        auto it = fonts.find(key);
        if (it != fonts.end())
            return it->second;
        PdfFont f;
        f.raw = raw;
        f.resource = "F" + QByteArray::number(qsizetype(fonts.size() + 1));
        const QByteArray head = raw.fontTable("head"), maxp = raw.fontTable("maxp"), hhea = raw.fontTable("hhea");
        f.hmtx = raw.fontTable("hmtx");
        // Embedding needs the glyph outlines, their locations, and head, maxp and hhea tables long
        // enough for the fields read below, as well as the metrics. Any other font is drawn as
        // paths.
        f.outlines = !raw.fontTable("glyf").isEmpty() && !raw.fontTable("loca").isEmpty() && head.size() >= 54 &&
                     maxp.size() >= 6 && hhea.size() >= 36 && !f.hmtx.isEmpty();
        if (f.outlines) {
            // unitsPerEm comes from the head table, glyphCount from maxp and hMetrics from hhea. A
            // units per em below 16 is raised to 16.
            f.unitsPerEm = std::max<int>(16, be16(head, 18));
            f.glyphCount = be16(maxp, 4);
            f.hMetrics = be16(hhea, 34);
            f.widths.assign(size_t(f.glyphCount), -1.0);
            f.used.assign(size_t(f.glyphCount), false);
        }
        return fonts.emplace(key, std::move(f)).first->second;
    }

    // The font's TrueType program with only the used glyphs' outlines (the others empty).
    static QByteArray subset(PdfFont &f, const std::vector<bool> &keep)
    {
        const QByteArray head = f.raw.fontTable("head"), loca = f.raw.fontTable("loca"), glyf = f.raw.fontTable("glyf");
        // The head field that selects short or long loca entries. Short entries store half the
        // offset, hence the times two below.
        const bool longLoca = be16(head, 50) == 1;
        auto offset = [&](int g) -> quint32 {
            return longLoca ? be32(loca, qsizetype(g) * 4) : quint32(be16(loca, qsizetype(g) * 2)) * 2;
        };
        QByteArray newGlyf, newLoca;
        for (int g = 0; g < f.glyphCount; ++g) {
            // Every glyph gets a location entry, and a final one closes the last glyph, giving
            // glyphCount + 1 entries.
            putBe32(newLoca, quint32(newGlyf.size()));
            if (!keep[size_t(g)])
                continue;
            const quint32 from = offset(g), to = offset(g + 1);
            if (to > from && qsizetype(to) <= glyf.size()) {
                newGlyf += glyf.mid(from, to - from);
                // Each kept glyph is padded to four bytes, so every long offset stays aligned.
                while (newGlyf.size() % 4)
                    newGlyf += '\0';
            }
        }
        putBe32(newLoca, quint32(newGlyf.size()));
        QByteArray newHead = head;
        // The new loca always uses long offsets, so the head field is changed to match.
        newHead[50] = 0;
        newHead[51] = 1; // long offsets
        for (int i = 8; i < 12; ++i)
            newHead[i] = 0; // checksum adjustment
        std::map<QByteArray, QByteArray> tables{{"head", newHead},
                                                {"hhea", f.raw.fontTable("hhea")},
                                                {"maxp", f.raw.fontTable("maxp")},
                                                {"hmtx", f.hmtx},
                                                {"loca", newLoca},
                                                {"glyf", newGlyf}};
        // The hinting tables are copied when present; other tables of the font are left out.
        for (const char *tag : {"cvt ", "fpgm", "prep"}) {
            const QByteArray t = f.raw.fontTable(tag);
            if (!t.isEmpty())
                tables.emplace(tag, t);
        }
        const quint32 n = quint32(tables.size());
        // power becomes the largest power of two not above the table count. For example, with 7
        // tables, power is 4 and log is 2, so the header holds 64, 2 and 112 - 64 = 48.
        quint32 power = 1, log = 0;
        while (power * 2 <= n) {
            power *= 2;
            ++log;
        }
        QByteArray file;
        putBe32(file, 0x00010000);
        putBe16(file, n);
        putBe16(file, power * 16);
        putBe16(file, log);
        putBe16(file, n * 16 - power * 16);
        // Table data starts after the 12-byte header and one 16-byte directory entry per table,
        // which is 124 bytes for 7 tables. std::map writes the tags in sorted order.
        quint32 at = 12 + 16 * n;
        QByteArray data;
        for (const auto &[tag, t] : tables) {
            QByteArray padded = t;
            while (padded.size() % 4)
                padded += '\0';
            quint32 sum = 0;
            for (qsizetype i = 0; i < padded.size(); i += 4)
                sum += be32(padded, i);
            file += tag;
            putBe32(file, sum);
            putBe32(file, at + quint32(data.size()));
            putBe32(file, quint32(t.size()));
            data += padded;
        }
        return file + data;
    }

    // The glyphs a composite glyph is made of.
    static void components(const PdfFont &f, const QByteArray &loca, const QByteArray &glyf, bool longLoca, int g,
                           std::vector<bool> &keep)
    {
        auto offset = [&](int i) -> quint32 {
            return longLoca ? be32(loca, qsizetype(i) * 4) : quint32(be16(loca, qsizetype(i) * 2)) * 2;
        };
        const quint32 from = offset(g), to = offset(g + 1);
        // Only glyphs with a negative contour count are composites. Simple and empty glyphs add
        // nothing.
        if (to <= from || qint16(be16(glyf, from)) >= 0)
            return;
        // Component records begin after the glyph's 10-byte header.
        qsizetype at = qsizetype(from) + 10;
        for (int guard = 0; guard < 64 && at + 4 <= qsizetype(to); ++guard) {
            const quint16 flags = be16(glyf, at), part = be16(glyf, at + 2);
            // Each record is flags, a component glyph id, and then arguments and a transform whose
            // sizes the flags select. Bit 0x20 set means another record follows. The guard stops
            // after 64 records or at the end of the glyph.
            at += 4 + ((flags & 1) ? 4 : 2);
            if (flags & 8)
                at += 2;
            else if (flags & 0x40)
                at += 4;
            else if (flags & 0x80)
                at += 8;
            // Components are kept recursively, and a glyph already kept is not visited again, so
            // nested composites are followed without looping.
            if (part < f.glyphCount && !keep[part]) {
                keep[part] = true;
                components(f, loca, glyf, longLoca, part, keep);
            }
            if (!(flags & 0x20))
                break;
        }
    }

    // Writes the font's objects; returns the number of the font object.
    int writeFont(PdfFont &f)
    {
        // Glyph 0 is always kept. The composites' parts are added so that the glyphs built from
        // them still draw.
        std::vector<bool> keep = f.used;
        if (!keep.empty())
            keep[0] = true;
        {
            const QByteArray head = f.raw.fontTable("head"), loca = f.raw.fontTable("loca"),
                             glyf = f.raw.fontTable("glyf");
            const bool longLoca = be16(head, 50) == 1;
            for (int g = 0; g < f.glyphCount; ++g)
                if (f.used[size_t(g)])
                    components(f, loca, glyf, longLoca, g, keep);
        }
        const QByteArray program = subset(f, keep);
        const QByteArray head = f.raw.fontTable("head"), hhea = f.raw.fontTable("hhea");
        const double scale = 1000.0 / f.unitsPerEm;
        QByteArray name = (f.raw.familyName() + f.raw.styleName()).toLatin1();
        name.replace(' ', "");
        name.replace('?', "");
        if (name.isEmpty())
            name = "Font";
        // A subset's name starts with six capitals of its own.
        QByteArray tag;
        // The six letters come from the resource number in base 26, lowest digit first. For
        // example, F3 gives "DAAAAA", so different fonts in one file get different subset names.
        for (int i = 0, v = int(f.resource.mid(1).toInt()); i < 6; ++i, v /= 26)
            tag += char('A' + v % 26);
        name = tag + '+' + name;

        const int fontFile = newObject();
        writeStream(fontFile, "<< /Length1 " + QByteArray::number(program.size()) + " /Filter /FlateDecode",
                    zlibCompress(program, 6));
        const int descriptor = newObject();
        writeObject(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [" +
                                    number(qint16(be16(head, 36)) * scale) + ' ' +
                                    number(qint16(be16(head, 38)) * scale) + ' ' +
                                    number(qint16(be16(head, 40)) * scale) + ' ' +
                                    number(qint16(be16(head, 42)) * scale) + "] /ItalicAngle " +
                                    QByteArray(f.raw.style() == QFont::StyleNormal ? "0" : "-12") + " /Ascent " +
                                    number(qint16(be16(hhea, 4)) * scale) + " /Descent " +
                                    number(qint16(be16(hhea, 6)) * scale) + " /CapHeight " +
                                    number(qint16(be16(hhea, 4)) * scale) + " /StemV 80 /FontFile2 " +
                                    QByteArray::number(fontFile) + " 0 R >>");
        // Widths are given only for used glyphs, one entry per glyph id. Other glyphs fall back to
        // the reader's default width, and they are never shown.
        QByteArray widths;
        for (int g = 0; g < f.glyphCount; ++g)
            if (f.used[size_t(g)]) {
                widths += QByteArray::number(g) + " [";
                num(widths, f.widths[size_t(g)]);
                widths += "]\n";
            }
        const int cid = newObject();
        writeObject(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                             "/FontDescriptor " +
                             QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /W [\n" + widths + "] >>");

        // Which character each used glyph shows, from the font's own character map.
        std::vector<char32_t> chars(size_t(f.glyphCount), 0);
        {
            // Asks the font which glyph shows each BMP character from U+0020 on, surrogates left
            // out. When several characters share a glyph, the lowest one wins.
            std::vector<QChar> all;
            all.reserve(0xFFFF);
            for (char32_t u = 0x20; u < 0xFFFE; ++u)
                if (u < 0xD800 || u > 0xDFFF)
                    all.push_back(QChar(char16_t(u)));
            std::vector<quint32> ids(all.size(), 0);
            int count = int(all.size());
            f.raw.glyphIndexesForChars(all.data(), count, ids.data(), &count);
            for (size_t i = 0; i < all.size(); ++i) {
                const quint32 g = ids[i];
                if (g > 0 && g < chars.size() && chars[g] == 0)
                    chars[g] = all[i].unicode();
            }
        }
        QByteArray map;
        int inBlock = 0;
        QByteArray block;
        auto flush = [&] {
            if (inBlock > 0)
                map += QByteArray::number(inBlock) + " beginbfchar\n" + block + "endbfchar\n";
            inBlock = 0;
            block.clear();
        };
        for (int g = 0; g < f.glyphCount; ++g)
            if (f.used[size_t(g)] && chars[size_t(g)] != 0) {
                block += '<';
                hex4(block, quint32(g));
                block += "> <";
                // A ligature (ﬁ, ﬃ) stands for its letters, so that the words are found and copied.
                const QChar c{char16_t(chars[size_t(g)])};
                const QString letters = c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06 ? c.decomposition() : QString(c);
                for (QChar l : letters.isEmpty() ? QString(c) : letters)
                    hex4(block, l.unicode());
                block += ">\n";
                // Entries are written in groups of at most 100, each opened with its own count.
                if (++inBlock == 100)
                    flush();
            }
        flush();
        const QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                                "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                                "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                                "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
                                map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        const int toUnicode = newObject();
        writeStream(toUnicode, "<< /Filter /FlateDecode", zlibCompress(cmap, 6));
        const int font = newObject();
        writeObject(font, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name +
                              " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid) +
                              " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
        return font;
    }
};

namespace {
// The painter's state passed on to the engine (which QPainter does only when it draws).
TPdfEngine *flushedEngine(QPainter &painter)
{
    // QPainter passes pending state changes to its engine only when something is drawn. An empty
    // rectangle with no pen and no brush makes it pass the transformation and clip without putting
    // anything on the page. A painter on another device gives null.
    auto *e = dynamic_cast<TPdfEngine *>(painter.paintEngine());
    if (e) {
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF());
        painter.restore();
    }
    return e;
}
} // namespace

TPdfWriter::TPdfWriter(QIODevice &out, const QSizeF &pageSize, const QString &title, const QString &creator)
    : engine(std::make_unique<TPdfEngine>(out, pageSize, title, creator)), size(pageSize)
{
}

TPdfWriter::~TPdfWriter() = default;

QPaintEngine *TPdfWriter::paintEngine() const
{
    return engine.get();
}

void TPdfWriter::newPage()
{
    engine->newPage();
}

void TPdfWriter::finish()
{
    engine->finish();
}

// Returns false when the painter does not draw into this writer, so that the caller can draw the
// run another way.
bool TPdfWriter::drawGlyphRun(QPainter &painter, const QGlyphRun &run, const QColor &color)
{
    TPdfEngine *e = flushedEngine(painter);
    if (!e)
        return false;
    e->glyphs(run, color, QPointF(0, 0));
    return true;
}


// Returns whether a form was begun; anything drawn until endForm() goes into the form instead of
// the page.
bool TPdfWriter::beginForm(QPainter &painter)
{
    TPdfEngine *e = flushedEngine(painter);
    if (e)
        e->beginForm();
    return e;
}

// Gives the new form's number, or 0 when the painter is not on this writer.
int TPdfWriter::endForm(QPainter &painter)
{
    auto *e = dynamic_cast<TPdfEngine *>(painter.paintEngine());
    return e ? e->endForm() : 0;
}

int TPdfWriter::reserveForm(QPainter &painter)
{
    TPdfEngine *e = flushedEngine(painter);
    return e ? e->reserveForm() : 0;
}

void TPdfWriter::endForm(QPainter &painter, int reservedForm)
{
    auto *e = dynamic_cast<TPdfEngine *>(painter.paintEngine());
    if (e && reservedForm)
        e->endForm(reservedForm);
}

// The form is moved by the difference between the painter's current origin and the origin it had
// while the form was drawn. Only this translation carries over, not any other change in the
// transformation.
bool TPdfWriter::placeForm(QPainter &painter, int form, const QTransform &drawnWith)
{
    TPdfEngine *e = flushedEngine(painter);
    if (!e)
        return false;
    e->placeForm(form, painter.combinedTransform().map(QPointF(0, 0)) - drawnWith.map(QPointF(0, 0)));
    return true;
}

// Sizes are in points at 72 dpi. For example, a width of 595.28 points is reported as 210 mm.
int TPdfWriter::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth:
        return qRound(size.width());
    case PdmHeight:
        return qRound(size.height());
    case PdmWidthMM:
        return qRound(size.width() * 25.4 / 72);
    case PdmHeightMM:
        return qRound(size.height() * 25.4 / 72);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 72;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return 0;
    }
}
