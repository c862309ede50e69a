/*
 * Joins several ODT documents (pieces) into one. From each piece it takes content.xml out of the
 * zip, merges the piece's automatic styles into one renamed set where identical styles share a
 * name, renames the text's style references, and compresses the text into a single raw deflate
 * stream as it arrives, moving the compressed bytes to a temporary file once they pass 1 MiB. The
 * pieces' other files are collected, and finish, called once after any number of addPiece calls,
 * writes the zip: stored mimetype, manifest, content.xml (styles head followed by the body
 * stream), the other files and the directory.
 */
#include "reports/odtassembler.h"

#include "app/error.h"
#include "app/outputerror.h"

#include <QDateTime>
#include <QDir>
#include <QIODevice>
#include <QList>
#include <QTemporaryFile>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

SomratError brokenPiece(const char *what)
{
    return SomratError(QStringLiteral("не удалось сформировать документ ODT (") + QString::fromLatin1(what) +
                       QLatin1Char(')'));
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    // Every read from a piece's archive goes through le32 or le16, so an offset that points past
    // the bytes becomes an error instead of a read beyond the array.
    if (at < 0 || at + 4 > b.size())
        throw brokenPiece("zip archive cut short");
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 le16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        throw brokenPiece("zip archive cut short");
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint16(p[0] | p[1] << 8);
}

