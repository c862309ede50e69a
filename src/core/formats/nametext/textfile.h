#pragma once

// formats/nametext/: the name-list text file, 22 comma-separated fields a work period.

#include "model/empldata.h"
#include "model/foundrow.h"

#include <QList>
#include <QString>
#include <QStringList>

// The name-list text file: the program's own comma-separated layout, one work period a line.
//   number, surname, first name, patronymic, start, end, subdivision number, section, codes
//   ("first second"), list code, profession, class, rate, months or hours, days or minutes,
//   pension date, comment, address, birth date, "+" when dismissed in the next period, service
//   basis, territorial conditions.
// A field that begins with a double quote runs to the next quote followed by a comma; quotes
// inside a field become apostrophes.

inline const QString kTextFileCaption = QStringLiteral("Загрузка поименного списка из текстового файла");
inline const QString kTextFileLayoutError = QStringLiteral(
    "Выбранный Вами файл не соответствует требуемому формату (подробности в руководстве пользователя, п. 6.2).");

// Cuts the next field off the front of line (see above) and returns it trimmed.
QString NextField(QString &line, QChar delimiter);

// A line of the layout: its first comma is the 15th character (an insurance number of the form
// 123-456-789 01 before it) and it has at least six commas.
bool isTextFileLine(const QString &line);

// One line read.
struct TextFileRow {
    int line = 0; // from 1
    QString subdivNum, sectionName;
    TEmplData found; // the row as the found table shows it
    // The row assigned to a subdivision, in the form the load writes (TEmplData::settle).
    TEmplData data() const
    {
        TEmplData d = found;
        d.settle();
        return d;
    }
};

// Relocatable, like its members: a list of rows grows in place.
Q_DECLARE_TYPEINFO(TextFileRow, Q_RELOCATABLE_TYPE);

struct TextFileRead {
    QList<TextFileRow> rows; // the lines read before a line out of the layout, in order
    QString error;           // the message for the user; empty when the whole file was read
    int errorLine = 0;       // the line out of the layout, from 1
    QString errorText;       // that line as written
};

// Parses the text of a file. A line ends at CR LF, LF or a lone CR; zero characters are dropped.
// Empty lines are skipped; the first line out of the layout ends the reading with
// kTextFileLayoutError (errorText shows the line, a long one by its beginning), the rows before it
// stay. A field longer than BoundedFile::kValueLimit characters ends the reading as well, with a
// message naming the line and the field but not the value (errorLine is 0 then). A line of the
// layout whose row fails the check of every name reader (nameRowProblem: the insurance number,
// control characters), or that opens a quote it never closes, is not among the rows: error names it
// ("Строка 3 файла F: …", up to 50 of them, before whatever ended the reading) and the reading goes on.
TextFileRead parseNameListText(const QString &text);

// Reads a file line by line, so that a huge file costs no more memory than its rows: UTF-8 when the
// whole file is valid UTF-8, else Windows-1251. A file that cannot be read gives the reason in
// error, naming the file; the messages of a refused line name the file too.
TextFileRead readNameListText(const QString &fileName);
