#pragma once

// formats/fundfiles/: the fund's individual-information files of every vintage, read into found rows.

#include "model/empldata.h"
#include "xml/xmldoc.h"

#include <QString>
#include <QStringList>

#include <optional>

// Individual-information files: telling them from list files, choosing the reader, reading.

inline const QString kListRoot = QStringLiteral("ПеречниЛьготныхПрофессий");

// Loads the file as XML and reports its root element: "ПеречниЛьготныхПрофессий", one of the
// roots of the fund's current files ("ЭДТВН", "ЭДПФР", "ЭДСФР") or "ФайлТВН". Any other root, and
// a file that cannot be read or is not well-formed, leave root "-1" with the reason in error.
void AnalyseXmlFile(const QString &fileName, QString &error, QString &root);

enum class IsReader {
    Efs1,   // the unified form ЕФС-1
    NewPd,  // the format in force since 2017: СЗВ-СТАЖ, СЗВ-КОРР, СЗВ-ИСХ
    OldPd,  // the legacy XML format
    TextPd, // the legacy text format
};

// The reader for a file. What the file holds decides first: the root element (ФайлТВН is the
// legacy XML format) and the document its default namespace names (readerByContent). Only when the content does not say
// (no such file, not XML, a root or namespace of no known shape) does the name decide (readerByName).
IsReader chooseReader(const QString &path);
std::optional<IsReader> readerByContent(const QString &path);
// The same from the start of the file already read (nothing: the file does not begin as XML).
IsReader chooseReader(const QString &path, const std::optional<Xml::RootStart> &root);
std::optional<IsReader> readerByContent(const std::optional<Xml::RootStart> &root);
// The fund names its files "ТВН_<registration number 3-3-6>_<six digits>_<document>...", so that
// "ЕФС-1" stands at characters 27–31, and today "ПФР_..." or "СФР_..." with registration numbers
// of 10 or 12 digits and the document name between underscores.
IsReader readerByName(const QString &path);

// The fund's documents that hold no work periods of a reporting period (the monthly staff report
// СЗВ-М, a separate ОДВ-1, the service before 2002 СЗВ-К, the labour records СЗВ-ТД and the like),
// told by the root (one of the fund's exchange roots) and the document its default namespace
// names, whatever the file's name or date: the document's name, empty for any other file. A batch
// of a year's files passes them over instead of refusing the whole batch.
QString documentWithoutPeriods(const QString &path);
QString documentWithoutPeriods(const std::optional<Xml::RootStart> &root);
// The protocol line of a file passed over.
QString skippedFileLine(const QString &path, const QString &document);

inline const QString kNoPrivilegedPersons =
    QStringLiteral("Данная пачка индивидуальных сведений не содержит ни одного льготника!");

// Reads one file with the reader its name calls for and appends the found rows. Returns the
// messages for the user, in order: the reader's refusals, and a file that could not be read or
// holds a value that does not convert, named with its file. The rows appended before a failure
// stay, except those with characters the list file would not keep (nameRowCharacterProblem: a
// control character; in a name or the number a tab, a line end or a character outside its code
// page), which are left out and named, each with its person. (The message that no privileged person
// was found is the caller's, after all files.)
// A fund document without work periods is not read: its protocol line goes to skipped (when
// given), and it is no refusal.
QStringList readIsFile(const QString &fileName, QList<TEmplData> &rows, QStringList *skipped = nullptr);

// Like readIsFile for several files: every file is read whatever happens to the others; when no
// row was found at all the last message is kNoPrivilegedPersons. ok is false when some file
// could not be read: the batch must then load nothing. The files passed over are in skipped, one
// protocol line each.
struct IsReadResult {
    QList<TEmplData> rows;
    QStringList messages;
    QStringList skipped;
    bool ok = true;
};
IsReadResult readIsFiles(const QStringList &fileNames);
