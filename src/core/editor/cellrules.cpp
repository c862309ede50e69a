/*
 * Decides, for each cell of the positions and name-list grids, whether it may be edited, which
 * typed keys it takes and what its drop-downs offer. The two grids, the classifiers and the
 * options are held by reference and only read, so they must outlive the rules object. Typing goes
 * through filterKey, which hands name-list cells to nameListKey; that reads the row's three bases
 * through rowBases against the code lists, and for the rate consults the rate warnings through
 * rateAdmitted. Choices that depend on the reporting period compare the begin date of the options'
 * bound period with January 1 of a given year.
 */
#include "editor/cellrules.h"

#include "app/datetext.h"
#include "editor/classifiers.h"
#include "editor/columns.h"
#include "editor/editoroptions.h"
#include "model/basisrules.h"
#include "model/codelists.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Decimal input: a comma becomes a point; digits, one point, Backspace and Enter.
std::optional<QChar> decimalKey(QChar key, const QString &current)
{
    if (key == QLatin1Char(','))
        key = QLatin1Char('.');
    if (key == QLatin1Char('\b') || key == QLatin1Char('\r') || isDigit(key))
        return key;
    // The whole text before the key is tested, wherever the point stands: with "15" a typed comma
    // becomes "." and is inserted, with "1.5" it is refused.
    if (key == QLatin1Char('.') && !current.contains(QLatin1Char('.')))
        return key;
    return std::nullopt;
}

// For whole-number cells: a point or comma is refused here, unlike decimalKey.
std::optional<QChar> digitKey(QChar key)
{
    if (key == QLatin1Char('\b') || key == QLatin1Char('\r') || isDigit(key))
        return key;
    return std::nullopt;
}

// The service bases for which stagNeedsFact answers true, matched as whole strings with case kept.
const QStringList kFactStags{QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ"), QStringLiteral("ВОДОЛАЗ"),
                             QStringLiteral("УИК104"), QStringLiteral("ПОЛЕ")};

// True only when the begin text parses as a date on or after January 1 of the year; an empty or
// unparsable begin counts as earlier. With year 2022, "31.12.2021" or an empty begin gives false.
bool periodFrom(const TPeriod &p, int year)
{
    const auto d = DateText::parse(p.fBeg);
    return d && *d >= QDate(year, 1, 1);
}

} // namespace

TCellRules::TCellRules(const TGrid &positions, const TGrid &nameList, const EditorClassifiers &classifiers,
                       const EditorOptions &options)
    : fPos(positions), fNl(nameList), fClassifiers(classifiers), fOptions(options)
{}

