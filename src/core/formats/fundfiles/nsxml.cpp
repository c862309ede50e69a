/*
 * Implements namespace-aware lookups over libxml2 trees, and the value conversions, for the fund's
 * files. A Name holds a local name and UTF-8 URIs, and matches compares an element's local name
 * and namespace href against them byte for byte. first, text, children and descendants are all
 * built on matches. familyOf and documentOf classify a namespace URI by the path segments that
 * uriPath splits from it. requireKnownNamespaces and the toInt, toNumber and isoDate conversions
 * report bad input by throwing SomratError.
 */
#include "formats/fundfiles/nsxml.h"

#include "app/error.h"
#include "xml/xmldoc.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cstring>

namespace NsXml {

Name name(const QString &uri, const char *local, bool bound)
{
    // With bound false the uris list stays empty, so matches returns false for every node.
    Name n{{}, QByteArray(local)};
    if (bound)
        n.uris.push_back(uri.toUtf8());
    return n;
}

Name name(const QStringList &uris, const char *local)
{
    Name n{{}, QByteArray(local)};
    for (const QString &u : uris)
        n.uris.push_back(u.toUtf8());
    return n;
}

bool matches(const xmlNode *node, const Name &name)
{
    if (node->type != XML_ELEMENT_NODE)
        return false;
    if (std::strcmp(reinterpret_cast<const char *>(node->name), name.local.constData()) != 0)
        return false;
    // An element in no namespace compares as the empty string, so only a Name holding an empty URI
    // matches it.
    const char *href = node->ns && node->ns->href ? reinterpret_cast<const char *>(node->ns->href) : "";
    for (const QByteArray &uri : name.uris)
        if (std::strcmp(href, uri.constData()) == 0)
            return true;
    return false;
}

QStringList uriPath(const QString &uri)
{
    const qsizetype scheme = uri.indexOf(QStringLiteral("://"));
    const qsizetype pathStart = scheme < 0 ? 0 : uri.indexOf(QLatin1Char('/'), scheme + 3);
    if (pathStart < 0)
        return {};
    return uri.mid(pathStart).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

Family familyOf(const QString &uri)
{
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    QStringList segments = uriPath(uri);
    // The last segment must be a date and at least one segment must come before it. For
    // "…/ВС/ИС/2019-01-01" the date is dropped and "ВС/ИС" gives Is.
    if (segments.size() < 2 || !date.match(segments.last()).hasMatch())
        return Family::Unknown;
    segments.removeLast();
    const QString path = segments.join(QLatin1Char('/'));
    if (path == QStringLiteral("УТ"))
        return Family::Ut;
    if (path == QStringLiteral("ИС") || path == QStringLiteral("ВС/ИС"))
        return Family::Is;
    if (path == QStringLiteral("ВС/типы"))
        return Family::Vs;
    if (path == QStringLiteral("ВС/ЕФС"))
        return Family::Efs;
    if (path == QStringLiteral("АФ"))
        return Family::Af;
    return Family::Unknown;
}

QString documentOf(const QString &uri)
{
    static const QStringList documents{QStringLiteral("ЕФС-1"), QStringLiteral("СЗВ-СТАЖ"), QStringLiteral("СЗВ-КОРР"),
                                       QStringLiteral("СЗВ-ИСХ")};
    // Segments are scanned in path order, so the first listed document name found wins.
    for (const QString &segment : uriPath(uri))
        if (documents.contains(segment))
            return segment;
    return QString();
}

namespace {
// Depth-first with backtracking. If a matching child's subtree cannot complete the path, the next
// matching sibling is tried, so the result is the first element in document order that reaches the
// full path.
xmlNodePtr firstFrom(const xmlNode *context, const Path &path, size_t step)
{
    if (step == path.size())
        return const_cast<xmlNodePtr>(context);
    for (xmlNodePtr c = context->children; c; c = c->next)
        if (matches(c, path[step]))
            if (xmlNodePtr found = firstFrom(c, path, step + 1))
                return found;
    return nullptr;
}
} // namespace

xmlNodePtr first(const xmlNode *context, const Path &path)
{
    // An empty path gives nullptr rather than the context itself.
    if (!context || path.empty())
        return nullptr;
    return firstFrom(context, path, 0);
}

QString text(const xmlNode *context, const Path &path)
{
    const xmlNode *n = first(context, path);
    if (!n)
        return QString();
    // The common case, one text child, without the copy xmlNodeGetContent makes.
    if (n->children && !n->children->next && n->children->type == XML_TEXT_NODE)
        return QString::fromUtf8(reinterpret_cast<const char *>(n->children->content));
    // For mixed or nested content, xmlNodeGetContent joins all descendant text into a buffer that
    // must be released with xmlFree.
    xmlChar *content = xmlNodeGetContent(n);
    const QString r = QString::fromUtf8(reinterpret_cast<const char *>(content));
    xmlFree(content);
    return r;
}

QList<xmlNodePtr> children(const xmlNode *context, const Name &name)
{
    QList<xmlNodePtr> r;
    if (!context)
        return r;
    for (xmlNodePtr c = context->children; c; c = c->next)
        if (matches(c, name))
            r.append(c);
    return r;
}

QList<xmlNodePtr> descendants(const xmlNode *from, const Name &name)
{
    QList<xmlNodePtr> r;
    if (!from)
        return r;
    Xml::walkBelow(from, [&](xmlNodePtr n) {
        if (n->type == XML_ELEMENT_NODE && matches(n, name))
            r.append(n);
        return true;
    });
    return r;
}

QList<std::pair<QString, QString>> declarations(const xmlNode *element)
{
    QList<std::pair<QString, QString>> r;
    if (!element || element->type != XML_ELEMENT_NODE)
        return r;
    // nsDef lists only the declarations written on this element, not inherited ones. A declaration
    // without a prefix is the default namespace and yields an empty prefix.
    for (const xmlNs *ns = element->nsDef; ns; ns = ns->next)
        r.append({ns->prefix ? QString::fromUtf8(reinterpret_cast<const char *>(ns->prefix)) : QString(),
                  ns->href ? QString::fromUtf8(reinterpret_cast<const char *>(ns->href)) : QString()});
    return r;
}

UriSet uriSet(const QStringList &uris)
{
    UriSet r;
    for (const QString &u : uris)
        r.push_back(u.toUtf8());
    return r;
}

void requireKnownNamespaces(const xmlNode *from, const UriSet &known)
{
    if (!from || from->type != XML_ELEMENT_NODE)
        return;
    // Caches the last accepted xmlNs pointer, so a run of elements sharing one declaration skips
    // the string comparisons.
    const xmlNs *lastOk = nullptr; // most elements share a handful of declarations
    auto check = [&](const xmlNode *e) {
        // Elements with no namespace, or with an empty href, are not checked here.
        if (!e->ns || e->ns == lastOk || !e->ns->href || !*e->ns->href)
            return;
        const char *href = reinterpret_cast<const char *>(e->ns->href);
        for (const QByteArray &u : known)
            if (std::strcmp(href, u.constData()) == 0) {
                lastOk = e->ns;
                return;
            }
        throw SomratError(QStringLiteral("Элемент «%1» записан в пространстве имен «%2», которое программе не "
                                         "известно: сведения этого вида она прочитать не может")
                              .arg(QString::fromUtf8(reinterpret_cast<const char *>(e->name)), QString::fromUtf8(href)));
    };
    // The root element of the walk is checked first, separately from the nodes walkBelow visits.
    check(from);
    Xml::walkBelow(from, [&](const xmlNode *n) {
        if (n->type == XML_ELEMENT_NODE)
            check(n);
        return true;
    });
}

int toInt(const QString &text)
{
    bool ok = false;
    // The text is trimmed, so " 12 " gives 12. A fraction such as "1.5" or an out-of-range value
    // fails conversion and throws.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw SomratError(QStringLiteral("\"%1\" не является целым числом").arg(text));
    return v;
}

double toNumber(const QString &text)
{
    // Only "." separates the fraction; "1,5" is no number here rather than fifteen.
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    // The pattern is checked before the C locale converts, because the C locale takes only ".".
    // Thus ".5" gives 0.5 and "1e3" gives 1000, while "1,5" throws.
    if (re.match(text).hasMatch()) {
        bool ok = false;
        const double v = QLocale::c().toDouble(text.trimmed(), &ok);
        if (ok)
            return v;
    }
    throw SomratError(QStringLiteral("\"%1\" не является числом").arg(text));
}

namespace {

// Reads one to maxDigits ASCII digits at pos; -1 when there are none.
int digitsAt(QStringView t, qsizetype &pos, int maxDigits)
{
    int value = 0;
    int count = 0;
    // The digit limit stops the scan: for "20231-01-01" the year reads 2023, the next character
    // "1" is not a dash, so the month is -1 and the function throws.
    while (pos < t.size() && count < maxDigits && t[pos] >= QLatin1Char('0') && t[pos] <= QLatin1Char('9')) {
        value = value * 10 + (t[pos].unicode() - '0');
        ++pos;
        ++count;
    }
    return count == 0 ? -1 : value;
}

} // namespace

QDate isoDateValue(const QString &text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty())
        return QDate();
    // One to four digits of the year, one or two of the month and of the day, nothing else.
    qsizetype pos = 0;
    const int y = digitsAt(t, pos, 4);
    const bool dash1 = pos < t.size() && t[pos] == QLatin1Char('-');
    pos += dash1;
    const int m = dash1 ? digitsAt(t, pos, 2) : -1;
    const bool dash2 = pos < t.size() && t[pos] == QLatin1Char('-');
    pos += dash2;
    const int d = dash2 ? digitsAt(t, pos, 2) : -1;
    // Requiring pos at the end rejects any trailing text. "2023-1-5" gives 5 January 2023, while
    // "2023-02-30" makes an invalid QDate and throws.
    const QDate date = y >= 0 && m >= 0 && d >= 0 && pos == t.size() ? QDate(y, m, d) : QDate();
    if (!date.isValid())
        throw SomratError(QStringLiteral("\"%1\" не является датой в формате ГГГГ-ММ-ДД").arg(text));
    return date;
}

QString isoDate(const QString &text)
{
    const QDate d = isoDateValue(text);
    if (d.isNull())
        return QString();
    // Day and month are padded to two digits and the year to four, so "2023-1-5" becomes
    // "05.01.2023".
    const auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return two(d.day()) + QLatin1Char('.') + two(d.month()) + QLatin1Char('.') +
           QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
}

} // namespace NsXml
