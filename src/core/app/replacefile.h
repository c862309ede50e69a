#pragma once

#include <QString>

// A file written beside its target under a temporary name and renamed over the target only when
// it is complete, so that a failure halfway never leaves a cut file where a good one stood.
class ReplaceFile {
public:
    // Reserves a fresh temporary name in the target's folder. SomratError, naming the folder, when
    // nothing can be created there.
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
    bool fCommitted = false;
};
