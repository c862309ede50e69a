#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

// A strict JSON reader that takes its input piece by piece, so that a file of hundreds of
// megabytes is never held whole: the caller reads one top-level member, or one element of a big
// array, at a time into a small tree (JsonNode) and drops it before the next.
//
// Strict where the usual readers are lenient, because a list file must be stored as written:
// - numbers keep their text exactly as written (no rounding through double);
// - a string must be valid UTF-8, and a \u escape of half a surrogate pair is an error;
// - a key repeated in one object is an error (one of the two values would be lost);
// - nesting deeper than 64 levels is an error (a hostile file must not exhaust the stack);
// - a string or number longer than the value limit is an error, raised as soon as the limit is
//   passed (so a huge value costs no more memory than the limit), naming the value's path;
// - the escape \u0000 is an error: a zero character has no place in any text of a list.
// Errors raise SomratError "Неверный формат JSON (строка L, символ C): <what>".

struct JsonMember;

struct JsonNode {
    enum Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Null;
    bool boolean = false;
    QString text; // a string's value, or a number exactly as written
    std::vector<JsonNode> items;
    std::vector<JsonMember> members;

    // The member with this key, or nullptr.
    const JsonNode *member(const QString &key) const;
};

// A member of an object: its key and value.
struct JsonMember {
    JsonMember(QString key, JsonNode value) : first(std::move(key)), second(std::move(value)) {}
    QString first;
    JsonNode second;
};

class JsonPull {
public:
    explicit JsonPull(QIODevice *input);

    // The longest string or number taken, in characters (BoundedFile::kListValueLimit unless set).
    void setValueLimit(qsizetype characters) { fLimit = characters; }
    // The path of the value read next ("subdiv[3]"), to which readValue adds the keys and indices
    // of what it reads inside it: a value over the limit is named by its whole path.
    void setPath(const QString &path)
    {
        fBase = path;
        fSteps.clear();
    }

    // The next significant character without taking it; 0 at the end of the input.
    char peek();
    // Takes the next significant character, which must be c.
    void expect(char c);
    // After the opening '{' or '[' (or an element): true when another member or element follows
    // (the comma is taken), false at the closing bracket (taken too). `first` is true right after
    // the opening bracket.
    bool more(char close, bool first);

    QString readString();
    // The same into a text whose room is used again (for values that are only checked).
    void readString(QString &into);
    // An object's key as its bytes (escapes decoded); valid until the next read.
    QByteArrayView readKey();
    QString readNumber();
    void readLiteral(const char *word);
    JsonNode readValue() { return readValue(0); }
    // Reads a value at this nesting depth and drops it.
    void skip(int depth);
    // Checks that nothing but white space follows the document.
    void finish();

    [[noreturn]] void fail(const QString &what) const;

private:
    JsonNode readValue(int depth);
    QString decode(QByteArrayView bytes) const;
    void checkLength(QByteArrayView bytes) const;
    [[noreturn]] void tooLong() const;
    QString path() const;
    bool fill() { return fPos < fBuf.size() || refill(); }
    bool refill();
    [[noreturn]] void ended() const;
    char take()
    {
        if (!fill())
            ended();
        const char c = fBuf.at(fPos++);
        if (c == '\n') {
            ++fLine;
            fColumn = 1;
        } else if ((uchar(c) & 0xC0) != 0x80) {
            ++fColumn;
        }
        return c;
    }

    QIODevice *fInput;
    QByteArray fBuf;
    qsizetype fPos = 0;
    qint64 fLine = 1;
    qint64 fColumn = 1;
    QByteArray fKey;
    qsizetype fLimit;
    // The path of the value being read: the base, then a key or an index (an array's item) per level.
    struct Step {
        QString key;
        qsizetype index = -1;
    };
    QString fBase;
    std::vector<Step> fSteps;
    bool fInKey = false; // reading an object's key, not a value
};
