/*
 * A pull reader for JSON over a QIODevice. It reads 64 KiB chunks into fBuf, walks them with fPos,
 * and tracks fLine and fColumn for messages. readValue builds JsonNode trees recursively under a
 * depth limit, while readString, readKey and readNumber have fast paths for a token that lies
 * whole in the buffer, and fall back to fill and take when a token spans chunks. fSteps records
 * the keys and array indices on the way down, so path can name where an over-long value sits.
 * Lengths are counted in characters, that is, UTF-8 bytes other than continuation bytes. Every
 * error throws SomratError.
 */
#include "formats/listjson/jsonpull.h"

#include "app/boundedfile.h"
#include "app/error.h"

#include <QStringDecoder>

#include <cstring>

namespace {
// Bounds the recursion of readValue and skip on deeply nested input.
constexpr int kMaxDepth = 64;
// 65536 bytes per read from the device.
constexpr qint64 kChunk = 1 << 16;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Encodes one code point as UTF-8. Example: U+00E9 gives 0xC0|(0xE9>>6)=0xC3 and
// 0x80|(0xE9&0x3F)=0xA9. Callers pass at most 0x10FFFF, which is the largest value a surrogate
// pair combines to.
void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

QString describe(char c)
{
    // peek returns 0 at end of input, so 0 is described as the end of the file.
    if (c == 0)
        return QStringLiteral("конец файла");
    if (uchar(c) < 0x20)
        return QStringLiteral("управляющий символ с кодом %1").arg(int(uchar(c)));
    if (uchar(c) >= 0x80)
        return QStringLiteral("символ вне ASCII");
    return QStringLiteral("«%1»").arg(QLatin1Char(c));
}
} // namespace

// A linear search returning the first match. readValue refuses duplicate keys, so there is at most
// one match.
const JsonNode *JsonNode::member(const QString &key) const
{
    for (const auto &[k, v] : members)
        if (k == key)
            return &v;
    return nullptr;
}

JsonPull::JsonPull(QIODevice *input) : fInput(input), fLimit(BoundedFile::kListValueLimit) {}

// fBase is followed by the steps. Key "a", index 2 and key "b" give "a[2].b", and an index step
// never takes a dot.
QString JsonPull::path() const
{
    QString p = fBase;
    for (const Step &s : fSteps) {
        if (s.index >= 0)
            p += QStringLiteral("[%1]").arg(s.index);
        else
            p += (p.isEmpty() ? QString() : QStringLiteral(".")) + s.key;
    }
    return p;
}

void JsonPull::tooLong() const
{
    const QString p = path();
    // fInKey makes the message name a field name rather than a value, and the path says where it
    // is.
    const QString what = fInKey ? (p.isEmpty() ? QStringLiteral("Имя поля") : QStringLiteral("Имя поля в «%1»").arg(p))
                         : p.isEmpty() ? QStringLiteral("Значение")
                                       : QStringLiteral("Значение поля «%1»").arg(p);
    throw SomratError(
        QStringLiteral("%1 (строка %2) длиннее %3 символов: такой файл не читается").arg(what).arg(fLine).arg(fLimit));
}

// The characters of a piece that lies whole in the buffer (short by its nature, but the limit may
// be set lower).
void JsonPull::checkLength(QByteArrayView bytes) const
{
    // The byte count is never smaller than the character count, so the slower count runs only when
    // the bytes exceed the limit. Ten Cyrillic letters are 20 bytes but 10 characters.
    if (bytes.size() <= fLimit)
        return;
    qsizetype characters = 0;
    for (const char b : bytes)
        characters += (uchar(b) & 0xC0) != 0x80;
    if (characters > fLimit)
        tooLong();
}

void JsonPull::fail(const QString &what) const
{
    throw SomratError(QStringLiteral("Неверный формат JSON (строка %1, символ %2): %3").arg(fLine).arg(fColumn).arg(what));
}

bool JsonPull::refill()
{
    // An empty chunk, from end of input or a failed read, makes refill return false.
    fBuf = fInput->read(kChunk);
    fPos = 0;
    return !fBuf.isEmpty();
}

void JsonPull::ended() const
{
    fail(QStringLiteral("файл кончился раньше документа"));
}

