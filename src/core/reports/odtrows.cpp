#include "reports/odtrows.h"

namespace {

// The markers are characters of the private use area, one per data name of the row: a document
// keeps them as they are, and no report text holds them. Each is followed by a blank, so that the
// marked row shows whether a cell turns its blanks into unbreakable ones.
constexpr char16_t kFirstMarker = 0xE000;
constexpr int kMarkers = 0x100;

// Blanks as the document takes them from the template's HTML into a cell: none at the start, a run
// of them as one space (a no-break space stays as it is).
QString documentBlanks(const QString &s)
{
    QString out;
    out.reserve(s.size());
    bool blank = false;
    for (const QChar ch : s) {
        if (ch.isSpace() && ch != QChar::Nbsp && ch != QChar::ParagraphSeparator) {
            if (!out.isEmpty() && !blank)
                out += QLatin1Char(' ');
            blank = true;
        } else {
            out += ch;
            blank = false;
        }
    }
    return out;
}

QString unbreakable(QString s)
{
    return s.replace(QLatin1Char(' '), QChar(QChar::Nbsp));
}

// Text as the document's writer puts it into XML: the markup characters escaped, characters that
// XML does not allow left out.
void appendXmlText(QByteArray &out, const QString &s)
{
    const QByteArray u = s.toUtf8();
    for (const char c : u) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            if (uchar(c) >= 0x20)
                out += c;
        }
    }
}

QByteArray xmlText(const QString &s)
{
    QByteArray out;
    appendXmlText(out, s);
    return out;
}

// Where the next marker stands (UTF-8: EE 80 80 to EE 83 BF), or -1.
qsizetype indexOfMarker(const QByteArray &text, qsizetype from)
{
    for (qsizetype at = text.indexOf('\xEE', from); at >= 0 && at + 1 < text.size();
         at = text.indexOf('\xEE', at + 1)) {
        const uchar next = uchar(text.at(at + 1));
        if (next >= 0x80 && next <= 0x83)
            return at;
    }
    return -1;
}

const QByteArray kRowOpen = "<table:table-row", kRowClose = "</table:table-row>";

// The row element that starts at from (after blanks), its end in *end; empty when there is none.
QByteArray rowAt(const QByteArray &text, qsizetype from, qsizetype *end)
{
    const qsizetype start = text.indexOf(kRowOpen, from);
    if (start < 0 || !text.mid(from, start - from).trimmed().isEmpty())
        return {};
    const qsizetype close = text.indexOf(kRowClose, start);
    if (close < 0)
        return {};
    *end = close + kRowClose.size();
    return text.mid(start, *end - start);
}

// A row's cells as written, each with the blanks before it; the row's opening before the first
// and what follows the last.
bool splitRow(const QByteArray &row, QByteArray &head, std::vector<QByteArray> &cells, QByteArray &tail)
{
    static const QByteArray open = "<table:table-cell", close = "</table:table-cell>";
    qsizetype at = row.indexOf('>') + 1;
    if (at <= 0)
        return false;
    head = row.left(at);
    cells.clear();
    bool first = true;
    for (qsizetype c = row.indexOf(open, at); c >= 0; c = row.indexOf(open, at)) {
        const qsizetype gt = row.indexOf('>', c);
        if (gt < 0)
            return false;
        qsizetype end = gt + 1;
        if (row.at(gt - 1) != '/') {
            const qsizetype e = row.indexOf(close, gt);
            if (e < 0)
                return false;
            end = e + close.size();
        }
        if (first) {
            head = row.left(c);
            at = c;
            first = false;
        }
        cells.push_back(row.mid(at, end - at));
        at = end;
    }
    tail = row.mid(at);
    return !cells.empty();
}

} // namespace

OdtRows::OdtRows(const RowTemplate &rows, const TReportManager &report) : fRows(rows), fReport(report)
{
    for (const auto &cell : rows.cells)
        for (const CellPart &p : cell)
            if (p.variable && !fMarkers.contains(p.text) && fMarkers.size() < kMarkers) {
                const QString marker = QChar(char16_t(kFirstMarker + fMarkers.size())) + QLatin1Char(' ');
                fMarkers.insert(p.text, marker);
                fMarked.AddVariable(p.text, marker);
                fEmpty.AddVariable(p.text, QString());
            }
    for (const QString &key : report.variableKeys())
        fGlobals.insert(key, report.variableText(key));
}

std::vector<TSetVariables> OdtRows::sampleRows(int master) const
{
    if (fReport.detailCount(master) == 0)
        return {};
    const TDetailRecords details = fReport.details(master);
    const bool lastEmpty =
        details->empty() || cellText(fRows.cells.size() - 1, details->back(), fReport.fDataReport1.at(master)).isEmpty();
    if (lastEmpty)
        return {fMarked, fEmpty};
    return {fEmpty, fMarked};
}

// A cell's text as the document shows it: its parts with the record's values (the master's or the
// report's where the record has none), its blanks as the document takes them.
QString OdtRows::cellText(size_t cell, const TSetVariables &detail, const TSetVariables &master) const
{
    QString text;
    for (const CellPart &p : fRows.cells[cell]) {
        if (!p.variable)
            text += p.text;
        else if (detail.contains(p.text))
            text += detail.text(p.text);
        else if (master.contains(p.text))
            text += master.text(p.text);
        else
            text += fGlobals.value(p.text);
    }
    return documentBlanks(text);
}

