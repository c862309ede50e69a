#include "checks/unwritablevalues.h"

#include "app/textcodec.h"
#include "checks/errorlist.h"

namespace checks {

namespace {
const QString kOrg = QStringLiteral("Данные организации");
const QString kSubdivision = QStringLiteral("Данные подразделения");
} // namespace

template <class Where> void UnwritableValues::value(const Where &where, const QString &field, const QString &text)
{
    if (const auto c = firstUnwritable(text))
        fLines << QStringLiteral("- %1: поле «%2»: %3").arg(where(), field, unwritableMessage(*c));
}

template <class Where> void UnwritableValues::lineValue(const Where &where, const QString &field, const QString &text)
{
    if (const auto c = firstUnwritableInLine(text))
        fLines << QStringLiteral("- %1: поле «%2»: %3").arg(where(), field, unwritableMessage(*c));
}

template <class Where> void UnwritableValues::periods(const Where &where, const TPeriodPairs &p)
{
    for (const QString *d : {&p.nav1beg, &p.nav1end, &p.nav2beg, &p.nav2end})
        value(where, QStringLiteral("Навигационный период"), *d);
    for (const QString *d : {&p.ot1beg, &p.ot1end, &p.ot2beg, &p.ot2end})
        value(where, QStringLiteral("Отопительный сезон"), *d);
}

template <class Where> void UnwritableValues::bases(const Where &where, const std::array<QString, 3> &basis)
{
    for (size_t i = 0; i < basis.size(); ++i)
        value(where, QStringLiteral("Основание льготы %1").arg(i + 1), basis[i]);
}

void UnwritableValues::list(const TTheList &org)
{
    const auto w = [] { return kOrg; };
    lineValue(w, QStringLiteral("Регистрационный номер"), org.num);
    lineValue(w, QStringLiteral("Наименование"), org.name);
    value(w, QStringLiteral("Адрес"), org.address);
    value(w, QStringLiteral("Характеристика"), org.discript);
    value(w, QStringLiteral("Тип организации"), org.orgType);
    value(w, QStringLiteral("Тип Перечня"), org.listType);
    value(w, QStringLiteral("Дата составления"), org.date);
    value(w, QStringLiteral("Отчетный год"), org.year);
    value(w, QStringLiteral("Вид деятельности"), org.actTypes.join(QLatin1Char(' ')));
    const std::pair<const char *, const TOfficial *> officials[] = {{"Директор", org.dir.get()},
                                                                    {"Начальник отдела кадров", org.bossOK.get()},
                                                                    {"Председатель профкома", org.bossPK.get()}};
    for (const auto &official : officials) {
        const TOfficial *o = official.second;
        if (!o)
            continue;
        const char *title = official.first;
        const auto who = [title] { return kOrg + QStringLiteral(", ") + QString::fromUtf8(title); };
        value(who, QStringLiteral("ФИО"), o->fio);
        value(who, QStringLiteral("Должность"), o->post);
        value(who, QStringLiteral("Телефон"), o->phone);
    }
    periods(w, org);
}

void UnwritableValues::subdivision(const TSubdivision &s)
{
    const auto w = [] { return kSubdivision; };
    lineValue(w, QStringLiteral("Номер"), s.num);
    lineValue(w, QStringLiteral("Наименование"), s.name);
    value(w, QStringLiteral("Характеристика"), s.discript);
    value(w, QStringLiteral("Адрес"), s.address);
    lineValue(w, QStringLiteral("Производство"), s.manufName);
    value(w, QStringLiteral("Характеристика производства"), s.manufDiscr);
    lineValue(w, QStringLiteral("Участок"), s.sectName);
    value(w, QStringLiteral("Характеристика участка"), s.sectDiscr);
    value(w, QStringLiteral("Дата аттестации"), s.attDate);
    value(w, QStringLiteral("Дата специальной оценки"), s.specDate);
    value(w, QStringLiteral("Вид деятельности"), s.actTypes.join(QLatin1Char(' ')));
    periods(w, s);
    for (const TListPosition &p : s.pos)
        position(p);
    for (const TEmployee &e : s.empl)
        employee(e);
}

void UnwritableValues::position(const TListPosition &p)
{
    const auto w = [&p] {
        return ErrorList::tableTitle(Target::Positions) + QStringLiteral(", профессия «") + p.proff +
               QStringLiteral("»");
    };
    value(w, QStringLiteral("Профессия"), p.proff);
    value(w, QStringLiteral("Характер работы"), p.discr);
    value(w, QStringLiteral("Наименование по ОКПДТР"), p.okpdtr);
    value(w, QStringLiteral("Подтверждающие документы"), p.docs);
    value(w, QStringLiteral("Позиция списка"), p.list12);
    value(w, QStringLiteral("Доп. тариф"), p.dopTariff);
    value(w, QStringLiteral("Класс условий труда"), p.utClass);
    value(w, QStringLiteral("Территориальные условия"), p.TerrCond);
    value(w, QStringLiteral("Количество по штату"), p.total);
    value(w, QStringLiteral("Количество фактически"), p.fact);
    value(w, QStringLiteral("Тип"), p.posType);
    value(w, QStringLiteral("Статус проверки"), p.chStatus);
    value(w, QStringLiteral("Дата аттестации"), p.attDate);
    value(w, QStringLiteral("Дата специальной оценки"), p.specDate);
    value(w, QStringLiteral("Дата начала"), p.period.fBeg);
    value(w, QStringLiteral("Дата окончания"), p.period.fEnd);
    bases(w, p.basis);
}

void UnwritableValues::employee(const TEmployee &e)
{
    const auto w = [&e] {
        return ErrorList::tableTitle(Target::NameList) + QStringLiteral(", работник ") +
               QStringList{e.num, e.fam, e.nam, e.ot}.join(QLatin1Char(' ')).simplified();
    };
    lineValue(w, QStringLiteral("Страховой номер"), e.num);
    lineValue(w, QStringLiteral("Фамилия"), e.fam);
    lineValue(w, QStringLiteral("Имя"), e.nam);
    lineValue(w, QStringLiteral("Отчество"), e.ot);
    value(w, QStringLiteral("Адрес"), e.address);
    value(w, QStringLiteral("Дата выхода на пенсию"), e.pensionDate);
    value(w, QStringLiteral("Дата рождения"), e.birthDate);
    value(w, QStringLiteral("Результат документальной проверки"), e.docCheckResult);
    for (const TWorkPeriod &p : e.workPeriod) {
        const auto wp = [&w, &p] {
            return w() + QStringLiteral(", период ") + p.period.fBeg + QLatin1Char('-') + p.period.fEnd;
        };
        value(wp, QStringLiteral("Дата начала"), p.period.fBeg);
        value(wp, QStringLiteral("Дата окончания"), p.period.fEnd);
        value(wp, QStringLiteral("Должность"), p.post);
        value(wp, QStringLiteral("Профессия"), p.post_staff);
        value(wp, QStringLiteral("Примечание"), p.comment);
        value(wp, QStringLiteral("Позиция списка"), p.list12);
        value(wp, QStringLiteral("Доп. тариф"), p.dopTariff);
        value(wp, QStringLiteral("Класс условий труда"), p.utClass);
        value(wp, QStringLiteral("Основание исчисления стажа"), p.stag);
        value(wp, QStringLiteral("Ставка"), p.rate);
        value(wp, QStringLiteral("Часы"), p.hours);
        value(wp, QStringLiteral("Месяцев или часов"), p.factMH);
        value(wp, QStringLiteral("Дней или минут"), p.factDM);
        value(wp, QStringLiteral("Территориальные условия"), p.TerrCond);
        bases(wp, p.basis);
    }
}

} // namespace checks
