#include "model/empldata.h"

TEmplData TEmplData::From(const QString &InsNum, const QString &Surname, const QString &Name, const QString &Patronymic,
                          const QString &Code, const QString &AddCode, const QString &Start, const QString &Finish,
                          const QString &ListCode, const QString &Rate, const QString &Profession,
                          const QString &MonthsOrHours, const QString &DaysOrMinutes, const QString &PensionDate,
                          const QString &Comment, const QString &TeacherHours, const QString &UtClass,
                          const QString &Address, const QString &BirthDate, const QString &FiredInNextPeriod,
                          const QString &ServiceBase, const QString &TerrCond)
{
    TEmplData d;
    d.InsNum = InsNum;
    d.Surname = Surname;
    d.Name = Name;
    d.Patronymic = Patronymic;
    d.Code = Code;
    d.AddCode = AddCode;
    d.Start = Start;
    d.Finish = Finish;
    d.ListCode = ListCode;
    d.Rate = Rate;
    d.Profession = Profession.isEmpty() ? QStringLiteral(" ") : Profession;
    if (!TeacherHours.isEmpty()) {
        d.TeacherHours = TeacherHours;
    } else {
        d.MonthsOrHours = MonthsOrHours;
        d.DaysOrMinutes = DaysOrMinutes;
        d.ServiceBase = ServiceBase;
        // A count of 0 is no count (the load stores none), so it gives no basis either: the
        // readers write 0 for a period that states no months or days.
        auto counted = [](const QString &c) { return !c.isEmpty() && c != QLatin1String("0"); };
        if (ServiceBase.isEmpty() && (counted(MonthsOrHours) || counted(DaysOrMinutes)))
            d.ServiceBase = QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ");
    }
    d.PensionDate = PensionDate;
    d.Comment = Comment;
    d.UtClass = UtClass;
    d.Address = Address;
    d.BirthDate = BirthDate;
    d.FiredInNextPeriod = FiredInNextPeriod;
    d.TerrCond = TerrCond;
    return d;
}

TEmplData TEmplData::fromRow(const FoundRow &r)
{
    auto c = [&](int col) { return r.value(col); };
    namespace F = FoundCol;
    TEmplData d = From(c(F::InsNum), c(F::Surname), c(F::Name), c(F::Patronymic), c(F::Code), c(F::AddCode),
                       c(F::Start), c(F::Finish), c(F::ListCode), c(F::Rate), c(F::Profession), c(F::MonthsOrHours),
                       c(F::DaysOrMinutes), c(F::PensionDate), c(F::Comment), c(F::TeacherHours), c(F::UtClass),
                       c(F::Address), c(F::BirthDate), c(F::Fired), c(F::ServiceBase), c(F::TerrCond));
    d.PostStaff = c(FoundExtra::PostStaff);
    d.ThirdCode = c(FoundExtra::ThirdCode);
    d.DopTariff = c(FoundExtra::DopTariff);
    d.NoPeriod = c(FoundExtra::NoPeriod) == QLatin1String("+");
    return d;
}

FoundRow TEmplData::toRow() const
{
    FoundRow r = emptyFoundRow();
    namespace F = FoundCol;
    r[F::InsNum] = InsNum;
    r[F::Surname] = Surname;
    r[F::Name] = Name;
    r[F::Patronymic] = Patronymic;
    r[F::Code] = Code;
    r[F::Start] = Start;
    r[F::Finish] = Finish;
    r[F::ListCode] = ListCode;
    r[F::AddCode] = AddCode;
    r[F::Rate] = Rate;
    r[F::Profession] = Profession;
    r[F::MonthsOrHours] = MonthsOrHours;
    r[F::DaysOrMinutes] = DaysOrMinutes;
    r[F::PensionDate] = PensionDate;
    r[F::Comment] = Comment;
    r[F::TerrCond] = TerrCond;
    r[F::TeacherHours] = TeacherHours;
    r[F::UtClass] = UtClass;
    r[F::Address] = Address;
    r[F::BirthDate] = BirthDate;
    r[F::Fired] = FiredInNextPeriod;
    r[F::ServiceBase] = ServiceBase;
    if (!PostStaff.isEmpty() || !ThirdCode.isEmpty() || !DopTariff.isEmpty() || NoPeriod)
        r << PostStaff << ThirdCode << DopTariff << (NoPeriod ? QStringLiteral("+") : QString());
    return r;
}
