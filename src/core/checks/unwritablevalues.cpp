/*
 * Walks a list's records field by field; for each field holding a character the list file cannot
 * hold, it appends one protocol line naming the record, the field and the first such character.
 * take() hands the collected lines over and empties the store. list() covers the list's own card,
 * officials and seasons. subdivision() covers a subdivision's card, then each position and
 * employee, including the employee's work periods. Each record passes a lambda that builds its
 * name, and value() or lineValue() calls it only when a character is found.
 */
#include "checks/unwritablevalues.h"

#include "app/textcodec.h"
#include "checks/errorlist.h"
#include "model/recordfields.h"

namespace checks {

namespace {
// Record names for the list card and the subdivision card; the officials' names are built on kOrg.
const QString kOrg = QStringLiteral("Данные организации");
const QString kSubdivision = QStringLiteral("Данные подразделения");
} // namespace

template <class Where> void UnwritableValues::value(const Where &where, QStringView field, const QString &text)
{
    // Only the first unwritable character of a field is reported, so each field gives at most one
    // line.
    if (const auto c = firstUnwritable(text))
        fLines << QStringLiteral("- %1: поле «%2»: %3").arg(where(), field.toString(), unwritableMessage(*c));
}

// For names and numbers, firstUnwritableInLine is the one-line variant of the test.
template <class Where> void UnwritableValues::lineValue(const Where &where, QStringView field, const QString &text)
{
    if (const auto c = firstUnwritableInLine(text))
        fLines << QStringLiteral("- %1: поле «%2»: %3").arg(where(), field.toString(), unwritableMessage(*c));
}

template <class Where> void UnwritableValues::periods(const Where &where, const TPeriodPairs &p)
{
    // All four bounds of the two navigation periods share one field caption, so a line does not
    // say which of them failed.
    for (const QString *d : {&p.nav1beg, &p.nav1end, &p.nav2beg, &p.nav2end})
        value(where, QStringLiteral("Навигационный период"), *d);
    for (const QString *d : {&p.ot1beg, &p.ot1end, &p.ot2beg, &p.ot2end})
        value(where, QStringLiteral("Отопительный сезон"), *d);
}

template <class Where> void UnwritableValues::bases(const Where &where, const std::array<QString, 3> &basis)
{
    // Captions count from 1: basis[0] is reported as "Основание льготы 1".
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
    // Activity types are checked as one text joined by spaces.
    value(w, QStringLiteral("Вид деятельности"), org.actTypes.join(QLatin1Char(' ')));
    // Officials that are not set are skipped. A title is a UTF-8 literal that who() turns into a
    // QString only when a line is written.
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
    // The list's own seasons come last, after the officials.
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
    // Positions and employees follow the subdivision's own fields, in their stored order.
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
    // Every field that positionFields() lists is checked with value(); the three bases follow.
    for (const auto &f : positionFields())
        value(w, f.captionText(), f.value(p));
    bases(w, p.basis);
}

void UnwritableValues::employee(const TEmployee &e)
{
    // The employee is named by number and names joined with spaces; simplified() drops the doubled
    // blanks that an empty part leaves.
    const auto w = [&e] {
        return ErrorList::tableTitle(Target::NameList) + QStringLiteral(", работник ") +
               QStringList{e.num, e.fam, e.nam, e.ot}.join(QLatin1Char(' ')).simplified();
    };
    // The number and the names stand on one line of the file.
    static const QStringList kOneLine{QStringLiteral("num"), QStringLiteral("fam"), QStringLiteral("nam"),
                                      QStringLiteral("ot")};
    for (const auto &f : employeeFields()) {
        // Fields whose db name is num, fam, nam or ot get the one-line test; all others get the
        // ordinary one.
        if (kOneLine.contains(QLatin1String(f.db)))
            lineValue(w, f.captionText(), f.value(e));
        else
            value(w, f.captionText(), f.value(e));
    }
    for (const TWorkPeriod &p : e.workPeriod) {
        // Work-period lines extend the employee's name with the period's begin and end, joined by
        // a hyphen.
        const auto wp = [&w, &p] {
            return w() + QStringLiteral(", период ") + p.period.fBeg + QLatin1Char('-') + p.period.fEnd;
        };
        for (const auto &f : workPeriodFields())
            value(wp, f.captionText(), f.value(p));
        bases(wp, p.basis);
    }
}

} // namespace checks
