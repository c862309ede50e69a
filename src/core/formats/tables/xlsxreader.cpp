/*
 * Reads an XLSX workbook's sheets as rows of text cells, over a ZipArchive of the file's bytes.
 * The constructor first maps sheet names to their parts through xl/workbook.xml and its
 * relationships. It then packs the shared strings into one UTF-8 buffer with start offsets, and
 * turns the styles into one date flag per style. readSheet needs all three, since SheetHandler
 * reads these members by reference while it streams a sheet. Every part goes through readPart,
 * whose handlers throw bare SomratErrors on their bounds; the callers prefix such messages with
 * the file and the part or sheet.
 */
#include "formats/tables/xlsxreader.h"

#include "app/boundedfile.h"
#include "app/datetext.h"
#include "app/error.h"
#include "xml/xmldoc.h"

#include <QDate>
#include <QDir>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kMaxRows = 1048576; // the longest sheet a spreadsheet program makes

bool is(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}

// Reads one part of the archive as XML into the handler; SomratError naming the part.
void readPart(const ZipArchive &zip, const QString &fileName, const QString &part, qint64 limit,
              Xml::StreamHandler &handler)
{
    // zip.read hands over a pull function yielding the part's unpacked bytes, counted against the
    // limit; Xml::readStream drives the handler from it, and any XML errors it collects become one
    // message naming the file and the part.
    zip.read(part, limit, [&](const std::function<int(char *, int)> &pull) {
        const QList<Xml::Message> errors = Xml::readStream(pull, part, handler, TableBounds::kMaxCellLength);
        if (!errors.isEmpty())
            throw SomratError(QStringLiteral("Файл ") + QDir::toNativeSeparators(fileName) +
                              QStringLiteral(", часть ") + part + QStringLiteral(": ") + Xml::messagesText(errors));
    });
}

// The sheets of the workbook, in order, with their relationship ids.
struct WorkbookHandler : Xml::StreamHandler {
    // Both lists grow together, one entry per sheet element, so index i of each belongs to the
    // same sheet; a sheet with no id gets an empty id.
    QStringList names, ids;
    void startElement(const char *name, const Attributes &a) override
    {
        if (is(name, "sheet")) {
            names << a.text("name");
            ids << a.anyValue("id").value_or(QString());
        }
    }
    void endElement(const char *) override {}
    void characters(const char *, int) override {}
};

struct RelsHandler : Xml::StreamHandler {
    // Relationship Id to Target; a repeated Id keeps the later target, since QHash::insert
    // replaces.
    QHash<QString, QString> targets;
    void startElement(const char *name, const Attributes &a) override
    {
        if (is(name, "Relationship"))
            targets.insert(a.text("Id"), a.text("Target"));
    }
    void endElement(const char *) override {}
    void characters(const char *, int) override {}
};

int hexValue(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // -1 lets decodeEscapes tell a non-hex character from a zero digit.
    return -1;
}

// A workbook's texts write a character that XML cannot hold (a control character) as "_xHHHH_",
// and a text that itself reads so with its underscore as "_x005F_": read back, each stands for its
// character, one after another from the left.
QString decodeEscapes(QString text)
{
    // Without "_x" nothing can be an escape, so the text is returned untouched.
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString r;
    r.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // A candidate needs seven characters: underscore, x, four hex digits, underscore. Example:
        // "_x005F_x0041_" gives "_" from its first seven, then "x0041_" is copied as it stands, so
        // the result is "_x0041_".
        if (i + 7 <= n && text[i] == QLatin1Char('_') && text[i + 1] == QLatin1Char('x') &&
            text[i + 6] == QLatin1Char('_')) {
            int code = 0;
            // The loop stops at the first non-hex digit; such a candidate copies only its
            // underscore, and the scan moves on one place.
            for (qsizetype k = i + 2; k < i + 6 && code >= 0; ++k) {
                const int h = hexValue(text[k].unicode());
                code = h < 0 ? -1 : code * 16 + h;
            }
            if (code >= 0) {
                r += QChar(char16_t(code));
                i += 7;
                continue;
            }
        }
        r += text[i++];
    }
    return r;
}

