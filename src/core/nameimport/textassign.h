#pragma once

#include "formats/nametext/textfile.h"
#include "model/empldata.h"

#include <QHash>
#include <QList>
#include <QString>

// The rows of a name-list text file (or of a spreadsheet read as one) handed to the subdivisions
// they name.

// Hands every row that names a subdivision (number exactly, section with letter case ignored and a
// double quote of the section equal to the apostrophe the file gives for it) to
// each such subdivision and returns how many hand-overs there were; the other rows are appended to
// found (and their indices into rows to unmatched, when given).
int assignTextRows(const QList<TextFileRow> &rows, QList<TNameListOnSubdiv> &subdivs, QList<TEmplData> &found,
                   QList<qsizetype> *unmatched = nullptr);

// The same one row at a time, for a big file that is never held whole: the subdivisions are looked
// up by number and section once.
class TextRowAssigner {
public:
    explicit TextRowAssigner(QList<TNameListOnSubdiv> &subdivs);
    // Hands the row to every subdivision it names; how many that were (0: none).
    int assign(const TextFileRow &row);

private:
    QList<TNameListOnSubdiv> &fSubdivs;
    QHash<QString, QList<qsizetype>> fByKey;
};
