#pragma once

#include <QString>
#include <QUrl>

class Ui;

// The address of the user manual (the program folder's copy, else the installed one), at the given anchor when there is one.
QUrl manualUrl(const QString &anchor = QString());

// Shows the user manual in the program's own help window, at the anchor when there is one; says so
// when the manual is missing.
void openManual(Ui &ui, const QString &anchor = QString());

// The manual in the system's program for web pages, at the anchor. The program is handed a small page
// in the program folder's Temp that leads on to the manual at that anchor: the desktop's opener passes
// a local file on by its path and would drop the anchor of the address. Where no such program is
// installed the user is told so and where the file is; returns whether a program was started.
bool openManualInBrowser(Ui &ui, const QString &anchor = QString());
