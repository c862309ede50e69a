#pragma once

#include <QString>
#include <QUrl>

class Ui;

// The address of the user manual (the program folder's copy, else the installed one), at the given anchor when there is one.
QUrl manualUrl(const QString &anchor = QString());

// Opens the user manual with the system's program for web pages, or in the program's own help
// window when nothing could open it; says so when the manual is missing. With an anchor, the program is handed a small
// page in the program folder's Temp that leads on to the manual at that anchor: the desktop's opener passes a local
// file on by its path and would drop the anchor of the address.
void openManual(Ui &ui, const QString &anchor = QString());
