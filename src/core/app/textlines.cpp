#include "app/textlines.h"

#include <QStringDecoder>

#include <cstring>

namespace {

constexpr qsizetype kChunk = 1 << 16;

// Where the last, unfinished UTF-8 sequence of the bytes begins (size when the bytes end with a
// whole character): a piece read from a file may end in the middle of one.
qsizetype wholeCharacters(const char *data, qsizetype size)
{
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const uchar b = uchar(data[size - back]);
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

} // namespace

TextLines::TextLines(QIODevice &input, qsizetype lineLimit) : fIn(input), fStart(input.pos()), fLimit(lineLimit) {}

bool TextLines::fill()
{
    if (fPos < fBuf.size())
        return true;
    if (fFailed)
        return false;
    fBuf.resize(kChunk);
    const qint64 n = fIn.read(fBuf.data(), kChunk);
    fPos = 0;
    if (n <= 0) {
        fBuf.clear();
        fFailed = n < 0;
        return false;
    }
    fBuf.resize(qsizetype(n));
    if (fAtStart) {
        fAtStart = false;
        if (fBuf.startsWith("\xEF\xBB\xBF"))
            fPos = 3;
        return fill();
    }
    return true;
}

bool TextLines::next(QByteArray &line)
{
    // Emptied, not freed: the next line is read into the same memory.
    line.truncate(0);
    fCut = false;
    // Keeps what fits under the limit, without the zero bytes.
    auto keep = [&](const char *p, qsizetype n) {
        while (n > 0) {
            const char *zero = static_cast<const char *>(std::memchr(p, 0, size_t(n)));
            const qsizetype piece = zero ? zero - p : n;
            const qsizetype room = fLimit - line.size();
            if (piece > room)
                fCut = true;
            line.append(p, std::min(piece, room));
            if (!zero)
                break;
            n -= piece + 1;
            p = zero + 1;
        }
    };
    bool begun = false; // something of a line was read, if only zero bytes
    for (;;) {
        if (!fill()) {
            if (fFailed || !begun)
                return false;
            ++fNumber;
            return true;
        }
        const char *data = fBuf.constData();
        const qsizetype size = fBuf.size();
        qsizetype i = fPos;
        while (i < size && data[i] != '\n' && data[i] != '\r')
            ++i;
        if (i > fPos) {
            begun = true;
            keep(data + fPos, i - fPos);
        }
        if (i == size) {
            fPos = size;
            continue;
        }
        fPos = i + 1;
        if (data[i] == '\r' && fill() && fBuf.at(fPos) == '\n')
            ++fPos;
        ++fNumber;
        return !fFailed;
    }
}

bool TextLines::rewind()
{
    fBuf.clear();
    fPos = 0;
    fNumber = 0;
    fCut = false;
    fFailed = false;
    fAtStart = true;
    return fIn.seek(fStart);
}

bool TextLines::isUtf8()
{
    if (!rewind())
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Room for the longest piece: a chunk and an unfinished character before it.
    QString scratch(kChunk + 4, Qt::Uninitialized);
    QByteArray carry;
    bool valid = true;
    QByteArray buf(kChunk, Qt::Uninitialized);
    for (;;) {
        const qint64 n = fIn.read(buf.data(), kChunk);
        if (n < 0)
            valid = false;
        if (n <= 0)
            break;
        QByteArray piece = carry;
        piece.append(buf.constData(), qsizetype(n));
        const qsizetype whole = wholeCharacters(piece.constData(), piece.size());
        carry = piece.sliced(whole);
        (void)utf8.appendToBuffer(scratch.data(), QByteArrayView(piece.constData(), whole));
        if (utf8.hasError()) {
            valid = false;
            break;
        }
    }
    return rewind() && valid && carry.isEmpty();
}

QStringView cutQuotedField(QStringView line, qsizetype &pos, QChar delimiter, bool *unclosed)
{
    if (unclosed)
        *unclosed = false;
    const qsizetype n = line.size();
    if (pos >= n) {
        pos = n + 1;
        return {};
    }
    QStringView field;
    if (line[pos] == QLatin1Char('"')) {
        qsizetype close = pos + 1;
        for (;;) {
            close = line.indexOf(QLatin1Char('"'), close);
            if (close < 0 || close + 1 == n || line[close + 1] == delimiter)
                break;
            ++close;
        }
        if (close < 0) {
            // No closing quote: the rest of the line is the field.
            field = line.mid(pos + 1);
            if (unclosed)
                *unclosed = true;
            pos = n + 1;
        } else {
            field = line.mid(pos + 1, close - pos - 1);
            pos = close + 2;
        }
    } else {
        // Fields are short: a plain walk finds the delimiter sooner than a general search.
        const char16_t *text = line.utf16();
        const char16_t stop = delimiter.unicode();
        qsizetype d = pos;
        while (d < n && text[d] != stop)
            ++d;
        field = line.sliced(pos, d - pos);
        pos = d + 1;
    }
    while (!field.isEmpty() && field.front().isSpace())
        field = field.sliced(1);
    while (!field.isEmpty() && field.back().isSpace())
        field.chop(1);
    return field;
}
