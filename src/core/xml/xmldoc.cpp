#include "xml/xmldoc.h"

#include "app/boundedfile.h"
#include "app/error.h"
#include "xml/attributescan.h"
#include "xml/parsemessages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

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

class ErrorCapture;
thread_local ErrorCapture *tCapture = nullptr;

// Collects libxml2's messages for the lifetime of one operation instead of letting it print
// them. The handlers are per thread in libxml2; the previous ones are put back afterwards.
class ErrorCapture {
public:
    ErrorCapture()
        : fPrevStructured(xmlStructuredError), fPrevStructuredCtx(xmlStructuredErrorContext),
          fPrevGeneric(xmlGenericError), fPrevGenericCtx(xmlGenericErrorContext), fPrevCapture(tCapture)
    {
        initLibrary();
        xmlSetStructuredErrorFunc(this, &ErrorCapture::handler);
        xmlSetGenericErrorFunc(this, &ignoreGeneric);
        tCapture = this;
    }
    ~ErrorCapture()
    {
        tCapture = fPrevCapture;
        xmlSetStructuredErrorFunc(fPrevStructuredCtx, fPrevStructured);
        xmlSetGenericErrorFunc(fPrevGenericCtx, fPrevGeneric);
    }

    // A document the program refuses to read on (an entity declaration, an over-long value): the
    // reason replaces whatever the parser says after being stopped.
    void refuse(const Message &reason)
    {
        if (!refused)
            refusal = reason;
        refused = true;
    }
    bool refused = false;
    Message refusal;

    // What to report: the refusal alone, or the parser's and the validator's messages.
    QList<Message> result() const { return refused ? QList<Message>{refusal} : messages; }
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
        if (refused)
            return;
        Message m;
        m.text = describeError(error);
        m.line = error.line > 0 ? error.line : 0;
        m.column = error.int2 > 0 ? error.int2 : 0;
        // The parser repeats some messages many times over (an entity loop, for one): each is
        // told once, at its first place.
        for (const Message &known : messages)
            if (known.text == m.text)
                return;
        messages.append(m);
    }

    QList<Message> messages;

private:
    xmlStructuredErrorFunc fPrevStructured;
    void *fPrevStructuredCtx;
    xmlGenericErrorFunc fPrevGeneric;
    void *fPrevGenericCtx;
    ErrorCapture *fPrevCapture;
};

bool isXInclude(const xmlChar *uri)
{
    return uri && (xmlStrEqual(uri, BAD_CAST "http://www.w3.org/2001/XInclude") ||
                   xmlStrEqual(uri, BAD_CAST "http://www.w3.org/2003/XInclude"));
}

Message entityRefusal(const xmlChar *name, int line)
{
    return {QStringLiteral("В файле объявлена сущность «%1» (<!ENTITY ...>): файлы с объявлениями сущностей не "
                           "читаются")
                .arg(QString::fromUtf8(reinterpret_cast<const char *>(name ? name : BAD_CAST ""))),
            line, 0};
}

Message referenceRefusal(const xmlChar *name, int line)
{
    return {QStringLiteral("Ссылка на необъявленную сущность «%1»")
                .arg(QString::fromUtf8(reinterpret_cast<const char *>(name ? name : BAD_CAST ""))),
            line, 0};
}

Message xincludeRefusal(int line)
{
    return {QStringLiteral("В файле есть включение другого файла (xi:include): такие файлы не читаются"), line, 0};
}

Message valueRefusal(const QString &element, const QString &attribute, int limit, int line)
{
    const QString what = attribute.isEmpty() ? QStringLiteral("элемента «%1»").arg(element)
                                             : QStringLiteral("атрибута «%1» элемента «%2»").arg(attribute, element);
    return {QStringLiteral("Значение %1 длиннее %2 символов: такой файл не читается").arg(what).arg(limit), line, 0};
}

Message attributesRefusal(const QString &element, int limit, int line)
{
    return {QStringLiteral("У элемента «%1» больше %2 атрибутов: такой файл не читается").arg(element).arg(limit), line,
            0};
}

// An element's attributes and namespace declarations over the limit: refused before anything
// makes a tree of them or looks them up.
bool tooManyAttributes(int namespaces, int attributes)
{
    return qint64(namespaces) + attributes > kAttributeLimit;
}

// The bytes of a document on their way to the parser, looked at for start tags of too many
// attributes (see AttributeScan). The bytes before a refused tag still go to the parser and the
// input ends there, so that what stands before it (the root's start tag, say) is read; the refusal
// is told to the capture once the parser is done (it then replaces what the parser says about the
// input cut short).
class InputScreen {
public:
    explicit InputScreen(ErrorCapture &capture) : fCapture(capture) {}

