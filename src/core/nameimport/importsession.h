#pragma once

// nameimport/: importing names: rows read from files assigned to subdivisions, merged into a list, copied between lists.

#include "model/empldata.h"

#include <QList>
#include <QString>

// What the name-list import dialog holds, without the dialog: the rows read from the files, the
// subdivisions of the target list with the rows assigned to each, and the moves between them.
class NameImportSession {
public:
    // Starts over for a list: no rows, the list's subdivisions with nothing assigned.
    void prepare(int listId);
    void prepare(const QList<TNameListOnSubdiv> &subdivs);

    QList<TEmplData> &found() { return fFound; }
    const QList<TEmplData> &found() const { return fFound; }
    QList<TNameListOnSubdiv> &subdivs() { return fSubdivs; }
    const QList<TNameListOnSubdiv> &subdivs() const { return fSubdivs; }

    // The rows assigned to one subdivision as the table of rows to load shows them.
    QList<TEmplData> assignedRows(int subdivIndex) const;
    int assignedCount() const; // over all subdivisions

    // Assigns count found rows from top on to the subdivision. A row without an insurance number
    // ends the walk; only the rows assigned leave the found table. Returns how many moved.
    int add(int top, int count, int subdivIndex);
    // Returns count assigned rows of the subdivision from top on to the end of the found table,
    // the lowest first; a row without an insurance number ends the walk. Returns how many moved.
    int remove(int top, int count, int subdivIndex);

    // The first found row whose number, surname, first name and patronymic begin with the texts
    // given (letter case counts, an empty text matches anything); -1 when none or all are empty.
    int findFoundRow(const QString &insNum, const QString &surname, const QString &patronymic,
                     const QString &name) const;

private:
    QList<TEmplData> fFound;
    QList<TNameListOnSubdiv> fSubdivs;
};

// The insurance-number search box as the user types: "-" after the third and the sixth digit, a
// blank after the ninth, so eleven digits read 123-456-789 01. Deleting a separator also deletes
// the character before it.
QString formatInsNumTyping(const QString &text, bool deleting);
