#pragma once

#include "model/records.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace checks {

// Finds the values the list file cannot hold as they are: a character Windows-1251 lacks, or a
// control character; in a name or a number, which the file keeps on one line, a tab or a line end as
// well (a reader gives them back as blanks). The writer would have to change them, so each is an
// error of the check before the export, naming the record, the field and the character:
// "- Поименный список, работник 123-456-789 01 Ŝмирнов: поле «Фамилия»: Символ «Ŝ» нельзя записать
// в файл Перечня".
class UnwritableValues {
public:
    // The list's own fields: the card, its officials, its seasons.
    void list(const TTheList &org);
    // A subdivision's card, its positions and its name list.
    void subdivision(const TSubdivision &s);

    // The protocol lines found so far, taken.
    QStringList take() { return std::exchange(fLines, {}); }

private:
    // where() names the record; it is called only for a value that is found.
    template <class Where> void value(const Where &where, QStringView field, const QString &text);
    // A name or a number: on one line.
    template <class Where> void lineValue(const Where &where, QStringView field, const QString &text);
    template <class Where> void periods(const Where &where, const TPeriodPairs &p);
    template <class Where> void bases(const Where &where, const std::array<QString, 3> &basis);
    void position(const TListPosition &p);
    void employee(const TEmployee &e);

    QStringList fLines;
};

} // namespace checks
