#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>

// Reads the lines of a text file one at a time, so that the memory a file takes is bounded by the
// longest line allowed, not by the file. A line ends at CR LF, at LF or at a lone CR (files written
// on any system, and files pasted together from several); a byte-order mark of UTF-8 at the start
// is dropped, and so are zero bytes (a zero character has no place in any text the program reads;
// a file padded with zeros after a crash reads as the text it holds).
class TextLines {
public:
    // Bytes of a line beyond this are not kept: the line comes cut (see cut()).
    static constexpr qsizetype kLineLimit = qsizetype(1) << 20;

    // The device must be open for reading and seekable for rewind() and isUtf8().
    explicit TextLines(QIODevice &input, qsizetype lineLimit = kLineLimit);

    // The next line without its end; false at the end of the input or when reading fails
    // (failed() tells which).
    bool next(QByteArray &line);
    // The line last read was longer than the limit: only its first lineLimit bytes came, the rest
    // of it was skipped.
    bool cut() const { return fCut; }
    // The number of the line last read, from 1.
    qint64 number() const { return fNumber; }
    bool failed() const { return fFailed; }
    qsizetype lineLimit() const { return fLimit; }

    // Back to the first line. False when the device cannot seek.
    bool rewind();
    // True when the whole input is valid UTF-8; reads it through and rewinds.
    bool isUtf8();

private:
    bool fill();

    QIODevice &fIn;
    qint64 fStart;
    qsizetype fLimit;
    QByteArray fBuf;
    qsizetype fPos = 0;
    qint64 fNumber = 0;
    bool fCut = false;
    bool fFailed = false;
    bool fAtStart = true;
};

// The field that begins at pos in a line of fields separated by delimiter, trimmed. A field that
// begins with a double quote runs to the next quote followed by the delimiter or by the end of the
// line, without those quotes (quotes inside stay); with no such quote, to the end of the line. pos
// moves past the field and its delimiter, past the end of the line after the last field (an empty
// view when pos is already there). unclosed, when given, is set when the field began with a quote
// that nothing closed (the field then took the rest of the line).
QStringView cutQuotedField(QStringView line, qsizetype &pos, QChar delimiter, bool *unclosed = nullptr);
