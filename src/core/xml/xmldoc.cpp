#include "xml/xmldoc.h"

#include "app/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

namespace Xml {

namespace {

void initLibrary()
{
    static const bool done = [] {
        xmlInitParser();
        return true;
    }();
    (void)done;
}

void ignoreGeneric(void *, const char *, ...) {}

// Collects libxml2's messages for the lifetime of one operation instead of letting it print
// them. The handlers are per thread in libxml2; the previous ones are put back afterwards.
class ErrorCapture {
public:
    ErrorCapture()
        : fPrevStructured(xmlStructuredError), fPrevStructuredCtx(xmlStructuredErrorContext),
          fPrevGeneric(xmlGenericError), fPrevGenericCtx(xmlGenericErrorContext)
    {
        initLibrary();
        xmlSetStructuredErrorFunc(this, &ErrorCapture::handler);
        xmlSetGenericErrorFunc(this, &ignoreGeneric);
    }
    ~ErrorCapture()
    {
        xmlSetStructuredErrorFunc(fPrevStructuredCtx, fPrevStructured);
        xmlSetGenericErrorFunc(fPrevGenericCtx, fPrevGeneric);
    }
    ErrorCapture(const ErrorCapture &) = delete;
    ErrorCapture &operator=(const ErrorCapture &) = delete;

#if LIBXML_VERSION >= 21200
    static void handler(void *ctx, const xmlError *error)
#else
    static void handler(void *ctx, xmlErrorPtr error)
#endif
    {
        if (ctx && error)
            static_cast<ErrorCapture *>(ctx)->add(*error);
    }

    void add(const xmlError &error)
    {
        if (error.level < XML_ERR_ERROR)
            return;
        // A namespace URI with Cyrillic letters (as the fund writes them) is "not a valid URI"
        // to libxml2; the document is still complete, so this one does not count.
        if (error.domain == XML_FROM_NAMESPACE && error.code == XML_WAR_NS_URI)
            return;
        Message m;
        m.text = QString::fromUtf8(error.message ? error.message : "").trimmed();
        if (m.text.isEmpty())
            m.text = QStringLiteral("Ошибка разбора xml (код %1)").arg(error.code);
        m.line = error.line > 0 ? error.line : 0;
        m.column = error.int2 > 0 ? error.int2 : 0;
        messages.append(m);
    }

    QList<Message> messages;

private:
    xmlStructuredErrorFunc fPrevStructured;
    void *fPrevStructuredCtx;
    xmlGenericErrorFunc fPrevGeneric;
    void *fPrevGenericCtx;
};

} // namespace

bool readFile(const QString &path, QByteArray &bytes, QList<Message> &errors)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        errors.append({QStringLiteral("Файл не найден: ") + shown, 0, 0});
        return false;
    }
    if (info.isDir()) {
        errors.append({QStringLiteral("Вместо файла указана папка: ") + shown, 0, 0});
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        errors.append({QStringLiteral("Не удается прочитать файл ") + shown, 0, 0});
        return false;
    }
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        errors.append({QStringLiteral("Не удается прочитать файл ") + shown, 0, 0});
        return false;
    }
    return true;
}

