#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The columns of the two tables of the name-list import (the rows found in the files, the rows
// assigned to a subdivision), one for each field of a person's work period (TEmplData).
namespace FoundCol {
enum : int {
    InsNum = 0, // insurance number as written in the file
    Surname = 1,
    Name = 2,
    Patronymic = 3,
    Code = 4,     // first privilege code (special working conditions)
    Start = 5,    // dd.mm.yyyy
    Finish = 6,   // dd.mm.yyyy
    ListCode = 7, // position code in the privilege lists 1 and 2
    AddCode = 8,  // second privilege code (long service)
    Rate = 9,     // share of the full rate
    Profession = 10,
    MonthsOrHours = 11,
    DaysOrMinutes = 12,
    PensionDate = 13,
    Comment = 14,
    TerrCond = 15,     // territorial conditions ("СЕЛО")
    TeacherHours = 16, // teaching hours as a decimal number
    UtClass = 17,      // working-conditions class
    Address = 18,
    BirthDate = 19,
    Fired = 20,       // "+" when dismissed in the next period
    ServiceBase = 21, // basis for calculating the service
    Count = 22
};
}

// A row read from a spreadsheet of the program's name list may carry four more cells after these,
// which the tables do not show but the rows keep when they move between them.
namespace FoundExtra {
enum : int {
    PostStaff = FoundCol::Count, // profession of the staff schedule, when it differs from the post
    ThirdCode,
    DopTariff,
    NoPeriod, // "+" for an employee row without any work period
    End
};
}

// The most rows (work periods) one file of a name list may give: as many as the name list of a list
// of a hundred thousand employees with three periods each. Every row is held until the whole list
// is loaded, so this bounds the memory a file takes (a file of a million rows took gigabytes); a
// file with more rows is refused as a whole.
constexpr qsizetype kMaxNameListRows = 300000;
// The refusal of such a file: "Файл F содержит больше …", or "в файле больше …" to follow the words
// of a message that names the file already.
QString tooManyRowsMessage(const QString &fileName = QString());

// The column headers of both tables of the import dialog.
const QStringList &foundRowHeaders();
