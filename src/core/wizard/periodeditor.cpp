/*
 * Backs the wizard's editor of one employee's work periods. It keeps the fields being typed
 * (fFields), a copy of them as last loaded or stored (fLoadedFields) and the stored period they
 * came from (fLoaded). Moving to another period, closing and adding all pass through leaveFields
 * or isPeriodValid before anything is stored. Every write goes through WizardStore, inside
 * writeSubdivision when a subdivision is set. A SomratError is shown through the Ui and leaves the
 * editor's state as it was. After each store or delete, the period list is read again from the
 * store.
 */
#include "wizard/periodeditor.h"

#include "app/datetext.h"
#include "app/error.h"
#include "model/basisrules.h"

namespace {
// Asked when the fields fail validation but differ from what was loaded.
const QString kDropUnfinished = QStringLiteral(
    "Период работы заполнен не полностью и не может быть сохранен (поля с ошибками выделены красным).\n\r"
    "Отказаться от введенных данных этого периода?");
} // namespace

bool basesNeedListCode(const std::array<QString, 3> &bases)
{
    for (const QString &b : bases)
        if (b == QStringLiteral("27-1") || b == QStringLiteral("27-2"))
            return true;
    return false;
}

// Both codes give list12, one of them gives list1 or list2, and neither gives nothing: {"27-1",
// "", "27-2"} gives choices.list12.
QStringList listCodesForBases(const std::array<QString, 3> &bases, const PositionChoices &choices)
{
    const bool l1 = std::find(bases.begin(), bases.end(), QStringLiteral("27-1")) != bases.end();
    const bool l2 = std::find(bases.begin(), bases.end(), QStringLiteral("27-2")) != bases.end();
    if (l1 && l2)
        return choices.list12;
    if (l1)
        return choices.list1;
    if (l2)
        return choices.list2;
    return {};
}

// Filters a key typed into a number field; nothing means the key is refused. Backspace, CR and LF
// pass. Only ASCII digits pass, because isDigit also accepts digits of other scripts. A comma or
// point becomes a point unless the text already has one: "37" with ',' gives '.', and "37.5" with
// '.' gives nothing.
std::optional<QChar> decimalKey(const QString &text, QChar key)
{
    if (key == QLatin1Char('\b') || key == QLatin1Char('\r') || key == QLatin1Char('\n'))
        return key;
    if (key.isDigit() && key.unicode() < 128)
        return key;
    if (key == QLatin1Char(',') || key == QLatin1Char('.')) {
        if (text.contains(QLatin1Char('.')))
            return std::nullopt;
        return QLatin1Char('.');
    }
    return std::nullopt;
}

std::optional<QChar> digitKey(QChar key)
{
    if (key == QLatin1Char('\b') || key == QLatin1Char('\r') || key == QLatin1Char('\n'))
        return key;
    if (key.isDigit() && key.unicode() < 128)
        return key;
    return std::nullopt;
}

TPeriodEditor::TPeriodEditor(Ui &ui, const PositionChoices &choices, const QDate &today)
    : fUi(ui), fChoices(choices), fToday(today)
{}

// In the order of positions, so an index into this list is also an index into positions, as
// setProfession, dopTariffFor and classFor rely on.
QStringList TPeriodEditor::professions() const
{
    QStringList r;
    for (const TListPosition &p : positions)
        r << p.proff;
    return r;
}

// -1 for a period not yet stored, or when its id is no longer among the loaded periods.
int TPeriodEditor::currentRow() const
{
    if (currPeriod_id == -1)
        return -1;
    for (int i = 0; i < fPeriods.size(); ++i)
        if (fPeriods[i].period_id == currPeriod_id)
            return i;
    return -1;
}

TPeriodEditor::Validity TPeriodEditor::isPeriodValid() const
{
    Validity v;
    const Fields &f = fFields;
    // Each failed check clears its flag and records a reason under the field's name; a bad date
    // order sets the reason on both date fields.
    auto fail = [&v](bool &flag, const char *field, const QString &reason) {
        flag = false;
        v.reasons.insert(QLatin1String(field), reason);
    };
    if (f.prof.isEmpty() || !professions().contains(f.prof))
        fail(v.prof, "prof", QStringLiteral("Выберите профессию из списка позиций подразделения"));
    const QString badDate = QStringLiteral("Укажите дату в виде ДД.ММ.ГГГГ");
    const auto beg = DateText::parse(f.begDate), end = DateText::parse(f.endDate);
    if (!beg)
        fail(v.begDate, "begDate", badDate);
    if (!end)
        fail(v.endDate, "endDate", badDate);
    // A period that ends before it begins is no period: the check would refuse the whole list.
    if (beg && end && *end < *beg) {
        const QString why = QStringLiteral("Дата окончания периода работы раньше даты начала");
        fail(v.begDate, "begDate", why);
        fail(v.endDate, "endDate", why);
    }
    bool basis = false;
    for (const QString &b : f.basis)
        basis = basis || (!b.isEmpty() && fChoices.bases.contains(b));
    if (!basis)
        fail(v.basis, "basis", QStringLiteral("Выберите хотя бы одно основание льготы из списка"));
    // A list code is needed only with 27-1 or 27-2, and it must be one of fListItems, which
    // refreshListItems keeps in step with the bases.
    if (basesNeedListCode(f.basis) && (f.list12.isEmpty() || !fListItems.contains(f.list12)))
        fail(v.list12, "list12", QStringLiteral("Выберите позицию списка, подходящую к основаниям льготы"));
    // A filled rate must be a number not above 2; the hours a number (a lone point is none, and
    // would fail when stored).
    if (!f.rate.trimmed().isEmpty()) {
        // "2" and "1.5" pass; "2.5" and text that is not a number are refused.
        const auto r = NumberText::parse(f.rate.trimmed());
        if (!r || *r > 2.0)
            fail(v.rate, "rate", QStringLiteral("Доля ставки - число не больше 2"));
    }
    if (!f.hours.trimmed().isEmpty() && !NumberText::parse(f.hours.trimmed()))
        fail(v.hours, "hours", QStringLiteral("Часы - число, например 120 или 37.5"));
    return v;
}

