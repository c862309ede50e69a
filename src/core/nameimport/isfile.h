#pragma once

#include "nameimport/foundrow.h"

#include <QString>
#include <QStringList>

// Individual-information files: telling them from list files, choosing the reader, reading.

inline const QString kListRoot = QStringLiteral("ПеречниЛьготныхПрофессий");

// Loads the file as XML and reports its root element: "ПеречниЛьготныхПрофессий", "ЭДТВН" or
// "ФайлТВН". Any other root, and a file that cannot be read or is not well-formed, leave root
// "-1" with the reason in error.
void AnalyseXmlFile(const QString &fileName, QString &error, QString &root);

// The readers, chosen by the file name alone.
enum class IsReader {
    Efs1,   // "ЕФС-1" at characters 27–31 of the bare name
    NewPd,  // the bare name begins with "ТВН": the format in force since 2017
    OldPd,  // any other path ending in "XML": the legacy XML format
    TextPd, // anything else: the legacy text format
};
IsReader chooseReader(const QString &path);

inline const QString kNoPrivilegedPersons =
    QStringLiteral("Данная пачка индивидуальных сведений не содержит ни одного льготника!");

// Reads one file with the reader its name calls for and appends the found rows. Returns the
// messages for the user, in order: the reader's refusals, and a file that could not be read or
// holds a value that does not convert, named with its file. The rows appended before a failure
// stay. (The message that no privileged person was found is the caller's, after all files.)
QStringList readIsFile(const QString &fileName, QList<FoundRow> &rows);

// Like readIsFile for several files: every file is read whatever happens to the others; when no
// row was found at all the last message is kNoPrivilegedPersons. ok is false when some file
// could not be read.
struct IsReadResult {
    QList<FoundRow> rows;
    QStringList messages;
    bool ok = true;
};
IsReadResult readIsFiles(const QStringList &fileNames);
