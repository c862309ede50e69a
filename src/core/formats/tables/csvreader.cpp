#include "formats/tables/csvreader.h"

#include "app/boundedfile.h"
#include "app/error.h"
#include "app/textlines.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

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

// Reads the text cell by cell as it comes, piece by piece (a file is never held whole); a quoted
// cell may span lines and pieces.
class Parser {
public:
    Parser(QChar separator, const TableRowSink &sink) : fSink(sink), fSep(separator) {}

    void feed(QStringView text)
    {
        for (const QChar c : text)
            take(c);
    }

    // The end of the text: a quote left open ends with it.
    void finish()
    {
        // A quote that nothing closed took the rest of the file into one cell: whatever that row
        // would give is garbage, and the rows it swallowed are lost.
        if (fState == State::Quoted)
            throw TableRowError(
                QStringLiteral("Строка %1: кавычка в начале ячейки не закрыта до конца файла").arg(fRowStart));
        if (!fCell.isEmpty() || !fCells.isEmpty() || fQuotedCell)
            endRow();
    }

private:
    enum class State {
        Plain,         // outside quotes
        Quoted,        // in the quoted part of a cell
        QuoteInQuoted, // a quote in the quoted part: doubled, or the end of that part
        AfterCr,       // a line ended at CR: an LF right after it belongs to the same line end
    };

    void take(QChar c)
    {
        switch (fState) {
        case State::Quoted:
            if (c == QLatin1Char('"')) {
                fState = State::QuoteInQuoted;
                return;
            }
            if (c == QLatin1Char('\n'))
                ++fLine;
            append(c);
            return;
        case State::QuoteInQuoted:
            if (c == QLatin1Char('"')) {
                append(c);
                fState = State::Quoted;
                return;
            }
            break;
        case State::AfterCr:
            if (c == QLatin1Char('\n')) {
                fState = State::Plain;
                return;
            }
            break;
        case State::Plain: break;
        }
        fState = State::Plain;
        plain(c);
    }

    void plain(QChar c)
    {
        if (c == QLatin1Char('"') && fCell.isEmpty() && !fQuotedCell) {
            fQuotedCell = true;
            fState = State::Quoted;
        } else if (c == fSep) {
            endCell();
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            endRow();
            ++fLine;
            if (c == QLatin1Char('\r'))
                fState = State::AfterCr;
        } else {
            append(c);
        }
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

    const TableRowSink &fSink;
    const QChar fSep;
    State fState = State::Plain;
    QString fCell;
    QStringList fCells;
    bool fQuotedCell = false;
    int fLine = 1;     // the line being read
    int fRowStart = 1; // the line the row began on
};

// The separator is told by the first line that has one; a line is never longer than this (a cell
// holds at most TableBounds::kMaxCellLength characters), so the beginning of the text decides.
constexpr qsizetype kSeparatorHead = qsizetype(1) << 20;

} // namespace

void readText(const QString &text, const TableRowSink &sink)
{
    Parser parser(separatorOf(QStringView(text).first(std::min(text.size(), kSeparatorHead)).toString()), sink);
    parser.feed(text);
    parser.finish();
}

void readFile(const QString &fileName, const TableRowSink &sink)
{
    QFile file;
    QString error;
    if (!BoundedFile::open(file, fileName, BoundedFile::kTextFileLimit, error))
        throw SomratError(error);
    const QString unreadable = QStringLiteral("Не удается прочитать файл ") + QDir::toNativeSeparators(fileName);
    // UTF-8 when the whole file is (one pass decides), Windows-1251 otherwise; then the file is read
    // and parsed piece by piece.
    TextLines probe(file);
    const bool utf8 = probe.isUtf8();
    if (probe.failed() || !probe.rewind())
        throw SomratError(unreadable);
    QStringDecoder decoder = utf8 ? QStringDecoder(QStringDecoder::Utf8) : QStringDecoder("windows-1251");
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Latin1);
    QByteArray chunk(65536, Qt::Uninitialized);
    auto next = [&](QString &text) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            throw SomratError(unreadable);
        text = decoder.decode(QByteArrayView(chunk.constData(), qsizetype(n)));
        return n > 0;
    };
    QString head, piece;
    while (head.size() < kSeparatorHead && next(piece))
        head += piece;
    Parser parser(separatorOf(head), sink);
    parser.feed(head);
    head = QString();
    while (next(piece))
        parser.feed(piece);
    parser.finish();
}

} // namespace Csv
