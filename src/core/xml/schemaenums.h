#pragma once

#include "xml/xmldoc.h"

#include <QString>
#include <QStringList>

#include <optional>

// The code classifiers of the list schema: each is a named xs:simpleType whose enumeration
// values, in schema order, are the codes the program offers.
class SchemaEnums {
public:
    // The list schema "perech-vbzt.xsd" of the program folder.
    static QString defaultSchemaPath();

    // Reads the schema file; throws SomratError with a Russian message when it is missing,
    // unreadable or not well-formed.
    explicit SchemaEnums(const QString &xsdPath = defaultSchemaPath());

    // The enumeration values of the named simple type, in schema order. Nothing when the schema
    // has no such type; an empty list for a type without enumeration values.
    std::optional<QStringList> values(const QString &simpleTypeName) const;
    bool hasType(const QString &simpleTypeName) const;

private:
    xmlNodePtr findType(const QString &simpleTypeName) const;
    Xml::Document fDoc;
};