void put16(QByteArray &b, quint32 v)
{
    // Low byte first; only the low 16 bits of v are written.
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// A raw deflate stream (no zlib header), fed piece by piece.
class Deflater {
public:
    explicit Deflater(int level)
    {
        // A negative window size makes zlib write raw deflate without a header or trailer, as zip
        // entries need; the CRC and size are kept here instead.
        if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw brokenPiece("zlib");
    }
    ~Deflater() { deflateEnd(&z); }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // flush: Z_NO_FLUSH, Z_SYNC_FLUSH (ends on a byte boundary without ending the stream, so that
    // another stream may follow it) or Z_FINISH.
    void add(const char *data, qsizetype size, int flush, QByteArray &out)
    {
        // CRC and length are counted over the uncompressed input, because they are what a zip
        // entry records.
        crc = crc32_z(crc, reinterpret_cast<const Bytef *>(data), size_t(size));
        plain += quint64(size);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        z.avail_in = uInt(size);
        char buf[1 << 16];
        int rc = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef *>(buf);
            z.avail_out = sizeof buf;
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR)
                throw brokenPiece("zlib");
            out.append(buf, qsizetype(sizeof buf - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }
    void add(const QByteArray &data, int flush, QByteArray &out) { add(data.constData(), data.size(), flush, out); }

    uLong crc = crc32_z(0, nullptr, 0);
    quint64 plain = 0;

private:
    z_stream z{};
};

QByteArray inflateRaw(const QByteArray &data, qsizetype from, qsizetype size, quint32 plainSize)
{
    if (from + size > data.size())
        throw brokenPiece("zip archive cut short");
    // The output is sized to the entry's stated plain size. It is valid only when the stream ends
    // exactly as that buffer fills, so a longer or shorter entry is an error.
    QByteArray out(qsizetype(plainSize), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        throw brokenPiece("zlib");
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData() + from));
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int rc = inflate(&z, Z_FINISH);
    const bool ok = rc == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    if (!ok)
        throw brokenPiece("damaged zip entry");
    return out;
}

// The text between the opening and the closing tag of an element that occurs once; empty when the
// element is written empty ("<name/>").
QByteArray inner(const QByteArray &xml, const QByteArray &name, bool required)
{
    // The first opening tag and the last closing tag are used, so any nested element of the same
    // name stays inside the result.
    const QByteArray open = '<' + name + '>', empty = '<' + name + "/>", close = "</" + name + '>';
    const qsizetype o = xml.indexOf(open);
    if (o < 0) {
        // A missing optional element yields empty, and so does a required one written empty. Only
        // a required element that is absent throws.
        if (xml.contains(empty) || !required)
            return {};
        throw brokenPiece("no document text");
    }
    const qsizetype c = xml.lastIndexOf(close);
    if (c < o)
        throw brokenPiece("no document text");
    return xml.mid(o + open.size(), c - o - open.size());
}

// The value of the attribute that ends at `at` (just past `...name="`), up to its closing quote.
QByteArray valueAt(const QByteArray &xml, qsizetype at, qsizetype *end)
{
    const qsizetype q = xml.indexOf('"', at);
    if (q < 0)
        throw brokenPiece("broken attribute");
    *end = q;
    return xml.mid(at, q - at);
}

// Replaces the value of every attribute named "...style-name" by its entry in names (names not in
// it stay).
QByteArray renameReferences(const QByteArray &xml, const QHash<QByteArray, QByteArray> &names)
{
    // Matches any attribute ending in style-name (text:style-name, style:parent-style-name, and so
    // on) but not style:name, so a style's own name is never renamed here. For example, with P1
    // mapped to S3, text:style-name="P1" becomes text:style-name="S3".
    static const QByteArray attr = "style-name=\"";
    QByteArray out;
    out.reserve(xml.size() + xml.size() / 16);
    qsizetype from = 0;
    for (qsizetype at = xml.indexOf(attr); at >= 0; at = xml.indexOf(attr, from)) {
        const qsizetype valueStart = at + attr.size();
        qsizetype valueEnd = 0;
        const QByteArray value = valueAt(xml, valueStart, &valueEnd);
        out.append(xml.constData() + from, valueStart - from);
        const auto it = names.constFind(value);
        out.append(it == names.cend() ? value : *it);
        from = valueEnd;
    }
    out.append(xml.constData() + from, xml.size() - from);
    return out;
}

// The elements at the top level of an XML fragment, as they stand.
std::vector<QByteArray> topElements(const QByteArray &xml)
{
    // Counts depth over tags; text between top-level elements is dropped. For example,
    // "<a><b/></a><c/>" yields "<a><b/></a>" and "<c/>".
    std::vector<QByteArray> out;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype lt = xml.indexOf('<'); lt >= 0; lt = xml.indexOf('<', lt + 1)) {
        const qsizetype gt = xml.indexOf('>', lt);
        if (gt < 0 || lt + 1 >= xml.size())
            throw brokenPiece("broken styles");
        const char next = xml.at(lt + 1);
        // Declarations, comments and processing instructions change no depth.
        if (next == '?' || next == '!')
            continue;
        if (next == '/') {
            if (--depth == 0)
                out.push_back(xml.mid(start, gt + 1 - start));
            if (depth < 0)
                throw brokenPiece("broken styles");
        } else if (xml.at(gt - 1) == '/') {
            if (depth == 0)
                out.push_back(xml.mid(lt, gt + 1 - lt));
        } else {
            if (depth++ == 0)
                start = lt;
        }
        // Searching again from the '>' skips the rest of the tag.
        lt = gt;
    }
    return out;
}

void checkedWrite(QIODevice &out, const QByteArray &bytes)
{
    if (out.write(bytes) != bytes.size())
        throw OutputError(QString(), out.errorString());
}

// Writes the entries of a zip file one after the other, then their directory.
class ZipWriter {
public:
    explicit ZipWriter(QIODevice &out) : fOut(out)
    {
        const QDateTime now = QDateTime::currentDateTime();
        // Packed into the zip's DOS format: hours<<11, minutes<<5, seconds/2. For example,
        // 14:30:46 gives 14<<11 | 30<<5 | 23. Every entry shares this one timestamp.
        fTime = quint32(now.time().hour() << 11 | now.time().minute() << 5 | now.time().second() / 2);
        // Years count from 1980, and an earlier clock is held at 0.
        fDate = quint32(std::max(0, now.date().year() - 1980) << 9 | now.date().month() << 5 | now.date().day());
    }