    // How many of the bytes may go on: all of them, or those before a refused start tag.
    qsizetype pass(const char *data, qsizetype size)
    {
        if (fFirst && size > 0) {
            fFirst = false;
            if (AttributeScan::isWideEncoding(data, size))
                fScan.disable();
        }
        const qint64 start = fPassed;
        fPassed += size;
        if (fScan.feed(data, size))
            return size;
        return qsizetype(std::clamp<qint64>(fScan.refusedAt() - start, 0, size));
    }
    // True once a start tag was refused: the input must end.
    bool ended() const { return fScan.refused(); }
    // Tells the refusal, if any, to the capture; true when there was one.
    bool tell()
    {
        if (!fScan.refused())
            return false;
        const QString name = fScan.element();
        fCapture.refuse(
            name.isEmpty()
                ? Message{QStringLiteral("У элемента больше %1 атрибутов: такой файл не читается").arg(kAttributeLimit),
                          fScan.line(), 0}
                : attributesRefusal(name, kAttributeLimit, fScan.line()));
        return true;
    }
    // The whole of the bytes: false, with the refusal told, when they hold a refused start tag.
    bool passWhole(const char *data, qsizetype size) { return pass(data, size) == size || !tell(); }

private:
    ErrorCapture &fCapture;
    AttributeScan fScan{kAttributeLimit};
    qint64 fPassed = 0;
    bool fFirst = true;
};

// A file written in UTF-16 (it begins with the byte order mark) whose declaration names another
// encoding: the parser would only say that it found a zero character.
std::optional<Message> utf16Mismatch(const QByteArray &bytes)
{
    const bool le = bytes.startsWith("\xFF\xFE"), be = bytes.startsWith("\xFE\xFF");
    if (!le && !be)
        return std::nullopt;
    const QByteArray head = bytes.mid(2, 400);
    QString text;
    for (qsizetype i = 0; i + 1 < head.size(); i += 2)
        text += QChar(le ? ushort(uchar(head[i]) | uchar(head[i + 1]) << 8)
                         : ushort(uchar(head[i]) << 8 | uchar(head[i + 1])));
    if (!text.startsWith(QLatin1String("<?xml")))
        return std::nullopt;
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']*)[\"']"));
    const auto m = re.match(text.left(text.indexOf(QLatin1String("?>")) + 1));
    if (!m.hasMatch())
        return std::nullopt;
    const QString declared = m.captured(1).trimmed();
    if (declared.startsWith(QLatin1String("UTF-16"), Qt::CaseInsensitive) ||
        declared.startsWith(QLatin1String("UTF16"), Qt::CaseInsensitive) ||
        declared.startsWith(QLatin1String("UCS-2"), Qt::CaseInsensitive))
        return std::nullopt;
    return Message{QStringLiteral("Файл записан в кодировке UTF-16, а в его заголовке указана кодировка «%1»: "
                                  "сохраните файл в той кодировке, что указана в заголовке")
                       .arg(declared),
                   1, 0};
}