namespace {

bool nameEquals(const xmlChar *a, const QByteArray &b)
{
    return a && std::strcmp(reinterpret_cast<const char *>(a), b.constData()) == 0;
}

const xmlChar *xmlText(const QByteArray &b)
{
    return reinterpret_cast<const xmlChar *>(b.constData());
}

QString fromXml(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

} // namespace

QString Message::toString() const
{
    if (line <= 0)
        return text;
    QString place = QStringLiteral(" (строка %1").arg(line);
    if (column > 0)
        place += QStringLiteral(", позиция %1").arg(column);
    return text + place + QLatin1Char(')');
}

QString messagesText(const QList<Message> &messages)
{
    QStringList lines;
    for (const Message &m : messages)
        lines.append(m.toString());
    return lines.join(QLatin1Char('\n'));
}

// ---------------------------------------------------------------------------------------------

Document::Document() = default;
Document::~Document()
{
    fXPath.reset(); // the context refers to the document
    fDoc.reset();
}
Document::Document(Document &&other) noexcept = default;

Document &Document::operator=(Document &&other) noexcept
{
    if (this != &other) {
        fXPath.reset();
        fDoc = std::move(other.fDoc);
        fXPath = std::move(other.fXPath);
        fNamespaces = std::move(other.fNamespaces);
        fErrors = std::move(other.fErrors);
        fSource = std::move(other.fSource);
        fName = std::move(other.fName);
    }
    return *this;
}

bool Document::load(const QString &path)
{
    QByteArray bytes;
    QList<Message> errors;
    if (!readFile(path, bytes, errors)) {
        fXPath.reset();
        fDoc.reset();
        fSource.clear();
        fName = path;
        fErrors = errors;
        return false;
    }
    return loadFromMemory(bytes, path);
}

bool Document::loadFromMemory(const QByteArray &bytes, const QString &name)
{
    fXPath.reset();
    fDoc.reset();
    fErrors.clear();
    fName = name;
    fSource = bytes;
    if (bytes.isEmpty()) {
        fErrors.append({QStringLiteral("Файл пуст: ") + QDir::toNativeSeparators(name), 0, 0});
        return false;
    }

    ErrorCapture capture;
    const QByteArray url = name.toUtf8();
    // No network, no external DTD: the files are plain data.
    xmlDocPtr d = xmlReadMemory(bytes.constData(), int(bytes.size()), url.isEmpty() ? nullptr : url.constData(),
                                nullptr, XML_PARSE_NONET);
    fErrors = capture.messages;
    if (d && fErrors.isEmpty()) {
        fDoc.reset(d);
        return true;
    }
    if (d)
        xmlFreeDoc(d);
    if (fErrors.isEmpty())
        fErrors.append({QStringLiteral("Не удается разобрать xml-файл ") + QDir::toNativeSeparators(name), 0, 0});
    fSource.clear();
    return false;
}

Document Document::open(const QString &path)
{
    Document d;
    if (!d.load(path)) {
        const Message &m = d.errors().constFirst();
        if (m.line > 0)
            throw SomratError(QStringLiteral("Ошибка в файле ") + QDir::toNativeSeparators(path) +
                              QStringLiteral(": ") + m.toString());
        throw SomratError(m.text);
    }
    return d;
}

xmlNodePtr Document::root() const
{
    return fDoc ? xmlDocGetRootElement(fDoc.get()) : nullptr;
}

void Document::registerNamespace(const QString &prefix, const QString &uri)
{
    fNamespaces.append({prefix.toUtf8(), uri.toUtf8()});
    if (fXPath)
        xmlXPathRegisterNs(fXPath.get(), xmlText(fNamespaces.last().first), xmlText(fNamespaces.last().second));
}

xmlXPathContextPtr Document::xpathContext() const
{
    if (!fXPath && fDoc) {
        fXPath.reset(xmlXPathNewContext(fDoc.get()));
        for (const auto &ns : fNamespaces)
            xmlXPathRegisterNs(fXPath.get(), xmlText(ns.first), xmlText(ns.second));
    }
    return fXPath.get();
}

QList<xmlNodePtr> Document::select(const QString &xpath, xmlNodePtr context) const
{
    QList<xmlNodePtr> result;
    xmlXPathContextPtr ctx = xpathContext();
    if (!ctx)
        return result;
    ErrorCapture capture;
    ctx->node = context ? context : reinterpret_cast<xmlNodePtr>(fDoc.get());
    const QByteArray expr = xpath.toUtf8();
    xmlXPathObjectPtr obj = xmlXPathEvalExpression(xmlText(expr), ctx);
    if (!obj)
        throw SomratError(
            QStringLiteral("Неверное выражение XPath: ") + xpath +
            (capture.messages.isEmpty() ? QString() : QStringLiteral(" (") + capture.messages.first().text + ')'));
    if (obj->type == XPATH_NODESET && obj->nodesetval) {
        result.reserve(obj->nodesetval->nodeNr);
        for (int i = 0; i < obj->nodesetval->nodeNr; ++i)
            result.append(obj->nodesetval->nodeTab[i]);
    }
    xmlXPathFreeObject(obj);
    return result;
}

xmlNodePtr Document::selectFirst(const QString &xpath, xmlNodePtr context) const
{
    const QList<xmlNodePtr> nodes = select(xpath, context);
    return nodes.isEmpty() ? nullptr : nodes.first();
}

QList<xmlNodePtr> Document::elementsByTagName(const QString &tagName, xmlNodePtr from) const
{
    QList<xmlNodePtr> result;
    if (!fDoc)
        return result;
    const bool all = tagName == QLatin1String("*");
    QByteArray prefix, local = tagName.toUtf8();
    if (const int colon = local.indexOf(':'); colon >= 0) {
        prefix = local.left(colon);
        local = local.mid(colon + 1);
    }
    auto matches = [&](xmlNodePtr n) {
        if (all)
            return true;
        if (!nameEquals(n->name, local))
            return false;
        const xmlChar *p = n->ns ? n->ns->prefix : nullptr;
        return prefix.isEmpty() ? p == nullptr : nameEquals(p, prefix);
    };

    // Depth-first walk without recursion: lists can be deep enough and large enough.
    xmlNodePtr start = from ? from : reinterpret_cast<xmlNodePtr>(fDoc.get());
    xmlNodePtr n = start->children;
    while (n) {
        if (n->type == XML_ELEMENT_NODE) {
            if (matches(n))
                result.append(n);
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        while (n && !n->next) {
            n = n->parent;
            if (n == start)
                n = nullptr;
        }
        if (n)
            n = n->next;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------

Schema::Schema() = default;
Schema::~Schema() = default;
Schema::Schema(Schema &&other) noexcept = default;
Schema &Schema::operator=(Schema &&other) noexcept = default;

bool Schema::load(const QString &path)
{
    fSchema.reset();
    fErrors.clear();
    QByteArray bytes;
    if (!readFile(path, bytes, fErrors))
        return false;

    ErrorCapture capture;
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewMemParserCtxt(bytes.constData(), int(bytes.size()));
    if (pc) {
        xmlSchemaSetParserStructuredErrors(pc, &ErrorCapture::handler, &capture);
        fSchema.reset(xmlSchemaParse(pc));
        xmlSchemaFreeParserCtxt(pc);
    }
    fErrors = capture.messages;
    if (fSchema && fErrors.isEmpty())
        return true;
    fSchema.reset();
    if (fErrors.isEmpty())
        fErrors.append({QStringLiteral("Не удается загрузить схему данных ") + QDir::toNativeSeparators(path), 0, 0});
    return false;
}

QList<Message> Schema::validate(const Document &document) const
{
    if (!fSchema)
        return {{QStringLiteral("Схема данных не загружена"), 0, 0}};
    if (document.isNull())
        return document.errors();

    ErrorCapture capture;
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(fSchema.get());
    if (!vc)
        return {{QStringLiteral("Не удается создать проверку по схеме данных"), 0, 0}};
    xmlSchemaSetValidStructuredErrors(vc, &ErrorCapture::handler, &capture);
    int rc = 0;
    const QByteArray &src = document.source();
    if (!src.isEmpty()) {
        // Streaming over the source bytes: libxml2 then knows the column, not only the line.
        xmlParserInputBufferPtr in =
            xmlParserInputBufferCreateMem(src.constData(), int(src.size()), XML_CHAR_ENCODING_NONE);
        rc = in ? xmlSchemaValidateStream(vc, in, XML_CHAR_ENCODING_NONE, nullptr, nullptr) : -1;
    } else {
        rc = xmlSchemaValidateDoc(vc, document.doc());
    }
    xmlSchemaFreeValidCtxt(vc);
    QList<Message> result = capture.messages;
    if (rc != 0 && result.isEmpty())
        result.append({QStringLiteral("Документ не соответствует схеме данных"), 0, 0});
    return result;
}

QList<Message> Schema::validateFile(const QString &path) const
{
    Document d;
    if (!d.load(path))
        return d.errors();
    return validate(d);
}

// ---------------------------------------------------------------------------------------------

QString NodeText(const xmlNode *node)
{
    if (!node)
        return QString();
    xmlChar *content = xmlNodeGetContent(node);
    const QString text = fromXml(content);
    xmlFree(content);
    return text;
}

QString localName(const xmlNode *node)
{
    return node ? fromXml(node->name) : QString();
}

QString nodeName(const xmlNode *node)
{
    if (!node)
        return QString();
    if (node->ns && node->ns->prefix && (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE))
        return fromXml(node->ns->prefix) + QLatin1Char(':') + fromXml(node->name);
    return fromXml(node->name);
}

std::optional<QString> attribute(const xmlNode *element, const QString &name)
{
    if (!element || element->type != XML_ELEMENT_NODE)
        return std::nullopt;
    const QByteArray n = name.toUtf8();
    xmlAttrPtr a = xmlHasNsProp(element, xmlText(n), nullptr);
    if (!a)
        return std::nullopt;
    return NodeText(reinterpret_cast<const xmlNode *>(a));
}

QString attributeText(const xmlNode *element, const QString &name)
{
    return attribute(element, name).value_or(QString());
}

QList<xmlNodePtr> childElements(const xmlNode *node, const QString &name)
{
    QList<xmlNodePtr> result;
    if (!node)
        return result;
    const QByteArray n = name.toUtf8();
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (n.isEmpty() || nameEquals(c->name, n)))
            result.append(c);
    return result;
}

xmlNodePtr firstChildElement(const xmlNode *node, const QString &name)
{
    if (!node)
        return nullptr;
    const QByteArray n = name.toUtf8();
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (n.isEmpty() || nameEquals(c->name, n)))
            return c;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

std::optional<QString> StreamHandler::Attributes::value(const char *name) const
{
    for (int i = 0; i < fCount; ++i) {
        const xmlChar **a = fAttrs + 5 * i;
        if (a[1] != nullptr || std::strcmp(reinterpret_cast<const char *>(a[0]), name) != 0)
            continue;
        const char *begin = reinterpret_cast<const char *>(a[3]);
        QString v = QString::fromUtf8(begin, qsizetype(reinterpret_cast<const char *>(a[4]) - begin));
        // Without entity substitution (which would also open external entities) the parser hands
        // an ampersand of an attribute value over as the reference "&#38;".
        if (v.contains(QLatin1Char('&')))
            v.replace(QStringLiteral("&#38;"), QStringLiteral("&"));
        return v;
    }
    return std::nullopt;
}

namespace {

struct StreamRun {
    StreamHandler &handler;
    std::exception_ptr failure;
};

void streamStart(void *ctx, const xmlChar *localname, const xmlChar *, const xmlChar *, int, const xmlChar **,
                 int nbAttributes, int, const xmlChar **attributes)
{
    auto *run = static_cast<StreamRun *>(ctx);
    if (run->failure)
        return;
    try {
        run->handler.startElement(reinterpret_cast<const char *>(localname),
                                  StreamHandler::Attributes(attributes, nbAttributes));
    } catch (...) {
        run->failure = std::current_exception();
    }
}

void streamEnd(void *ctx, const xmlChar *localname, const xmlChar *, const xmlChar *)
{
    auto *run = static_cast<StreamRun *>(ctx);
    if (run->failure)
        return;
    try {
        run->handler.endElement(reinterpret_cast<const char *>(localname));
    } catch (...) {
        run->failure = std::current_exception();
    }
}

void streamText(void *ctx, const xmlChar *text, int length)
{
    auto *run = static_cast<StreamRun *>(ctx);
    if (run->failure)
        return;
    try {
        run->handler.characters(reinterpret_cast<const char *>(text), length);
    } catch (...) {
        run->failure = std::current_exception();
    }
}

// A parser input that reads the caller's bytes piece by piece, as it would read a file: nothing is
// copied whole (a list file can be large), and the switch to the declared encoding works as for a
// file.
struct MemoryReader {
    const QByteArray *bytes;
    const std::function<void(qint64, qint64)> *progress;
    qsizetype offset = 0;
};

int memoryRead(void *context, char *buffer, int len)
{
    auto *r = static_cast<MemoryReader *>(context);
    const qsizetype n = std::min<qsizetype>(len, r->bytes->size() - r->offset);
    if (n > 0) {
        std::memcpy(buffer, r->bytes->constData() + r->offset, size_t(n));
        r->offset += n;
        if (*r->progress)
            (*r->progress)(r->offset, r->bytes->size());
    }
    return int(n);
}

int memoryClose(void *)
{
    return 0;
}

xmlParserInputBufferPtr inputOver(MemoryReader &reader)
{
    return xmlParserInputBufferCreateIO(&memoryRead, &memoryClose, &reader, XML_CHAR_ENCODING_NONE);
}

} // namespace

QList<Message> readStream(const QByteArray &bytes, const QString &name, StreamHandler &handler, const Schema *schema,
                          const std::function<void(qint64, qint64)> &progress)
{
    if (bytes.isEmpty())
        return {{QStringLiteral("Файл пуст: ") + QDir::toNativeSeparators(name), 0, 0}};
    if (bytes.size() > std::numeric_limits<int>::max())
        return {{QStringLiteral("Файл слишком велик: ") + QDir::toNativeSeparators(name), 0, 0}};

    ErrorCapture capture;
    StreamRun run{handler, {}};
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &streamStart;
    sax.endElementNs = &streamEnd;
    sax.characters = &streamText;
    sax.cdataBlock = &streamText;

    if (schema) {
        if (schema->isNull())
            return {{QStringLiteral("Схема данных не загружена"), 0, 0}};
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema->get());
        if (!vc)
            return {{QStringLiteral("Не удается создать проверку по схеме данных"), 0, 0}};
        xmlSchemaSetValidStructuredErrors(vc, &ErrorCapture::handler, &capture);
        MemoryReader reader{&bytes, &progress};
        xmlParserInputBufferPtr in = inputOver(reader);
        const int rc = in ? xmlSchemaValidateStream(vc, in, XML_CHAR_ENCODING_NONE, &sax, &run) : -1;
        xmlSchemaFreeValidCtxt(vc);
        if (rc != 0 && capture.messages.isEmpty())
            capture.messages.append({QStringLiteral("Документ не соответствует схеме данных"), 0, 0});
    } else {
        xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
        if (!ctxt)
            return {{QStringLiteral("Не удается создать средство чтения xml"), 0, 0}};
        xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
        xmlSAXHandlerPtr ownSax = ctxt->sax;
        ctxt->sax = &sax;
        ctxt->userData = &run;
        MemoryReader reader{&bytes, &progress};
        xmlParserInputBufferPtr in = inputOver(reader);
        xmlParserInputPtr input = in ? xmlNewIOInputStream(ctxt, in, XML_CHAR_ENCODING_NONE) : nullptr;
        if (input) {
            const QByteArray url = name.toUtf8();
            if (!url.isEmpty())
                input->filename = reinterpret_cast<const char *>(xmlStrdup(xmlText(url)));
            inputPush(ctxt, input);
            xmlParseDocument(ctxt);
            if (!ctxt->wellFormed && capture.messages.isEmpty())
                capture.messages.append(
                    {QStringLiteral("Не удается разобрать xml-файл ") + QDir::toNativeSeparators(name), 0, 0});
        } else {
            if (in)
                xmlFreeParserInputBuffer(in);
            capture.messages.append(
                {QStringLiteral("Не удается прочитать xml-файл ") + QDir::toNativeSeparators(name), 0, 0});
        }
        ctxt->sax = ownSax;
        xmlFreeParserCtxt(ctxt);
    }
    if (run.failure)
        std::rethrow_exception(run.failure);
    return capture.messages;
}

namespace {
struct RootStartRun {
    std::optional<RootStart> root;
    xmlParserCtxtPtr ctxt = nullptr;
};

void rootStartElement(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *, int nbNamespaces,
                      const xmlChar **namespaces, int, int, const xmlChar **)
{
    auto *run = static_cast<RootStartRun *>(ctx);
    if (run->root)
        return;
    RootStart r;
    r.name = prefix ? fromXml(prefix) + QLatin1Char(':') + fromXml(localname) : fromXml(localname);
    // Declarations come in pairs: prefix (null for the default namespace), URI.
    for (int i = 0; i < nbNamespaces; ++i)
        if (!namespaces[2 * i])
            r.defaultNamespace = namespaces[2 * i + 1] ? fromXml(namespaces[2 * i + 1]) : QString();
    run->root = r;
    xmlStopParser(run->ctxt);
}
} // namespace

std::optional<RootStart> readRootStart(const QString &path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    ErrorCapture capture;
    RootStartRun run;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &rootStartElement;
    char buf[4096];
    const qint64 first = f.read(buf, 4);
    run.ctxt = xmlCreatePushParserCtxt(&sax, &run, buf, int(std::max<qint64>(first, 0)), nullptr);
    if (!run.ctxt)
        return std::nullopt;
    xmlCtxtUseOptions(run.ctxt, XML_PARSE_NONET);
    // Piece by piece until the root's start tag has been seen: the rest of the file is not read.
    while (!run.root && capture.messages.isEmpty()) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0)
            break;
        xmlParseChunk(run.ctxt, buf, int(n), n == 0 ? 1 : 0);
        if (n == 0)
            break;
    }
    xmlFreeParserCtxt(run.ctxt);
    return run.root;
}

