#pragma once

#include <QByteArray>
#include <QList>
#include <QDate>
#include <QString>
#include <QStringList>

#include <libxml/tree.h>

#include <initializer_list>
#include <utility>
#include <vector>

// Walking the fund's files by namespace URI and local name. The files choose their own prefixes,
// so a name is matched by the URI its prefix stands for, never by the prefix as written. Paths are
// walked over child elements directly: the readers evaluate a dozen paths per period, and tens of
// thousands of persons must read in about the time the file takes to parse.
namespace NsXml {

// A local name in one or more namespaces: a file may declare several dates of one family of the
// fund's namespaces and write an element in any of them.
struct Name {
    std::vector<QByteArray> uris; // an empty URI: elements without a namespace; no URI: matches nothing
    QByteArray local;
};

// bound false: a prefix the file does not declare, which matches nothing.
Name name(const QString &uri, const char *local, bool bound = true);
Name name(const QStringList &uris, const char *local);

using Path = std::vector<Name>;

bool matches(const xmlNode *node, const Name &name);

// The first element that the path reaches from the context, step by step over child elements, in
// document order; nullptr when none.
xmlNodePtr first(const xmlNode *context, const Path &path);
// Its text content; empty when the path reaches nothing.
QString text(const xmlNode *context, const Path &path);

QList<xmlNodePtr> children(const xmlNode *context, const Name &name);
// Every element of that name below from, at any depth, in document order.
QList<xmlNodePtr> descendants(const xmlNode *from, const Name &name);

// The namespace declarations written on an element, in order: (prefix, URI); the default
// namespace has an empty prefix.
QList<std::pair<QString, QString>> declarations(const xmlNode *element);

// The families of the fund's namespaces. The fund dates its namespace URIs and brings out new
// dates (and new prefixes for them) with every revision of a format; what a namespace holds is
// told by the path before the date: "<scheme and host>/УТ/2017-08-21" holds the common types
// whatever its date and its prefix.
enum class Family {
    Unknown,
    Ut,  // common types: dates, names, insurance number
    Is,  // individual-information elements
    Vs,  // calendar and hour counts
    Efs, // the elements of the unified form
    Af,  // addresses and other common fields
};
Family familyOf(const QString &uri);

// The segments of a URI's path, without the scheme and host.
QStringList uriPath(const QString &uri);

// The document a namespace belongs to, by the name of the document in its path: "ЕФС-1",
// "СЗВ-СТАЖ", "СЗВ-КОРР", "СЗВ-ИСХ"; empty when the path names none of them.
QString documentOf(const QString &uri);

// Throws SomratError naming the first element below from (at any depth) that is written in a
// namespace other than those known: a reader that looked past it would silently lose what it
// holds. Elements in no namespace are left to the reader.
using UriSet = std::vector<QByteArray>;
UriSet uriSet(const QStringList &uris);
void requireKnownNamespaces(const xmlNode *from, const UriSet &known);

// Conversions of the values of these files. Each throws SomratError naming the value.
int toInt(const QString &text);
double toNumber(const QString &text);
// "yyyy-mm-dd" to "dd.mm.yyyy"; an empty text gives an empty date.
QString isoDate(const QString &text);
// "yyyy-mm-dd" as a date; an empty text gives a null date.
QDate isoDateValue(const QString &text);

} // namespace NsXml
