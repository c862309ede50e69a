#pragma once

#include <QFile>
#include <QString>

// A file written beside its target under a temporary name and renamed over the target only when
// it is complete, so that a failure halfway never leaves a cut file where a good one stood. For a
// writer that opens the file by its name (the workbook library): the temporary file is a locked part
// (see PartFiles), which keeps the permissions of the file it replaces and follows the user's umask
// for a new one.
class ReplaceFile {
public:
    // Reserves a fresh temporary name in the target's folder (after removing the parts earlier
    // writes left behind there). SomratError, naming the folder, when nothing can be created there,
    // and naming the file when the target is one of the program's own files.
    explicit ReplaceFile(const QString &target);
    // Removes the temporary file unless it was committed.
    ~ReplaceFile();
    ReplaceFile(const ReplaceFile &) = delete;
    ReplaceFile &operator=(const ReplaceFile &) = delete;

    // The temporary path to write to.
    const QString &tempPath() const { return fTemp; }
    // Puts the written file in the target's place (the old target is replaced in one step).
    // SomratError, naming the target, when that fails.
    void commit();

private:
    QString fTarget;
    QString fTemp;
    QFile fPart; // held open, and so locked, until the end
    bool fCommitted = false;
};
