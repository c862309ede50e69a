#include "formats/tables/csvreader.h"

#include "app/boundedfile.h"
#include "app/error.h"
#include "app/textcodec.h"

namespace Csv {

QChar separatorOf(const QString &text)
{
    bool quoted = false;
    bool comma = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char(';'))
            return c;
        else if (c == QLatin1Char(','))
            comma = true;
        else if (c == QLatin1Char('\n') && comma)
            break;
    }
    return QLatin1Char(comma ? ',' : ';');
}

namespace {

// Reads the text cell by cell; a quoted cell may span lines.
class Parser {
public:
    Parser(const QString &text, const TableRowSink &sink) : fText(text), fSink(sink), fSep(separatorOf(text)) {}

    void run()
    {
        const qsizetype n = fText.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = fText[i];
            if (c == QLatin1Char('"') && fCell.isEmpty() && !fQuotedCell) {
                i = quoted(i + 1);
            } else if (c == fSep) {
                endCell();
                ++i;
            } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                endRow();
                i += (c == QLatin1Char('\r') && i + 1 < n && fText[i + 1] == QLatin1Char('\n')) ? 2 : 1;
                ++fLine;
            } else {
                append(c);
                ++i;
            }
        }
        // A quote that nothing closed took the rest of the file into one cell: whatever that row
        // would give is garbage, and the rows it swallowed are lost.
        if (fUnclosed)
            throw TableRowError(
                QStringLiteral("Строка %1: кавычка в начале ячейки не закрыта до конца файла").arg(fRowStart));
        if (!fCell.isEmpty() || !fCells.isEmpty() || fQuotedCell)
            endRow();
    }

private:
    // The quoted part of a cell from i on; returns where reading goes on.
    qsizetype quoted(qsizetype i)
    {
        fQuotedCell = true;
        const qsizetype n = fText.size();
        while (i < n) {
            const QChar c = fText[i];
            if (c == QLatin1Char('"')) {
                if (i + 1 < n && fText[i + 1] == QLatin1Char('"')) {
                    append(c);
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            if (c == QLatin1Char('\n'))
                ++fLine;
            append(c);
            ++i;
        }
        fUnclosed = true;
        return n;
    }
    void append(QChar c)
    {
        if (fCell.size() >= TableBounds::kMaxCellLength)
            throw SomratError(QStringLiteral("Строка %1: текст ячейки длиннее %2 символов")
                                  .arg(fRowStart)
                                  .arg(TableBounds::kMaxCellLength));
        fCell.append(c);
    }
    void endCell()
    {
        if (fCells.size() >= TableBounds::kMaxColumns)
            throw SomratError(
                QStringLiteral("Строка %1: больше %2 столбцов").arg(fRowStart).arg(TableBounds::kMaxColumns));
        fCells.append(fQuotedCell ? fCell : fCell.trimmed());
        fCell.clear();
        fQuotedCell = false;
    }
    void endRow()
    {
        endCell();
        bool empty = true;
        for (const QString &c : std::as_const(fCells))
            empty = empty && c.isEmpty();
        if (!empty)
            fSink(fRowStart, fCells);
        fCells.clear();
        fRowStart = fLine + 1;
    }

    const QString &fText;
    const TableRowSink &fSink;
    const QChar fSep;
    QString fCell;
    QStringList fCells;
    bool fQuotedCell = false;
    bool fUnclosed = false;
    int fLine = 1;     // the line being read
    int fRowStart = 1; // the line the row began on
};

} // namespace

void readText(const QString &text, const TableRowSink &sink)
{
    Parser(text, sink).run();
}

void readFile(const QString &fileName, const TableRowSink &sink)
{
    QByteArray bytes;
    QString error;
    if (!BoundedFile::read(fileName, BoundedFile::kTextFileLimit, bytes, error))
        throw SomratError(error);
    QString text = decodeUtf8Or1251(bytes);
    bytes.clear();
    readText(text, sink);
}

} // namespace Csv
