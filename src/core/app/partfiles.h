#pragma once

#include <QFile>
#include <QString>

// The temporary files an output is written to before it takes its name: ".NAME.part-XXXXXXXX" in the
// folder of the target NAME. A writer holds its part open and locked while it writes; a part that
// nobody holds is what an export or report left behind when it was interrupted (a crash, a kill, a
// power cut), and it is removed the next time the program starts or writes into that folder.
namespace PartFiles {

// Creates a new part for target (never following a link, never reusing a name) and opens it for
// writing, locked against the removal of left-behind parts. It takes the permissions of the file it
// will replace when that is a regular file; a new file gets the usual ones (the user's umask). False
// with the system's reason in error when the folder cannot take it.
bool create(QFile &part, const QString &target, QString &error);

// Removes the parts in folder that no writer holds and that were left some time ago.
void sweep(const QString &folder);

// At start: the parts left in the program folder, the documents folder and the folders reports
// were last saved to.
void sweepAtStart();

} // namespace PartFiles
