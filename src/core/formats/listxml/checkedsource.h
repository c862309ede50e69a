#pragma once

#include <QFile>
#include <QIODevice>

#include <memory>
#include <vector>

// A list file read twice through one open handle: once to check it, once to load it. The file is
// never held whole (it may be a gigabyte); instead the checking reading notes a hash of every block,
// and the loading reading refuses a block whose bytes differ (the file was changed in between), so
// that exactly the bytes that were checked are loaded.
class CheckedSource : public QIODevice {
public:
    explicit CheckedSource(std::unique_ptr<QFile> file);

    // Starts a reading from the first byte: the checking one (the hashes are noted afresh) or the
    // loading one (every block is compared with them). False when the file cannot seek.
    bool start(bool verify);
    // The loading reading met a block that differs from the one checked; the reading ended there.
    bool changed() const { return fChanged; }

    bool isSequential() const override { return true; }
    qint64 size() const override { return fSize; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool nextBlock();

    std::unique_ptr<QFile> fFile;
    qint64 fSize;
    size_t fSeed;
    std::vector<size_t> fHashes; // of each block, in order
    std::vector<qsizetype> fLengths;
    QByteArray fBlock;
    qsizetype fPos = 0;
    size_t fIndex = 0;
    bool fVerify = false;
    bool fChanged = false;
};
