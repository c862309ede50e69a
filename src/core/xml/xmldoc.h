#pragma once

// xml/: reading, checking against the schema and writing XML documents, over libxml2.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include "app/boundedfile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>

#include <functional>
#include <memory>
#include <optional>

// A thin RAII layer over libxml2: documents in any declared encoding (Windows-1251 included),
// XPath, schema validation, and the DOM helpers the readers need. libxml2 never prints to
// stderr through this layer: its messages are collected and handed back with line and column.
namespace Xml {

// The parser options of every document the program reads: no entity substitution, no DTD loaded,
// nothing from the network, no XInclude. The files are plain data; besides, a document that
// declares entities is refused outright (an entity can stand for another file, and a few
// kilobytes of nested entities for gigabytes of text), and so is an xi:include element.
constexpr int kSafeParseOptions = XML_PARSE_NONET;

// The longest single value (an element's text, an attribute) a document may hold, in characters:
// the bounds of every reader of outside files (see BoundedFile). A longer one is refused with its
// element named, never stored.
constexpr int kValueLimit = BoundedFile::kValueLimit;
constexpr int kListValueLimit = BoundedFile::kListValueLimit;

// The most attributes (namespace declarations counted) one element may have. The elements of the
// files the program reads have a dozen at most; tens of thousands make the parser's work grow with
// their square (minutes for a file of a few hundred kilobytes), so such an element is refused as
// soon as its start tag is read.
constexpr int kAttributeLimit = 100;

// One parser or validator message. line and column count from 1; 0 when unknown.
struct Message {
    QString text;
    int line = 0;
    int column = 0;

    // The text followed by " (строка L, позиция C)" when the place is known.
    QString toString() const;
};

QString messagesText(const QList<Message> &messages);

class Document {
public:
    Document();
    ~Document();
    Document(Document &&other) noexcept;
    Document &operator=(Document &&other) noexcept;
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // Reads and parses a file. False for a missing or unreadable file, for anything but a regular
    // file of at most maxBytes, for a file that is not well-formed, that declares entities, holds
    // an xi:include or a value longer than valueLimit(); errors() then says why in Russian.
    bool load(const QString &path, qint64 maxBytes = BoundedFile::kIsFileLimit);
    bool loadFromMemory(const QByteArray &bytes, const QString &name = QString());

    void setValueLimit(int characters) { fValueLimit = characters; }
    int valueLimit() const { return fValueLimit; }

    // Like load, but throws SomratError with the reason and the place instead of returning false.
    static Document open(const QString &path);

    bool isNull() const { return fDoc == nullptr; }
    xmlDocPtr doc() const { return fDoc.get(); }
    xmlNodePtr root() const;
    const QString &fileName() const { return fName; }
    const QList<Message> &errors() const { return fErrors; }
    // The bytes the document was parsed from; validation reads them again to report columns.
    const QByteArray &source() const { return fSource; }

    // Binds a prefix for XPath expressions (needed for documents with namespaces).
    void registerNamespace(const QString &prefix, const QString &uri);
    // Nodes of an XPath expression in document order, relative to context (the document when
    // null). Throws SomratError for an expression libxml2 cannot evaluate.
    QList<xmlNodePtr> select(const QString &xpath, xmlNodePtr context = nullptr) const;
    xmlNodePtr selectFirst(const QString &xpath, xmlNodePtr context = nullptr) const;

    // Every element with this tag name (qualified name as written, "*" for all) below from
    // (the whole document when null), at any depth, in document order.
    QList<xmlNodePtr> elementsByTagName(const QString &tagName, xmlNodePtr from = nullptr) const;

private:
    struct DocFree {
        void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
    };
    struct XPathFree {
        void operator()(xmlXPathContextPtr c) const { xmlXPathFreeContext(c); }
    };
    xmlXPathContextPtr xpathContext() const;

    std::unique_ptr<xmlDoc, DocFree> fDoc;
    mutable std::unique_ptr<xmlXPathContext, XPathFree> fXPath;
    QList<std::pair<QByteArray, QByteArray>> fNamespaces;
    QList<Message> fErrors;
    QByteArray fSource;
    QString fName;
    int fValueLimit = kValueLimit;
};

class Schema {
public:
    Schema();
    ~Schema();
    Schema(Schema &&other) noexcept;
    Schema &operator=(Schema &&other) noexcept;
    Schema(const Schema &) = delete;
    Schema &operator=(const Schema &) = delete;

    // Reads and compiles an XSD file. False with errors() for a missing, unreadable or broken schema.
    bool load(const QString &path);
    bool isNull() const { return fSchema == nullptr; }
    const QList<Message> &errors() const { return fErrors; }

