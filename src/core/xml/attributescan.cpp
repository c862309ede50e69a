/*
 * Scans the raw bytes of a document with a one-byte-at-a-time state machine. The machine follows
 * markup closely enough to find start tags and count the "=" signs outside their quoted values. It
 * refuses the first tag whose count passes the limit. feed takes the pieces in order and keeps all
 * state between calls: the open tag, quote, bracket depth and any partly matched "-->", "]]>" or
 * "?>". A tag split across two pieces is therefore counted as one. Byte offsets and line numbers
 * are kept so the refusal can say where the tag's "<" stands, and element decodes the kept name
 * afterwards.
 */
#include "xml/attributescan.h"

#include <QStringDecoder>

#include <cstring>

namespace Xml {

namespace {

// Only the first 200 bytes of a start tag's name are kept for the refusal; the rest of a longer
// name is dropped.
constexpr qsizetype kNameKept = 200;

bool isBlank(char c)
{
    // A tag name ends at any of these four XML whitespace bytes.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool AttributeScan::isWideEncoding(const char *data, qsizetype size)
{
    // Fewer than two bytes cannot be told apart, so they are scanned as a single-byte encoding.
    if (size < 2)
        return false;
    const auto b = [&](qsizetype i) { return i < size ? uchar(data[i]) : 0xFFu; };
    // A byte order mark of UTF-16 (UTF-32 little endian begins the same way), or "<" as a wide unit.
    return (b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) == 0) ||
           (b(0) == '<' && b(1) == 0) || (b(0) == 0 && b(1) == '<');
}

QString AttributeScan::element() const
{
    // A stateless decoder reports an error for any invalid or cut sequence. So a name in a
    // single-byte encoding, or a UTF-8 name cut inside a character at 200 bytes, gives an empty
    // string rather than garbled text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8.decode(fRefusedName);
    return utf8.hasError() ? QString() : name;
}

bool AttributeScan::feed(const char *data, qsizetype size)
{
    // After a refusal nothing more is looked at, and each call keeps returning false.
    if (fRefused)
        return false;
    if (fDisabled)
        return true;
    qsizetype i = 0;
    // The loop stops on the byte that caused a refusal, so later bytes of the piece are not
    // scanned.
    while (i < size && !fRefused) {
        // Most of a document is text and values: their ends are looked for a block at a time.
        if (fState == State::Text || fState == State::Value) {
            // Inside a value only its own closing quote matters; in text only "<" does.
            const char wanted = fState == State::Text ? '<' : fQuote;
            const void *found = std::memchr(data + i, wanted, size_t(size - i));
            const qsizetype end = found ? static_cast<const char *>(found) - data : size;
            // Bytes skipped by memchr never reach step, so their newlines are counted here to keep
            // fLine right.
            for (qsizetype k = i; k < end; ++k)
                fLine += data[k] == '\n';
            i = end;
            if (!found)
                break;
        }
        // fAt is the byte's offset from the start of the document; an opening "<" copies it into
        // fLtAt.
        fAt = fFed + i;
        step(data[i++]);
    }
    fFed += size;
    return !fRefused;
}

void AttributeScan::step(char c)
{
    if (c == '\n')
        ++fLine;
    switch (fState) {
    case State::Text:
        if (c == '<') {
            fState = State::Open;
            fLtAt = fAt;
        }
        break;
    case State::Open:
        if (c == '!') {
            fState = State::Bang;
            fMatched = 0;
        } else if (c == '?') {
            fState = State::Pi;
            fMatched = 0;
        } else if (c == '/') {
            fState = State::EndTag;
        } else {
            startTag(c);
        }
        break;
    case State::Bang: {
        // "<!--" opens a comment, "<![CDATA[" a section (counted down in fMatched), anything else is a
        // declaration.
        static const char cdata[] = "[CDATA[";
        // fMatched counts dashes upward for "<!--" and counts down through "[CDATA[" for a
        // section. After "<![CD", fMatched is -3; the seventh matched character reaches -7. A "-"
        // seen when fMatched is 0 takes the comment branch, so the two sequences cannot mix.
        if (fMatched >= 0 && fMatched < 2 && c == '-') {
            if (++fMatched == 2) {
                fState = State::Comment;
                fMatched = 0;
            }
        } else if (fMatched <= 0 && c == cdata[-fMatched]) {
            if (--fMatched == -7) {
                fState = State::CData;
                fMatched = 0;
            }
        } else {
            fState = State::Decl;
            fDepth = 0;
            fQuote = 0;
            fMatched = 0;
            // The byte that broke the match is handed to Decl again, so in "<!X>" the ">" still
            // closes the declaration and a quote still opens a string. A newline becomes a space
            // so that it is not counted twice.
            step(c == '\n' ? ' ' : c); // the line was counted above
        }
        break;
    }
    case State::Comment:
        // fMatched counts the run of dashes just before, so "-->" and "--->" both end the comment.
        if (c == '>' && fMatched >= 2)
            fState = State::Text;
        fMatched = c == '-' ? fMatched + 1 : 0;
        break;
    case State::CData:
        if (c == '>' && fMatched >= 2)
            fState = State::Text;
        fMatched = c == ']' ? fMatched + 1 : 0;
        break;
    case State::Pi:
        // fMatched is 1 only right after "?", so only "?>" ends the instruction.
        if (c == '>' && fMatched > 0)
            fState = State::Text;
        fMatched = c == '?' ? 1 : 0;
        break;
    case State::Decl:
        // Inside a quoted string of the declaration only the same quote ends it; brackets and ">"
        // there are ignored.
        if (fQuote) {
            if (c == fQuote)
                fQuote = 0;
        } else if (c == "<!--"[fMatched] && ++fMatched == 4) {
            // A comment inside the declaration may hold quotes of its own.
            fState = State::DeclComment;
            fMatched = 0;
            return;
        } else if (c == '"' || c == '\'') {
            fQuote = c;
        } else if (c == '[') {
            ++fDepth;
        } else if (c == ']') {
            // A ">" closes the declaration only at depth 0. In "<!DOCTYPE a [<!ELEMENT a ANY>]>"
            // the inner ">" is at depth 1, and only the last ">" ends it.
            fDepth = fDepth > 0 ? fDepth - 1 : 0;
        } else if (c == '>' && fDepth == 0) {
            fState = State::Text;
        }
        // A byte that breaks the partial "<!--" match resets the count. A "<" resets it to 1,
        // because it can itself begin the sequence.
        if (fState == State::Decl && fMatched > 0 && c != "<!--"[fMatched - 1])
            fMatched = c == '<' ? 1 : 0;
        break;
    case State::DeclComment:
        if (c == '>' && fMatched >= 2) {
            // The comment sits inside the declaration, so its end leads back to Decl, not to text.
            fState = State::Decl;
            fMatched = 0;
            break;
        }
        fMatched = c == '-' ? fMatched + 1 : 0;
        break;
    case State::EndTag:
        if (c == '>')
            fState = State::Text;
        break;
    case State::Name:
        // The byte that ends the name goes on to inTag, so "<a>" and "<a/>" end the tag at once.
        if (isBlank(c) || c == '>' || c == '/') {
            fState = State::Tag;
            inTag(c);
        } else if (fName.size() < kNameKept) {
            fName.append(c);
        }
        break;
    case State::Tag: inTag(c); break;
    case State::Value:
        // Only the quote that opened the value ends it; the other kind of quote is just content.
        if (c == fQuote) {
            fQuote = 0;
            fState = State::Tag;
        }
        break;
    }
}

void AttributeScan::startTag(char first)
{
    fState = State::Name;
    // The tag's line and the offset of its "<" are taken now, so a refusal many bytes later still
    // points at the tag's start.
    fTagLine = fLine;
    fTagAt = fLtAt;
    fAttributes = 0;
    fName = QByteArray(1, first);
}

void AttributeScan::inTag(char c)
{
    // A "/" or any other byte outside values is passed over; only ">", quotes and "=" change
    // anything.
    if (c == '>') {
        fState = State::Text;
    } else if (c == '"' || c == '\'') {
        fQuote = c;
        fState = State::Value;
    } else if (c == '=' && ++fAttributes > fLimit) {
        fRefused = true;
        fRefusedName = fName;
    }
}

} // namespace Xml
