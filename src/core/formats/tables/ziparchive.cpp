/*
 * Opens an in-memory ZIP archive with libzip, read-only, and hands out its parts by name. The
 * constructor builds a buffer source over fBytes, so those bytes must outlive the archive.
 * contains and statedSize only look names up, while read opens one entry and gives the caller a
 * pull function that unpacks it piece by piece. Each byte pulled counts against a limit drawn from
 * the caller's bound and the packed size, and the failure that pull records is what read reports,
 * whether the caller then throws or returns.
 */
#include "formats/tables/ziparchive.h"

#include "app/boundedfile.h"
#include "app/error.h"

#include <QDir>

#include <zip.h>

#include <cstring>
#include <limits>

namespace {

struct FileClose {
    void operator()(zip_file_t *f) const { zip_fclose(f); }
};

} // namespace

ZipArchive::ZipArchive(const QByteArray &bytes, const QString &fileName) : fBytes(bytes), fFileName(fileName)
{
    const QString broken = QStringLiteral("Файл ") + QDir::toNativeSeparators(fileName) +
                           QStringLiteral(" не является книгой Excel (xlsx): ");
    zip_error_t error;
    zip_error_init(&error);
    // A freep of 0 leaves the buffer with fBytes; libzip never frees it.
    zip_source_t *source = zip_source_buffer_create(fBytes.constData(), zip_uint64_t(fBytes.size()), 0, &error);
    if (source)
        fZip = zip_open_from_source(source, ZIP_RDONLY, &error);
    // If opening fails the source is still ours to free; once opened, the archive owns it.
    if (!fZip) {
        if (source)
            zip_source_free(source);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw SomratError(broken + why);
    }
    zip_error_fini(&error);
    if (zip_get_num_entries(fZip, 0) > kMaxEntries)
        throw SomratError(broken + QStringLiteral("в архиве слишком много частей"));
}

ZipArchive::~ZipArchive()
{
    // zip_discard closes without writing anything back.
    if (fZip)
        zip_discard(fZip);
}

bool ZipArchive::contains(const QString &name) const
{
    // Flags 0: the exact, case-sensitive name.
    return zip_name_locate(fZip, name.toUtf8().constData(), 0) >= 0;
}

qint64 ZipArchive::statedSize(const QString &name) const
{
    const zip_int64_t index = zip_name_locate(fZip, name.toUtf8().constData(), 0);
    zip_stat_t stat;
    // 0 for a missing entry or an unknown size; the size is what the archive claims, unchecked.
    if (index < 0 || zip_stat_index(fZip, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return 0;
    return qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(std::numeric_limits<qint64>::max())));
}

void ZipArchive::read(const QString &name, qint64 maxBytes,
                      const std::function<void(const std::function<int(char *, int)> &)> &reader) const
{
    const QString where = QStringLiteral("Файл ") + QDir::toNativeSeparators(fFileName) + QStringLiteral(", часть ") +
                          name + QStringLiteral(": ");
    const zip_int64_t index = zip_name_locate(fZip, name.toUtf8().constData(), 0);
    zip_stat_t stat;
    if (index < 0 || zip_stat_index(fZip, zip_uint64_t(index), 0, &stat) != 0)
        throw SomratError(where + QStringLiteral("нет в архиве"));
    // Without a stated packed size the whole file stands in as the packed size.
    const qint64 packed = (stat.valid & ZIP_STAT_COMP_SIZE) ? qint64(stat.comp_size) : fBytes.size();
    // The bound is checked on the bytes unpacked, not on the sizes the archive states.
    const qint64 limit = std::min(maxBytes, packed * kMaxRatio + BoundedFile::kMiB);
    std::unique_ptr<zip_file_t, FileClose> file(zip_fopen_index(fZip, zip_uint64_t(index), 0));
    if (!file)
        throw SomratError(where + QString::fromUtf8(zip_strerror(fZip)));
    qint64 total = 0;
    QString failure;
    auto pull = [&](char *buffer, int len) -> int {
        // zip_fread may return fewer bytes than asked, and 0 at the end of the part.
        const zip_int64_t n = zip_fread(file.get(), buffer, zip_uint64_t(len));
        if (n < 0) {
            failure = QString::fromUtf8(zip_file_strerror(file.get()));
            return -1;
        }
        total += n;
        if (total > limit) {
            failure = QStringLiteral("распакованная часть больше допустимого (") + BoundedFile::sizeText(limit) +
                      QStringLiteral(")");
            return -1;
        }
        return int(n);
    };
    try {
        reader(pull);
    } catch (const SomratError &) {
        // The reader saw the part end early; the bound passed is the cause to name.
        if (!failure.isEmpty())
            throw SomratError(where + failure);
        throw;
    }
    // The reader may also return normally after a -1, so the failure is checked again.
    if (!failure.isEmpty())
        throw SomratError(where + failure);
}
