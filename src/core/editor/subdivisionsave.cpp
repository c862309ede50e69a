// Saving the subdivision editor: the refusals, then the changed rows through the subdivision store.

#include "app/datetext.h"
#include "app/error.h"
#include "db/liststore.h"
#include "db/rowversion.h"
#include "db/subdivstore.h"
#include "editor/classifiers.h"
#include "editor/subdivisioneditor.h"

namespace {

QVariant nullIfEmpty(const QString &s)
{
    return s.trimmed().isEmpty() ? QVariant() : QVariant(s);
}

QVariant numberOrNull(const QString &s)
{
    if (s.trimmed().isEmpty())
        return {};
    return NumberText::parse(s.trimmed()).value_or(0);
}

QVariant integerOrNull(const QString &s)
{
    if (s.trimmed().isEmpty())
        return {};
    return s.trimmed().toLongLong();
}

QVariant dateOrNull(const QString &s)
{
    if (DateText::isEmpty(s))
        return {};
    return DateText::format(*DateText::parse(s));
}

bool isWhole(const QString &s)
{
    bool ok = false;
    s.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

QString TSubdivisionEditor::unstorableCell() const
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
        const TGrid &g = grid(rule.table);
        for (int r = 1; r < g.trailingRow(); ++r) {
            const QString &text = g.cell(r, rule.column);
            if (text.isEmpty())
                continue;
            if (rule.kind == Date ? DateText::isEmpty(text) : text.trimmed().isEmpty())
                continue;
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

bool TSubdivisionEditor::saveSubdivision()
{
    fProgress.setMaximum(4);
    fProgress.setPosition(0);
    fProgress.setText(QStringLiteral("Проверка корректности заполнения данных..."));
    fProgress.show();
    applyAutoDopTariff();
    fChecks->clear();
    fView->showPage(1);
    auto refuse = [this](const QString &message) {
        fProgress.hide();
        if (!message.isEmpty())
            fUi.error(message);
        return false;
    };
    if (CheckFields() == 1)
        return refuse(QString());
    const int warnings = countWarnings();
    if (fChecks->errorCount() > 0)
        return refuse(checkBeforeSave ? QStringLiteral("Перед сохранением Перечня необходимо исправить все ошибки")
                                      : QStringLiteral("Несмотря на то, что проверка данных отключена,\n\rперед "
                                                       "сохранением Перечня необходимо исправить указанные в списке "
                                                       "ошибки"));
    if (warnings > 0 && !fUi.confirmOkCancel(QStringLiteral("Сохранить несмотря на наличие предупреждений?")))
        return refuse(QString());
    if (const QString bad = unstorableCell(); !bad.isEmpty())
        return refuse(bad);
    if (SubdivStore::subdivisionExists(org.list_id, card(CardField::Num), card(CardField::SectionName), currSubdiv_id))
        return refuse(QStringLiteral("Запись о подразделении с таким номером и таким участком уже существует!"));

    const QString mark = fClassifiers.tariffMark();
    auto storedTariff = [&mark](const QString &cell) {
        return cell == mark || cell == mark + QLatin1Char('*') ? mark : QString();
    };
    auto periodText = [](const QString &s) { return DateText::isEmpty(s) ? DateText::kEmptyMask : s; };

    SubdivStore::SaveRequest req;
    SubdivStore::SubdivRow &sd = req.subdiv;
    sd.subdiv_id = currSubdiv_id;
    sd.list_id = org.list_id;
    sd.version = fVersion;
    sd.num = card(CardField::Num);
    sd.name = card(CardField::Name);
    sd.discription = card(CardField::Discription);
    sd.attDate = DateText::normalize(card(CardField::Attest));
    sd.specDate = DateText::normalize(card(CardField::SpecialAssessment));
    sd.address = card(CardField::Address);
    sd.nav1Beg = periodText(card(CardField::Nav1Beg));
    sd.nav1End = periodText(card(CardField::Nav1End));
    sd.nav2Beg = periodText(card(CardField::Nav2Beg));
    sd.nav2End = periodText(card(CardField::Nav2End));
    sd.ot1Beg = periodText(card(CardField::Ot1Beg));
    sd.ot1End = periodText(card(CardField::Ot1End));
    sd.ot2Beg = periodText(card(CardField::Ot2Beg));
    sd.ot2End = periodText(card(CardField::Ot2End));
    sd.manufactureName = card(CardField::MName);
    sd.manufactureDiscr = card(CardField::MDiscription);
    sd.sectionName = card(CardField::SectionName);
    sd.sectionDiscr = card(CardField::SectionDiscription);
    sd.actTypes = selActivityType;

    for (const TDBData &d : posDeleted)
        if (d.id != -1)
            req.deletedPositions.push_back(d.id);
    for (const TDBData &d : namPeriodDeleted)
        if (d.period_id != -1)
            req.deletedPeriods.push_back(d.period_id);
    for (const TDBData &d : namDeleted)
        if (d.id != -1)
            req.deletedEmployees.push_back(d.id);

    auto basisSlot = [this](const QString &name, int id) {
        return SubdivStore::Basis{name, id, basisStored(id, name)};
    };

    std::vector<int> posRows, emplRows, periodRows;
    req.positions.reserve(size_t(fPos.trailingRow()));
    posRows.reserve(size_t(fPos.trailingRow()));
    req.employees.reserve(size_t(fNl.trailingRow()));
    emplRows.reserve(size_t(fNl.trailingRow()));
    req.periods.reserve(size_t(fNl.trailingRow()));
    periodRows.reserve(size_t(fNl.trailingRow()));
    fProgress.setText(QStringLiteral("Сохранение позиций штатного рассписания..."));
    for (int r = 1; r < fPos.trailingRow(); ++r) {
        const TDBData *d = fPos.data(r);
        if (!d || !fPos.hasDataInRow(r) || rowUnchanged(GridKind::Positions, r))
            continue;
        SubdivStore::PositionRow p;
        p.position_id = d->id;
        p.profession = fPos.cell(r, PosCol::Proff);
        p.okpdtr = fPos.cell(r, PosCol::Okpdtr);
        p.staff = numberOrNull(fPos.cell(r, PosCol::Staff));
        p.fact = numberOrNull(fPos.cell(r, PosCol::Fact));
        p.list1_2 = fPos.cell(r, PosCol::List12);
        p.terrCond = fPos.cell(r, PosCol::TerrCond);
        p.dopTariff = storedTariff(fPos.cell(r, PosCol::DopTariff));
        p.utClass = fPos.cell(r, PosCol::UtClass);
        p.docs = fPos.cell(r, PosCol::Docs);
        p.begdate = DateText::normalize(fPos.cell(r, PosCol::BegDate));
        p.enddate = DateText::normalize(fPos.cell(r, PosCol::EndDate));
        p.changetype = fPos.cell(r, PosCol::ChangeType);
        p.discription = fPos.cell(r, PosCol::Discr);
        p.attDate = dateOrNull(fPos.cell(r, PosCol::AttDate));
        p.specDate = dateOrNull(fPos.cell(r, PosCol::SpecDate));
        for (int k = 0; k < 3; ++k)
            p.basis[size_t(k)] = basisSlot(fPos.cell(r, PosCol::Basis1 + k), d->privbasis_id[size_t(k)]);
        req.positions.push_back(std::move(p));
        posRows.push_back(r);
    }

    fProgress.setText(QStringLiteral("Сохранение поименного списка..."));
    int emplId = -1, emplWrite = -1;
    for (int r = 1; r < fNl.trailingRow(); ++r) {
        const TDBData *d = fNl.data(r);
        if (!d)
            continue;
        if (d->rowType == 1) {
            // A new employee: his id arrives with the insert; the rows below refer to the write.
            emplId = d->id;
            emplWrite = -1;
            bool hasData = false;
            for (int k = r; k <= lastRowOfEmployee(r) && !hasData; ++k)
                hasData = fNl.hasDataInRow(k);
            if (!hasData)
                continue;
            if (d->id == -1 || !rowUnchanged(GridKind::NameList, r)) {
                SubdivStore::EmployeeRow e;
                e.empl_id = d->id;
                e.num = fNl.cell(r, NlCol::Snils);
                e.fam = fNl.cell(r, NlCol::Fam).trimmed();
                e.nam = fNl.cell(r, NlCol::Nam).trimmed();
                e.ot = fNl.cell(r, NlCol::Ot).trimmed();
                e.pensionDate = DateText::normalize(fNl.cell(r, NlCol::PensionDate));
                e.address = fNl.cell(r, NlCol::Address).trimmed().replace(QLatin1Char('"'), QLatin1Char('\''));
                e.birthDate = nullIfEmpty(DateText::normalize(fNl.cell(r, NlCol::BirthDate)).remove(QLatin1Char(' ')));
                e.fired = fNl.mark(r, NlCol::Snils) ? 1 : 0;
                emplWrite = int(req.employees.size());
                req.employees.push_back(std::move(e));
                emplRows.push_back(r);
            }
        }
        if (!fNl.hasDataInRow(r) || rowUnchanged(GridKind::NameList, r))
            continue;
        SubdivStore::PeriodRow w;
        w.period_id = d->period_id;
        w.empl_id = emplId;
        w.emplWrite = emplId == -1 ? emplWrite : -1;
        w.begDate = DateText::normalize(fNl.cell(r, NlCol::BegDate));
        w.endDate = DateText::normalize(fNl.cell(r, NlCol::EndDate));
        w.post = fNl.cell(r, NlCol::Post);
        w.post_staff = fNl.cell(r, NlCol::PostStaff);
        w.list1_2 = fNl.cell(r, NlCol::List12);
        w.terrCond = fNl.cell(r, NlCol::TerrCond);
        const QString cls = fNl.cell(r, NlCol::UtClass);
        w.utClass = cls == QStringLiteral("*") ? QString() : cls;
        w.dopTariff = storedTariff(fNl.cell(r, NlCol::DopTariff));
        w.stagCalcBasis = fNl.cell(r, NlCol::Stag);
        w.factMH = integerOrNull(fNl.cell(r, NlCol::FactMH));
        w.factDM = integerOrNull(fNl.cell(r, NlCol::FactDM));
        w.rate = numberOrNull(fNl.cell(r, NlCol::Rate));
        w.hours = numberOrNull(fNl.cell(r, NlCol::Hours));
        w.comment = fNl.cell(r, NlCol::Comment);
        for (int k = 0; k < 3; ++k)
            w.basis[size_t(k)] = basisSlot(fNl.cell(r, NlCol::Basis1 + k), d->privbasis_id[size_t(k)]);
        req.periods.push_back(std::move(w));
        periodRows.push_back(r);
    }

    SubdivStore::SaveResult res;
    try {
        res = SubdivStore::saveSubdivision(req);
    } catch (const RowVersion::StaleError &e) {
        // Another user saved (or deleted) the subdivision since it was read here. Nothing was
        // written; the edits stay on screen unless the user chooses to read the stored data again.
        fProgress.hide();
        if (e.gone()) {
            fUi.error(e.message());
            return false;
        }
        if (fUi.askReopen(e.message() + QStringLiteral("\n\rОткрыть подразделение заново? Изменения, внесенные "
                                                       "после последнего сохранения, будут потеряны."))) {
            open();
            // The main window shows what the other user stored.
            needUpdate = true;
        }
        return false;
    } catch (const SubdivStore::SubdivisionTaken &e) {
        return refuse(e.message());
    } catch (const SomratError &e) {
        // Nothing was written and no key was touched: the next save starts from the same state.
        return refuse(QStringLiteral("Подразделение не сохранено:\n\r") + e.message());
    }

    // Committed: the rows take their keys, and what was deleted is gone for good (a later save must
    // not delete again, the keys may have been given to new rows by then).
    currSubdiv_id = res.subdiv_id;
    fVersion = res.version;
    auto remember = [this](const std::array<SubdivStore::Basis, 3> &given, const std::array<int, 3> &ids) {
        for (size_t k = 0; k < 3; ++k) {
            if (given[k].id != -1 && given[k].id != ids[k])
                fStoredBasis.erase(given[k].id);
            if (ids[k] != -1 && !(given[k].stored && given[k].id == ids[k]))
                fStoredBasis[ids[k]] = given[k].name;
        }
    };
    for (size_t i = 0; i < posRows.size(); ++i) {
        TDBData *d = fPos.data(posRows[i]);
        d->id = res.positions[i][0];
        d->privbasis_id = {res.positions[i][1], res.positions[i][2], res.positions[i][3]};
        remember(req.positions[i].basis, d->privbasis_id);
    }
    for (size_t i = 0; i < emplRows.size(); ++i) {
        const int r = emplRows[i];
        for (int k = r; k <= lastRowOfEmployee(r); ++k)
            fNl.data(k)->id = res.employees[i];
    }
    for (size_t i = 0; i < periodRows.size(); ++i) {
        TDBData *d = fNl.data(periodRows[i]);
        d->period_id = res.periods[i][0];
        d->privbasis_id = {res.periods[i][1], res.periods[i][2], res.periods[i][3]};
        remember(req.periods[i].basis, d->privbasis_id);
    }
    for (const auto *deleted : {&posDeleted, &namDeleted, &namPeriodDeleted})
        for (const TDBData &d : *deleted)
            for (int id : d.privbasis_id)
                fStoredBasis.erase(id);
    posDeleted.clear();
    namDeleted.clear();
    namPeriodDeleted.clear();
    fProgress.setText(QStringLiteral("Сохранение завершено..."));
    fProgress.hide();
    fModified = false;
    return true;
}

bool TSubdivisionEditor::save()
{
    if (!saveSubdivision())
        return false;
    takeTableSnapshot();
    needUpdate = true;
    TTheList fresh;
    SilentProgress quiet;
    loadOrgFromDB(org.list_id, currSubdiv_id, fresh, quiet);
    org = std::move(fresh);
    return true;
}