// Must follow every change of the bases; setBasis, resetPeriodFields and loadRow call it.
void TPeriodEditor::refreshListItems()
{
    fListItems = listCodesForBases(fFields.basis, fChoices);
}

void TPeriodEditor::setBasis(int i, const QString &v)
{
    if (i < 0 || i > 2)
        return;
    fFields.basis[size_t(i)] = v.toUpper();
    refreshListItems();
}

void TPeriodEditor::setProfession(const QString &v)
{
    fFields.prof = v;
    // A profession found among the positions brings that position's three bases and list code; an
    // unknown or empty one clears them. fFields.post is left as it was.
    const int i = professions().indexOf(v);
    if (i >= 0 && !v.isEmpty()) {
        const TListPosition &p = positions[size_t(i)];
        for (int k = 0; k < 3; ++k)
            setBasis(k, p.basis[size_t(k)]);
        fFields.list12 = p.list12;
    } else {
        for (int k = 0; k < 3; ++k)
            setBasis(k, QString());
        fFields.list12.clear();
    }
}

void TPeriodEditor::resetPeriodFields()
{
    // fLoadedFields is set to the fresh fields, so a new period the user has not touched counts as
    // unchanged. fLoaded is cleared, so the tariff and class fallbacks take nothing from the
    // previous period. currPeriod_id is not touched here.
    fFields = Fields();
    // A new period covers the list's reporting period: one outside it would not belong in the list.
    if (DateText::isValid(reportingPeriod.fBeg) && DateText::isValid(reportingPeriod.fEnd)) {
        fFields.begDate = reportingPeriod.fBeg;
        fFields.endDate = reportingPeriod.fEnd;
    } else {
        const QString year = QString::number(fToday.year());
        fFields.begDate = QStringLiteral("01.01.") + year;
        fFields.endDate = QStringLiteral("31.12.") + year;
    }
    refreshListItems();
    fLoadedFields = fFields;
    fLoaded = TWorkPeriod();
}

void TPeriodEditor::reloadPeriods()
{
    fPeriods = WizardStore::periodsOfEmployee(empl.empl_id);
}

void TPeriodEditor::loadRow(int row)
{
    // Starts from fresh fields, so any field the period does not supply keeps its fresh value.
    // fLoaded keeps only the id and the two values that dopTariffFor and classFor fall back on.
    resetPeriodFields();
    const TWorkPeriod &p = fPeriods[row];
    currPeriod_id = p.period_id;
    fFields.begDate = p.period.fBeg;
    fFields.endDate = p.period.fEnd;
    fFields.prof = p.post_staff;
    fFields.post = p.post;
    fFields.list12 = p.list12;
    fFields.rate = p.rate;
    fFields.hours = p.hours;
    fFields.basis = p.basis;
    refreshListItems();
    fLoadedFields = fFields;
    fLoaded.period_id = p.period_id;
    fLoaded.dopTariff = p.dopTariff;
    fLoaded.utClass = p.utClass;
}

void TPeriodEditor::show()
{
    currPeriod_id = -1;
    reloadPeriods();
    // The first stored period is shown, or fresh fields when the employee has none; empl must be
    // set before this is called.
    if (!fPeriods.isEmpty())
        loadRow(0);
    else
        resetPeriodFields();
}

// The tariff mark as the subdivision editor's automatic rule sets it: a basis that needs the
// additional tariff in the reporting period gives the mark, unless the list code is exempt, where
// the position's own choice (or the stored one) stands.
QString TPeriodEditor::dopTariffFor() const
{
    // No need gives an empty mark, and a need that is not exempt gives fChoices.tariffMark. An
    // exempt one takes the mark of the current profession's position, or fLoaded's when the
    // profession is not among the positions.
    const TDopTariffLgotGroup &rules = DopTariffLgots();
    const bool needs = rules.NeedsAT(fFields.basis, reportingPeriod, fFields.list12);
    if (!needs)
        return {};
    if (!rules.Exclusion(fFields.basis, fFields.list12))
        return fChoices.tariffMark;
    const int i = professions().indexOf(fFields.prof);
    if (i >= 0)
        return positions[size_t(i)].dopTariff;
    return fLoaded.dopTariff;
}