// Splits a class text at ";" (blanks also separate, as stored texts are written "В3.1; В3.2").
QStringList TCellRules::splitClasses(const QString &text)
{
    QStringList out;
    // Only ";" separates; trimming removes the blanks around each part, so "В3.1; В3.2" gives two
    // parts while "В3.1 В3.2" stays one.
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        // Parts made only of blanks are dropped: "A; ;B" gives "A" and "B".
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

bool TCellRules::stagNeedsFact(const QString &stag)
{
    return kFactStags.contains(stag);
}

const QStringList &TCellRules::AllUtClasses() const
{
    return fClassifiers.utClasses;
}

bool TCellRules::isCellEditable(GridKind kind, int row, int column) const
{
    const TGrid &g = kind == GridKind::Positions ? fPos : fNl;
    // Column 0 (select box) and column 1 (running number) are never editable, nor are rows outside
    // the grid.
    if (!g.isRow(row) || column <= 1 || column >= g.columnCount())
        return false;
    if (kind == GridKind::Positions) {
        // The class cell opens only while the tariff cell contains "ДТ", so "ДТ" and "ДТ*" open it
        // and "*" or an empty cell do not.
        if (column == PosCol::UtClass)
            return g.cell(row, PosCol::DopTariff).contains(QStringLiteral("ДТ"));
        return true;
    }
    if (column == NlCol::Fire)
        return false;
    // A further period row repeats the employee: his personal columns are edited in the first row.
    const TDBData *d = g.data(row);
    if (d && d->rowType == 2 && NlCol::isEmployeeColumn(column))
        return false;
    return true;
}

std::optional<QChar> TCellRules::filterKey(GridKind kind, int row, int column, QChar key, const QString &current) const
{
    if (kind == GridKind::NameList)
        return nameListKey(row, column, key, current);
    const bool backspace = key == QLatin1Char('\b');
    switch (column) {
    // Only Backspace is let through, so typing can only erase the class text.
    case PosCol::UtClass: return backspace ? std::optional<QChar>(key) : std::nullopt;
    case PosCol::SpecDate:
        // The special-assessment date takes typed keys only once the row has a class; Backspace
        // always passes.
        if (!backspace && fPos.cell(row, PosCol::UtClass).isEmpty())
            return std::nullopt;
        return key;
    case PosCol::Staff: return decimalKey(key, current);
    case PosCol::Fact: return digitKey(key);
    default: return key;
    }
}

std::optional<QChar> TCellRules::nameListKey(int row, int column, QChar key, const QString &current) const
{
    const bool backspace = key == QLatin1Char('\b');
    const TDBData *d = fNl.data(row);
    const bool periodRow = d && d->rowType == 2;
    if (column == NlCol::Address) {
        if (periodRow)
            return std::nullopt;
        // A double quote is turned into a single quote.
        return key == QLatin1Char('"') ? QLatin1Char('\'') : key;
    }
    // The employee's own columns are typed in his first row only.
    if (column < NlCol::BegDate)
        return periodRow ? std::nullopt : std::optional<QChar>(key);
    const checks::CodeLists &lists = checks::codeLists();
    const std::array<QString, 3> bases = rowBases(GridKind::NameList, row);
    // Empty basis cells are skipped, so a row without bases is in no list.
    auto anyIn = [&bases](const checks::CodeList &list) {
        for (const QString &b : bases)
            if (!b.isEmpty() && list.contains(b))
                return true;
        return false;
    };
    switch (column) {
    case NlCol::Rate: {
        // The rate is refused only when all three bases are in forcedNoRate, rate warnings exist
        // and none of them admits the row; with no rate warnings at all it is typed freely.
        bool allNoRate = true;
        for (const QString &b : bases)
            allNoRate = allNoRate && lists.forcedNoRate.contains(b);
        if (allNoRate && !backspace && !RateWarnings().isEmpty() && !rateAdmitted(row, bases))
            return std::nullopt;
        return decimalKey(key, current);
    }
    case NlCol::Hours:
        // Hours are typed only when at least one basis is a teacher basis.
        if (!backspace && !anyIn(lists.TeacherBases))
            return std::nullopt;
        return decimalKey(key, current);
    case NlCol::FactDM:
        // Days or minutes are refused as soon as any basis forces the fact hours.
        if (!backspace && anyIn(lists.forcedFactHours))
            return std::nullopt;
        return digitKey(key);
    case NlCol::FactMH: return digitKey(key);
    default: return key;
    }
}

// Only an incomplete-rate warning that names two of the row's bases and its list code admits a
// rate for bases that take none.
bool TCellRules::rateAdmitted(int row, const std::array<QString, 3> &bases) const
{
    // Matching is by substring. With bases "A", "B", "" and list code "X", an entry containing
    // "A", "B" and "X" admits the rate; one containing only "A" and "X" does not. One admitting
    // entry is enough.
    bool admitted = false;
    const QString code = fNl.cell(row, NlCol::List12);
    for (const QString &entry : RateWarnings()) {
        int found = 0;
        for (const QString &b : bases)
            if (!b.isEmpty() && entry.contains(b))
                ++found;
        admitted = admitted || (found >= 2 && entry.contains(code));
    }
    return admitted;
}

std::array<QString, 3> TCellRules::rowBases(GridKind kind, int row) const
{
    const TGrid &g = kind == GridKind::Positions ? fPos : fNl;
    const int first = kind == GridKind::Positions ? PosCol::Basis1 : NlCol::Basis1;
    // Both tables keep the three basis columns side by side, so first, first+1 and first+2 cover
    // them.
    return {g.cell(row, first), g.cell(row, first + 1), g.cell(row, first + 2)};
}

ListCodeChoice TCellRules::listCodeChoice(const std::array<QString, 3> &bases)
{
    // Bases match whole strings only: "27-1", "", "27-2" gives All; "27-1" alone gives List1;
    // neither gives Free.
    bool l1 = false, l2 = false;
    for (const QString &b : bases) {
        l1 = l1 || b == QStringLiteral("27-1");
        l2 = l2 || b == QStringLiteral("27-2");
    }
    if (l1 && l2)
        return ListCodeChoice::All;
    if (l1)
        return ListCodeChoice::List1;
    if (l2)
        return ListCodeChoice::List2;
    return ListCodeChoice::Free;
}

QStringList TCellRules::listCodesFor(GridKind kind, int row) const
{
    switch (listCodeChoice(rowBases(kind, row))) {
    case ListCodeChoice::All: return fClassifiers.list12;
    case ListCodeChoice::List1: return fClassifiers.list1only;
    case ListCodeChoice::List2: return fClassifiers.list2only;
    case ListCodeChoice::Free: break;
    }
    // Free comes here: an empty list, so the cell takes free text.
    return {};
}

// The tariff cell after the automatic rule, with M the tariff mark:
//   needs the tariff, not exempt:  M stays M, anything else becomes M + "*"
//   needs the tariff, exempt:      unchanged
//   does not need it:              M becomes "*", anything else empty
// The asterisk tells the user the program set or removed the value; saving writes M for M and M*.
QString TCellRules::autoTariffValue(bool needsAT, bool exclusion, const QString &before, const QString &mark)
{
    if (needsAT) {
        if (exclusion)
            return before;
        // With mark "ДТ": "" becomes "ДТ*", "ДТ" stays "ДТ".
        return before == mark ? mark : mark + QLatin1Char('*');
    }
    // With mark "ДТ": "ДТ" becomes "*", while "ДТ*" and "*" become empty.
    return before == mark ? QStringLiteral("*") : QString();
}

QString TCellRules::storedTariff(const QString &cell, const QString &mark)
{
    // "ДТ" and "ДТ*" store "ДТ"; "*" and anything else store nothing.
    return cell == mark || cell == mark + QLatin1Char('*') ? mark : QString();
}

QStringList TCellRules::terrCondItems() const
{
    return periodFrom(fOptions.boundPeriod, 2022) ? fClassifiers.terrConds : QStringList();
}

QStringList TCellRules::nameListBasisItems() const
{
    QStringList items = fClassifiers.bases;
    const QStringList rural{QStringLiteral("СЕЛО"), QStringLiteral("КВАЛИФ")};
    // From 2022 on every copy of the two bases is removed; before 2022 each missing one is
    // appended at the end.
    if (periodFrom(fOptions.boundPeriod, 2022)) {
        for (const QString &r : rural)
            items.removeAll(r);
    } else {
        for (const QString &r : rural)
            if (!items.contains(r))
                items.append(r);
    }
    return items;
}

QStringList TCellRules::stagItems() const
{
    QStringList items = fClassifiers.stagBases;
    const QString field = QStringLiteral("ПОЛЕ");
    // "ПОЛЕ" is removed before 2015 and appended at the end from 2015 on when absent.
    if (!periodFrom(fOptions.boundPeriod, 2015))
        items.removeAll(field);
    else if (!items.contains(field))
        items.append(field);
    return items;
}

bool TCellRules::utClassesValid(const QString &text) const
{
    // Classes are compared ignoring case; an empty text has no parts and counts as valid.
    for (const QString &part : splitClasses(text))
        if (!fClassifiers.utClasses.contains(part, Qt::CaseInsensitive))
            return false;
    return true;
}

TCellRules::CellStyle TCellRules::nameListCellStyle(int row, int column) const
{
    const TDBData *d = fNl.data(row);
    // A row without a record or that is not a data row is plain; a rowType 1 row is painted whole
    // as the employee row, and other rows only on the employee columns.
    if (!d || !fNl.isDataRow(row))
        return CellStyle::Plain;
    if (d->rowType == 1)
        return CellStyle::EmployeeRow;
    return NlCol::isEmployeeColumn(column) ? CellStyle::Repeated : CellStyle::Plain;
}
