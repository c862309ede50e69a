/*
 * Loads an XSD file as a document and checks that its root is xs:schema. It then reads the
 * enumeration lists of named simple types. findType looks only at the root's direct children, so
 * hasType and values see only global xs:simpleType elements. values gathers xs:enumeration from
 * every xs:restriction child of the type, in document order.
 */
#include "xml/schemaenums.h"

#include "app/error.h"
#include "app/programfolder.h"

#include <QDir>

namespace {
const char *const kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

bool isXsd(const xmlNode *n, const char *local)
{
    // The element is matched by namespace URI and local name, not by prefix, so any prefix bound
    // to the schema namespace works.
    return n && n->type == XML_ELEMENT_NODE && n->ns && n->ns->href &&
           xmlStrEqual(n->ns->href, reinterpret_cast<const xmlChar *>(kXsdNamespace)) &&
           xmlStrEqual(n->name, reinterpret_cast<const xmlChar *>(local));
}
} // namespace

QString SchemaEnums::defaultSchemaPath()
{
    return dataFile(QStringLiteral("perech-vbzt.xsd"));
}

SchemaEnums::SchemaEnums(const QString &xsdPath)
{
    if (!fDoc.load(xsdPath)) {
        // load records at least one message whenever it fails, so the first one is always there to
        // report.
        const Xml::Message &m = fDoc.errors().constFirst();
        throw SomratError(QStringLiteral("Не удается загрузить схему данных ") + QDir::toNativeSeparators(xsdPath) +
                          QStringLiteral(": ") + m.toString());
    }
    // A well-formed file with another root is refused here, so findType can use the root without
    // checking it for null.
    if (!isXsd(fDoc.root(), "schema"))
        throw SomratError(QStringLiteral("Файл ") + QDir::toNativeSeparators(xsdPath) +
                          QStringLiteral(" не является схемой данных xml"));
}

xmlNodePtr SchemaEnums::findType(const QString &simpleTypeName) const
{
    // Named types are global: direct children of xs:schema.
    for (xmlNodePtr n = fDoc.root()->children; n; n = n->next)
        if (isXsd(n, "simpleType") && Xml::attribute(n, QStringLiteral("name")) == simpleTypeName)
            return n;
    return nullptr;
}

bool SchemaEnums::hasType(const QString &simpleTypeName) const
{
    return findType(simpleTypeName) != nullptr;
}

std::optional<QStringList> SchemaEnums::values(const QString &simpleTypeName) const
{
    const xmlNodePtr type = findType(simpleTypeName);
    if (!type)
        return std::nullopt;
    QStringList result;
    // A type with no restriction, or a restriction without enumeration children, yields an empty
    // list rather than nothing.
    for (xmlNodePtr r = type->children; r; r = r->next) {
        if (!isXsd(r, "restriction"))
            continue;
        for (xmlNodePtr e = r->children; e; e = e->next)
            if (isXsd(e, "enumeration"))
                result.append(Xml::attributeText(e, QStringLiteral("value")));
    }
    return result;
}
