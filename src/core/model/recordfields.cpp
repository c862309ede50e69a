#include "model/recordfields.h"

// Each entry reaches its field through a plain function, so that the dates inside the period of a
// record are fields like any other.
#define SOMRAT_AT(Record, member) +[](Record &r) -> QString & { return r.member; }

namespace {
using K = FieldKind;

const RecordField<TListPosition> kPosition[] = {
    {"profession", "proff", u"Профессия", K::Text, SOMRAT_AT(TListPosition, proff)},
    {"discription", "discr", u"Характер работы", K::Text, SOMRAT_AT(TListPosition, discr)},
    {"okpdtr", "okpdtr", u"Наименование по ОКПДТР", K::Text, SOMRAT_AT(TListPosition, okpdtr)},
    {"docs", "docs", u"Подтверждающие документы", K::Text, SOMRAT_AT(TListPosition, docs)},
    {"list1_2", "list12", u"Позиция списка", K::Code, SOMRAT_AT(TListPosition, list12)},
    {"dopTariff", "dopTariff", u"Доп. тариф", K::Code, SOMRAT_AT(TListPosition, dopTariff)},
    {"utClass", "utClass", u"Класс условий труда", K::Code, SOMRAT_AT(TListPosition, utClass)},
    {"terr_cond", "TerrCond", u"Территориальные условия", K::Code, SOMRAT_AT(TListPosition, TerrCond)},
    {"staff", "total", u"Количество по штату", K::Number, SOMRAT_AT(TListPosition, total)},
    {"fact", "fact", u"Количество фактически", K::Number, SOMRAT_AT(TListPosition, fact)},
    {"changeType", "posType", u"Тип", K::Code, SOMRAT_AT(TListPosition, posType)},
    {"checkStatus", "chStatus", u"Статус проверки", K::Text, SOMRAT_AT(TListPosition, chStatus)},
    {"attDate", "attDate", u"Дата аттестации", K::Date, SOMRAT_AT(TListPosition, attDate), true},
    {"specDate", "specDate", u"Дата специальной оценки", K::Date, SOMRAT_AT(TListPosition, specDate), true},
    {"begDate", nullptr, u"Дата начала", K::Date, SOMRAT_AT(TListPosition, period.fBeg)},
    {"endDate", nullptr, u"Дата окончания", K::Date, SOMRAT_AT(TListPosition, period.fEnd)},
};

const RecordField<TWorkPeriod> kWorkPeriod[] = {
    {"begDate", nullptr, u"Дата начала", K::Date, SOMRAT_AT(TWorkPeriod, period.fBeg)},
    {"endDate", nullptr, u"Дата окончания", K::Date, SOMRAT_AT(TWorkPeriod, period.fEnd)},
    {"post", "post", u"Должность", K::Text, SOMRAT_AT(TWorkPeriod, post)},
    {"post_staff", "post_staff", u"Профессия", K::Text, SOMRAT_AT(TWorkPeriod, post_staff)},
    {"comment", "comment", u"Примечание", K::Text, SOMRAT_AT(TWorkPeriod, comment), false, true},
    {"list1_2", "list12", u"Позиция списка", K::Code, SOMRAT_AT(TWorkPeriod, list12)},
    {"dopTariff", "dopTariff", u"Доп. тариф", K::Code, SOMRAT_AT(TWorkPeriod, dopTariff)},
    {"utClass", "utClass", u"Класс условий труда", K::Code, SOMRAT_AT(TWorkPeriod, utClass)},
    {"stagCalcBasis", "stag", u"Основание исчисления стажа", K::Code, SOMRAT_AT(TWorkPeriod, stag)},
    {"rate", "rate", u"Ставка", K::Number, SOMRAT_AT(TWorkPeriod, rate)},
    {"hours", "hours", u"Часы", K::Number, SOMRAT_AT(TWorkPeriod, hours)},
    {"factMH", "factMH", u"Месяцев или часов", K::WholeNumber, SOMRAT_AT(TWorkPeriod, factMH)},
    {"factDM", "factDM", u"Дней или минут", K::WholeNumber, SOMRAT_AT(TWorkPeriod, factDM)},
    {"terr_cond", "TerrCond", u"Территориальные условия", K::Code, SOMRAT_AT(TWorkPeriod, TerrCond)},
};

const RecordField<TEmployee> kEmployee[] = {
    {"num", "num", u"Страховой номер", K::Text, SOMRAT_AT(TEmployee, num)},
    {"fam", "fam", u"Фамилия", K::Text, SOMRAT_AT(TEmployee, fam)},
    {"nam", "nam", u"Имя", K::Text, SOMRAT_AT(TEmployee, nam)},
    {"ot", "ot", u"Отчество", K::Text, SOMRAT_AT(TEmployee, ot)},
    {"address", "address", u"Адрес", K::Text, SOMRAT_AT(TEmployee, address)},
    {"pensionDate", "pensionDate", u"Дата выхода на пенсию", K::Date, SOMRAT_AT(TEmployee, pensionDate)},
    {"birthDate", "birthDate", u"Дата рождения", K::Date, SOMRAT_AT(TEmployee, birthDate)},
    {"docCheckResult", "docCheckResult", u"Результат документальной проверки", K::Text,
     SOMRAT_AT(TEmployee, docCheckResult)},
};
} // namespace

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