namespace {
void firstElement(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *, int, const xmlChar **,
                  int, int, const xmlChar **)
{
    auto *root = static_cast<QString *>(ctx);
    if (!root->isEmpty())
        return;
    *root = prefix ? fromXml(prefix) + QLatin1Char(':') + fromXml(localname) : fromXml(localname);
}
} // namespace

QString rootElementName(const QString &path, QString &error)
{
    error.clear();
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists()) {
        error = QStringLiteral("Файл не найден: ") + shown;
        return {};
    }
    if (info.isDir()) {
        error = QStringLiteral("Вместо файла указана папка: ") + shown;
        return {};
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Не удается прочитать файл ") + shown;
        return {};
    }
    if (f.size() == 0) {
        error = QStringLiteral("Файл пуст: ") + shown;
        return {};
    }

    // The whole file goes through the parser, so that a file broken further down is refused too, but
    // piece by piece and without building a tree: a list file can be large.
    ErrorCapture capture;
    QString root;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &firstElement;
    char buf[65536];
    const qint64 first = f.read(buf, 4);
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, &root, buf, int(std::max<qint64>(first, 0)), nullptr);
    if (!ctxt) {
        error = QStringLiteral("Не удается создать средство чтения xml");
        return {};
    }
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0) {
            error = QStringLiteral("Не удается прочитать файл ") + shown;
            break;
        }
        xmlParseChunk(ctxt, buf, int(n), n == 0 ? 1 : 0);
        if (n == 0 || !capture.messages.isEmpty())
            break;
    }
    const bool wellFormed = ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    if (!error.isEmpty())
        return {};
    if (!capture.messages.isEmpty() || !wellFormed || root.isEmpty()) {
        error = capture.messages.isEmpty() ? QStringLiteral("Не удается разобрать xml-файл ") + shown
                                           : messagesText(capture.messages);
        return {};
    }
    return root;
}

} // namespace Xml
