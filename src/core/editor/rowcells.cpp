#include "editor/rowcells.h"

#include "editor/columns.h"
#include "model/records.h"

void fillPositionCells(QString *c, const TListPosition &p)
{
    c[PosCol::Proff] = p.proff;
    c[PosCol::Okpdtr] = p.okpdtr;
    c[PosCol::Staff] = p.total;
    c[PosCol::Fact] = p.fact;
    c[PosCol::Basis1] = p.basis[0];
    c[PosCol::Basis2] = p.basis[1];
    c[PosCol::Basis3] = p.basis[2];
    c[PosCol::List12] = p.list12;
    c[PosCol::DopTariff] = p.dopTariff;
    c[PosCol::UtClass] = p.utClass;
    c[PosCol::TerrCond] = p.TerrCond;
    c[PosCol::Docs] = p.docs;
    c[PosCol::BegDate] = p.period.fBeg;
    c[PosCol::EndDate] = p.period.fEnd;
    c[PosCol::Discr] = p.discr;
    c[PosCol::AttDate] = p.attDate;
    c[PosCol::SpecDate] = p.specDate;
    c[PosCol::ChangeType] = p.posType;
}

void fillEmployeeCells(QString *c, const TEmployee &e, const QString &address)
{
    c[NlCol::Snils] = e.num;
    c[NlCol::Fam] = e.fam;
    c[NlCol::Nam] = e.nam;
    c[NlCol::Ot] = e.ot;
    c[NlCol::PensionDate] = e.pensionDate;
    c[NlCol::BirthDate] = e.birthDate;
    c[NlCol::Address] = address;
}

void fillPeriodCells(QString *c, const TWorkPeriod &w)
{
    c[NlCol::BegDate] = w.period.fBeg;
    c[NlCol::EndDate] = w.period.fEnd;
    c[NlCol::Post] = w.post;
    c[NlCol::PostStaff] = w.post_staff;
    c[NlCol::Basis1] = w.basis[0];
    c[NlCol::Basis2] = w.basis[1];
    c[NlCol::Basis3] = w.basis[2];
    c[NlCol::List12] = w.list12;
    c[NlCol::DopTariff] = w.dopTariff;
    c[NlCol::UtClass] = w.utClass;
    c[NlCol::TerrCond] = w.TerrCond;
    c[NlCol::Stag] = w.stag;
    c[NlCol::FactMH] = w.factMH;
    c[NlCol::FactDM] = w.factDM;
    c[NlCol::Rate] = w.rate;
    c[NlCol::Hours] = w.hours;
    c[NlCol::Comment] = w.comment;
}
