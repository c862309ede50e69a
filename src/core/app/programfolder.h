#pragma once

#include <QString>
#include <QStringList>

// The folder that holds everything the program owns: the database, "list.ini", the schema,
// the additional classifier file, templates/ and Temp/. Always ends with "/".
//
// Resolution order: the folder given by --home DIR, else $SOMRAT_HOME, else the executable's
// folder when it holds the data files and is writable, else the per-user data folder.
//
// The data files that come with the program (schema, classifiers, report templates, manual) are
// read from the program folder when it holds its own copy, else from the installed data folder
// (dataFile): an installed program keeps only the user's files (database, "list.ini", backups,
// Temp) in the per-user folder, and a newer package brings newer data files with it.
QString ProgramFolder();

// Joins a file name to the program folder.
QString programFile(const QString &name);

// Picks the program folder from the command line (removing "--home DIR" / "--home=DIR" from args)
// and the environment. Call once at start, before anything asks for ProgramFolder().
// Returns an error text when the folder cannot be made usable, empty otherwise.
QString initProgramFolder(QStringList &args);

// For tests and for callers that already know the folder.
void setProgramFolder(const QString &folder);

// The user manual (a data file, see dataFile) and the folder of its pictures beside it.
inline const QString kManualFile = QStringLiteral("Сомрат - Руководство пользователя.html");
inline const QString kManualPictures = QStringLiteral("manual");
// Anchors of the manual that the program opens it at.
inline const QString kManualWizardAnchor = QStringLiteral("r9");

// The data files that the build copies beside the executables.
QStringList installedDataFiles();

// The folder of the data files that come with the program: the executable's folder when it holds
// them (a built tree), else the installation's share/somrat, found relative to the executable so
// that an installation under any prefix works. Empty when neither holds them.
QString dataFolder();

// A data file by its name relative to the program folder ("perech-vbzt.xsd",
// "templates/list.html"): the program folder's own copy when there is one, else the installed
// one. When neither exists, the program folder's path, so that a message names where it was
// looked for.
QString dataFile(const QString &name);