    // The local header of an entry whose packed bytes the caller writes next.
    void header(const QByteArray &name, quint16 method, quint32 crc, quint32 packed, quint32 plain)
    {
        QByteArray h;
        put32(h, 0x04034b50);
        put16(h, 20);
        put16(h, 0);
        put16(h, method);
        put16(h, fTime);
        put16(h, fDate);
        put32(h, crc);
        put32(h, packed);
        put32(h, plain);
        // No data descriptor is used, so the CRC and sizes must be known before the entry's bytes
        // are written.
        put16(h, quint32(name.size()));
        put16(h, 0);
        h += name;
        // The entry's offset is taken before its header is written. fOffset then assumes the
        // caller writes exactly packed bytes next.
        fEntries.push_back({name, method, crc, packed, plain, quint32(fOffset)});
        checkedWrite(fOut, h);
        fOffset += quint64(h.size()) + packed;
        // Offsets and sizes have only 32 bits in these records, so the archive must stay under 4
        // GiB.
        if (fOffset > std::numeric_limits<quint32>::max())
            throw SomratError(QStringLiteral("отчет слишком велик для файла ODT (более 4 ГБ)"));
    }

    // A whole entry held in memory, stored or compressed.
    void small(const QByteArray &name, const QByteArray &data, bool compress)
    {
        if (!compress) {
            // A stored entry has the same packed and plain size, and its CRC is computed here
            // directly.
            header(name, 0,
                   quint32(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef *>(data.constData()),
                                   size_t(data.size()))),
                   quint32(data.size()), quint32(data.size()));
            checkedWrite(fOut, data);
            return;
        }
        // Compressed entries are finished in one call, so the whole packed entry is held in
        // memory.
        Deflater z(6);
        QByteArray packedData;
        z.add(data, Z_FINISH, packedData);
        header(name, 8, quint32(z.crc), quint32(packedData.size()), quint32(data.size()));
        checkedWrite(fOut, packedData);
    }

    // The central directory and its end record.
    void finish()
    {
        // The directory goes right after the last entry, at fOffset, which is also the offset the
        // end record gives.
        QByteArray dir;
        for (const Entry &e : fEntries)
            addDirectoryEntry(dir, e);
        QByteArray end;
        put32(end, 0x06054b50);
        put16(end, 0);
        put16(end, 0);
        // The entry count is written twice, once for this disk and once in total; the field has 16
        // bits.
        put16(end, quint32(fEntries.size()));
        put16(end, quint32(fEntries.size()));
        put32(end, quint32(dir.size()));
        put32(end, quint32(fOffset));
        put16(end, 0);
        checkedWrite(fOut, dir + end);
    }

private:
    struct Entry {
        QByteArray name;
        quint16 method;
        quint32 crc, packed, plain, offset;
    };

    // Repeats the local header's fields, adds zero comment, disk and attribute fields, and ends
    // with where the local header lies.
    void addDirectoryEntry(QByteArray &dir, const Entry &e) const
    {
        put32(dir, 0x02014b50);
        put16(dir, 20);
        put16(dir, 20);
        put16(dir, 0);
        put16(dir, e.method);
        put16(dir, fTime);
        put16(dir, fDate);
        put32(dir, e.crc);
        put32(dir, e.packed);
        put32(dir, e.plain);
        put16(dir, quint32(e.name.size()));
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put16(dir, 0);
        put32(dir, 0);
        put32(dir, e.offset);
        dir += e.name;
    }

    QIODevice &fOut;
    quint32 fTime = 0, fDate = 0;
    std::vector<Entry> fEntries;
    quint64 fOffset = 0;
};
} // namespace