// Characters of UTF-8 text, counted up to just past limit.
qsizetype utf8Length(const char *text, qsizetype bytes)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < bytes; ++i)
        if ((uchar(text[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Entity declarations stop a document read into a tree: an entity can stand for another file, and
// a few kilobytes of nested entities for gigabytes of text.
void domEntityDecl(void *ctx, const xmlChar *name, int, const xmlChar *, const xmlChar *, xmlChar *)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (tCapture)
        tCapture->refuse(entityRefusal(name, ctxt->input ? ctxt->input->line : 0));
    xmlStopParser(ctxt);
}

void domUnparsedEntityDecl(void *ctx, const xmlChar *name, const xmlChar *, const xmlChar *, const xmlChar *)
{
    domEntityDecl(ctx, name, 0, nullptr, nullptr, nullptr);
}

void domStartElement(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri, int nbNamespaces,
                     const xmlChar **namespaces, int nbAttributes, int nbDefaulted, const xmlChar **attributes)
{
    auto *ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (tooManyAttributes(nbNamespaces, nbAttributes)) {
        if (tCapture)
            tCapture->refuse(attributesRefusal(QString::fromUtf8(reinterpret_cast<const char *>(localname)),
                                               kAttributeLimit, ctxt->input ? ctxt->input->line : 0));
        xmlStopParser(ctxt);
        return;
    }
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted, attributes);
}

} // namespace

bool readFile(const QString &path, QByteArray &bytes, QList<Message> &errors, qint64 maxBytes)
{
    QString error;
    if (BoundedFile::read(path, maxBytes, bytes, error))
        return true;
    errors.append({error, 0, 0});
    return false;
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

namespace {
// Refuses a tree with an over-long value, an XInclude or an entity reference left unresolved.
void checkValues(xmlDocPtr d, ErrorCapture &c, int limit)
{
    auto tooLong = [limit](const xmlChar *text) {
        if (!text)
            return false;
        const qsizetype bytes = qsizetype(std::strlen(reinterpret_cast<const char *>(text)));
        return bytes > limit && utf8Length(reinterpret_cast<const char *>(text), bytes) > limit;
    };
    if (c.refused)
        return;
    walkBelow(reinterpret_cast<const xmlNode *>(d), [&](const xmlNode *n) {
        const int line = int(xmlGetLineNo(n));
        switch (n->type) {
        case XML_ELEMENT_NODE:
            if (n->ns && isXInclude(n->ns->href)) {
                c.refuse(xincludeRefusal(line));
                break;
            }
            for (const xmlAttr *a = n->properties; a; a = a->next)
                if (a->children && tooLong(a->children->content)) {
                    c.refuse(valueRefusal(nodeName(n), fromXml(a->name), limit, line));
                    break;
                }
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (tooLong(n->content))
                c.refuse(valueRefusal(nodeName(n->parent), QString(), limit, line));
            break;
        case XML_ENTITY_REF_NODE:
            // Left by a document that names an external DTD: the entity's text is unknown, and a
            // value read without it would be silently cut.
            c.refuse(referenceRefusal(n->name, line));
            break;
        default: break;
        }
        return !c.refused;
    });
}
} // namespace

bool Document::load(const QString &path, qint64 maxBytes)
{
    QByteArray bytes;
    QList<Message> errors;
    if (!readFile(path, bytes, errors, maxBytes)) {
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

    if (const auto mismatch = utf16Mismatch(bytes)) {
        fErrors.append(*mismatch);
        fSource.clear();
        return false;
    }
    ErrorCapture capture;
    if (!InputScreen(capture).passWhole(bytes.constData(), bytes.size())) {
        fErrors = capture.result();
        fSource.clear();
        return false;
    }
    const QByteArray url = name.toUtf8();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        fErrors.append({QStringLiteral("Не удается создать средство чтения xml"), 0, 0});
        fSource.clear();
        return false;
    }
    ctxt->sax->entityDecl = &domEntityDecl;
    ctxt->sax->unparsedEntityDecl = &domUnparsedEntityDecl;
    ctxt->sax->startElementNs = &domStartElement;
    xmlDocPtr d = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()),
                                    url.isEmpty() ? nullptr : url.constData(), nullptr, kSafeParseOptions);
    xmlFreeParserCtxt(ctxt);
    if (d && !capture.refused)
        checkValues(d, capture, fValueLimit);
    fErrors = capture.result();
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

    const xmlNode *start = from ? from : reinterpret_cast<const xmlNode *>(fDoc.get());
    walkBelow(start, [&](xmlNodePtr n) {
        if (n->type == XML_ELEMENT_NODE && matches(n))
            result.append(n);
        return true;
    });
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
    if (!readFile(path, bytes, fErrors, BoundedFile::kProgramFileLimit))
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
    return find(name, false);
}

std::optional<QString> StreamHandler::Attributes::anyValue(const char *name) const
{
    return find(name, true);
}

