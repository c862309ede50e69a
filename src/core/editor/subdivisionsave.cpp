/*
 * Writes the subdivision card, its position grid and its name list to the store in one request,
 * and keeps the state needed to send only the rows changed since the last snapshot.
 * saveSubdivision runs the checks and refusals first. It then builds the request from the changed
 * rows, recording which grid row each entry came from, and writes it. On success it hands the
 * returned keys back to those rows. Deleted rows wait in three lists until a successful write
 * clears them, takeTableSnapshot records the images that rowUnchanged compares against, and
 * fStoredBasis remembers which basis name is already stored under which id.
 */
#include "editor/subdivisionsave.h"

#include "app/datetext.h"
#include "app/error.h"
#include "db/liststore.h"
#include "db/rowversion.h"
#include "db/subdivstore.h"
#include "editor/classifiers.h"
#include "editor/namelistrows.h"
#include "editor/rowcells.h"
#include "editor/subdivisioneditor.h"

namespace {

// Blank or whitespace-only text becomes a null QVariant; any other text is passed on as it is,
// without trimming.
QVariant nullIfEmpty(const QString &s)
{
    return s.trimmed().isEmpty() ? QVariant() : QVariant(s);
}

// Accepts only text that, once trimmed, parses as a 64-bit integer: "12" passes, while "12.5" and
// "" fail.
bool isWhole(const QString &s)
{
    bool ok = false;
    s.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// Scans the listed columns of both grids over data rows 1 up to the entry row and returns a
// message for the first cell that cannot be stored as its kind, or an empty string when every cell
// passes. Blank cells are skipped, and a date counts as blank by DateText::isEmpty rather than by
// trimming. The message names the grid, the row number and the column caption, which is taken from
// row 0.
QString TSubdivisionSave::unstorableCell() const
{
    enum Kind { Number, Whole, Date };
    struct Rule {
        GridKind table;
        int column;
        Kind kind;
    };
    const Rule rules[] = {{GridKind::Positions, PosCol::Staff, Number}, {GridKind::Positions, PosCol::Fact, Number},
                          {GridKind::Positions, PosCol::AttDate, Date}, {GridKind::Positions, PosCol::SpecDate, Date},
                          {GridKind::NameList, NlCol::FactMH, Whole},   {GridKind::NameList, NlCol::FactDM, Whole},
                          {GridKind::NameList, NlCol::Rate, Number},    {GridKind::NameList, NlCol::Hours, Number}};
    for (const Rule &rule : rules) {
        const TGrid &g = fEd.grid(rule.table);
        for (int r = 1; r < g.trailingRow(); ++r) {
            const QString &text = g.cell(r, rule.column);
            if (text.isEmpty())
                continue;
            if (rule.kind == Date ? DateText::isEmpty(text) : text.trimmed().isEmpty())
                continue;
            // Number accepts whatever NumberText::parse accepts after trimming, Whole needs an
            // integer, and Date needs DateText::isValid.
            const bool ok = rule.kind == Number  ? NumberText::parse(text.trimmed()).has_value()
                            : rule.kind == Whole ? isWhole(text)
                                                 : DateText::isValid(text);
            if (ok)
                continue;
            const QString table = rule.table == GridKind::Positions ? QStringLiteral("Позиции шт. расписания")
                                                                    : QStringLiteral("Поименный список");
            return table + QStringLiteral(", строка ") + QString::number(r) + QStringLiteral(": в графе \"") +
                   g.cell(0, rule.column) + QStringLiteral("\" должно быть ") +
                   (rule.kind == Date ? QStringLiteral("дата") : QStringLiteral("число")) +
                   QStringLiteral(", а не \"") + text + QStringLiteral("\". Подразделение не сохранено.");
        }
    }
    return {};
}

TSubdivisionSave::TSubdivisionSave(TSubdivisionEditor &editor) : fEd(editor) {}

// Hides the progress, shows the message when there is one, and always returns false so that
// callers can return it directly; refuseBeforeWriting negates it to mean stop.
bool TSubdivisionSave::refused(const QString &message)
{
    fEd.fProgress.hide();
    if (!message.isEmpty())
        fEd.fUi.error(message);
    return false;
}

// The check and every refusal that comes before writing; true when the save must stop.
bool TSubdivisionSave::refuseBeforeWriting()
{
    // A result of 1 stops the save without a message; the error and warning counts are read only
    // after CheckFields has run.
    if (fEd.CheckFields() == 1)
        return !refused(QString());
    const int warnings = fEd.fChecks->warningCount();
    // Errors always stop the save, whether or not checking before save is on; only the wording of
    // the message differs.
    if (fEd.fChecks->errorCount() > 0)
        return !refused(fEd.fOptions.checkBeforeSave
                            ? QStringLiteral("Перед сохранением Перечня необходимо исправить все ошибки")
                            : QStringLiteral("Несмотря на то, что проверка данных отключена,\n\rперед "
                                             "сохранением Перечня необходимо исправить указанные в списке "
                                             "ошибки"));
    // Warnings stop the save only when the user cancels the confirmation.
    if (warnings > 0 && !fEd.fUi.confirmOkCancel(QStringLiteral("Сохранить несмотря на наличие предупреждений?")))
        return !refused(QString());
    if (const QString bad = unstorableCell(); !bad.isEmpty())
        return !refused(bad);
    // Refuses when the store reports another record with the same number and section in this list;
    // the current subdivision id is passed along with them.
    if (SubdivStore::subdivisionExists(fEd.org.list_id, fEd.card().text(CardField::Num),
                                       fEd.card().text(CardField::SectionName), fEd.fOptions.currSubdiv_id))
        return !refused(QStringLiteral("Запись о подразделении с таким номером и таким участком уже существует!"));
    return false;
}

// The automatic tariff is applied and the old check results are cleared before the checks run, and
// the request is built only after every refusal has passed. On success the editor is marked
// unmodified. On a refusal or a failed write the grid keys and the deletion lists stay as they
// were, so the next save starts from the same state.
bool TSubdivisionSave::saveSubdivision()
{
    Progress &progress = fEd.fProgress;
    progress.setMaximum(4);
    progress.setPosition(0);
    progress.setText(QStringLiteral("Проверка корректности заполнения данных..."));
    progress.show();
    fEd.applyAutoDopTariff();
    fEd.fChecks->clear();
    fEd.fView->showPage(1);
    if (refuseBeforeWriting())
        return false;

    SubdivStore::SaveRequest req;
    req.subdiv = subdivisionRow();
    // Deletions go into the same request as the writes and leave their lists only after a
    // successful write, in takeKeys.
    addDeleted(req);
    // Each rows vector lists, in request order, the grid row behind each entry so that takeKeys
    // can put the returned keys back; writeOfRow links period entries to their employee's entry.
    std::vector<int> posRows, emplRows, periodRows, writeOfRow;
    progress.setText(QStringLiteral("Сохранение позиций штатного рассписания..."));
    addPositions(req, posRows);
    progress.setText(QStringLiteral("Сохранение поименного списка..."));
    addEmployees(req, emplRows, writeOfRow);
    addPeriods(req, periodRows, writeOfRow);

    SubdivStore::SaveResult res;
    if (!write(req, res))
        return false;
    takeKeys(req, res, posRows, emplRows, periodRows);
    progress.setText(QStringLiteral("Сохранение завершено..."));
    progress.hide();
    fEd.fModified = false;
    return true;
}

SubdivStore::SubdivRow TSubdivisionSave::subdivisionRow() const
{
    const TSubdivisionCard &card = fEd.card();
    auto periodText = [&card](CardField f) {
        const QString &s = card.text(f);
        return DateText::isEmpty(s) ? DateText::kEmptyMask : s;
    };
    SubdivStore::SubdivRow sd;
    sd.subdiv_id = fEd.fOptions.currSubdiv_id;
    sd.list_id = fEd.org.list_id;
    sd.version = fVersion;
    sd.num = card.text(CardField::Num);
    sd.name = card.text(CardField::Name);
    sd.discription = card.text(CardField::Discription);
    sd.attDate = DateText::normalize(card.text(CardField::Attest));
    sd.specDate = DateText::normalize(card.text(CardField::SpecialAssessment));
    sd.address = card.text(CardField::Address);
    sd.nav1Beg = periodText(CardField::Nav1Beg);
    sd.nav1End = periodText(CardField::Nav1End);
    sd.nav2Beg = periodText(CardField::Nav2Beg);
    sd.nav2End = periodText(CardField::Nav2End);
    sd.ot1Beg = periodText(CardField::Ot1Beg);
    sd.ot1End = periodText(CardField::Ot1End);
    sd.ot2Beg = periodText(CardField::Ot2Beg);
    sd.ot2End = periodText(CardField::Ot2End);
    sd.manufactureName = card.text(CardField::MName);
    sd.manufactureDiscr = card.text(CardField::MDiscription);
    sd.sectionName = card.text(CardField::SectionName);
    sd.sectionDiscr = card.text(CardField::SectionDiscription);
    sd.actTypes = card.selActivityType();
    return sd;
}

// Rows never stored carry id -1 and are skipped. Period rows are deleted by period_id, positions
// and employees by id.
void TSubdivisionSave::addDeleted(SubdivStore::SaveRequest &req) const
{
    for (const TDBData &d : posDeleted)
        if (d.id != -1)
            req.deletedPositions.push_back(d.id);
    for (const TDBData &d : namPeriodDeleted)
        if (d.period_id != -1)
            req.deletedPeriods.push_back(d.period_id);
    for (const TDBData &d : namDeleted)
        if (d.id != -1)
            req.deletedEmployees.push_back(d.id);
}

// stored is true only when fStoredBasis holds this id under exactly this name.
SubdivStore::Basis TSubdivisionSave::basisSlot(const QString &name, int id) const
{
    return SubdivStore::Basis{name, id, basisStored(id, name)};
}

// Sends only rows with data that are new or differ from the snapshot. Each entry carries the row's
// id (-1 for a new row) and three basis slots built from the row's privbasis ids. Space is
// reserved for the case where every row is sent.
void TSubdivisionSave::addPositions(SubdivStore::SaveRequest &req, std::vector<int> &rows) const
{
    const TGrid &pos = fEd.fPos;
    const QString mark = fEd.fClassifiers.tariffMark();
    req.positions.reserve(size_t(pos.trailingRow()));
    rows.reserve(size_t(pos.trailingRow()));
    for (int r = 1; r < pos.trailingRow(); ++r) {
        const TDBData *d = pos.data(r);
        if (!d || !pos.hasDataInRow(r) || rowUnchanged(GridKind::Positions, r))
            continue;
        SubdivStore::PositionRow p;
        p.pos = storedPositionOfRow(pos, r, mark);
        p.pos.position_id = d->id;
        for (size_t k = 0; k < 3; ++k)
            p.basis[k] = basisSlot(p.pos.basis[k], d->privbasis_id[k]);
        req.positions.push_back(std::move(p));
        rows.push_back(r);
    }
}

// The employees with something to store whose row is new or changed; writeOfRow gives, per grid
// row, the place of its employee's write in the request (-1: not written).
void TSubdivisionSave::addEmployees(SubdivStore::SaveRequest &req, std::vector<int> &rows,
                                    std::vector<int> &writeOfRow) const
{
    const TGrid &nl = fEd.fNl;
    req.employees.reserve(size_t(nl.trailingRow()));
    rows.reserve(size_t(nl.trailingRow()));
    writeOfRow.assign(size_t(nl.trailingRow()), -1);
    for (int r = 1; r < nl.trailingRow(); ++r) {
        const TDBData *d = nl.data(r);
        if (!d || d->rowType != 1)
            continue;
        bool hasData = false;
        // An employee has data if his own row or any of his period rows has some, so an employee
        // whose only filled cells are in his periods is still written.
        for (int k = r; k <= NameListRows::lastRowOfEmployee(nl, r) && !hasData; ++k)
            hasData = nl.hasDataInRow(k);
        // A stored employee whose own row is unchanged is skipped, while a new one (id -1) is
        // always sent.
        if (!hasData || (d->id != -1 && rowUnchanged(GridKind::NameList, r)))
            continue;
        SubdivStore::EmployeeRow e;
        e.empl_id = d->id;
        e.num = nl.cell(r, NlCol::Snils);
        e.fam = nl.cell(r, NlCol::Fam).trimmed();
        e.nam = nl.cell(r, NlCol::Nam).trimmed();
        e.ot = nl.cell(r, NlCol::Ot).trimmed();
        e.pensionDate = DateText::normalize(nl.cell(r, NlCol::PensionDate));
        e.address = nl.cell(r, NlCol::Address).trimmed().replace(QLatin1Char('"'), QLatin1Char('\''));
        // Spaces are removed from the normalized birth date, and a blank result is sent as null.
        e.birthDate = nullIfEmpty(DateText::normalize(nl.cell(r, NlCol::BirthDate)).remove(QLatin1Char(' ')));
        // The mark on the Snils cell is stored as the fired flag.
        e.fired = nl.mark(r, NlCol::Snils) ? 1 : 0;
        // The index is taken before push_back, so it equals the entry's place in employees.
        writeOfRow[size_t(r)] = int(req.employees.size());
        req.employees.push_back(std::move(e));
        rows.push_back(r);
    }
}

// The changed work periods. A period of a new employee refers to his write: his id arrives with
// the insert.
void TSubdivisionSave::addPeriods(SubdivStore::SaveRequest &req, std::vector<int> &rows,
                                  const std::vector<int> &writeOfRow) const
{
    const TGrid &nl = fEd.fNl;
    const QString mark = fEd.fClassifiers.tariffMark();
    req.periods.reserve(size_t(nl.trailingRow()));
    rows.reserve(size_t(nl.trailingRow()));
    // These hold the values of the nearest employee row above, since period rows follow their
    // employee directly.
    int emplId = -1, emplWrite = -1;
    for (int r = 1; r < nl.trailingRow(); ++r) {
        const TDBData *d = nl.data(r);
        if (!d)
            continue;
        if (d->rowType == 1) {
            emplId = d->id;
            emplWrite = writeOfRow[size_t(r)];
        }
        // The employee row passes through here too, so when it has data and has changed it also
        // produces a period entry.
        if (!nl.hasDataInRow(r) || rowUnchanged(GridKind::NameList, r))
            continue;
        SubdivStore::PeriodRow w;
        w.work = storedPeriodOfRow(nl, r, mark);
        w.work.period_id = d->period_id;
        w.empl_id = emplId;
        // A stored employee is referred to by his id. Only one without an id is referred to by his
        // place in employees, and that place is -1 when he is not written.
        w.emplWrite = emplId == -1 ? emplWrite : -1;
        for (size_t k = 0; k < 3; ++k)
            w.basis[k] = basisSlot(w.work.basis[k], d->privbasis_id[k]);
        req.periods.push_back(std::move(w));
        rows.push_back(r);
    }
}

// Returns true only when the store call returns; each exception listed becomes a message and
// false, and the grids and keys stay as they were.
bool TSubdivisionSave::write(const SubdivStore::SaveRequest &req, SubdivStore::SaveResult &res)
{
    try {
        res = SubdivStore::saveSubdivision(req);
        return true;
    } catch (const RowVersion::StaleError &e) {
        // Another user saved (or deleted) the subdivision since it was read here. Nothing was
        // written; the edits stay on screen unless the user chooses to read the stored data again.
        fEd.fProgress.hide();
        // When gone() is true only the message is shown, and no reopen is offered.
        if (e.gone()) {
            fEd.fUi.error(e.message());
            return false;
        }
        if (fEd.fUi.askReopen(e.message() + QStringLiteral("\n\rОткрыть подразделение заново? Изменения, внесенные "
                                                           "после последнего сохранения, будут потеряны."))) {
            fEd.reopen();
            // The main window shows what the other user stored.
            needUpdate = true;
        }
        return false;
    } catch (const SubdivStore::SubdivisionTaken &e) {
        return refused(e.message());
    } catch (const SomratError &e) {
        // Nothing was written and no key was touched: the next save starts from the same state.
        return refused(QStringLiteral("Подразделение не сохранено:\n\r") + e.message());
    }
}

// Brings fStoredBasis in line with the ids the store returned for three basis slots. Example: sent
// id 7 named A and got 9 back, so 7 is forgotten and 9 maps to A; sent 7, already stored as A, and
// got 7, so nothing changes; sent 7, renamed to B, and got 7, so 7 now maps to B; got -1, so 7 is
// forgotten and nothing is added.
void TSubdivisionSave::rememberWritten(const std::array<SubdivStore::Basis, 3> &given, const std::array<int, 3> &ids)
{
    for (size_t k = 0; k < 3; ++k) {
        if (given[k].id != -1 && given[k].id != ids[k])
            fStoredBasis.erase(given[k].id);
        if (ids[k] != -1 && !(given[k].stored && given[k].id == ids[k]))
            fStoredBasis[ids[k]] = given[k].name;
    }
}

// Committed: the rows take their keys, and what was deleted is gone for good (a later save must
// not delete again, the keys may have been given to new rows by then).
void TSubdivisionSave::takeKeys(const SubdivStore::SaveRequest &req, const SubdivStore::SaveResult &res,
                                const std::vector<int> &posRows, const std::vector<int> &emplRows,
                                const std::vector<int> &periodRows)
{
    TGrid &pos = fEd.fPos;
    TGrid &nl = fEd.fNl;
    // The returned subdivision id and row version replace the current ones, and the next save
    // sends them.
    fEd.fOptions.currSubdiv_id = res.subdiv_id;
    fVersion = res.version;
    for (size_t i = 0; i < posRows.size(); ++i) {
        TDBData *d = pos.data(posRows[i]);
        // Each result entry holds the row's key at index 0 and its three basis ids at 1 to 3, in
        // the same order as the request.
        d->id = res.positions[i][0];
        d->privbasis_id = {res.positions[i][1], res.positions[i][2], res.positions[i][3]};
        rememberWritten(req.positions[i].basis, d->privbasis_id);
    }
    for (size_t i = 0; i < emplRows.size(); ++i) {
        const int r = emplRows[i];
        // An employee's key goes to his own row and to every one of his period rows, which is how
        // period rows carry his id.
        for (int k = r; k <= NameListRows::lastRowOfEmployee(nl, r); ++k)
            nl.data(k)->id = res.employees[i];
    }
    for (size_t i = 0; i < periodRows.size(); ++i) {
        TDBData *d = nl.data(periodRows[i]);
        d->period_id = res.periods[i][0];
        d->privbasis_id = {res.periods[i][1], res.periods[i][2], res.periods[i][3]};
        rememberWritten(req.periods[i].basis, d->privbasis_id);
    }
    // The basis ids of deleted rows are dropped from fStoredBasis.
    for (const auto *deleted : {&posDeleted, &namDeleted, &namPeriodDeleted})
        for (const TDBData &d : *deleted)
            for (int id : d.privbasis_id)
                fStoredBasis.erase(id);
    posDeleted.clear();
    namDeleted.clear();
    namPeriodDeleted.clear();
}

// After a successful write the snapshot is retaken, so that later saves compare against what was
// just stored; the list is then reloaded, and needUpdate is set.
bool TSubdivisionSave::save()
{
    if (!saveSubdivision())
        return false;
    takeTableSnapshot();
    needUpdate = true;
    fEd.reloadList();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// What was stored

void TSubdivisionSave::resetOpening()
{
    posDeleted.clear();
    namDeleted.clear();
    namPeriodDeleted.clear();
    fPosImage.clear();
    fNlImage.clear();
}

// Records the basis ids read from the store with their names; slots holding -1 are skipped.
void TSubdivisionSave::rememberLoaded(const std::array<int, 3> &ids, const std::array<QString, 3> &names)
{
    for (size_t k = 0; k < 3; ++k)
        if (ids[k] != -1)
            fStoredBasis[ids[k]] = names[k];
}

// fired is read from the Snils mark only when fireFlag is set, so position images always have
// fired false.
TSubdivisionSave::RowImage TSubdivisionSave::rowImage(const TGrid &g, int row, bool fireFlag)
{
    RowImage image;
    image.cells = g.rowCells(row); // shared, not copied
    image.fireFlag = fireFlag;
    image.fired = fireFlag && g.mark(row, NlCol::Snils) != 0;
    const TDBData *d = g.data(row);
    image.id = d ? d->id : -1;
    return image;
}

// With empty images rowUnchanged finds no image for any row and reports every row as changed.
void TSubdivisionSave::takeTableSnapshot()
{
    fPosImage.clear();
    fNlImage.clear();
    // The whole-list check only reads: nothing it loads is saved, so no row needs comparing.
    const bool light = fEd.fOptions.lightMode;
    if (light)
        return;
    const TGrid &pos = fEd.fPos;
    const TGrid &nl = fEd.fNl;
    fPosImage.reserve(size_t(pos.rowCount()));
    fNlImage.reserve(size_t(nl.rowCount()));
    for (int r = 0; r < pos.rowCount(); ++r)
        fPosImage.push_back(rowImage(pos, r, false));
    // Row 0 is imaged without the fire flag and data rows with it, which matches what rowUnchanged
    // builds for name-list data rows.
    for (int r = 0; r < nl.rowCount(); ++r)
        fNlImage.push_back(rowImage(nl, r, r > 0 && !light));
}

// True only for an id other than -1 that fStoredBasis holds under exactly this name; a renamed
// basis counts as not stored.
bool TSubdivisionSave::basisStored(int id, const QString &name) const
{
    const auto it = fStoredBasis.find(id);
    return id != -1 && it != fStoredBasis.end() && it->second == name;
}

// Compares a row with its snapshot image. The result is false when the row has no data or no
// image, or when the id, fire flag, fired state or cell count differ. Shared cell buffers and
// shared strings count as equal without comparing text, and other cells compare by text. In
// name-list rows a difference in the Fire column is ignored.
bool TSubdivisionSave::rowUnchanged(GridKind kind, int row) const
{
    const TGrid &g = fEd.grid(kind);
    const auto &image = kind == GridKind::Positions ? fPosImage : fNlImage;
    const TDBData *d = g.data(row);
    if (!d || row < 0 || size_t(row) >= image.size())
        return false;
    const RowImage now = rowImage(g, row, kind == GridKind::NameList && !fEd.fOptions.lightMode);
    const RowImage &then = image[size_t(row)];
    if (now.id != then.id || now.fireFlag != then.fireFlag || now.fired != then.fired ||
        now.cells.size() != then.cells.size())
        return false;
    // A row nobody touched still shares its cells with the image.
    if (now.cells.constData() == then.cells.constData())
        return true;
    for (qsizetype c = 0; c < now.cells.size(); ++c) {
        const QString &a = now.cells[c], &b = then.cells[c];
        // A cell nobody wrote still shares its characters with the image.
        if (a.constData() == b.constData() && a.size() == b.size())
            continue;
        if (!(now.fireFlag && c == NlCol::Fire) && a != b)
            return false;
    }
    return true;
}