// State shared by every addPiece call and read by finish.
struct TOdtAssembler::Impl {
    QByteArray prolog; // the XML declaration and the document element's opening tag
    QByteArray styles; // the merged automatic styles
    // Keyed by a style's definition with its name value cut out, and maps to the new name. A
    // second piece's identical style under another name therefore maps to the same Sn and is not
    // written again.
    QHash<QByteArray, QByteArray> styleByDefinition;
    int styleCount = 0;
    // Fast compression for the bulk text; the small entries use level 6.
    Deflater body{1};
    QByteArray bodyDeflated; // the compressed text not yet in the temporary file
    std::unique_ptr<QTemporaryFile> spill;

    // Compressed text beyond a little goes to the temporary file.
    void addText(const QByteArray &text, int flush)
    {
        body.add(text, flush, bodyDeflated);
        // Compressed bytes build up in memory until they reach 1 MiB (1<<20). They then move to
        // the temporary file, which is created on the first spill in the system's temp directory.
        if (bodyDeflated.size() < (1 << 20))
            return;
        if (!spill) {
            spill = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("somrat-odt-XXXXXX")));
            // The temporary file is a file written like the report itself: a full disk is told so.
            if (!spill->open())
                throw OutputError(QString(), spill->errorString());
        }
        if (spill->write(bodyDeflated) != bodyDeflated.size())
            throw OutputError(QString(), spill->errorString());
        bodyDeflated.clear();
    }
    struct Extra {
        QByteArray name, data, manifestLine;
    };
    std::vector<Extra> extras; // other files of the pieces (pictures), by name, first wins
    bool any = false;

    // Merges a piece's automatic styles and gives the new name of each of its style names.
    QHash<QByteArray, QByteArray> mergeStyles(const QByteArray &section)
    {
        static const QByteArray nameAttr = "style:name=\"";
        QHash<QByteArray, QByteArray> names;
        const std::vector<QByteArray> elements = topElements(section);
        // Styles that refer to other styles come after the ones they may refer to.
        for (int pass = 0; pass < 2; ++pass)
            for (const QByteArray &e : elements) {
                const qsizetype n = e.indexOf(nameAttr);
                const bool refers = e.indexOf("style-name=\"") >= 0;
                if (refers != (pass == 1))
                    continue;
                if (n < 0) {
                    if (pass == 0 && !refers)
                        styles += "    " + e + '\n'; // a style without a name: kept as it is
                    continue;
                }
                qsizetype valueEnd = 0;
                const QByteArray old = valueAt(e, n + nameAttr.size(), &valueEnd);
                const QByteArray definition = refers ? renameReferences(e, names) : e;
                const qsizetype start = n + nameAttr.size();
                const qsizetype end = start + (valueEnd - (n + nameAttr.size()));
                // The key is the definition with only its name's value removed, so two styles that
                // differ only in name compare equal.
                const QByteArray key = definition.left(start) + definition.mid(end);
                auto it = styleByDefinition.constFind(key);
                if (it == styleByDefinition.cend()) {
                    const QByteArray fresh = 'S' + QByteArray::number(++styleCount);
                    it = styleByDefinition.insert(key, fresh);
                    styles += "    " + definition.left(start) + fresh + definition.mid(end) + '\n';
                }
                names.insert(old, *it);
            }
        return names;
    }

    void addExtras(const QByteArray &zip)
    {
        // The archive's other files, from its central directory.
        const QByteArray manifest = zipEntry(zip, "META-INF/manifest.xml");
        // Reached only after zipEntry has found the manifest, which also means the end record
        // exists; a piece without META-INF/manifest.xml throws there.
        qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
        const quint32 count = le16(zip, eocd + 10);
        qsizetype at = le32(zip, eocd + 16);
        for (quint32 i = 0; i < count; ++i) {
            if (le32(zip, at) != 0x02014b50)
                throw brokenPiece("broken zip directory");
            const quint16 nameLen = le16(zip, at + 28);
            const QByteArray name = zip.mid(at + 46, nameLen);
            // Each directory record is 46 fixed bytes followed by its name, its extra field and
            // its comment, whose lengths are at +28, +30 and +32.
            at += 46 + nameLen + le16(zip, at + 30) + le16(zip, at + 32);
            // The mimetype, the text and the manifest are written by finish itself; folders carry
            // no data.
            if (name == "mimetype" || name == "content.xml" || name.startsWith("META-INF/") || name.endsWith('/'))
                continue;
            bool known = false;
            for (const Extra &e : extras)
                known = known || e.name == name;
            // A file name already taken by an earlier piece keeps that piece's file.
            if (known)
                continue;
            QByteArray line;
            const qsizetype path = manifest.indexOf("manifest:full-path=\"" + name + '"');
            // The piece's own manifest element for the file is copied as written. A file the
            // piece's manifest does not list still goes into the zip but gets no manifest line.
            if (path >= 0) {
                const qsizetype s = manifest.lastIndexOf('<', path), e = manifest.indexOf('>', path);
                line = manifest.mid(s, e + 1 - s);
            }
            extras.push_back({name, zipEntry(zip, name), line});
        }
    }

    // The list of the document's files: the text and the pieces' other files.
    QByteArray manifest() const
    {
        // The root entry and content.xml are always listed; the files taken from the pieces
        // follow.
        QByteArray m = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                       "manifest:version=\"1.2\">\n"
                       " <manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument.text\" "
                       "manifest:full-path=\"/\"/>\n"
                       " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>\n";
        for (const auto &e : extras)
            if (!e.manifestLine.isEmpty())
                m += ' ' + e.manifestLine + '\n';
        m += "</manifest:manifest>\n";
        return m;
    }

    // The compressed text that went to the temporary file, copied to out; the file is let go.
    void copySpill(QIODevice &out, qint64 spilled)
    {
        if (!spill)
            return;
        if (!spill->seek(0))
            throw SomratError(QStringLiteral("не удалось прочитать временный файл (") + spill->errorString() +
                              QLatin1Char(')'));
        // Copies the spilled size measured by finish, in parts of 1 MiB; an empty read before that
        // size is reached is an error.
        for (qint64 left = spilled; left > 0;) {
            const QByteArray part = spill->read(std::min<qint64>(left, 1 << 20));
            if (part.isEmpty())
                throw SomratError(QStringLiteral("не удалось прочитать временный файл (") + spill->errorString() +
                                  QLatin1Char(')'));
            checkedWrite(out, part);
            left -= part.size();
        }
        // Dropping the file object removes the temporary file.
        spill.reset();
    }
};

