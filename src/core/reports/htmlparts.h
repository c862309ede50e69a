#pragma once

// Small readings of a filled template's HTML: where its body stands, a <meta> tag's content, the
// text of literal markup, blanks collapsed the way HTML shows them.

#include <QString>

// The part of a filled template inside <body>...</body>, and what stands before and after it.
struct BodySplit {
    qsizetype bodyStart = 0; // after the ">" of <body ...>
    qsizetype bodyEnd = 0;   // at "</body>"
};

BodySplit splitBody(const QString &html);

// The content of <meta name="NAME" content="...">; empty when there is none.
QString metaContent(const QString &html, const QString &name);

// HTML collapses runs of blanks and line breaks into one space and drops them at the ends of a
// paragraph (a no-break space stays).
QString collapseBlanks(const QString &s);

// The text of literal template markup between data names: entities decoded, inline tags dropped.
// False when it holds something else (a line break, a block, an unknown entity).
bool literalText(const QString &markup, QString &out);
