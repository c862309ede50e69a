#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <libxml/tree.h>

#include <initializer_list>
#include <utility>
#include <vector>

// Walking the fund's files by namespace URI and local name. The files choose their own prefixes,
// so a name is matched by the URI its prefix stands for, never by the prefix as written. Paths are
// walked over child elements directly: the readers evaluate a dozen paths per period, and tens of
// thousands of persons must read in about the time the file takes to parse.
namespace NsXml {

struct Name {
    QByteArray uri; // empty: elements without a namespace
    QByteArray local;
    bool bound = true; // false for a prefix the file does not declare: matches nothing
};

Name name(const QString &uri, const char *local, bool bound = true);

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

// Conversions of the values of these files. Each throws SomratError naming the value.
int toInt(const QString &text);
double toNumber(const QString &text);
// "yyyy-mm-dd" to "dd.mm.yyyy"; an empty text gives an empty date.
QString isoDate(const QString &text);

} // namespace NsXml