TOdtAssembler::TOdtAssembler() : d(std::make_unique<Impl>()) {}

TOdtAssembler::~TOdtAssembler() = default;

QByteArray TOdtAssembler::zipEntry(const QByteArray &zip, const QByteArray &name)
{
    // The end-of-directory record is found by its signature, searching from the end. It gives the
    // entry count at +10 and the directory's offset at +16.
    const qsizetype eocd = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (eocd < 0)
        throw brokenPiece("not a zip archive");
    const quint32 count = le16(zip, eocd + 10);
    qsizetype at = le32(zip, eocd + 16);
    for (quint32 i = 0; i < count; ++i) {
        if (le32(zip, at) != 0x02014b50)
            throw brokenPiece("broken zip directory");
        const quint16 method = le16(zip, at + 10);
        const quint32 packed = le32(zip, at + 20), plain = le32(zip, at + 24);
        const quint16 nameLen = le16(zip, at + 28);
        // The offset of the entry's local header, where its data actually begins.
        const qsizetype local = le32(zip, at + 42);
        if (zip.mid(at + 46, nameLen) == name) {
            if (le32(zip, local) != 0x04034b50)
                throw brokenPiece("broken zip entry");
            // The data follows the 30-byte local header and that header's own name and extra
            // lengths, which may differ from the lengths in the directory.
            const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
            if (method == 0) {
                if (data + qsizetype(packed) > zip.size())
                    throw brokenPiece("zip archive cut short");
                return zip.mid(data, packed);
            }
            if (method == 8)
                return inflateRaw(zip, data, packed, plain);
            throw brokenPiece("unknown zip compression");
        }
        at += 46 + nameLen + le16(zip, at + 30) + le16(zip, at + 32);
    }
    // Any name not found throws here, whatever it was.
    throw brokenPiece("no content.xml");
}

