#pragma once

#include <QFile>
#include <QString>

// A file the program writes for the user (the list file, a report, a protocol). It is written under
// a temporary name in the folder of the target and renamed into place by commit(), so the target
// appears whole or not at all. The rename replaces whatever stands at the target name: a symbolic
// link there is replaced by the file, never followed, so the file the link names stays as it was
// and a link that names nothing creates nothing outside the folder. Destroyed without commit(), the
// temporary file is removed and the target is left as it was.
//
//     OutputFile out(path);
//     if (!out.open()) ... out.errorString()
//     write to out.device()
//     if (!out.commit()) ... out.errorString()
class OutputFile {
public:
    explicit OutputFile(const QString &path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Creates the temporary file (a locked part, see PartFiles; the parts other writes left behind in
    // the folder are removed first). False with errorString() when the folder cannot take it, or when
    // the path names one of the program's own files (OutputName::isProgramFile).
    bool open();
    // Where the content goes, open for writing after open().
    QIODevice &device() { return fPart; }
    // Makes the written content the target. False with errorString() when a write failed or the
    // file could not be put in place; the target is then left as it was.
    bool commit();
    // Drops what was written; the target is left as it was.
    void cancel();

    // The target's path, as given.
    const QString &fileName() const { return fPath; }
    // Why open() or commit() failed, the system's own words.
    QString errorString() const { return fError; }

private:
    void removePart();

    QString fPath;
    QFile fPart;
    QString fError;
};