    // The messages of validating the document; empty when it is valid. A document parsed from
    // bytes is validated from those bytes again, so that messages carry the column as well.
    QList<Message> validate(const Document &document) const;
    // Parses and validates a file; parse errors (a missing file included) come first.
    QList<Message> validateFile(const QString &path) const;
    xmlSchemaPtr get() const { return fSchema.get(); }

private:
    struct SchemaFree {
        void operator()(xmlSchemaPtr s) const { xmlSchemaFree(s); }
    };
    std::unique_ptr<xmlSchema, SchemaFree> fSchema;
    QList<Message> fErrors;
};

// Reads a whole file into memory. False with a message: a missing file, a folder, a device or a
// pipe, a file over maxBytes, an unreadable one.
bool readFile(const QString &path, QByteArray &bytes, QList<Message> &errors,
              qint64 maxBytes = BoundedFile::kIsFileLimit);

// The qualified name of the root element of a file. The whole file is parsed as a stream (little
// memory, no tree); empty with the reason in error when the file is missing, unreadable or empty,
// or is not well-formed.
QString rootElementName(const QString &path, QString &error);

// The start tag of a file's root element: its qualified name and the namespace URI it declares as
// default (empty when none). Only the beginning of the file is read, up to that tag; nothing for
// a file that cannot be read or does not begin as XML.
struct RootStart {
    QString name;
    QString defaultNamespace;
};
std::optional<RootStart> readRootStart(const QString &path);

// Receives the events of a document read as a stream, without building a tree: big files are read
// in one pass and little memory. Names are local names in UTF-8; text arrives in pieces, entities
// resolved. An exception thrown by a handler ends the events; readStream rethrows it.
class StreamHandler {
public:
    class Attributes {
    public:
        Attributes(const xmlChar **attrs, int count) : fAttrs(attrs), fCount(count) {}
        // The value of an attribute without a namespace, nothing when the element lacks it.
        std::optional<QString> value(const char *name) const;
        QString text(const char *name) const { return value(name).value_or(QString()); }
        // The first attribute with this local name, whatever its namespace (r:id).
        std::optional<QString> anyValue(const char *name) const;

    private:
        std::optional<QString> find(const char *name, bool anyPrefix) const;

        const xmlChar **fAttrs; // five pointers per attribute, as libxml2 hands them over
        int fCount;
    };

    virtual ~StreamHandler() = default;
    virtual void startElement(const char *name, const Attributes &attributes) = 0;
    virtual void endElement(const char *name) = 0;
    virtual void characters(const char *text, int length) = 0;
};

// Streams the bytes (a file read with readFile; name is used in messages) to the handler and,
// when a schema is given, validates them on the way. Returns the parser's and the validator's
// messages in order, each with line and column; empty when the document is well-formed and valid.
// The document is read with the safe options above: a document declaring entities, an xi:include
// and a value longer than valueLimit characters are refused (the reading stops there, so a huge
// value costs no more than the bytes up to the limit).
// progress, when given, hears how many bytes of how many have been read, piece by piece.
QList<Message> readStream(const QByteArray &bytes, const QString &name, StreamHandler &handler,
                          const Schema *schema = nullptr,
                          const std::function<void(qint64 done, qint64 total)> &progress = {},
                          int valueLimit = kValueLimit);
// The same from a device read piece by piece (a file of any size is never held whole); total in
// progress is the device's size().
QList<Message> readStream(QIODevice &device, const QString &name, StreamHandler &handler,
                          const Schema *schema = nullptr,
                          const std::function<void(qint64 done, qint64 total)> &progress = {},
                          int valueLimit = kValueLimit);

// The same for a document whose bytes come piece by piece: pull fills the buffer with up to len
// bytes and returns how many (0 at the end, -1 on a failure). No schema.
QList<Message> readStream(const std::function<int(char *buffer, int len)> &pull, const QString &name,
                          StreamHandler &handler, int valueLimit = kValueLimit);

// Receives the elements of a document read by readSubtrees: a tree of the elements the handler asks
// to keep, one at a time, never of the whole document.
class SubtreeHandler {
public:
    virtual ~SubtreeHandler() = default;
    // The root element once its start tag is read: its name, namespace declarations and attributes,
    // nothing below it yet. It lives until the reading ends.
    virtual void rootStarted(const xmlNode *root) = 0;
    // Asked for every element below the root and outside the kept ones once its start tag is read
    // (its ancestors are there, their other content is not): true keeps it whole.
    virtual bool keep(const xmlNode *element) = 0;
    // A kept element with everything it holds, its ancestors above it; freed when this returns.
    virtual void kept(const xmlNode *element) = 0;
};

// The bounds of one kept element: the elements within it and the bytes of its text.
constexpr qint64 kKeptElementLimit = 100000;
constexpr qint64 kKeptTextLimit = 16 * BoundedFile::kMiB;

// Reads a file of at most maxBytes as a stream with the safe options and the limits of readStream,
// handing the handler the root and every element it keeps, as a tree: the memory taken is that of
// the largest kept element, whatever the size of the file. Everything else (text outside the kept
// elements, comments, processing instructions) is dropped as it is read. A kept element of more than
// kKeptElementLimit elements or kKeptTextLimit bytes of text is refused. Returns the messages of the
// reading, empty for a well-formed document; an exception thrown by the handler ends the reading and
// is rethrown.
QList<Message> readSubtrees(const QString &path, qint64 maxBytes, SubtreeHandler &handler,
                            int valueLimit = kValueLimit);

// Text content of a node (an element's text with its descendants', an attribute's value);
// empty for no node.
QString NodeText(const xmlNode *node);

// Qualified name as written (prefix:name) and the local name.
QString nodeName(const xmlNode *node);
QString localName(const xmlNode *node);

// An attribute without a namespace: its value, or nothing when the element lacks it.
std::optional<QString> attribute(const xmlNode *element, const QString &name);
// The attribute's value, empty when absent.
QString attributeText(const xmlNode *element, const QString &name);

// Child elements with this local name (all child elements for an empty name), in order.
QList<xmlNodePtr> childElements(const xmlNode *node, const QString &name = QString());
xmlNodePtr firstChildElement(const xmlNode *node, const QString &name = QString());

// Hands every node below start (not start itself) to visit, depth first in document order, going
// down into elements only; visit returns false to stop the walk. No recursion: a list can be deep
// enough and large enough to exhaust the stack.
template <class Visit> void walkBelow(const xmlNode *start, Visit &&visit)
{
    xmlNode *n = start->children;
    while (n) {
        if (!visit(n))
            return;
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n && !n->next) {
            n = n->parent;
            if (n == start)
                n = nullptr;
        }
        if (n)
            n = n->next;
    }
}

} // namespace Xml
