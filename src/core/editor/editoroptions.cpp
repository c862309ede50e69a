/*
 * Builds the editor's options for one subdivision of a list by combining the list's own fields,
 * the caller's subdivision, row and period ids, and the current application settings.
 */
#include "editor/editoroptions.h"

#include "app/datetext.h"
#include "app/settings.h"
#include "model/periods.h"

EditorOptions EditorOptions::forList(const TTheList &list, int subdivId, int emplId, int periodId)
{
    EditorOptions o;
    o.currSubdiv_id = subdivId;
    o.selectedEmpl = emplId;
    o.selectedPeriod = periodId;
    o.activityTypes = list.actTypes;
    o.isOriginal = list.listType == QStringLiteral("ИСХОДНЫЙ");
    o.checkBeforeSave = Settings::getCheckBeforeSaveSub();
    o.isAutoFact = Settings::getAutoFact();
    o.autoDT = Settings::getAutoDT();
    // A range that yields no period leaves an empty TPeriod. An empty begin date is then filled
    // with the first of January of the list's year, trimmed of blanks.
    o.boundPeriod = ReportingPeriodRange(list.year, list.period, list.isProgrTotal).value_or(TPeriod());
    if (DateText::isEmpty(o.boundPeriod.fBeg))
        o.boundPeriod.fBeg = QStringLiteral("01.01.") + list.year.trimmed();
    o.defaultActivity = list.actTypes;
    o.defaultActivityText = list.getActivityAsString();
    return o;
}
