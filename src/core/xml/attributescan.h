#pragma once

#include <QByteArray>
#include <QString>

namespace Xml {

// Counts the attributes of every start tag in the bytes of a document as they are read, before the
// parser is given them. libxml2 spends time that grows with the square of an element's attributes
// before it hands the element over (a minute for 50,000 attributes in half a megabyte), so an
// element over the limit must be refused here, not where the parser reports it. Namespace
// declarations count as attributes. Comments, CDATA sections, processing instructions and the
// document type declaration are passed over; quoted values may hold anything. Works on any encoding
// that writes the markup characters as single bytes (UTF-8, Windows-1251 and the like); a document in
// UTF-16 or UTF-32 is not scanned (disable()).
class AttributeScan {
public:
    explicit AttributeScan(int limit) : fLimit(limit) {}

    // Looks at the next bytes of the document. False once a start tag has more attributes than the
    // limit; every later call is false too.
    bool feed(const char *data, qsizetype size);
    // Nothing more is looked at: the document is in an encoding of wider units.
    void disable() { fDisabled = true; }
    // True for the first bytes of a document in UTF-16 or UTF-32 (with or without a byte order mark).
    static bool isWideEncoding(const char *data, qsizetype size);

    // The refusal: the element's name (empty when it is not UTF-8), the line of its start tag and
    // where that tag begins, in bytes from the start of the document.
    QString element() const;
    int line() const { return fTagLine; }
    qint64 refusedAt() const { return fTagAt; }
    bool refused() const { return fRefused; }

private:
    enum class State {
        Text,
        Open,        // after "<"
        Bang,        // after "<!": a comment, a CDATA section or a declaration
        Comment,     // until "-->"
        CData,       // until "]]>"
        Decl,        // until ">" outside quotes and brackets
        DeclComment, // a comment inside a declaration, until "-->"
        Pi,          // until "?>"
        Name,        // the name of a start tag
        Tag,         // inside a start tag, outside values
        Value,       // a quoted value of a start tag
        EndTag,      // until ">"
    };

    void step(char c);
    void startTag(char first);
    void inTag(char c);

    const int fLimit;
    State fState = State::Text;
    bool fDisabled = false;
    bool fRefused = false;
    int fLine = 1;
    int fTagLine = 0;
    qint64 fFed = 0;   // bytes looked at before the current piece
    qint64 fAt = 0;    // the byte being looked at
    qint64 fLtAt = 0;  // the last "<"
    qint64 fTagAt = 0; // the start tag being read
    int fAttributes = 0;
    int fMatched = 0; // characters of an opening or closing sequence matched so far
    int fDepth = 0;   // brackets of a declaration
    char fQuote = 0;  // the quote of the value or declaration string being read; 0 outside one
    QByteArray fName; // of the start tag being read (its first bytes)
    QByteArray fRefusedName;
};

} // namespace Xml
