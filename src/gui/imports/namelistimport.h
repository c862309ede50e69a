#pragma once

#include <QStringList>

class TMainForm;

// The name-list import from individual-information files into the list open in the main window:
// refuses a list without subdivisions (offering to add one), asks for a file when none is given,
// reads the files into the import dialog and shows it when a person was found. Returns true when
// a name list was loaded; the main window's subdivision table has been re-read then.
bool openNameListImport(TMainForm *mainForm, const QStringList &files);