std::optional<QString> StreamHandler::Attributes::find(const char *name, bool anyPrefix) const
{
    for (int i = 0; i < fCount; ++i) {
        const xmlChar **a = fAttrs + 5 * i;
        if ((a[1] != nullptr && !anyPrefix) || std::strcmp(reinterpret_cast<const char *>(a[0]), name) != 0)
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

// One streamed reading. A refusal (an entity declaration, XInclude, an over-long value) stops the
// input: the reader hands the parser no more bytes, so nothing after the refused place is parsed,
// validated or handed over — and no value is ever gathered past the limit.
struct StreamRun {
    StreamHandler &handler;
    ErrorCapture &capture;
    int valueLimit;
    xmlParserCtxtPtr parser = nullptr; // when the parser is ours to stop
    std::exception_ptr failure;
    std::vector<const xmlChar *> names; // open elements, from the parser's dictionary
    qsizetype textLength = 0;           // characters of the current text run

    bool stopped() const { return failure || capture.refused; }
    int line() const { return parser && parser->input ? parser->input->line : 0; }
    void refuse(const Message &m)
    {
        capture.refuse(m);
        if (parser)
            xmlStopParser(parser);
    }
    QString currentName() const
    {
        return names.empty() ? QString() : fromXml(names.back());
    }
};

// Why a start tag is refused (an xi:include, too many attributes, an over-long attribute value);
// nothing when it is read.
std::optional<Message> startTagRefusal(const xmlChar *localname, const xmlChar *uri, int nbNamespaces, int nbAttributes,
                                       const xmlChar **attributes, int valueLimit, int line)
{
    if (isXInclude(uri))
        return xincludeRefusal(line);
    if (tooManyAttributes(nbNamespaces, nbAttributes))
        return attributesRefusal(fromXml(localname), kAttributeLimit, line);
    for (int i = 0; i < nbAttributes; ++i) {
        const xmlChar **a = attributes + 5 * i;
        const qsizetype bytes = a[4] - a[3];
        if (bytes > valueLimit && utf8Length(reinterpret_cast<const char *>(a[3]), bytes) > valueLimit)
            return valueRefusal(fromXml(localname), fromXml(a[0]), valueLimit, line);
    }
    return std::nullopt;
}

void streamStart(void *ctx, const xmlChar *localname, const xmlChar *, const xmlChar *uri, int nbNamespaces,
                 const xmlChar **, int nbAttributes, int, const xmlChar **attributes)
{
    auto *run = static_cast<StreamRun *>(ctx);
    if (run->stopped())
        return;
    if (const auto refusal =
            startTagRefusal(localname, uri, nbNamespaces, nbAttributes, attributes, run->valueLimit, run->line())) {
        run->refuse(*refusal);
        return;
    }
    run->names.push_back(localname);
    run->textLength = 0;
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
    if (run->stopped())
        return;
    if (!run->names.empty())
        run->names.pop_back();
    run->textLength = 0;
    try {
        run->handler.endElement(reinterpret_cast<const char *>(localname));
    } catch (...) {
        run->failure = std::current_exception();
    }
}

void streamText(void *ctx, const xmlChar *text, int length)
{
    auto *run = static_cast<StreamRun *>(ctx);
    if (run->stopped())
        return;
    // Counted as the text arrives: a value is refused as soon as it passes the limit, never
    // gathered whole (a validator gathering a value of megabytes slows down with its square).
    run->textLength += utf8Length(reinterpret_cast<const char *>(text), length);
    if (run->textLength > run->valueLimit) {
        run->refuse(valueRefusal(run->currentName(), QString(), run->valueLimit, run->line()));
        return;
    }
    try {
        run->handler.characters(reinterpret_cast<const char *>(text), length);
    } catch (...) {
        run->failure = std::current_exception();
    }
}

void streamEntityDecl(void *ctx, const xmlChar *name, int, const xmlChar *, const xmlChar *, xmlChar *)
{
    auto *run = static_cast<StreamRun *>(ctx);
    run->refuse(entityRefusal(name, run->line()));
}

void streamUnparsedEntityDecl(void *ctx, const xmlChar *name, const xmlChar *, const xmlChar *, const xmlChar *)
{
    streamEntityDecl(ctx, name, 0, nullptr, nullptr, nullptr);
}

// A reference to an entity the document does not declare (it names an external DTD, which is
// never read): its text is unknown, so the value would be read cut short.
void streamReference(void *ctx, const xmlChar *name)
{
    auto *run = static_cast<StreamRun *>(ctx);
    if (!run->stopped())
        run->refuse(referenceRefusal(name, run->line()));
}

// A parser input that reads the caller's device piece by piece, as it would read a file: nothing is
// held whole (a list file can be large), and the switch to the declared encoding works as for a
// file. The first bytes, read ahead to look at the start of the file, come first.
struct DeviceReader {
    QIODevice *device;
    QByteArray head;
    qint64 total;
    const std::function<void(qint64, qint64)> *progress;
    std::function<bool()> stopped; // a refusal or a failure of the reading
    InputScreen *screen = nullptr;
    qsizetype headPos = 0;
    qint64 done = 0;
};

int deviceRead(void *context, char *buffer, int len)
{
    auto *r = static_cast<DeviceReader *>(context);
    if ((r->stopped && r->stopped()) || (r->screen && r->screen->ended()))
        return -1; // ends the input: the parser gives up at once
    qint64 n = 0;
    if (r->headPos < r->head.size()) {
        n = std::min<qint64>(len, r->head.size() - r->headPos);
        std::memcpy(buffer, r->head.constData() + r->headPos, size_t(n));
        r->headPos += n;
    } else {
        n = r->device->read(buffer, len);
        if (n < 0)
            return -1;
    }
    if (n > 0) {
        if (r->screen) {
            n = r->screen->pass(buffer, qsizetype(n));
            if (n == 0 && r->screen->ended())
                return -1;
        }
        r->done += n;
        if (*r->progress)
            (*r->progress)(r->done, std::max(r->total, r->done));
    }
    return int(n);
}

int deviceClose(void *)
{
    return 0;
}

xmlParserInputBufferPtr inputOver(DeviceReader &reader)
{
    return xmlParserInputBufferCreateIO(&deviceRead, &deviceClose, &reader, XML_CHAR_ENCODING_NONE);
}

// The first bytes of the device, enough to tell a UTF-16 file by its declaration.
QByteArray readHead(QIODevice &device)
{
    QByteArray head(402, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < head.size()) {
        const qint64 n = device.read(head.data() + got, head.size() - got);
        if (n <= 0)
            break;
        got += qsizetype(n);
    }
    head.truncate(got);
    return head;
}

// Parses a document from the input with the safe options, the events going to sax. bind is given
// the parser's context before the parsing (to hand the events their run) and null after it.
void parseSafely(xmlSAXHandler &sax, xmlParserInputBufferPtr in, const QString &name, ErrorCapture &capture,
                 const std::function<void(xmlParserCtxtPtr)> &bind)
{
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        if (in)
            xmlFreeParserInputBuffer(in);
        capture.messages.append({QStringLiteral("Не удается создать средство чтения xml"), 0, 0});
        return;
    }
    xmlCtxtUseOptions(ctxt, kSafeParseOptions);
    xmlSAXHandlerPtr ownSax = ctxt->sax;
    ctxt->sax = &sax;
    bind(ctxt);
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
    bind(nullptr);
    // A document that declares entities makes the parser keep them in a document of its own even
    // without a tree (and readSubtrees keeps what is left of its tree there); the context does not
    // free it.
    if (ctxt->myDoc) {
        xmlFreeDoc(ctxt->myDoc);
        ctxt->myDoc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
}

// A parser input that asks the caller for each piece (a part of a zip archive, unpacked as it is
// read).
struct PullReader {
    const std::function<int(char *, int)> *pull;
    const StreamRun *run;
    InputScreen *screen;
};

int pullRead(void *context, char *buffer, int len)
{
    auto *r = static_cast<PullReader *>(context);
    if (r->run->stopped() || r->screen->ended())
        return -1;
    int n = (*r->pull)(buffer, len);
    if (n > 0) {
        n = int(r->screen->pass(buffer, n));
        if (n == 0 && r->screen->ended())
            return -1;
    }
    return n;
}

// Hands the events of the parser to the run.
std::function<void(xmlParserCtxtPtr)> streamBinding(StreamRun &run)
{
    return [&run](xmlParserCtxtPtr ctxt) {
        run.parser = ctxt;
        if (ctxt)
            ctxt->userData = &run;
    };
}

void initSax(xmlSAXHandler &sax)
{
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &streamStart;
    sax.endElementNs = &streamEnd;
    sax.characters = &streamText;
    sax.cdataBlock = &streamText;
    sax.entityDecl = &streamEntityDecl;
    sax.unparsedEntityDecl = &streamUnparsedEntityDecl;
    sax.reference = &streamReference;
}

} // namespace

QList<Message> readStream(const std::function<int(char *, int)> &pull, const QString &name, StreamHandler &handler,
                          int valueLimit)
{
    ErrorCapture capture;
    StreamRun run{handler, capture, valueLimit, nullptr, {}, {}, 0};
    xmlSAXHandler sax;
    initSax(sax);
    InputScreen screen(capture);
    PullReader reader{&pull, &run, &screen};
    parseSafely(sax, xmlParserInputBufferCreateIO(&pullRead, &deviceClose, &reader, XML_CHAR_ENCODING_NONE), name,
                capture, streamBinding(run));
    screen.tell();
    if (run.failure)
        std::rethrow_exception(run.failure);
    return capture.result();
}

QList<Message> readStream(const QByteArray &bytes, const QString &name, StreamHandler &handler, const Schema *schema,
                          const std::function<void(qint64, qint64)> &progress, int valueLimit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readStream(buffer, name, handler, schema, progress, valueLimit);
}

QList<Message> readStream(QIODevice &device, const QString &name, StreamHandler &handler, const Schema *schema,
                          const std::function<void(qint64, qint64)> &progress, int valueLimit)
{
    const QByteArray head = readHead(device);
    if (head.isEmpty())
        return {{QStringLiteral("Файл пуст: ") + QDir::toNativeSeparators(name), 0, 0}};

    if (const auto mismatch = utf16Mismatch(head))
        return {*mismatch};

    ErrorCapture capture;
    StreamRun run{handler, capture, valueLimit, nullptr, {}, {}, 0};
    xmlSAXHandler sax;
    initSax(sax);
    DeviceReader reader{&device, head, device.size(), &progress, [&run] { return run.stopped(); }};
    InputScreen screen(capture);
    reader.screen = &screen;

    if (schema) {
        if (schema->isNull())
            return {{QStringLiteral("Схема данных не загружена"), 0, 0}};
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema->get());
        if (!vc)
            return {{QStringLiteral("Не удается создать проверку по схеме данных"), 0, 0}};
        xmlSchemaSetValidStructuredErrors(vc, &ErrorCapture::handler, &capture);
        xmlParserInputBufferPtr in = inputOver(reader);
        // The validating reader makes its own parser, with the safe defaults: no entity is
        // substituted, no DTD and nothing from the network is loaded.
        const int rc = in ? xmlSchemaValidateStream(vc, in, XML_CHAR_ENCODING_NONE, &sax, &run) : -1;
        xmlSchemaFreeValidCtxt(vc);
        if (rc != 0 && capture.messages.isEmpty())
            capture.messages.append({QStringLiteral("Документ не соответствует схеме данных"), 0, 0});
    } else {
        parseSafely(sax, inputOver(reader), name, capture, streamBinding(run));
    }
    screen.tell();
    if (run.failure)
        std::rethrow_exception(run.failure);
    return capture.result();
}

