/*
 * Feeds the list file to a reader in blocks of 64 KiB: readData hands out the current block and
 * calls nextBlock for the next one, and start sets whether each block's hash is noted or compared.
 * The checking reading, start(false), must come before the loading one, start(true), because both
 * use the hashes, the lengths and the random seed.
 */
#include "formats/listxml/checkedsource.h"

#include <QHash>
#include <QRandomGenerator>

#include <cstring>

namespace {
constexpr qint64 kBlock = 1 << 16;
} // namespace

CheckedSource::CheckedSource(std::unique_ptr<QFile> file)
    : fFile(std::move(file)), fSize(fFile->size()),
      // A seed of this reading alone: no file can be made to hash alike on purpose.
      fSeed(size_t(QRandomGenerator::system()->generate64()))
{
    // Unbuffered, so that every byte the reader gets passes through readData and the hash check.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool CheckedSource::start(bool verify)
{
    fVerify = verify;
    fChanged = false;
    fBlock.clear();
    fPos = 0;
    fIndex = 0;
    if (!verify) {
        fHashes.clear();
        fLengths.clear();
    }
    // A loading reading keeps the hashes noted by the checking one; only the positions are reset.
    return fFile->seek(0);
}

bool CheckedSource::nextBlock()
{
    fBlock.resize(kBlock);
    const qint64 n = fFile->read(fBlock.data(), kBlock);
    // A failed read (-1) leaves an empty block, so the next readData call goes to nextBlock again.
    fBlock.resize(n > 0 ? qsizetype(n) : 0);
    fPos = 0;
    if (n < 0) {
        setErrorString(fFile->errorString());
        return false;
    }
    const size_t hash = qHashBits(fBlock.constData(), size_t(fBlock.size()), fSeed);
    // Past the last noted block, only a read that returns bytes counts as a change (the file
    // grew); an empty read at the end matches.
    if (!fVerify) {
        if (n > 0) {
            fHashes.push_back(hash);
            fLengths.push_back(fBlock.size());
        }
    } else if (fIndex < fHashes.size() ? fLengths[fIndex] != fBlock.size() || fHashes[fIndex] != hash : n > 0) {
        // Longer, shorter or other bytes than were checked: nothing of this block is handed on.
        fChanged = true;
        fBlock.clear();
        setErrorString(QStringLiteral("файл изменен после проверки"));
        return false;
    }
    ++fIndex;
    return n > 0;
}

qint64 CheckedSource::readData(char *data, qint64 maxSize)
{
    // When the data runs out this returns 0, but -1 after a refused block or a file error, so the
    // parser sees a failure and not a short file.
    if (fPos == fBlock.size() && !nextBlock())
        return fChanged || fFile->error() != QFileDevice::NoError ? -1 : 0;
    // Example: a block of 65536 bytes with fPos at 65000 and maxSize 4096 copies 536 bytes.
    const qint64 n = std::min<qint64>(maxSize, fBlock.size() - fPos);
    std::memcpy(data, fBlock.constData() + fPos, size_t(n));
    fPos += n;
    return n;
}
