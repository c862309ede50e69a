#pragma once

// formats/tables/: spreadsheets (XLSX, CSV): the reader, the writer and the name list in a table.

#include "formats/nametext/textfile.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A name list typed or saved in a spreadsheet: its columns matched to the program's fields (by
// the captions the program writes, their common variants, or the user's choice), its rows made
// into the rows of the name-list text file, so that they go through the same assignment to
// subdivisions, the same merge and the same protocol.
namespace NameListTable {

enum Field : int {
    SubdivNum,
    Section,
    InsNum,
    Surname,
    Name,
    Patronymic,
    PensionDate,
    BirthDate,
    Start,
    Finish,
    Post,
    PostStaff,
    Basis1,
    Basis2,
    Basis3,
    Codes, // "first second", as field 9 of the text file
    ListCode,
    DopTariff,
    UtClass,
    TerrCond,
    ServiceBase,
    MonthsOrHours,
    DaysOrMinutes,
    Rate,
    Hours,
    Address,
    Comment,
    Fired,
    FieldCount
};

// The field's caption: the column header the program writes for it.
QString caption(int field);
// The field a header names (its caption or a common variant; letter case, "ё" and punctuation
// do not count); -1 when none.
int fieldOfHeader(const QString &header);

// Which column of the file each field comes from (-1: none), and where the data begin.
struct Mapping {
    int headerRow = 0;   // the row number of the header in the file; 0 when the file has none
    QStringList headers; // the file's header texts by column
    QList<int> column = QList<int>(FieldCount, -1);

    bool has(int field) const { return column.value(field, -1) >= 0; }
    // The header texts joined: the key under which a user's match is remembered.
    QString headerKey() const { return headers.join(QChar(0x1f)); }
};

// Finds the header among the first rows (the row naming most fields, at least three of them with
// the insurance number among them) and matches its columns. A file without such a row whose first
// cell holds an insurance number is taken as laid out like the text file (its 22 fields as
// columns). Nothing when neither.
std::optional<Mapping> detect(const QList<std::pair<int, QStringList>> &firstRows);

// Applies "ПОЛЕ=СТОЛБЕЦ,…": a field by caption or variant, a column by its header, its letter (A, B,
// …) or its number from 1. SomratError naming the part that does not match.
void applyMap(Mapping &mapping, const QString &map);

// The header cells that no field takes, as "столбец C «Текст»" phrases.
QStringList unmatchedColumns(const Mapping &mapping);
// The fields a name list cannot do without (insurance number, surname, dates) that have no column.
QStringList missingFields(const Mapping &mapping);

// One row of the file as a row of the text file; nothing for an empty row. SomratError with the
// cause (the row is named by the caller) for a value that cannot be read (a date, a number) and for
// a row that fails the check of every name reader (nameRowProblem: the insurance number, control
// characters), as the text file's rows do.
std::optional<TextFileRow> toRow(const Mapping &mapping, int rowNumber, const QStringList &cells);

// The whole file read: rows, or the messages that stop it.
struct Read {
    Mapping mapping;
    QList<TextFileRow> rows;
    QStringList errors;   // each names its row (a quote never closed among them); any error means nothing is loaded
    QStringList warnings; // columns left unmatched
};

// Reads an XLSX (by its extension; the first sheet, or the one named) or CSV file. The rows before
// the header are passed over. userMap, when not empty, corrects the matching (see applyMap); a
// mapping given whole (from the column window) replaces it. With consume, the rows read go to it
// one by one instead of into rows (a big file is then never held whole); any error still means
// that what consume got must not be loaded.
Read readFile(const QString &fileName, const QString &sheet = QString(), const QString &userMap = QString(),
              const Mapping *given = nullptr, const std::function<void(TextFileRow &&row)> &consume = {});

// The match the user last confirmed for a file with the same header texts (kept in "list.ini"):
// applied to mapping when there is one; true then.
bool recall(Mapping &mapping);
// Keeps the match for the next file with the same header texts.
void remember(const Mapping &mapping);

// The first rows of a file as they are, for the column window: up to `count` rows.
QList<std::pair<int, QStringList>> firstRows(const QString &fileName, const QString &sheet, int count);

} // namespace NameListTable
