#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct zip;
struct zip_source;

// A zip archive held in memory (an XLSX file), read part by part within bounds: a part unpacks to
// no more than a given size and no more than kMaxRatio times its packed size (a few kilobytes
// that unpack to gigabytes are refused as soon as the bound is passed, never unpacked whole).
class ZipArchive {
public:
    static constexpr qint64 kMaxRatio = 200;
    static constexpr qint64 kMaxEntries = 10000;

    // SomratError naming the file when the bytes are no zip archive or hold too many parts.
    ZipArchive(const QByteArray &bytes, const QString &fileName);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool contains(const QString &name) const;
    // The size a part says it unpacks to (0 when it does not say): only a hint for the memory to set
    // aside, the bounds are checked on the bytes unpacked.
    qint64 statedSize(const QString &name) const;
    // Hands the unpacked bytes of a part to the reader piece by piece: the reader is given a pull
    // function as Xml::readStream takes it. SomratError for a missing part, one that does not
    // unpack, or one over its bounds.
    void read(const QString &name, qint64 maxBytes,
              const std::function<void(const std::function<int(char *, int)> &pull)> &reader) const;

private:
    QByteArray fBytes; // the archive reads from them as long as it lives
    QString fFileName;
    zip *fZip = nullptr;
};
