#pragma once

#include <QString>

#include <libxml/xmlerror.h>

namespace Xml {

// A parser or schema message for the user: a Russian sentence chosen by the error's code, with the
// parser's own English text in parentheses after it (less any advice about parser options, which
// means nothing to a user). Codes without a sentence of their own get a general one.
QString describeError(const xmlError &error);

} // namespace Xml