char JsonPull::peek()
{
    // White space is skipped in one run through the buffer (a dumped list is mostly indentation),
    // counting lines and columns as take() does.
    while (fill()) {
        const char *data = fBuf.constData();
        const qsizetype size = fBuf.size();
        qint64 line = fLine, column = fColumn;
        for (qsizetype i = fPos; i < size; ++i) {
            const char c = data[i];
            if (c == ' ') {
                // Indentation goes eight blanks at a time.
                constexpr quint64 kBlanks = 0x2020202020202020ULL;
                quint64 word;
                // i + 9 <= size ensures that bytes i+1 to i+8 exist. memcpy reads them without an
                // unaligned load. With 17 blanks, two jumps of 8 plus the blank itself add 17 to
                // the column.
                while (i + 9 <= size && (std::memcpy(&word, data + i + 1, 8), word == kBlanks)) {
                    i += 8;
                    column += 8;
                }
                ++column;
            } else if (c == '\n') {
                ++line;
                column = 1;
            } else if (c == '\t' || c == '\r') {
                ++column;
            } else {
                // Anything other than a blank, tab, CR or LF is returned without being consumed;
                // fPos points at it.
                fPos = i;
                fLine = line;
                fColumn = column;
                return c;
            }
        }
        fPos = size;
        fLine = line;
        fColumn = column;
    }
    // 0 means the input has ended with only white space left.
    return 0;
}

void JsonPull::expect(char c)
{
    const char got = peek();
    if (got != c)
        fail(QStringLiteral("ожидался символ «%1», а стоит %2").arg(QLatin1Char(c)).arg(describe(got)));
    take();
}

// Returns false once the closing character is consumed. Every element after the first must be
// preceded by a comma, and a comma right before the closer fails, so "[1,]" is refused.
bool JsonPull::more(char close, bool first)
{
    const char c = peek();
    if (c == close) {
        take();
        return false;
    }
    if (!first) {
        if (c != ',')
            fail(QStringLiteral("ожидалась запятая или «%1», а стоит %2").arg(QLatin1Char(close)).arg(describe(c)));
        take();
        if (peek() == close)
            fail(QStringLiteral("после запятой нет значения"));
    }
    return true;
}

QString JsonPull::readString()
{
    expect('"');
    QByteArray bytes;
    qsizetype characters = 0;
    for (;;) {
        // The plain characters up to a quote, an escape or a control character are taken in one run.
        if (!fill())
            fail(QStringLiteral("файл кончился раньше документа"));
        const char *data = fBuf.constData();
        const qsizetype size = fBuf.size();
        qsizetype i = fPos;
        qint64 column = fColumn;
        for (; i < size; ++i) {
            const uchar b = uchar(data[i]);
            if (b == '"' || b == '\\' || b < 0x20)
                break;
            // Column counts characters and not bytes: a two-byte letter advances it by one.
            column += (b & 0xC0) != 0x80;
        }
        characters += column - fColumn;
        fColumn = column;
        // Only when nothing was gathered from earlier chunks or escapes can the string be decoded
        // straight from the buffer without copying.
        if (i < size && data[i] == '"' && bytes.isEmpty()) {
            // The whole string lay in the buffer without escapes: decoded from there.
            const QByteArrayView view(data + fPos, i - fPos);
            checkLength(view);
            fPos = i + 1;
            ++fColumn;
            return decode(view);
        }
        // Counted as it comes: a string over the limit is refused before more of it is kept.
        if (characters > fLimit)
            tooLong();
        bytes.append(data + fPos, i - fPos);
        fPos = i;
        // The run reached the end of the buffer: the loop goes on to fill the next chunk.
        if (i == size)
            continue;
        const char c = take();
        if (c == '"')
            break;
        if (uchar(c) < 0x20)
            fail(QStringLiteral("в строке %1 (незакрытая строка?)").arg(describe(c)));
        if (c != '\\') {
            bytes += c;
            continue;
        }
        // An escape counts as one character, whatever it decodes to.
        if (++characters > fLimit)
            tooLong();
        const char e = take();
        switch (e) {
        case '"': bytes += '"'; break;
        case '\\': bytes += '\\'; break;
        case '/': bytes += '/'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'u': {
            auto unit = [this] {
                char32_t v = 0;
                for (int i = 0; i < 4; ++i) {
                    const int d = hexDigit(take());
                    if (d < 0)
                        fail(QStringLiteral("после \\u должны стоять четыре шестнадцатеричные цифры"));
                    v = v * 16 + char32_t(d);
                }
                return v;
            };
            char32_t cp = unit();
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                fail(QStringLiteral("одиночная вторая половина суррогатной пары \\u%1").arg(uint(cp), 4, 16));
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (take() != '\\' || take() != 'u')
                    fail(QStringLiteral("одиночная первая половина суррогатной пары \\u%1").arg(uint(cp), 4, 16));
                const char32_t low = unit();
                if (low < 0xDC00 || low > 0xDFFF)
                    fail(QStringLiteral("за \\u%1 должна следовать вторая половина суррогатной пары")
                             .arg(uint(cp), 4, 16));
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            // A code point of zero is refused even when written as an escape.
            if (cp == 0)
                fail(QStringLiteral("нулевой символ \\u0000 в строке (в тексте перечня его быть не может)"));
            appendUtf8(bytes, cp);
            break;
        }
        default:
            fail(QStringLiteral("недопустимая escape-последовательность \\%1").arg(describe(e)));
        }
    }
    // The gathered bytes are decoded at once, so invalid UTF-8 anywhere in the string fails here.
    return decode(bytes);
}

