/*
 * Test setup for the wizard. WizardFixture gives each test a program folder, a database and the
 * choice lists the wizard reads. The WizardSteps helpers write values into whatever page
 * TOrgMasterModel::current() returns, so a test must move the model to the matching page before
 * calling one. Positions and periods go through the model's position page and period editor rather
 * than plain field writes. kToday fixes the date the period editor works with.
 */
#pragma once

#include "db/database.h"
#include "editor/classifiers.h"
#include "model/basisrules.h"
#include "testhome.h"
#include "wizard/wizard.h"
#include "xml/schemaenums.h"

#include <QtTest>

#include <memory>

// A fresh program folder with its database and the choices the main window hands the wizard.
struct WizardFixture {
    TestHome home;
    TListDBModule db;
    WizardChoices choices;

    WizardFixture()
    {
        loadBasisRules();
        const SchemaEnums schema;
        // If the schema lacks an enumeration, value_or leaves that list empty instead of failing
        // construction.
        choices.orgTypes = schema.values(QStringLiteral("КлассификаторТиповПредприятий")).value_or(QStringList());
        choices.activities = schema.values(QStringLiteral("КлассификаторВидовДеятельности")).value_or(QStringList());
        const EditorClassifiers &c = EditorClassifiers::shared();
        // The brace list fills the position choices by position, so its order must match that
        // type's members.
        choices.position = {c.bases, c.list12, c.list1only, c.list2only, c.changeTypes, c.tariffMark(), c.utClasses};
    }
};

// The date the tests run on: the offered years are 2025, 2026 and 2027.
inline const QDate kToday(2026, 12, 13);

namespace WizardSteps {

// Page 1: the list for the given year index and period index, dated 01.12.2026.
inline void fillList(TOrgMasterModel &m, bool firstTime = true, int yearIndex = 1, int periodIndex = 3)
{
    // The model must have a current page here, because the pointer is dereferenced without a
    // check.
    TMPage &p = *m.current();
    p.list.firstTime = firstTime;
    p.list.otherDate = true;
    p.list.date = QStringLiteral("01.12.2026");
    p.list.yearIndex = yearIndex;
    p.list.periodIndex = periodIndex;
}

inline void fillOrg(TOrgMasterModel &m, const QString &regNum = QStringLiteral("000000065754"))
{
    TMPage &p = *m.current();
    p.org.regNum = regNum;
    p.org.name = QStringLiteral("ООО \"Ромашка\" & сыновья");
    p.org.orgType = QStringLiteral("ЧАСТНОЕ");
    p.org.dir = {-1, QStringLiteral("Иванов Иван Иванович"), QStringLiteral("Директор"), QStringLiteral("111-11-11")};
    p.org.bossOK = {-1, QStringLiteral("Петрова Анна Сергеевна"), QStringLiteral("Начальник ОК"),
                    QStringLiteral("222-22-22")};
}

inline void chooseActivities(TOrgMasterModel &m, const QStringList &names)
{
    // Activities are selected in the order given. An empty list selects nothing.
    for (const QString &n : names)
        m.current()->act.selectActivity(n);
}

inline void fillSubdiv(TOrgMasterModel &m, const QString &num, const QString &name, const QString &section = {})
{
    TMPage &p = *m.current();
    p.subdiv.num = num;
    p.subdiv.name = name;
    p.subdiv.discript = QStringLiteral("Основное производство");
    // sect follows whether a section name was passed. The default empty name gives sect false and
    // an empty sectName.
    p.subdiv.sect = !section.isEmpty();
    p.subdiv.sectName = section;
}

// A position with the additional tariff names its class and the date of the special assessment.
inline void fillClassIfTariff(TOrgMasterModel &m, TMPage &p)
{
    // When the class is not enabled, utClass and specDate keep their previous values.
    if (!m.positionPage().classEnabled(p))
        return;
    // value(0) takes the first offered class, and gives an empty value when none are offered.
    p.pos.utClass = m.positionPage().classes(p).value(0);
    p.pos.specDate = QStringLiteral("15.03.2024");
}

inline void fillPosition(TOrgMasterModel &m, const QString &proff, const QString &basis, const QString &code)
{
    TMPage &p = *m.current();
    p.pos.proff = proff;
    p.pos.total = QStringLiteral("2.5");
    p.pos.fact = QStringLiteral("2");
    p.pos.docs = QStringLiteral("Штатное расписание, приказ № 5");
    p.pos.period.fBeg = QStringLiteral("01.01.2020");
    p.pos.period.fEnd = QStringLiteral("  .  .    ");
    // The basis goes into slot 0 and the code is set next. fillClassIfTariff runs last, so
    // classEnabled is asked about a page that already holds them.
    m.positionPage().setBasis(p, 0, basis);
    m.positionPage().setList12(p, code);
    fillClassIfTariff(m, p);
}

inline void fillEmployee(TOrgMasterModel &m, const QString &num, const QString &fam)
{
    TMPage &p = *m.current();
    p.empl.num = num;
    p.empl.fam = fam;
    p.empl.nam = QStringLiteral("Петр");
    p.empl.ot = QStringLiteral("Иванович");
}

// Enters one period of the current employee page through the period editor.
inline void addPeriod(TOrgMasterModel &m, Ui &ui, const QString &proff, const QString &beg, const QString &end)
{
    TPeriodEditor e(ui, m.options().choices.position, kToday);
    // On failure QVERIFY returns from this helper, so the editor is never shown and the periods
    // are not refreshed.
    QVERIFY(m.preparePeriodEditor(e).isEmpty());
    e.show();
    // With no current period (id -1) the setters below run directly. Otherwise addPeriod runs
    // first.
    if (e.currPeriod_id != -1)
        e.addPeriod();
    e.setProfession(proff);
    e.setBegDate(beg);
    e.setEndDate(end);
    e.setPost(QStringLiteral("Аппаратчик 4 разряда"));
    // If close() returns false, QVERIFY returns here too, so the page's periods are left
    // unrefreshed.
    QVERIFY(e.close());
    // The page reloads its periods only after the editor has closed.
    m.refreshPeriods(*m.current());
}

} // namespace WizardSteps
