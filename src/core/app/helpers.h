#pragma once

#include <QString>
#include <QStringList>

// Small file and string helpers shared by several parts of the program.

// True when a new file can be created in the folder ("chk.tmp", removed at once). False for a
// missing or read-only folder and when a "chk.tmp" is already there.
bool IsFolderWritable(const QString &folder);

// True when the file exists and cannot be opened for reading and writing by us alone:
// another process holds it, or it is read-only. False for a missing file.
// Never ask about a database this process has open: closing the probe's handle drops every lock
// the process holds on that file, the database engine's included (Maintenance::isDatabaseHeld is
// the test for databases).
bool IsFileLocked(const QString &path);

// The user's documents folder, made when missing (the home folder when it cannot be made).
QString GetMyDocumentsPath();

// Index of the first element equal to text ignoring letter case, or -1.
int IndexOfTextInArray(const QString &text, const QStringList &array);

// True when some element equals text exactly.
bool StringInArray(const QStringList &array, const QString &text);

int CountCommas(const QString &text);

// True as soon as some element of a is found in b (exact match).
bool ListsIntersect(const QStringList &a, const QStringList &b);