QString JsonPull::decode(QByteArrayView bytes) const
{
    // Stateless, so one call decodes the whole string, and hasError reports any invalid sequence
    // in it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = decoder.decode(bytes);
    if (decoder.hasError())
        fail(QStringLiteral("строка не в кодировке UTF-8"));
    return s;
}

void JsonPull::readString(QString &into)
{
    // A string that lies in the buffer without escapes is decoded straight into `into`, whose room
    // is used again; any other goes the long way.
    if (peek() == '"') {
        const char *data = fBuf.constData();
        const qsizetype size = fBuf.size();
        qint64 column = fColumn + 1;
        for (qsizetype i = fPos + 1; i < size; ++i) {
            const uchar b = uchar(data[i]);
            if (b == '"') {
                const QByteArrayView view(data + fPos + 1, i - fPos - 1);
                checkLength(view);
                QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
                // UTF-8 never needs fewer bytes than the UTF-16 units it decodes to, so the byte
                // count is enough room. truncate then trims, so "Жук", which is 6 bytes, ends at 3
                // characters.
                into.resize(view.size());
                QChar *end = decoder.appendToBuffer(into.data(), view);
                if (decoder.hasError())
                    fail(QStringLiteral("строка не в кодировке UTF-8"));
                into.truncate(end - into.constData());
                // The column moves past the closing quote as well.
                fColumn = column + 1;
                fPos = i + 1;
                return;
            }
            if (b == '\\' || b < 0x20)
                break;
            column += (b & 0xC0) != 0x80;
        }
    }
    // Taken when the string has an escape, a control character or runs past the end of the buffer.
    into = readString();
}

// The returned view points into fBuf or fKey, so it stays valid only until the reader refills the
// buffer or reads another key.
QByteArrayView JsonPull::readKey()
{
    // A plain ASCII key inside the buffer is handed out from there; any other goes the long way.
    if (peek() == '"') {
        const char *data = fBuf.constData();
        const qsizetype size = fBuf.size();
        for (qsizetype i = fPos + 1; i < size; ++i) {
            const uchar b = uchar(data[i]);
            if (b == '"') {
                const QByteArrayView key(data + fPos + 1, i - fPos - 1);
                // The fast path accepts ASCII only, so bytes equal characters and the limit
                // applies to the byte count.
                if (key.size() > fLimit) {
                    fInKey = true;
                    tooLong();
                }
                // Columns advance by the key's bytes plus both quotes, which is correct only
                // because the key is ASCII.
                fColumn += i + 1 - fPos;
                fPos = i + 1;
                return key;
            }
            if (b == '\\' || b < 0x20 || b >= 0x80)
                break;
        }
    }
    // fInKey makes an over-long message name the key, and it is cleared once the key is read.
    fInKey = true;
    fKey = readString().toUtf8();
    fInKey = false;
    return fKey;
}

void JsonPull::skip(int depth)
{
    // Numbers and arrays (the keys a dump writes) are read without building their values.
    const char c = peek();
    // Past the depth limit, or at an object, string or literal, the value is built by readValue
    // and thrown away; readValue also reports the depth failure.
    if (depth > kMaxDepth || (c != '[' && c != '-' && (c < '0' || c > '9'))) {
        (void)readValue(depth);
    } else if (c == '[') {
        take();
        // Array items are skipped recursively, each one level deeper.
        for (bool first = true; more(']', first); first = false)
            skip(depth + 1);
    } else {
        (void)readNumber();
    }
}

