#pragma once

// Detail rows written straight into the text of an ODT file (see reports/rowtemplate.h), as the
// PDF draws them straight onto its pages. A master is laid out as a document with two sample rows
// in place of its details: one whose values are markers and one whose values are empty. As the
// document writes them they give the XML of every row (the cells and their styles come from the
// template and are the same in every row; an empty cell is written in a form of its own), and each
// detail record's row is that XML with the cells' texts put in, as the document would show them.

#include "reports/odtassembler.h"
#include "reports/reportdata.h"
#include "reports/rowtemplate.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

class OdtRows {
public:
    OdtRows(const RowTemplate &rows, const TReportManager &report);

    // The sample rows of a master in place of its details (none when it has no details). The
    // last of them ends in an empty cell when the master's last row does: the document lays out
    // what follows a table by that.
    std::vector<TSetVariables> sampleRows(int master) const;

    // Writes a piece's text with the sample rows of each master in [first, end) replaced by the
    // master's rows. False, with nothing written, when the text's sample rows are not in the shape
    // the rows can be written in (a cell whose text the document splits, say).
    bool write(const QByteArray &text, int first, int end, const TOdtAssembler::Write &write) const;

private:
    // A row as the document writes it, cut where the cells' texts go.
    struct Shape {
        QByteArray head, tail;          // the row's opening up to its first cell; what follows the last
        std::vector<QByteArray> before; // per cell: its XML up to its text (the whole cell when the
                                        // cell has no data names)
        std::vector<QByteArray> after;  // per cell: its XML after its text
        std::vector<QByteArray> empty;  // per cell: the cell as written when its text is empty
        std::vector<bool> variable;     // the cell shows data names
        std::vector<bool> noWrap;       // the cell keeps its text on one line (blanks unbreakable)
    };
    bool shapeOf(const QByteArray &marked, const QByteArray &empty, Shape &out) const;
    QString cellText(size_t cell, const TSetVariables &detail, const TSetVariables &master) const;
    void appendRow(QByteArray &out, const Shape &shape, const TSetVariables &detail,
                   const TSetVariables &master) const;

    const RowTemplate &fRows;
    const TReportManager &fReport;
    TSetVariables fMarked, fEmpty;     // the sample rows' records
    QHash<QString, QString> fMarkers;  // data name → its value in the marked row
    QHash<QString, QString> fGlobals;  // the report's variables, for names a record does not carry
};