namespace {

Message keptRefusal(const xmlNode *element, const QString &what)
{
    return {QStringLiteral("Элемент «%1» слишком велик: в нем %2; такой файл не читается").arg(nodeName(element), what),
            int(xmlGetLineNo(element)), 0};
}

// One reading by readSubtrees. The tree is made by libxml2's own builder, called from these events,
// and every element outside the kept ones is freed at its end tag: what stays is the root, the
// open elements above the one being read and the kept element.
struct SubtreeRun {
    SubtreeRun(SubtreeHandler &h, ErrorCapture &c, int limit) : handler(h), capture(c), valueLimit(limit) {}

    SubtreeHandler &handler;
    ErrorCapture &capture;
    int valueLimit;
    xmlParserCtxtPtr parser = nullptr;
    std::exception_ptr failure;
    xmlNodePtr root = nullptr;
    xmlNodePtr keptElement = nullptr; // the element being kept; null outside
    qint64 keptNodes = 0;             // its elements and attributes so far
    qint64 keptText = 0;              // bytes of its text and attribute values so far
    qsizetype textLength = 0;         // characters of the current text run

    bool stopped() const { return failure || capture.refused; }
    int line() const { return parser && parser->input ? parser->input->line : 0; }
    void refuse(const Message &m)
    {
        capture.refuse(m);
        if (parser)
            xmlStopParser(parser);
    }
    template <class F> void call(F &&f)
    {
        try {
            f();
        } catch (...) {
            failure = std::current_exception();
            if (parser)
                xmlStopParser(parser);
        }
    }
    // Counts what a kept element gains; false (and the reading refused) past the bounds.
    bool grow(qint64 nodes, qint64 text)
    {
        if (!keptElement)
            return true;
        keptNodes += nodes;
        keptText += text;
        if (keptNodes > kKeptElementLimit)
            refuse(keptRefusal(keptElement,
                               QStringLiteral("больше %1 вложенных элементов и атрибутов").arg(kKeptElementLimit)));
        else if (keptText > kKeptTextLimit)
            refuse(keptRefusal(keptElement,
                               QStringLiteral("больше %1 текста").arg(BoundedFile::sizeText(kKeptTextLimit))));
        return !stopped();
    }
};

SubtreeRun &subtreeRun(void *ctx)
{
    return *static_cast<SubtreeRun *>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

qint64 attributeBytes(int nbAttributes, const xmlChar **attributes)
{
    qint64 bytes = 0;
    for (int i = 0; i < nbAttributes; ++i)
        bytes += attributes[5 * i + 4] - attributes[5 * i + 3];
    return bytes;
}

void subtreeStart(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri, int nbNamespaces,
                  const xmlChar **namespaces, int nbAttributes, int nbDefaulted, const xmlChar **attributes)
{
    SubtreeRun &run = subtreeRun(ctx);
    if (run.stopped())
        return;
    if (const auto refusal =
            startTagRefusal(localname, uri, nbNamespaces, nbAttributes, attributes, run.valueLimit, run.line())) {
        run.refuse(*refusal);
        return;
    }
    if (!run.grow(1 + nbAttributes, attributeBytes(nbAttributes, attributes)))
        return;
    xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted, attributes);
    run.textLength = 0;
    xmlNodePtr node = static_cast<xmlParserCtxtPtr>(ctx)->node;
    if (!node || node->type != XML_ELEMENT_NODE || run.keptElement)
        return;
    if (!run.root) {
        run.root = node;
        run.call([&] { run.handler.rootStarted(node); });
        return;
    }
    bool keep = false;
    run.call([&] { keep = run.handler.keep(node); });
    if (keep) {
        run.keptElement = node;
        run.keptNodes = 1 + nbAttributes;
        run.keptText = attributeBytes(nbAttributes, attributes);
    }
}

void subtreeEnd(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *uri)
{
    SubtreeRun &run = subtreeRun(ctx);
    if (run.stopped())
        return;
    xmlNodePtr node = static_cast<xmlParserCtxtPtr>(ctx)->node;
    xmlSAX2EndElementNs(ctx, localname, prefix, uri);
    run.textLength = 0;
    if (!node || node == run.root || (run.keptElement && node != run.keptElement))
        return;
    if (node == run.keptElement) {
        run.keptElement = nullptr;
        run.call([&] { run.handler.kept(node); });
    }
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

// Text is counted wherever it is (a value over the limit is refused as in any reading) and kept
// only inside a kept element.
bool subtreeTextKept(void *ctx, const xmlChar *text, int length)
{
    SubtreeRun &run = subtreeRun(ctx);
    if (run.stopped())
        return false;
    run.textLength += utf8Length(reinterpret_cast<const char *>(text), length);
    if (run.textLength > run.valueLimit) {
        const xmlNode *node = static_cast<xmlParserCtxtPtr>(ctx)->node;
        run.refuse(valueRefusal(nodeName(node), QString(), run.valueLimit, run.line()));
        return false;
    }
    return run.keptElement && run.grow(0, length);
}

void subtreeCharacters(void *ctx, const xmlChar *text, int length)
{
    if (subtreeTextKept(ctx, text, length))
        xmlSAX2Characters(ctx, text, length);
}

void subtreeCData(void *ctx, const xmlChar *text, int length)
{
    if (subtreeTextKept(ctx, text, length))
        xmlSAX2CDataBlock(ctx, text, length);
}

void subtreeEntityDecl(void *ctx, const xmlChar *name, int, const xmlChar *, const xmlChar *, xmlChar *)
{
    SubtreeRun &run = subtreeRun(ctx);
    run.refuse(entityRefusal(name, run.line()));
}

void subtreeUnparsedEntityDecl(void *ctx, const xmlChar *name, const xmlChar *, const xmlChar *, const xmlChar *)
{
    subtreeEntityDecl(ctx, name, 0, nullptr, nullptr, nullptr);
}

void subtreeReference(void *ctx, const xmlChar *name)
{
    SubtreeRun &run = subtreeRun(ctx);
    if (!run.stopped())
        run.refuse(referenceRefusal(name, run.line()));
}

void initSubtreeSax(xmlSAXHandler &sax)
{
    std::memset(&sax, 0, sizeof sax);
    xmlSAXVersion(&sax, 2);
    sax.startElementNs = &subtreeStart;
    sax.endElementNs = &subtreeEnd;
    sax.characters = &subtreeCharacters;
    sax.ignorableWhitespace = &subtreeCharacters;
    sax.cdataBlock = &subtreeCData;
    sax.comment = nullptr;
    sax.processingInstruction = nullptr;
    sax.entityDecl = &subtreeEntityDecl;
    sax.unparsedEntityDecl = &subtreeUnparsedEntityDecl;
    sax.reference = &subtreeReference;
}

} // namespace

QList<Message> readSubtrees(const QString &path, qint64 maxBytes, SubtreeHandler &handler, int valueLimit)
{
    QFile f;
    QString error;
    if (!BoundedFile::open(f, path, maxBytes, error))
        return {{error, 0, 0}};
    const QByteArray head = readHead(f);
    if (head.isEmpty())
        return {{QStringLiteral("Файл пуст: ") + QDir::toNativeSeparators(path), 0, 0}};
    if (const auto mismatch = utf16Mismatch(head))
        return {*mismatch};

    ErrorCapture capture;
    SubtreeRun run(handler, capture, valueLimit);
    xmlSAXHandler sax;
    initSubtreeSax(sax);
    const std::function<void(qint64, qint64)> noProgress;
    DeviceReader reader{&f, head, f.size(), &noProgress, [&run] { return run.stopped(); }};
    InputScreen screen(capture);
    reader.screen = &screen;
    parseSafely(sax, inputOver(reader), path, capture, [&run](xmlParserCtxtPtr ctxt) {
        run.parser = ctxt;
        if (ctxt)
            ctxt->_private = &run;
    });
    screen.tell();
    if (run.failure)
        std::rethrow_exception(run.failure);
    return capture.result();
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
    QFile f;
    QString error;
    if (!BoundedFile::open(f, path, BoundedFile::kListFileLimit, error))
        return std::nullopt;
    ErrorCapture capture;
    RootStartRun run;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &rootStartElement;
    char buf[4096];
    InputScreen screen(capture);
    const qint64 first = f.read(buf, 4);
    if (!screen.passWhole(buf, std::max<qint64>(first, 0)))
        return std::nullopt;
    run.ctxt = xmlCreatePushParserCtxt(&sax, &run, buf, int(std::max<qint64>(first, 0)), nullptr);
    if (!run.ctxt)
        return std::nullopt;
    xmlCtxtUseOptions(run.ctxt, kSafeParseOptions);
    // Piece by piece until the root's start tag has been seen: the rest of the file is not read.
    while (!run.root && capture.messages.isEmpty()) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0)
            break;
        // The bytes before a refused start tag still tell the root.
        const qsizetype passed = screen.pass(buf, n);
        xmlParseChunk(run.ctxt, buf, int(passed), n == 0 ? 1 : 0);
        if (n == 0 || passed < n)
            break;
    }
    xmlFreeParserCtxt(run.ctxt);
    return run.root;
}

