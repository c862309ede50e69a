#pragma once

#include <QString>
#include <QUrl>

class Ui;

// The address of the user manual in the program folder, at the given anchor when there is one.
QUrl manualUrl(const QString &anchor = QString());

// Opens the user manual with the system's program for web pages; says so when the manual is missing
// or nothing could open it.
void openManual(Ui &ui, const QString &anchor = QString());