// The text of a string item: its runs' texts, without the phonetic guides.
class RichText {
public:
    // Only t and rPh matter; any other element name is ignored, so the object can be shown every
    // element of an item.
    void start(const char *name)
    {
        if (is(name, "t"))
            fInT = true;
        else if (is(name, "rPh"))
            fInPh = true;
    }
    void end(const char *name)
    {
        if (is(name, "t"))
            fInT = false;
        else if (is(name, "rPh"))
            fInPh = false;
    }
    void text(const char *t, int length)
    {
        // Text outside t, or inside a phonetic run, whose own t holds the reading, is dropped.
        if (!fInT || fInPh)
            return;
        fText.append(t, length);
        // The bound is checked on bytes as they gather, so an oversized item fails before it is
        // whole.
        if (fText.size() > TableBounds::kMaxCellLength)
            throw SomratError(QStringLiteral("текст ячейки длиннее %1 символов").arg(TableBounds::kMaxCellLength));
    }
    // The cell's text with the workbook's _xHHHH_ escapes decoded.
    QString take() { return decodeEscapes(QString::fromUtf8(takeBytes())); }
    // The raw bytes as written (shared strings are kept so and decoded when a cell uses them).
    QByteArray takeBytes()
    {
        // Clearing here lets the same object gather the next item from empty.
        QByteArray r = fText;
        fText.clear();
        return r;
    }

private:
    QByteArray fText;
    bool fInT = false, fInPh = false;
};

struct SharedStringsHandler : Xml::StreamHandler {
    SharedStringsHandler(QByteArray &text, std::vector<quint32> &start) : text(text), start(start)
    {
        // start begins as {0} and gets each item's end offset, so item i spans start[i] to
        // start[i+1]. Example: items "ab" and "c" give text "abc" and start {0, 2, 3}.
        start.assign(1, 0);
    }
    QByteArray &text;
    std::vector<quint32> &start;
    RichText item;
    void startElement(const char *name, const Attributes &a) override
    {
        if (is(name, "sst"))
            start.reserve(size_t(
                std::clamp<qsizetype>(a.text("uniqueCount").toLongLong(), 0, XlsxReader::kMaxSharedStrings) + 1));
        // start holds one entry more than the items read, so this refuses the item that would come
        // after kMaxSharedStrings.
        if (is(name, "si") && qsizetype(start.size()) > XlsxReader::kMaxSharedStrings)
            throw SomratError(QStringLiteral("общих строк больше %1").arg(XlsxReader::kMaxSharedStrings));
        item.start(name);
    }
    void endElement(const char *name) override
    {
        item.end(name);
        if (is(name, "si")) {
            // The text of the part is bounded far below 4 GB, so an offset fits 32 bits.
            text += item.takeBytes();
            start.push_back(quint32(text.size()));
        }
    }
    void characters(const char *t, int length) override { item.text(t, length); }
};

// A number format that shows a date: a built-in date format, or a format of its own with a day,
// month or year in it (outside quoted text and bracketed colours or conditions).
bool isDateFormat(int id, const QString &code)
{
    // Built-in format ids that show dates; such an id is a date whatever its code.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // Double quotes toggle literal text, brackets nest and never count below zero, and only d or y
    // outside both makes a date. Example: "[Red]0.00" finds none, "dd.mm.yyyy" returns true at its
    // first d.
    bool quoted = false;
    int bracket = 0;
    for (const QChar c : code) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            ++bracket;
        else if (!quoted && c == QLatin1Char(']'))
            bracket = std::max(0, bracket - 1);
        else if (!quoted && bracket == 0 && QStringLiteral("dDyY").contains(c))
            return true;
    }
    return false;
}