bool OdtRows::shapeOf(const QByteArray &marked, const QByteArray &empty, Shape &out) const
{
    std::vector<QByteArray> cells, emptyCells;
    QByteArray emptyHead, emptyTail;
    const size_t n = fRows.cells.size();
    if (!splitRow(marked, out.head, cells, out.tail) || !splitRow(empty, emptyHead, emptyCells, emptyTail) ||
        cells.size() != n || emptyCells.size() != n)
        return false;
    for (size_t c = 0; c < n; ++c) {
        QString probe;
        bool variable = false;
        for (const CellPart &p : fRows.cells[c]) {
            probe += p.variable ? fMarkers.value(p.text) : p.text;
            variable = variable || p.variable;
        }
        out.variable.push_back(variable);
        out.empty.push_back(emptyCells[c]);
        if (!variable) {
            out.before.push_back(cells[c]);
            out.after.emplace_back();
            out.noWrap.push_back(false);
            continue;
        }
        // The whole text of the cell stands in one run: the rows' texts go there.
        const QString shown = documentBlanks(probe);
        bool noWrap = false;
        QByteArray want = xmlText(shown);
        qsizetype found = cells[c].indexOf(want);
        if (found < 0) {
            noWrap = true;
            want = xmlText(unbreakable(shown));
            found = cells[c].indexOf(want);
        }
        if (found < 0 || want.isEmpty())
            return false;
        out.before.push_back(cells[c].left(found));
        out.after.push_back(cells[c].mid(found + want.size()));
        out.noWrap.push_back(noWrap);
        if (indexOfMarker(out.before.back(), 0) >= 0 || indexOfMarker(out.after.back(), 0) >= 0)
            return false;
    }
    return indexOfMarker(out.head, 0) < 0 && indexOfMarker(out.tail, 0) < 0;
}

void OdtRows::appendRow(QByteArray &out, const Shape &shape, const TSetVariables &detail,
                        const TSetVariables &master) const
{
    out += shape.head;
    for (size_t c = 0; c < shape.before.size(); ++c) {
        if (!shape.variable[c]) {
            out += shape.before[c];
            continue;
        }
        const QString text = cellText(c, detail, master);
        if (text.isEmpty()) {
            out += shape.empty[c];
            continue;
        }
        out += shape.before[c];
        appendXmlText(out, shape.noWrap[c] ? unbreakable(text) : text);
        out += shape.after[c];
    }
    out += shape.tail;
}

bool OdtRows::write(const QByteArray &text, int first, int end, const TOdtAssembler::Write &write) const
{
    struct Sampled {
        qsizetype start = 0, end = 0;
        int master = 0;
        Shape shape;
        QByteArray between; // what stands between two rows
    };
    std::vector<Sampled> sampled;
    qsizetype from = 0;
    for (int m = first; m < end; ++m) {
        if (fReport.detailCount(m) == 0)
            continue;
        // The two sample rows, one after the other: the marked one first or last.
        const qsizetype marker = indexOfMarker(text, from);
        if (marker < 0)
            return false;
        const qsizetype markedStart = text.lastIndexOf(kRowOpen, marker);
        if (markedStart < from)
            return false;
        Sampled s;
        s.master = m;
        qsizetype markedEnd = 0, otherEnd = 0;
        const QByteArray marked = rowAt(text, markedStart, &markedEnd);
        if (marked.isEmpty())
            return false;
        QByteArray empty = rowAt(text, markedEnd, &otherEnd);
        if (!empty.isEmpty() && indexOfMarker(empty, 0) < 0) {
            s.start = markedStart;
            s.end = otherEnd;
            s.between = text.mid(markedEnd, otherEnd - empty.size() - markedEnd);
        } else {
            const qsizetype emptyStart = text.lastIndexOf(kRowOpen, markedStart - 1);
            if (emptyStart < from)
                return false;
            empty = rowAt(text, emptyStart, &otherEnd);
            if (empty.isEmpty() || otherEnd > markedStart || !text.mid(otherEnd, markedStart - otherEnd).trimmed().isEmpty())
                return false;
            s.start = emptyStart;
            s.end = markedEnd;
            s.between = text.mid(otherEnd, markedStart - otherEnd);
        }
        if (!shapeOf(marked, empty, s.shape))
            return false;
        from = s.end;
        sampled.push_back(std::move(s));
    }
    if (indexOfMarker(text, from) >= 0)
        return false;

    qsizetype at = 0;
    QByteArray out;
    for (const Sampled &s : sampled) {
        write(text.mid(at, s.start - at));
        const TDetailRecords details = fReport.details(s.master);
        const TSetVariables &master = fReport.fDataReport1.at(s.master);
        for (size_t i = 0; i < details->size(); ++i) {
            if (i > 0)
                out += s.between;
            appendRow(out, s.shape, (*details)[i], master);
            if (out.size() > (1 << 18)) {
                write(out);
                out.clear();
            }
        }
        if (!out.isEmpty()) {
            write(out);
            out.clear();
        }
        at = s.end;
    }
    write(text.mid(at));
    return true;
}