namespace {
struct RootRun {
    QString root;
    xmlParserCtxtPtr parser = nullptr;
};

void firstElement(void *ctx, const xmlChar *localname, const xmlChar *prefix, const xmlChar *, int, const xmlChar **,
                  int, int, const xmlChar **)
{
    auto *run = static_cast<RootRun *>(ctx);
    if (!run->root.isEmpty())
        return;
    run->root = prefix ? fromXml(prefix) + QLatin1Char(':') + fromXml(localname) : fromXml(localname);
}

void rootEntityDecl(void *ctx, const xmlChar *name, int, const xmlChar *, const xmlChar *, xmlChar *)
{
    auto *run = static_cast<RootRun *>(ctx);
    if (tCapture)
        tCapture->refuse(entityRefusal(name, run->parser && run->parser->input ? run->parser->input->line : 0));
    if (run->parser)
        xmlStopParser(run->parser);
}

void rootUnparsedEntityDecl(void *ctx, const xmlChar *name, const xmlChar *, const xmlChar *, const xmlChar *)
{
    rootEntityDecl(ctx, name, 0, nullptr, nullptr, nullptr);
}
} // namespace

QString rootElementName(const QString &path, QString &error)
{
    error.clear();
    const QString shown = QDir::toNativeSeparators(path);
    QFile f;
    if (!BoundedFile::open(f, path, BoundedFile::kListFileLimit, error))
        return {};
    if (f.size() == 0) {
        error = QStringLiteral("Файл пуст: ") + shown;
        return {};
    }

    // The whole file goes through the parser, so that a file broken further down is refused too, but
    // piece by piece and without building a tree: a list file can be large.
    ErrorCapture capture;
    RootRun run;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &firstElement;
    sax.entityDecl = &rootEntityDecl;
    sax.unparsedEntityDecl = &rootUnparsedEntityDecl;
    char buf[65536];
    InputScreen screen(capture);
    const qint64 first = f.read(buf, 4);
    screen.passWhole(buf, std::max<qint64>(first, 0));
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, &run, buf, int(std::max<qint64>(first, 0)), nullptr);
    if (!ctxt) {
        error = QStringLiteral("Не удается создать средство чтения xml");
        return {};
    }
    run.parser = ctxt;
    xmlCtxtUseOptions(ctxt, kSafeParseOptions);
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0) {
            error = QStringLiteral("Не удается прочитать файл ") + shown;
            break;
        }
        if (!screen.passWhole(buf, n))
            break;
        xmlParseChunk(ctxt, buf, int(n), n == 0 ? 1 : 0);
        if (n == 0 || !capture.messages.isEmpty() || capture.refused)
            break;
    }
    const bool wellFormed = ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    if (!error.isEmpty())
        return {};
    const QList<Message> messages = capture.result();
    if (!messages.isEmpty() || !wellFormed || run.root.isEmpty()) {
        error = messages.isEmpty() ? QStringLiteral("Не удается разобрать xml-файл ") + shown : messagesText(messages);
        return {};
    }
    return run.root;
}

} // namespace Xml
