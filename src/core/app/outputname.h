#pragma once

#include <QString>
#include <QStringList>

// The names the program's outputs may take: a workbook ends in .xlsx, a report in .pdf, .odt or
// .html, the list file in .xml, and no output replaces a file the program keeps for itself (the
// database, the classifier, "list.ini", the backups, the data files and report templates), however
// the user names it: a mistyped name must not destroy the data the program runs on.
namespace OutputName {

// Whether path names one of the program's own files (in the program folder or among the data
// files that come with the program). Letter case does not count.
bool isProgramFile(const QString &path);

// Empty when an output of a kind whose names end in one of extensions (lower case, no point) may be
// written at path; else why not, a Russian sentence naming the file. With no extensions only the
// program's own files are refused.
QString refusal(const QString &path, const QStringList &extensions = {});

// The name a save dialog's answer stands for: path with "." + extensions.first() appended when its
// own extension is none of them ("Перечень" and "Перечень.txt" give "Перечень.xlsx" and
// "Перечень.txt.xlsx").
QString withExtension(const QString &path, const QStringList &extensions);

// The extensions of each kind of output.
inline const QStringList kWorkbook{QStringLiteral("xlsx")};
inline const QStringList kReport{QStringLiteral("pdf"), QStringLiteral("odt"), QStringLiteral("html"),
                                 QStringLiteral("htm")};
inline const QStringList kListFile{QStringLiteral("xml")};

} // namespace OutputName
