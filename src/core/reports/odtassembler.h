#pragma once

// Builds one ODT file out of many small word-processor documents written one after another, so that
// a report of any length is never one document in memory.
//
// Each piece is an ODF text file as QTextDocumentWriter makes it (a zip holding content.xml). The
// assembler keeps the pieces' text, one after another, compressed as it comes; their automatic
// styles are merged (styles that say the same are kept once, under names of the assembler's own).
// finish() writes the whole file: mimetype, manifest and content.xml.
//
// Failures (a piece that is not such a file, a write error) throw SomratError.

#include <QByteArray>
#include <QHash>

#include <memory>

class QIODevice;

class TOdtAssembler {
public:
    TOdtAssembler();
    ~TOdtAssembler();
    TOdtAssembler(const TOdtAssembler &) = delete;
    TOdtAssembler &operator=(const TOdtAssembler &) = delete;

    void addPiece(const QByteArray &odf);
    void finish(QIODevice &out);

    // The uncompressed content of one file of a zip archive (stored or deflated); throws when the
    // archive is broken or does not hold it.
    static QByteArray zipEntry(const QByteArray &zip, const QByteArray &name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
