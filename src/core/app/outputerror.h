#pragma once

#include "app/error.h"

#include <QString>

// A file the program writes for the user (a report, a workbook) could not be written: the disk is
// full, the folder is read-only. The disk is to blame, not the data, and the file written beside the
// target is dropped, so the target stays as it was. message() is "файл F не записан: на диске нет
// места (No space left on device)".
class OutputError : public SomratError {
public:
    // file may be empty where the writer does not know it (the caller that does names it again).
    OutputError(const QString &file, const QString &systemText);

    const QString &file() const { return fFile; }
    const QString &systemText() const { return fSystemText; }

    // The Russian sentence for the system's words about a write: "на диске нет места", ...
    static QString reasonOf(const QString &systemText);

    // One sentence for the user, what happened and what was kept first, the system's words after:
    // "<what> в файл F: на диске нет места; прежний файл, если он был, не изменен (…)", what being
    // "Отчет не сохранен" or the like.
    QString sentence(const QString &what) const;

private:
    QString fFile;
    QString fSystemText;
};
