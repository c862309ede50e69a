/*
 * Applies the field rules of a position page to the position record held by a TMPage. Setting a
 * basis or a list code stores it and then recomputes the additional-tariff mark from the
 * DopTariffLgots rules for the wizard's reporting period. A list code also fills an empty
 * classifier name with the first name SubdivStore gives for it. The class choices come from the
 * same rules, with the whole classifier as the fallback.
 */
#include "wizard/positionpage.h"

#include "db/subdivstore.h"
#include "model/basisrules.h"
#include "wizard/wizard.h"

void TPositionPage::setBasis(TMPage &page, int i, const QString &value)
{
    // Only indexes 0 to 2 exist in the three-entry basis array; any other index changes nothing.
    if (i < 0 || i > 2)
        return;
    page.pos.basis[size_t(i)] = value.toUpper();
    updateTariff(page);
}

void TPositionPage::setList12(TMPage &page, const QString &value)
{
    page.pos.list12 = value;
    // Only a blank classifier name is filled, so a name the user typed is never replaced.
    if (page.pos.okpdtr.trimmed().isEmpty() && !value.isEmpty()) {
        const QStringList names = SubdivStore::okpdtrNames(value);
        if (!names.isEmpty())
            page.pos.okpdtr = names.first();
    }
    updateTariff(page);
}

QStringList TPositionPage::listCodes(const TMPage &page) const
{
    return listCodesForBases(page.pos.basis, fWizard.options().choices.position);
}

bool TPositionPage::tariffEnabled(const TMPage &page) const
{
    return DopTariffLgots().Exclusion(page.pos.basis, page.pos.list12);
}

void TPositionPage::updateTariff(TMPage &page)
{
    setTariff(page, DopTariffLgots().NeedsAT(page.pos.basis, fWizard.reportingPeriod(), page.pos.list12));
}

void TPositionPage::setTariff(TMPage &page, bool on)
{
    page.pos.dopTariff = on ? fWizard.options().choices.position.tariffMark : QString();
    // Without the tariff a class would be an error of the check ("должен быть указан Доп. тариф").
    if (!on) {
        page.pos.utClass.clear();
        page.pos.specDate.clear();
    }
}

QStringList TPositionPage::classes(const TMPage &page) const
{
    const TDopTariffLgotGroup &rules = DopTariffLgots();
    QStringList classes;
    if (rules.NeedsAT(page.pos.basis, fWizard.reportingPeriod(), page.pos.list12) &&
        !rules.Exclusion(page.pos.basis, page.pos.list12))
        classes = rules.GetUtClasses(page.pos.basis, fWizard.reportingPeriod(), page.pos.list12);
    // An empty rule result, no tariff needed, or an exempt list code all give the full classifier
    // list.
    return classes.isEmpty() ? fWizard.options().choices.position.utClasses : classes;
}

bool TPositionPage::tariffOn(const TMPage &page)
{
    return !page.pos.dopTariff.isEmpty();
}
