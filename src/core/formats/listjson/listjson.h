#pragma once

// formats/listjson/: the whole list as JSON, read and written without holding the file whole.

#include "model/records.h"

#include <QByteArray>
#include <QIODevice>
#include <QJsonObject>

#include <functional>

// A whole list as JSON (somrat-cli dump and load-json). Object keys are the record field names;
// texts are strings (empty for a missing value); keys, period, accPK and fired are numbers,
// isProgrTotal a boolean; a position's or work period's dates are {"fBeg", "fEnd"}, its basis codes
// an array of three strings and their keys an array of three numbers; an absent official is null.
namespace ListJson {

QJsonObject toJson(const TTheList &org);
// UTF-8, indented.
QByteArray toText(const TTheList &org);

// Reads the form toJson writes into a new list: every key (and basisID) is ignored, so every record
// is new. num, year and period are required. SomratError, naming the field (e.g.
// "subdiv[0].pos[2].fact"), for: an unknown field, a value of the wrong kind, a value the rest of
// the program refuses (a count or rate that is no finite number, an actual time that is no whole
// number, a date field that holds no date, a year outside 1900-2100, a period code other than 3, 6,
// 9, 12 or the -1/0 of "none", a dismissal mark other than 0/1) and two subdivisions with the same
// number and section. A number written where text is expected is kept exactly as written. The
// JSON itself is read strictly (see JsonPull).
TTheList fromJson(const QJsonObject &root);
TTheList fromText(const QByteArray &json);

// A list file read without holding it whole: the constructor reads and checks everything once
// (refusing what fromText refuses) and keeps only the list's own fields; forEachSubdivision then
// reads the file again and hands the subdivisions over one at a time, in file order.
// The device must be seekable and stay open.
class FileReader {
public:
    explicit FileReader(QIODevice *input);
    // The list without its subdivisions.
    TTheList &header() { return fHeader; }
    qsizetype subdivisionCount() const { return fSubdivisions; }
    qsizetype itemCount() const { return fItems; } // positions and employees
    void forEachSubdivision(const std::function<void(TSubdivision &)> &fn);

private:
    void check();

    QIODevice *fInput;
    qint64 fStart = 0;
    bool fQuick = true;
    TTheList fHeader;
    qsizetype fSubdivisions = 0;
    qsizetype fItems = 0;
};

// Writes what toText writes, one subdivision at a time: the header (a list without subdivisions)
// first, then subdivision() for each, then finish().
class TextWriter {
public:
    TextWriter(const TTheList &header, std::function<void(const QByteArray &)> out);
    void subdivision(const TSubdivision &s);
    void finish();

private:
    std::function<void(const QByteArray &)> fOut;
    QByteArray fTail;
    qsizetype fCount = 0;
};

// Writes the stored list `listId` as toText would, reading one subdivision at a time from the
// database, so that a list of any size is never held whole.
void writeStoredList(int listId, const std::function<void(const QByteArray &)> &out);

} // namespace ListJson