void TOdtAssembler::addPiece(const QByteArray &odf,
                             const std::function<void(const QByteArray &text, const Write &write)> &edit)
{
    const QByteArray content = zipEntry(odf, "content.xml");
    // Only the first piece's prolog is kept, and it serves as the whole document's opening.
    if (!d->any) {
        const qsizetype root = content.indexOf("<office:document-content");
        const qsizetype gt = root < 0 ? -1 : content.indexOf('>', root);
        if (gt < 0)
            throw brokenPiece("no document element");
        d->prolog = content.left(gt + 1) + '\n';
        d->any = true;
    }
    // Styles are merged before the text is renamed, so the text's references get the new names.
    const auto names = d->mergeStyles(inner(content, "office:automatic-styles", false));
    const QByteArray text = renameReferences(inner(content, "office:text", true), names);
    // edit receives the renamed text and writes what it wants through write. Only what it writes
    // reaches the document, so writing nothing leaves the piece's text out.
    if (edit)
        edit(text, [this](const QByteArray &part) { d->addText(part, Z_NO_FLUSH); });
    else
        d->addText(text, Z_NO_FLUSH);
    // The piece's other files are taken after its text.
    d->addExtras(odf);
}

void TOdtAssembler::finish(QIODevice &out)
{
    // At least one piece must have been added, because the prolog comes from the first.
    if (!d->any)
        throw brokenPiece("empty document");
    // Closing the body stream may itself spill, so the spilled size is read only after this.
    d->addText(QByteArray("\n    </office:text>\n  </office:body>\n</office:document-content>\n"), Z_FINISH);
    const qint64 spilled = d->spill ? d->spill->size() : 0;
    // content.xml is the head (the styles, known only now) compressed on its own and ended on a byte
    // boundary, followed by the text compressed as it came: one valid deflate stream.
    Deflater head(1);
    QByteArray headDeflated;
    // Z_SYNC_FLUSH ends the head on a byte boundary without a final block, so the body's raw
    // deflate bytes can follow directly.
    head.add(d->prolog + "  <office:automatic-styles>\n" + d->styles +
                 "  </office:automatic-styles>\n  <office:body>\n    <office:text>",
             Z_SYNC_FLUSH, headDeflated);
    // crc32_combine joins the two CRCs, given the body's length, as if the plain bytes had been
    // checked in one run.
    const uLong crc = crc32_combine(head.crc, d->body.crc, z_off_t(d->body.plain));
    const quint64 plain = head.plain + d->body.plain;
    const quint64 packed = quint64(headDeflated.size()) + quint64(spilled) + quint64(d->bodyDeflated.size());
    if (plain > std::numeric_limits<quint32>::max() || packed > std::numeric_limits<quint32>::max())
        throw SomratError(QStringLiteral("отчет слишком велик для файла ODT (более 4 ГБ текста)"));

    ZipWriter zip(out);
    // The media type first and stored, as the format asks, so that a reader knows the file by it.
    zip.small("mimetype", "application/vnd.oasis.opendocument.text", false);
    zip.small("META-INF/manifest.xml", d->manifest(), true);
    // The packed size written here must equal what follows: the head, then the spilled part, then
    // the bytes still held in memory, in that order.
    zip.header("content.xml", 8, quint32(crc), quint32(packed), quint32(plain));
    checkedWrite(out, headDeflated);
    d->copySpill(out, spilled);
    checkedWrite(out, d->bodyDeflated);
    // Each collected file is compressed again whatever its method was in the piece.
    for (const auto &e : d->extras)
        zip.small(e.name, e.data, true);
    zip.finish();
}
