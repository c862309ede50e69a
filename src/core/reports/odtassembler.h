#pragma once

// Builds one ODT file out of many small word-processor documents written one after another, so that
// a report of any length is never one document in memory.
//
// Each piece is an ODF text file as QTextDocumentWriter makes it (a zip holding content.xml). The
// assembler compresses the pieces' text as it comes into a temporary file, one after another;
// their automatic styles are merged (styles that say the same are kept once, under names of the
// assembler's own). finish() writes the whole file: mimetype, manifest and content.xml.
//
// Failures (a piece that is not such a file, a write error) throw SomratError.

#include <QByteArray>
#include <QHash>

#include <functional>
#include <memory>

class QIODevice;

class TOdtAssembler {
public:
    TOdtAssembler();
    ~TOdtAssembler();
    TOdtAssembler(const TOdtAssembler &) = delete;
    TOdtAssembler &operator=(const TOdtAssembler &) = delete;

    // edit, when given, gets the piece's text (with the assembler's style names) and writes what
    // goes into the document in its place, in as many parts as it likes.
    using Write = std::function<void(const QByteArray &)>;
    void addPiece(const QByteArray &odf, const std::function<void(const QByteArray &text, const Write &write)> &edit = {});
    void finish(QIODevice &out);

    // The uncompressed content of one file of a zip archive (stored or deflated); throws when the
    // archive is broken or does not hold it.
    static QByteArray zipEntry(const QByteArray &zip, const QByteArray &name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
