#pragma once

#include <QString>
#include <QStringList>

// The folder that holds everything the program owns: the database, "list.ini", the schema,
// the additional classifier file, templates/ and Temp/. Always ends with "/".
//
// Resolution order: the folder given by --home DIR, else $SOMRAT_HOME, else the executable's
// folder when it holds the data files and is writable, else the per-user data folder, which is
// filled from the installed data files on first use.
QString ProgramFolder();

// Joins a file name to the program folder.
QString programFile(const QString &name);

// Picks the program folder from the command line (removing "--home DIR" / "--home=DIR" from args)
// and the environment. Call once at start, before anything asks for ProgramFolder().
// Returns an error text when the folder cannot be made usable, empty otherwise.
QString initProgramFolder(QStringList &args);

// For tests and for callers that already know the folder.
void setProgramFolder(const QString &folder);

// The user manual in the program folder, and the folder of its pictures beside it.
inline const QString kManualFile = QStringLiteral("Сомрат - Руководство пользователя.html");
inline const QString kManualPictures = QStringLiteral("manual");
// Anchors of the manual that the program opens it at.
inline const QString kManualWizardAnchor = QStringLiteral("r9");

// The data files that the build copies beside the executables.
QStringList installedDataFiles();
