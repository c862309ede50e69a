#pragma once

// The detail row of a template, when its rows can be drawn one by one.
//
// A detail table of thousands of rows costs far too much when a text document lays it out cell by
// cell. Where the template's detail row is a plain row of cells, each holding text and {{names}},
// the rows are drawn directly: the template still decides everything (the columns and captions
// come from its table header, fonts, alignment, padding and borders from its row as the document
// lays it out once), only the rows themselves are not laid out as a document.

#include <QString>

#include <optional>
#include <vector>

// Stands in the filled template where a master's detail table goes; values are HTML-escaped, so no
// value can contain it.
inline const QString kRowsMarker = QStringLiteral("<!--somrat-detail-rows-->");

// A cell of the template's detail row: literal text and data names, in order.
struct CellPart {
    bool variable = false;
    QString text; // the literal text, or the data name
};

struct RowTemplate {
    QString mainSource;   // the template with the detail table replaced by kRowsMarker
    QString headerSource; // the template's head and the detail table up to its rows
    QString probeSource;  // the same with one row of sample values
    bool repeatHeader = false;
    std::vector<std::vector<CellPart>> cells;
};

// The detail table of a template when its rows can be drawn one by one; nothing when the template
// does something else with its details (another layout, nested sections, markup in the cells).
std::optional<RowTemplate> parseRowTemplate(const QString &src);