struct StylesHandler : Xml::StreamHandler {
    QHash<int, QString> formats;
    // The numFmtId of each xf in cellXfs, in order, so its index is the style number a cell's s
    // attribute gives.
    QList<int> xfFormats;
    bool inCellXfs = false;
    void startElement(const char *name, const Attributes &a) override
    {
        // numFmt elements are taken wherever they stand; xf elements count only inside cellXfs.
        if (is(name, "numFmt"))
            formats.insert(a.text("numFmtId").toInt(), a.text("formatCode"));
        else if (is(name, "cellXfs"))
            inCellXfs = true;
        else if (inCellXfs && is(name, "xf"))
            xfFormats << a.text("numFmtId").toInt();
        if (xfFormats.size() > 1000000)
            throw SomratError(QStringLiteral("слишком много стилей ячеек"));
    }
    void endElement(const char *name) override
    {
        if (is(name, "cellXfs"))
            inCellXfs = false;
    }
    void characters(const char *, int) override {}
};

// "AB12" -> 27 (from 0); -1 when the reference has no letters or is beyond the widest sheet.
int columnOf(const QString &ref)
{
    // Leading capital letters read as base 26 with A as 1: "AB12" gives 1*26+2 = 28, returned as
    // 27. Lower-case letters end the scan, and a fourth letter refuses the reference.
    int col = 0, letters = 0;
    for (const QChar c : ref) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        col = col * 26 + (c.unicode() - 'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters == 0 || col > TableBounds::kMaxColumns ? -1 : col - 1;
}

QString numberText(const QString &raw)
{
    bool ok = false;
    const double v = raw.trimmed().toDouble(&ok);
    // Text that is not a finite number is kept as written.
    if (!ok || !std::isfinite(v))
        return raw;
    // Whole values below 1e15 print as integers, so "1E2" gives "100"; other values go through
    // NumberText::format.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return NumberText::format(v);
}

QString serialDate(const QString &raw)
{
    bool ok = false;
    const double v = raw.trimmed().toDouble(&ok);
    // Day 1 is 1 January 1900; a spreadsheet's dates stop at 9999.
    if (!ok || !std::isfinite(v) || v < 1 || v > 2958465)
        return numberText(raw);
    // Only whole days count: 45000.75 gives the same date as 45000, the fraction being a time of
    // day.
    return DateText::format(QDate(1899, 12, 30).addDays(qint64(std::floor(v))));
}

class SheetHandler : public Xml::StreamHandler {
public:
    SheetHandler(const QByteArray &sharedText, const std::vector<quint32> &sharedStart, const QList<bool> &dateStyles,
                 const TableRowSink &sink)
        : fSharedText(sharedText), fSharedStart(sharedStart), fDateStyles(dateStyles), fSink(sink)
    {}
    // row, c and v are handled here; every other element goes to fInline, which reacts only to t
    // and rPh.
    void startElement(const char *name, const Attributes &a) override
    {
        if (is(name, "row"))
            startRow(a);
        else if (is(name, "c"))
            startCell(a);
        else if (is(name, "v"))
            fInV = true;
        else
            fInline.start(name);
    }
    void endElement(const char *name) override
    {
        if (is(name, "v"))
            fInV = false;
        else if (is(name, "c"))
            endCell();
        else if (is(name, "row"))
            fSink(fRow, fCells);
        else
            fInline.end(name);
    }
    void characters(const char *t, int length) override
    {
        if (fInV)
            fValue.append(t, length);
        else if (fType == "inlineStr")
            fInline.text(t, length);
    }

private:
    void startRow(const Attributes &a)
    {
        const int r = a.text("r").toInt();
        // A row takes its r only when it moves forward; a missing, zero or non-increasing r gives
        // the row after the last, so r values 3, none, 2 give rows 3, 4, 5.
        fRow = r > fRow ? r : fRow + 1;
        if (fRow > kMaxRows)
            throw SomratError(QStringLiteral("строк больше %1").arg(kMaxRows));
        fCells.clear();
        fColumn = -1;
    }
    void startCell(const Attributes &a)
    {
        const auto ref = a.value("r");
        // A cell without r takes the next column.
        const int c = ref ? columnOf(*ref) : fColumn + 1;
        if (c < 0 || c >= TableBounds::kMaxColumns)
            throw SomratError(QStringLiteral("неверная ссылка на ячейку ") + ref.value_or(QString()));
        // A column never moves back within a row: a repeated or earlier reference lands just after
        // the last cell.
        fColumn = std::max(c, fColumn + 1);
        fType = a.text("t").toUtf8();
        fStyle = a.text("s").toInt();
        fValue.clear();
    }
    void endCell()
    {
        QString text;
        if (fType == "s") {
            bool ok = false;
            const int i = QString::fromUtf8(fValue).toInt(&ok);
            // Index i needs start[i+1]; without a shared strings part start is empty, so every s
            // cell is refused.
            if (!ok || i < 0 || size_t(i) + 1 >= fSharedStart.size())
                throw SomratError(QStringLiteral("ссылка на несуществующую общую строку ") + QString::fromUtf8(fValue));
            text = decodeEscapes(QString::fromUtf8(fSharedText.constData() + fSharedStart[size_t(i)],
                                                   qsizetype(fSharedStart[size_t(i) + 1] - fSharedStart[size_t(i)])));
        } else if (fType == "inlineStr") {
            text = fInline.take();
        } else if (fType == "str") {
            text = decodeEscapes(QString::fromUtf8(fValue));
        } else if (fType == "e" || fType == "b") {
            text = QString::fromUtf8(fValue);
        } else if (!fValue.isEmpty()) {
            const QString raw = QString::fromUtf8(fValue);
            // Other types hold numbers; QList::value gives false past the list's end, so a cell
            // with an unknown style reads as a plain number.
            text = fDateStyles.value(fStyle) ? serialDate(raw) : numberText(raw);
        }
        // Empty results do not widen the row: cells in A and C give {"a", "", "c"}, and a row with
        // no text reaches the sink empty.
        if (text.isEmpty())
            return;
        if (fCells.size() <= fColumn)
            fCells.resize(fColumn + 1);
        fCells[fColumn] = text;
    }

    const QByteArray &fSharedText;
    const std::vector<quint32> &fSharedStart;
    const QList<bool> &fDateStyles;
    const TableRowSink &fSink;
    QStringList fCells;
    QByteArray fValue, fType;
    RichText fInline;
    int fRow = 0, fColumn = -1, fStyle = 0;
    bool fInV = false;
};

// A relationship target as a path within the archive: relative to "xl/", or absolute from the root.
QString partPath(const QString &target)
{
    // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both give
    // "xl/worksheets/sheet1.xml"; cleanPath folds any "..".
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

} // namespace

XlsxReader::XlsxReader(const QByteArray &bytes, const QString &fileName) : fFileName(fileName), fZip(bytes, fileName)
{
    readWorkbook();
    readSharedStrings();
    readStyles();
}

XlsxReader::~XlsxReader() = default;

void XlsxReader::readWorkbook()
{
    WorkbookHandler workbook;
    readPart(fZip, fFileName, QStringLiteral("xl/workbook.xml"), kPartLimit, workbook);
    RelsHandler rels;
    readPart(fZip, fFileName, QStringLiteral("xl/_rels/workbook.xml.rels"), kPartLimit, rels);
    // Sheets whose id has no target are skipped in both lists, so fSheetNames and fSheetParts stay
    // parallel and readSheet's index matches sheetNames.
    for (qsizetype i = 0; i < workbook.names.size(); ++i) {
        const QString target = rels.targets.value(workbook.ids[i]);
        if (target.isEmpty())
            continue;
        fSheetNames << workbook.names[i];
        fSheetParts << partPath(target);
    }
    if (fSheetNames.isEmpty())
        throw SomratError(QStringLiteral("В книге ") + QDir::toNativeSeparators(fFileName) +
                          QStringLiteral(" нет ни одного листа"));
}

void XlsxReader::readSharedStrings()
{
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    // No part leaves fSharedStart empty, which refuses any shared-string cell later.
    if (!fZip.contains(part))
        return;
    // The text of the strings is less than the part: room for it is set aside at once, so that it
    // never grows by copying (which would hold the old and the new copy together).
    fSharedText.reserve(qsizetype(std::min(fZip.statedSize(part), kSharedStringsLimit)));
    SharedStringsHandler h(fSharedText, fSharedStart);
    // Errors from readPart already start with the file prefix; those thrown by the handler pass
    // through ZipArchive::read unchanged and are given the file and the part here.
    try {
        readPart(fZip, fFileName, part, kSharedStringsLimit, h);
    } catch (const SomratError &e) {
        // The handler's own refusals name no place yet.
        if (e.message().startsWith(QStringLiteral("Файл ")))
            throw;
        throw SomratError(QStringLiteral("Файл ") + QDir::toNativeSeparators(fFileName) + QStringLiteral(", часть ") +
                          part + QStringLiteral(": ") + e.message());
    }
}

void XlsxReader::readStyles()
{
    const QString part = QStringLiteral("xl/styles.xml");
    if (!fZip.contains(part))
        return;
    StylesHandler h;
    readPart(fZip, fFileName, part, kPartLimit, h);
    // One flag per cell style; without a styles part the list is empty and every number stays a
    // number.
    fDateStyles.reserve(h.xfFormats.size());
    for (const int id : h.xfFormats)
        fDateStyles << isDateFormat(id, h.formats.value(id));
}

void XlsxReader::readSheet(int index, const TableRowSink &sink) const
{
    // An index out of range gives an empty path, which ZipArchive::read refuses as a part not in
    // the archive.
    const QString part = fSheetParts.value(index);
    SheetHandler h(fSharedText, fSharedStart, fDateStyles, sink);
    try {
        readPart(fZip, fFileName, part, kSheetLimit, h);
    } catch (const SomratError &e) {
        if (e.message().startsWith(QStringLiteral("Файл ")))
            throw;
        throw SomratError(QStringLiteral("Файл ") + QDir::toNativeSeparators(fFileName) + QStringLiteral(", лист \"") +
                          fSheetNames.value(index) + QStringLiteral("\": ") + e.message());
    }
}

namespace {

QByteArray readWorkbookFile(const QString &fileName)
{
    QByteArray bytes;
    QString error;
    // The file is read whole, up to kFileLimit, since ZipArchive works on bytes in memory.
    if (!BoundedFile::read(fileName, XlsxReader::kFileLimit, bytes, error))
        throw SomratError(error);
    return bytes;
}

} // namespace

QStringList xlsxSheetNames(const QString &fileName)
{
    return XlsxReader(readWorkbookFile(fileName), fileName).sheetNames();
}

void readXlsxTable(const QString &fileName, const QString &sheet, const TableRowSink &sink, const QString &preferred)
{
    const XlsxReader reader(readWorkbookFile(fileName), fileName);
    // With no sheet given, a preferred name not in the book falls back to the first sheet (indexOf
    // gives -1, max makes it 0); a named sheet must exist exactly.
    int index = sheet.isEmpty() && !preferred.isEmpty() ? std::max(0, int(reader.sheetNames().indexOf(preferred))) : 0;
    if (!sheet.isEmpty()) {
        index = int(reader.sheetNames().indexOf(sheet));
        if (index < 0)
            throw SomratError(QStringLiteral("В книге ") + QDir::toNativeSeparators(fileName) +
                              QStringLiteral(" нет листа \"") + sheet + QStringLiteral("\""));
    }
    reader.readSheet(index, sink);
}
