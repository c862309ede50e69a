/*
 * Keeps the words of a QTextDocument's table cells whole. joinSlashesIn puts a word joiner after
 * each slash between letters or digits, and collectTables gathers the tables of every frame. After
 * one layout pass, cellBreaksWord finds the cells whose lines end inside a word, and shrinkCell
 * makes their text one size step smaller through smallerStep. Every cell is judged on the same
 * layout before any is changed, and each is shrunk once. joinSlashes does the same joining on a
 * plain string.
 */
#include "reports/wholewords.h"

#include <QAbstractTextDocumentLayout>
#include <QList>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

namespace WholeWords {

namespace {

// U+2060 forbids a line break where it stands and prints as nothing.
constexpr QChar kWordJoiner(0x2060);
// Below this a printed cell is hard to read; a word is broken rather than made smaller still.
constexpr double kSmallestPoints = 5;

// "п/п" gives true at its slash; "/п", "п/" and "a / b" give false. i must be a valid index into
// text.
bool joinsAt(const QString &text, qsizetype i)
{
    return text[i] == QLatin1Char('/') && i > 0 && i + 1 < text.size() && text[i - 1].isLetterOrNumber() &&
           text[i + 1].isLetterOrNumber();
}

void joinSlashesIn(QTextDocument &doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        if (!text.contains(QLatin1Char('/')))
            continue;
        // From the end, so that the positions before stay where they were.
        for (qsizetype i = text.size() - 2; i > 0; --i) {
            if (!joinsAt(text, i))
                continue;
            // The block's position plus i + 1 is the place in the document right after the slash.
            QTextCursor c(b);
            c.setPosition(b.position() + int(i) + 1);
            c.insertText(QString(kWordJoiner));
        }
    }
}

bool cellBreaksWord(const QTextTableCell &cell)
{
    const QTextBlock last = cell.lastCursorPosition().block();
    for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
        if (b.layout() && breaksInsideWord(*b.layout(), b.text()))
            return true;
        if (b == last)
            break;
    }
    return false;
}

// Every fragment of the cell a step smaller.
void shrinkCell(const QTextTableCell &cell)
{
    const int from = cell.firstCursorPosition().position(), to = cell.lastCursorPosition().position();
    QList<std::pair<std::pair<int, int>, QFont>> pieces;
    // The fragments are recorded before any format changes, so the loop does not walk fragments
    // that it is itself altering.
    for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid() && b.position() <= to; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() >= from && f.position() < to)
                pieces.append({{f.position(), f.length()}, f.charFormat().font()});
        }
    QTextCursor c(cell.firstCursorPosition());
    for (const auto &[range, font] : pieces) {
        c.setPosition(range.first);
        c.setPosition(range.first + range.second, QTextCursor::KeepAnchor);
        const QFont small = smallerStep(font);
        QTextCharFormat f;
        // Only the size is merged, so family, weight and colour stay. A font sized in points gets
        // a point size and one sized in pixels gets a pixel size. Each fragment shrinks from its
        // own size: 10 pt and 8 pt fragments become 9 pt and 7 pt.
        if (small.pointSizeF() > 0)
            f.setFontPointSize(small.pointSizeF());
        else
            f.setProperty(QTextFormat::FontPixelSize, small.pixelSize());
        c.mergeCharFormat(f);
    }
}

void collectTables(QTextFrame *frame, QList<QTextTable *> &tables)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *t = qobject_cast<QTextTable *>(child))
            tables << t;
        collectTables(child, tables);
    }
}

} // namespace

QString joinSlashes(const QString &text)
{
    if (!text.contains(QLatin1Char('/')))
        return text;
    QString r;
    r.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        r += text[i];
        if (joinsAt(text, i))
            r += kWordJoiner;
    }
    return r;
}

bool breaksInsideWord(const QTextLayout &layout, const QString &text)
{
    if (layout.lineCount() < 2)
        return false;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    // The last line is not checked because the text ends there. The position after a line's
    // trailing blanks must be a line-break opportunity. "Наименование" wrapped as "Наимено" and
    // "вание" leaves position 7 with no boundary, which gives true.
    for (int i = 0; i + 1 < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The blanks a line ends with may be left out of its length.
        qsizetype end = line.textStart() + line.textLength();
        while (end < text.size() && text[end].isSpace())
            ++end;
        lines.setPosition(end);
        if (!lines.isAtBoundary())
            return true;
    }
    return false;
}

QFont smallerStep(const QFont &font, double *ratio)
{
    QFont small = font;
    double r = 1;
    if (font.pointSizeF() > 0) {
        // The size drops one point but never below 5 and never up: 10 gives 9 (ratio 0.9), 5.5
        // gives 5, and 4 stays 4 (ratio 1).
        const double size = std::max(std::min(font.pointSizeF(), kSmallestPoints), font.pointSizeF() - 1);
        r = size / font.pointSizeF();
        small.setPointSizeF(size);
    } else if (font.pixelSize() > 0) {
        // The 5 point limit in pixels at 96 dpi, int(6.67) = 6.
        const int smallest = int(kSmallestPoints * 96 / 72);
        const int size = std::max(std::min(font.pixelSize(), smallest), font.pixelSize() - 1);
        r = double(size) / font.pixelSize();
        small.setPixelSize(size);
    }
    if (ratio)
        *ratio = r;
    return small;
}

void keepWordsWhole(QTextDocument &doc)
{
    joinSlashesIn(doc);
    QList<QTextTable *> tables;
    collectTables(doc.rootFrame(), tables);
    if (tables.isEmpty())
        return;
    // The slashes are joined first, so the check already sees the joined words.
    doc.documentLayout()->documentSize(); // lays the document out
    QList<QTextTableCell> broken;
    for (QTextTable *t : std::as_const(tables))
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                // cellAt returns the spanning cell for every position it covers; keeping only its
                // top-left position visits each merged cell once.
                if (cell.row() == r && cell.column() == c && cellBreaksWord(cell))
                    broken << cell;
            }
    for (const QTextTableCell &cell : std::as_const(broken))
        shrinkCell(cell);
}

} // namespace WholeWords