QString JsonPull::readNumber()
{
    // A whole number that ends inside the buffer is taken from there.
    {
        const char *data = fBuf.constData();
        const qsizetype size = fBuf.size();
        // The fast path: an optional minus and digits, followed by a byte inside the buffer. It
        // requires at least one digit and no leading zero unless the number is a single digit.
        // "-12," gives "-12".
        qsizetype i = fPos;
        if (i < size && data[i] == '-')
            ++i;
        const qsizetype digits = i;
        while (i < size && data[i] >= '0' && data[i] <= '9')
            ++i;
        if (i < size && i > digits && (i - digits == 1 || data[digits] != '0')) {
            const char after = data[i];
            // A letter or a dot after the digits means a fraction, an exponent or a bad number,
            // and all of these go the slow way.
            if (!((after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z') || after == '.')) {
                const QString t = QString::fromLatin1(data + fPos, i - fPos);
                fColumn += i - fPos;
                fPos = i;
                return t;
            }
        }
    }
    QByteArray t;
    // Takes one or more digits across chunks and fails on none. The text kept is bounded by
    // fLimit.
    auto digits = [&] {
        qsizetype n = 0;
        while (fill() && fBuf.at(fPos) >= '0' && fBuf.at(fPos) <= '9') {
            t += take();
            ++n;
            if (t.size() > fLimit)
                tooLong();
        }
        if (n == 0)
            fail(QStringLiteral("неверно записано число «%1»").arg(QString::fromLatin1(t)));
        return n;
    };
    auto next = [&] { return fill() ? fBuf.at(fPos) : char(0); };
    if (next() == '-')
        t += take();
    // A leading 0 stands alone, so "012" takes the 0 and then fails on the following 1 below.
    if (next() == '0')
        t += take();
    else
        digits();
    if (next() == '.') {
        t += take();
        digits();
    }
    if (next() == 'e' || next() == 'E') {
        t += take();
        if (next() == '+' || next() == '-')
            t += take();
        digits();
    }
    // A digit, letter or dot right after a complete number means it is malformed, as in "1.5.2" or
    // "12abc".
    const char after = next();
    if ((after >= '0' && after <= '9') || (after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z') ||
        after == '.')
        fail(QStringLiteral("неверно записано число «%1%2…»").arg(QString::fromLatin1(t), QString(QLatin1Char(after))));
    // The number is returned as written, without being converted.
    return QString::fromLatin1(t);
}

void JsonPull::readLiteral(const char *word)
{
    for (const char *p = word; *p; ++p)
        if (take() != *p)
            fail(QStringLiteral("недопустимое значение (ожидалось «%1»)").arg(QLatin1String(word)));
    // The word must end there: "null," is accepted and "nullx" is refused.
    const char after = fill() ? fBuf.at(fPos) : char(0);
    if ((after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z') || (after >= '0' && after <= '9'))
        fail(QStringLiteral("недопустимое значение"));
}

JsonNode JsonPull::readValue(int depth)
{
    if (depth > kMaxDepth)
        fail(QStringLiteral("вложенность больше %1 уровней").arg(kMaxDepth));
    // A null leaves n as it was default-constructed; only the other cases set a kind.
    JsonNode n;
    const char c = peek();
    switch (c) {
    case '{': {
        take();
        n.kind = JsonNode::Object;
        for (bool first = true; more('}', first); first = false) {
            if (peek() != '"')
                fail(QStringLiteral("ожидалось имя поля в кавычках, а стоит %1").arg(describe(peek())));
            // Keys are read with readString here rather than readKey, because they are kept as
            // member names.
            fInKey = true;
            QString key = readString();
            fInKey = false;
            // Each key is checked against the members read so far, so a repeated key fails with
            // its name.
            if (n.member(key))
                fail(QStringLiteral("поле «%1» повторяется").arg(key));
            expect(':');
            // The step is pushed around the child's reading so that messages from inside it name
            // this key.
            fSteps.push_back({key, -1});
            JsonNode v = readValue(depth + 1);
            fSteps.pop_back();
            n.members.emplace_back(std::move(key), std::move(v));
        }
        break;
    }
    case '[':
        take();
        n.kind = JsonNode::Array;
        for (bool first = true; more(']', first); first = false) {
            // The index is the number of items read so far, so the first item is [0].
            fSteps.push_back({QString(), qsizetype(n.items.size())});
            n.items.push_back(readValue(depth + 1));
            fSteps.pop_back();
        }
        break;
    case '"':
        n.kind = JsonNode::String;
        n.text = readString();
        break;
    case 't':
        readLiteral("true");
        n.kind = JsonNode::Bool;
        n.boolean = true;
        break;
    case 'f':
        readLiteral("false");
        n.kind = JsonNode::Bool;
        break;
    case 'n':
        readLiteral("null");
        break;
    default:
        if (c == '-' || (c >= '0' && c <= '9')) {
            n.kind = JsonNode::Number;
            n.text = readNumber();
            break;
        }
        fail(QStringLiteral("недопустимое значение: %1").arg(describe(c)));
    }
    return n;
}

void JsonPull::finish()
{
    // Only white space may follow the top-level value; any other byte is reported.
    const char c = peek();
    if (c != 0)
        fail(QStringLiteral("после конца документа стоят лишние данные (%1)").arg(describe(c)));
}