// The class of working conditions goes with the tariff: a period with the tariff takes the class of
// its position (or keeps its own when the position names none); without the tariff it has none.
QString TPeriodEditor::classFor(const QString &tariff) const
{
    if (tariff.isEmpty())
        return {};
    const int i = professions().indexOf(fFields.prof);
    if (i >= 0 && !positions[size_t(i)].utClass.isEmpty())
        return positions[size_t(i)].utClass;
    return fLoaded.utClass;
}

bool TPeriodEditor::storeCurrentPeriod()
{
    // Starts from fLoaded, so the values the fields do not hold carry over. The tariff is worked
    // out before the class because classFor depends on it.
    TWorkPeriod w = fLoaded;
    w.period_id = currPeriod_id;
    w.period.fBeg = fFields.begDate;
    w.period.fEnd = fFields.endDate;
    w.post_staff = fFields.prof;
    w.post = fFields.post;
    w.list12 = fFields.list12;
    w.rate = fFields.rate.trimmed();
    w.hours = fFields.hours.trimmed();
    w.basis = fFields.basis;
    w.dopTariff = dopTariffFor();
    w.utClass = classFor(w.dopTariff);
    try {
        if (subdiv)
            WizardStore::writeSubdivision(*subdiv, [&] { WizardStore::storePeriod(empl, w); });
        else
            WizardStore::storePeriod(empl, w);
    } catch (const SomratError &e) {
        // The fields stay as typed; nothing of the period was written.
        fUi.error(e.message());
        return false;
    }
    // The id is read back from w after the store, and the fields become the new unchanged state.
    currPeriod_id = w.period_id;
    fLoaded = w;
    fLoadedFields = fFields;
    return true;
}

bool TPeriodEditor::hasUnsavedInput() const
{
    return !(fFields == fLoadedFields);
}

bool TPeriodEditor::leaveFields()
{
    // Valid fields are stored when the period is new or changed, and leaving fails if the store
    // fails; valid unchanged fields leave at once. Invalid fields that were not touched leave
    // freely, as an untouched new period without a profession does. Invalid changed fields are
    // dropped only if the user agrees.
    if (isPeriodValid().ok()) {
        // A stored period unchanged needs no write; anything else is stored.
        if (currPeriod_id == -1 || hasUnsavedInput())
            return storeCurrentPeriod();
        return true;
    }
    if (!hasUnsavedInput())
        return true;
    return fUi.confirmYesNo(kDropUnfinished);
}

bool TPeriodEditor::selectPeriod(int row)
{
    if (row < 0 || row >= fPeriods.size())
        return false;
    // The period is found again by its id, because storing the current fields and reloading the
    // list may shift the rows; an id that is gone gives false.
    const int wanted = fPeriods[row].period_id;
    if (wanted == currPeriod_id)
        return true;
    if (!leaveFields())
        return false;
    reloadPeriods();
    for (int i = 0; i < fPeriods.size(); ++i)
        if (fPeriods[i].period_id == wanted) {
            loadRow(i);
            return true;
        }
    return false;
}

bool TPeriodEditor::addPeriod()
{
    if (!isPeriodValid().ok())
        return false;
    if (!storeCurrentPeriod())
        return false;
    reloadPeriods();
    resetPeriodFields();
    // Needed because resetPeriodFields leaves the id as it was, and the id still names the period
    // just stored.
    currPeriod_id = -1;
    return true;
}

bool TPeriodEditor::deletePeriod()
{
    // Only a stored current period can be deleted.
    const int row = currentRow();
    if (row < 0)
        return false;
    const TWorkPeriod p = fPeriods[row];
    if (!fUi.confirmOkCancel(QStringLiteral("Вы действительно хотите удалить период ") + p.period.fBeg +
                             QStringLiteral(" - ") + p.period.fEnd + QLatin1Char('?')))
        return false;
    try {
        if (subdiv)
            WizardStore::writeSubdivision(*subdiv, [&] { WizardStore::deletePeriod(p.period_id); });
        else
            WizardStore::deletePeriod(p.period_id);
    } catch (const SomratError &e) {
        fUi.error(e.message());
        return false;
    }
    // After a delete the first remaining period is shown, or fresh fields when none remain.
    reloadPeriods();
    currPeriod_id = -1;
    if (!fPeriods.isEmpty())
        loadRow(0);
    else
        resetPeriodFields();
    return true;
}

bool TPeriodEditor::close()
{
    if (!leaveFields())
        return false;
    // Reloaded so that the period list matches what leaveFields may just have stored.
    reloadPeriods();
    return true;
}
