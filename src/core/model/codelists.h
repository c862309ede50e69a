#pragma once

#include <QString>
#include <QStringList>

#include <string_view>
#include <unordered_set>

// The fixed lists of privilege-basis codes that the checks, the name-list editor, the import and
// the list writer consult. Built once; each keeps its entries in order, duplicates included.
namespace checks {

class CodeList {
public:
    CodeList() = default;
    explicit CodeList(QStringList entries);

    // Whole text, ignoring letter case.
    bool contains(const QString &code) const;
    const QStringList &entries() const { return fEntries; }
    // The entries joined by the list's delimiter (a comma).
    QString delimitedText() const { return fEntries.join(QLatin1Char(',')); }

private:
    QStringList fEntries;
    // The entries in capitals, and a set of views of their characters (shared by every copy of the
    // list, so the views stay valid). The checks ask for every cell of every row: the set hashes
    // faster than a set of QString.
    QStringList fUpperTexts;
    std::unordered_set<std::u16string_view> fUpper;
};

struct CodeLists {
    CodeList forcedFactTime;       // actual time counted in hours and minutes
    CodeList forcedFactHours;      // actual time counted in hours (jumps)
    CodeList forcedNoRate;         // no rate may be given (an empty basis slot counts as one)
    CodeList forcedDoRate;         // a rate must be given
    CodeList forcedFact;           // the actual-time columns are needed
    CodeList forcedNotFact;        // the actual-time columns must stay empty
    CodeList forcedNoField;        // exempt from the field-work rule
    CodeList forcedFactCalend;     // counted in calendar units of actual time (none so far)
    CodeList TeacherBases;         // every teachers' basis
    CodeList OrdinaryTeacherBases; // teachers' bases other than the rural ones
};

// The one set of lists of the program.
const CodeLists &codeLists();

} // namespace checks
