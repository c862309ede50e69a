/*
 * Maps the table columns of the name-list import onto the fields of TEmplData through a table of
 * member pointers, so reading, writing and listing cells all share one order. settle then
 * normalises a row before the load writes it.
 */
#include "model/empldata.h"

#include <iterator>

namespace {

// The member behind each text column, in the order of FoundCol and then FoundExtra.
using Member = QString TEmplData::*;
constexpr Member kColumns[] = {
    &TEmplData::InsNum,        &TEmplData::Surname,     &TEmplData::Name,         &TEmplData::Patronymic,
    &TEmplData::Code,          &TEmplData::Start,       &TEmplData::Finish,       &TEmplData::ListCode,
    &TEmplData::AddCode,       &TEmplData::Rate,        &TEmplData::Profession,   &TEmplData::MonthsOrHours,
    &TEmplData::DaysOrMinutes, &TEmplData::PensionDate, &TEmplData::Comment,      &TEmplData::TerrCond,
    &TEmplData::TeacherHours,  &TEmplData::UtClass,     &TEmplData::Address,      &TEmplData::BirthDate,
    &TEmplData::FiredInNextPeriod, &TEmplData::ServiceBase, &TEmplData::PostStaff, &TEmplData::ThirdCode,
    &TEmplData::DopTariff,
};
// Only the count is checked, not the order: two swapped entries still compile and put data in the
// wrong column.
static_assert(std::size(kColumns) == FoundExtra::NoPeriod, "a member for every text column");

const QString kNoPeriodMark = QStringLiteral("+");

} // namespace

QString TEmplData::cell(int column) const
{
    if (column == FoundExtra::NoPeriod)
        return NoPeriod ? kNoPeriodMark : QString();
    return text(column);
}

const QString &TEmplData::text(int column) const
{
    // A static empty string lets a column out of range return a reference that outlives the call.
    static const QString none;
    if (column < 0 || column >= FoundExtra::NoPeriod)
        return none;
    return this->*kColumns[column];
}

void TEmplData::setCell(int column, const QString &text)
{
    // Only the exact text "+" sets NoPeriod; any other text, the empty one included, clears it.
    // Columns outside 0..NoPeriod are ignored.
    if (column == FoundExtra::NoPeriod)
        NoPeriod = text == kNoPeriodMark;
    else if (column >= 0 && column < FoundExtra::NoPeriod)
        this->*kColumns[column] = text;
}

QStringList TEmplData::cells() const
{
    // A row from any reader other than the spreadsheet leaves the extra cells empty and gives 22
    // cells. A row that has, say, a ThirdCode gives 26, with the extra cells after the FoundCol
    // cells.
    const bool extra = !PostStaff.isEmpty() || !ThirdCode.isEmpty() || !DopTariff.isEmpty() || NoPeriod;
    QStringList r;
    const int end = extra ? int(FoundExtra::End) : int(FoundCol::Count);
    r.reserve(end);
    for (int c = 0; c < end; ++c)
        r << cell(c);
    return r;
}

void TEmplData::settle()
{
    if (Profession.isEmpty())
        Profession = QStringLiteral(" ");
    // Teaching hours take precedence: the counts and the service basis are cleared, and the
    // default service basis below is skipped.
    if (!TeacherHours.isEmpty()) {
        MonthsOrHours.clear();
        DaysOrMinutes.clear();
        ServiceBase.clear();
        return;
    }
    // A count of 0 is no count (the load stores none), so it gives no basis either: the readers
    // write 0 for a period that states no months or days.
    auto counted = [](const QString &c) { return !c.isEmpty() && c != QLatin1String("0"); };
    if (ServiceBase.isEmpty() && (counted(MonthsOrHours) || counted(DaysOrMinutes)))
        ServiceBase = QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ");
}
