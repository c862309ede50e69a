#pragma once

#include <QByteArray>
#include <QString>

// The few calls that differ between Windows and Unix, kept here so the rest of the program is one
// code for both.

// The name of a file for SQLite, which takes a narrow one: the file system's bytes on Unix, UTF-8
// on Windows, where SQLite makes the wide name of it (the system's narrow code page may lack the
// letters of the name).
QByteArray libraryFileName(const QString &path);

// Renames from to to, replacing a file that stands at to in one step. False with the reason in
// error when it cannot be done; on Windows a file another program holds open (a spreadsheet program
// showing it) cannot be replaced, and the reason says so in Russian.
bool renameReplacing(const QString &from, const QString &to, QString &error);

// The reason of the last failed system call on Windows (GetLastError), in Russian for the cases a
// user meets: the file is held by another program, access is denied; the system's words otherwise.
QString lastSystemError();

// The C++ runtime's own throw function, which the program's throw hook calls after recording the
// stack; null when it cannot be found.
void *runtimeThrowFunction();

// The file name (without folder) of the executable or library that holds the code address, "?"
// when unknown.
QString moduleOfAddress(const void *address);

// The console shows the program's UTF-8 output as text: on Windows its code page is switched to
// UTF-8 (it is an OEM code page otherwise); nothing to do elsewhere.
void useUtf8Console();

// The Qt platform plugin a console command that lays out text (a printed report) runs on without
// showing any window: "offscreen" on Unix, where it finds the system's fonts through fontconfig;
// "windows" on Windows, where the offscreen plugin knows no fonts and the system's own plugin
// needs no desktop to lay out text.
QByteArray windowlessPlatform();

// Whether printing needs an installed printer: on Windows the system's print dialog does not open
// without one; elsewhere Qt's own dialog prints to a PDF file without any.
bool printingNeedsPrinter();

// Ends the process with code once main has closed everything it wrote (files, databases, settings):
// main returns what this returns. On Windows the process ends here without unloading its libraries:
// once a thread that had a server connection of its own has ended, the C++ runtime's unloading can
// wait forever for a lock of the threads library, and the program, its windows closed, would stay
// running. Elsewhere it returns code.
int endProcess(int code);
