/*
 * Describes the text fields of list positions, work periods and employees as static tables, one
 * entry per field with its database column, list JSON key, report variable, caption, kind and
 * accessor. The three functions hand out these tables as spans, so a caller can walk every text
 * field of a record and read or write it through the entry's accessor without naming the members.
 * The order of entries is the order in which fields are reported to the user. The two trailing
 * flags, where given, are the entry's dbDate and dbNullWhenEmpty.
 */
#include "model/recordfields.h"

// Each entry reaches its field through a plain function, so that the dates inside the period of a
// record are fields like any other.
#define SOMRAT_AT(Record, member) +[](Record &r) -> QString & { return r.member; }

namespace {
using K = FieldKind;

// Only the attestation and special assessment dates set dbDate, so they alone go to the database
// as dates. The period dates have no JSON key because they sit inside "period". Territorial
// conditions, staff and actual counts, type and check status have no report variable.
const RecordField<TListPosition> kPosition[] = {
    {"profession", "proff", "postName", u"Профессия", K::Text, SOMRAT_AT(TListPosition, proff)},
    {"discription", "discr", "workNature", u"Характер работы", K::Text, SOMRAT_AT(TListPosition, discr)},
    {"okpdtr", "okpdtr", "nameByOKPDRT", u"Наименование по ОКПДТР", K::Text, SOMRAT_AT(TListPosition, okpdtr)},
    {"docs", "docs", "docs", u"Подтверждающие документы", K::Text, SOMRAT_AT(TListPosition, docs)},
    {"list1_2", "list12", "position", u"Позиция списка", K::Code, SOMRAT_AT(TListPosition, list12)},
    {"dopTariff", "dopTariff", "dopTariff", u"Доп. тариф", K::Code, SOMRAT_AT(TListPosition, dopTariff)},
    {"utClass", "utClass", "utClass", u"Класс условий труда", K::Code, SOMRAT_AT(TListPosition, utClass)},
    {"terr_cond", "TerrCond", nullptr, u"Территориальные условия", K::Code, SOMRAT_AT(TListPosition, TerrCond)},
    {"staff", "total", nullptr, u"Количество по штату", K::Number, SOMRAT_AT(TListPosition, total)},
    {"fact", "fact", nullptr, u"Количество фактически", K::Number, SOMRAT_AT(TListPosition, fact)},
    {"changeType", "posType", nullptr, u"Тип", K::Code, SOMRAT_AT(TListPosition, posType)},
    {"checkStatus", "chStatus", nullptr, u"Статус проверки", K::Text, SOMRAT_AT(TListPosition, chStatus)},
    {"attDate", "attDate", "dateAtt", u"Дата аттестации", K::Date, SOMRAT_AT(TListPosition, attDate), true},
    {"specDate", "specDate", "dateSpec", u"Дата специальной оценки", K::Date, SOMRAT_AT(TListPosition, specDate), true},
    {"begDate", nullptr, "dateIn", u"Дата начала", K::Date, SOMRAT_AT(TListPosition, period.fBeg)},
    {"endDate", nullptr, "dateOut", u"Дата окончания", K::Date, SOMRAT_AT(TListPosition, period.fEnd)},
};

// The two dates have neither a JSON key nor a report variable. The comment is the only field that
// sets dbNullWhenEmpty, so an empty comment is stored as NULL; it is also the only field that may
// span several lines (see the name-row check).
const RecordField<TWorkPeriod> kWorkPeriod[] = {
    {"begDate", nullptr, nullptr, u"Дата начала", K::Date, SOMRAT_AT(TWorkPeriod, period.fBeg)},
    {"endDate", nullptr, nullptr, u"Дата окончания", K::Date, SOMRAT_AT(TWorkPeriod, period.fEnd)},
    {"post", "post", nullptr, u"Должность", K::Text, SOMRAT_AT(TWorkPeriod, post)},
    {"post_staff", "post_staff", "profName", u"Профессия", K::Text, SOMRAT_AT(TWorkPeriod, post_staff)},
    {"comment", "comment", "note", u"Примечание", K::Text, SOMRAT_AT(TWorkPeriod, comment), false, true},
    {"list1_2", "list12", "position", u"Позиция списка", K::Code, SOMRAT_AT(TWorkPeriod, list12)},
    {"dopTariff", "dopTariff", "dopTariff", u"Доп. тариф", K::Code, SOMRAT_AT(TWorkPeriod, dopTariff)},
    {"utClass", "utClass", "utClass", u"Класс условий труда", K::Code, SOMRAT_AT(TWorkPeriod, utClass)},
    {"stagCalcBasis", "stag", nullptr, u"Основание исчисления стажа", K::Code, SOMRAT_AT(TWorkPeriod, stag)},
    {"rate", "rate", nullptr, u"Ставка", K::Number, SOMRAT_AT(TWorkPeriod, rate)},
    {"hours", "hours", nullptr, u"Часы", K::Number, SOMRAT_AT(TWorkPeriod, hours)},
    {"factMH", "factMH", nullptr, u"Месяцев или часов", K::WholeNumber, SOMRAT_AT(TWorkPeriod, factMH)},
    {"factDM", "factDM", nullptr, u"Дней или минут", K::WholeNumber, SOMRAT_AT(TWorkPeriod, factDM)},
    {"terr_cond", "TerrCond", nullptr, u"Территориальные условия", K::Code, SOMRAT_AT(TWorkPeriod, TerrCond)},
};

// None of these fields has a report variable. The birth and pension dates are of kind Date but
// leave dbDate false.
const RecordField<TEmployee> kEmployee[] = {
    {"num", "num", nullptr, u"Страховой номер", K::Text, SOMRAT_AT(TEmployee, num)},
    {"fam", "fam", nullptr, u"Фамилия", K::Text, SOMRAT_AT(TEmployee, fam)},
    {"nam", "nam", nullptr, u"Имя", K::Text, SOMRAT_AT(TEmployee, nam)},
    {"ot", "ot", nullptr, u"Отчество", K::Text, SOMRAT_AT(TEmployee, ot)},
    {"address", "address", nullptr, u"Адрес", K::Text, SOMRAT_AT(TEmployee, address)},
    {"pensionDate", "pensionDate", nullptr, u"Дата выхода на пенсию", K::Date, SOMRAT_AT(TEmployee, pensionDate)},
    {"birthDate", "birthDate", nullptr, u"Дата рождения", K::Date, SOMRAT_AT(TEmployee, birthDate)},
    {"docCheckResult", "docCheckResult", nullptr, u"Результат документальной проверки", K::Text,
     SOMRAT_AT(TEmployee, docCheckResult)},
};
} // namespace

// The span covers the whole static array, so its length always matches the table and it stays
// valid for the life of the program.
std::span<const RecordField<TListPosition>> positionFields()
{
    return kPosition;
}

std::span<const RecordField<TWorkPeriod>> workPeriodFields()
{
    return kWorkPeriod;
}

std::span<const RecordField<TEmployee>> employeeFields()
{
    return kEmployee;
}
