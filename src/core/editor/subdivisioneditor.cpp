#include "editor/subdivisioneditor.h"

#include "app/datetext.h"
#include "app/inifile.h"
#include "app/settings.h"
#include "db/liststore.h"
#include "editor/classifiers.h"
#include "editor/rowcells.h"
#include "model/basisrules.h"
#include "model/codelists.h"
#include "model/periods.h"

#include <QRegularExpression>

namespace {

const QStringList kPosHeaders{QString(),
                              QStringLiteral("№ п/п"),
                              QStringLiteral("Профессия"),
                              QStringLiteral("По ОКПДТР с учетом списка"),
                              QStringLiteral("Численность по штатному расписанию"),
                              QStringLiteral("Фактическая численность"),
                              QStringLiteral("Основание льготы 1"),
                              QStringLiteral("Основание льготы 2"),
                              QStringLiteral("Основание льготы 3"),
                              QStringLiteral("Позиция по списку №1,2"),
                              QStringLiteral("Доп. тариф"),
                              QStringLiteral("Классы УТ"),
                              QStringLiteral("Территориальные условия"),
                              QStringLiteral("Подтвержд. документы"),
                              QStringLiteral("Дата ввода в шт. расписание"),
                              QStringLiteral("Дата вывода из шт. расписания"),
                              QStringLiteral("Характер работы"),
                              QStringLiteral("Дата аттестации позиции"),
                              QStringLiteral("Дата специальной оценки"),
                              QStringLiteral("Тип изменения позиции перечня")};

const QStringList kNlHeaders{QString(),
                             QStringLiteral("№ п/п"),
                             QStringLiteral("Страховой номер"),
                             QStringLiteral("Фамилия"),
                             QStringLiteral("Имя"),
                             QStringLiteral("Отчество"),
                             QStringLiteral("Дата выхода на пенсию"),
                             QStringLiteral("Дата рождения"),
                             QStringLiteral("Дата начала периода работы"),
                             QStringLiteral("Дата окончания периода работы"),
                             QStringLiteral("Должность"),
                             QStringLiteral("Профессия по штатному расписанию"),
                             QStringLiteral("Основание льготы 1"),
                             QStringLiteral("Основание льготы 2"),
                             QStringLiteral("Основание льготы 3"),
                             QStringLiteral("Позиция по списку №1,2"),
                             QStringLiteral("Доп. тариф"),
                             QStringLiteral("Класс УТ"),
                             QStringLiteral("Территориальные условия"),
                             QStringLiteral("Основание исчисления стажа"),
                             QStringLiteral("Месяцев или часов (прыжков)"),
                             QStringLiteral("Дней или минут"),
                             QStringLiteral("Ставка"),
                             QStringLiteral("Часы"),
                             QStringLiteral("Адрес"),
                             QStringLiteral("Примечание"),
                             QStringLiteral("Увольнение в следующем периоде")};

const QString kListOriginal = QStringLiteral("ИСХОДНЫЙ");

} // namespace

const QStringList &positionHeaders()
{
    return kPosHeaders;
}

const QStringList &nameListHeaders()
{
    return kNlHeaders;
}

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Decimal input: a comma becomes a point; digits, one point, Backspace and Enter.
std::optional<QChar> decimalKey(QChar key, const QString &current)
{
    if (key == QLatin1Char(','))
        key = QLatin1Char('.');
    if (key == QLatin1Char('\b') || key == QLatin1Char('\r') || isDigit(key))
        return key;
    if (key == QLatin1Char('.') && !current.contains(QLatin1Char('.')))
        return key;
    return std::nullopt;
}

std::optional<QChar> digitKey(QChar key)
{
    if (key == QLatin1Char('\b') || key == QLatin1Char('\r') || isDigit(key))
        return key;
    return std::nullopt;
}

// Splits a class text at ";" (blanks also separate, as stored texts are written "В3.1; В3.2").
QStringList splitClasses(const QString &text)
{
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace

TSubdivisionEditor::TSubdivisionEditor(Ui &ui, Progress &progress, QObject *parent)
    : TSubdivisionEditor(ui, progress, EditorClassifiers::shared(), parent)
{}

TSubdivisionEditor::TSubdivisionEditor(Ui &ui, Progress &progress, const EditorClassifiers &classifiers,
                                       QObject *parent)
    : QObject(parent), fUi(ui), fProgress(progress), fClassifiers(classifiers), fPos(GridKind::Positions, kPosHeaders),
      fNl(GridKind::NameList, kNlHeaders)
{
    Q_ASSERT(kPosHeaders.size() == PosCol::Count && kNlHeaders.size() == NlCol::Count);
    // Any change of the positions makes the post list out of date; it is rebuilt where it is read.
    const auto stale = [this] { fPostListStale = true; };
    connect(&fPos, &TGrid::cellChanged, this, stale);
    connect(&fPos, &TGrid::rowsInserted, this, stale);
    connect(&fPos, &TGrid::rowsRemoved, this, stale);
    connect(&fPos, &TGrid::wasReset, this, stale);
    // Any change of a cell or of the rows of either table is an unsaved change (the opening and a
    // save clear the mark when they are done).
    const auto modified = [this] { fModified = true; };
    for (TGrid *g : {&fPos, &fNl}) {
        connect(g, &TGrid::cellChanged, this, modified);
        connect(g, &TGrid::rowsInserted, this, modified);
        connect(g, &TGrid::rowsRemoved, this, modified);
    }
}

TSubdivisionEditor::~TSubdivisionEditor() = default;

void TSubdivisionEditor::setChecks(EditorChecks *checks)
{
    fChecks = checks ? checks : &fNoChecks;
    fChecks->attach(*this);
}

const QStringList &TSubdivisionEditor::AllUtClasses() const
{
    return fClassifiers.utClasses;
}

// ---------------------------------------------------------------------------------------------------
// Opening

void TSubdivisionEditor::prepare(const TTheList &list, int subdivId, int emplId, int periodId)
{
    org = list;
    prepareFromOrg(subdivId, emplId, periodId);
}

void TSubdivisionEditor::prepare(TTheList &&list, int subdivId, int emplId, int periodId)
{
    org = std::move(list);
    prepareFromOrg(subdivId, emplId, periodId);
}

void TSubdivisionEditor::prepareFromOrg(int subdivId, int emplId, int periodId)
{
    currSubdiv_id = subdivId;
    selectedEmpl = emplId;
    selectedPeriod = periodId;
    activityTypes = org.actTypes;
    isOriginal = org.listType == kListOriginal;
    checkBeforeSave = Settings::getCheckBeforeSaveSub();
    isAutoFact = Settings::getAutoFact();
    autoDT = Settings::getAutoDT();
    boundPeriod = ReportingPeriodRange(org.year, org.period, org.isProgrTotal).value_or(TPeriod());
    if (DateText::isEmpty(boundPeriod.fBeg))
        boundPeriod.fBeg = QStringLiteral("01.01.") + org.year.trimmed();
    setDefaultActivity(org.actTypes, org.getActivityAsString());
}

void TSubdivisionEditor::setDefaultActivity(const QStringList &act, const QString &txt)
{
    if (!act.isEmpty()) {
        selActivityType = act;
        fCard[size_t(CardField::ActivityType)] = txt;
    } else {
        selActivityType.clear();
        fCard[size_t(CardField::ActivityType)].clear();
    }
}

void TSubdivisionEditor::setSelActivity(const QStringList &types)
{
    selActivityType = types;
    QString text;
    for (const QString &t : types)
        text += t + QLatin1Char(' ');
    fCard[size_t(CardField::ActivityType)] = text;
    fModified = true;
    emit cardFieldChanged(CardField::ActivityType);
}

void TSubdivisionEditor::resetOpening()
{
    for (auto &b : fBox)
        b = BoxAnchor();
    fChecks->clear();
    posDeleted.clear();
    namDeleted.clear();
    namPeriodDeleted.clear();
    fPosImage.clear();
    fNlImage.clear();
}

void TSubdivisionEditor::open()
{
    resetOpening();
    if (currSubdiv_id == -1) {
        const QString activity = card(CardField::ActivityType);
        for (auto &f : fCard)
            f.clear();
        fCard[size_t(CardField::ActivityType)] = activity;
        fPos.reset();
        fNl.reset();
        fStoredBasis.clear();
        fVersion = 0;
        updateFactColumns();
        needUpdate = false;
        takeTableSnapshot();
        fView->cardReloaded();
        fView->showPage(0);
    } else {
        TTheList fresh;
        loadOrgFromDB(org.list_id, currSubdiv_id, fresh, fProgress);
        org = std::move(fresh);
        loadSubOnFormFromDB(org);
        fView->showPage(1);
    }
    fProgress.hide();
    fView->summaryChanged();
    fView->selectCell(GridKind::Positions, 1, 1);
    fModified = false;
}

void TSubdivisionEditor::releaseLoaded()
{
    org = TTheList();
    fStoredBasis.clear();
    fPos.setRowReuse(lightMode);
    fNl.setRowReuse(lightMode);
    fPos.reset();
    fNl.reset();
}

void TSubdivisionEditor::loadSubOnFormFromDB(const TTheList &list)
{
    if (currSubdiv_id == -1)
        return;
    const TSubdivision *s = nullptr;
    for (const TSubdivision &sd : list.subdiv)
        if (sd.subdiv_id == currSubdiv_id) {
            s = &sd;
            break;
        }
    if (!s) {
        needUpdate = false;
        return;
    }
    fVersion = s->version;
    auto set = [this](CardField f, const QString &v) { fCard[size_t(f)] = v; };
    set(CardField::Num, s->num);
    set(CardField::Name, s->name);
    set(CardField::Nav1Beg, s->getNavBeg(1));
    set(CardField::Nav1End, s->getNavEnd(1));
    set(CardField::Nav2Beg, s->getNavBeg(2));
    set(CardField::Nav2End, s->getNavEnd(2));
    set(CardField::Ot1Beg, s->getOtBeg(1));
    set(CardField::Ot1End, s->getOtEnd(1));
    set(CardField::Ot2Beg, s->getOtBeg(2));
    set(CardField::Ot2End, s->getOtEnd(2));
    set(CardField::Address, s->address);
    set(CardField::Discription, s->discript);
    set(CardField::Attest, s->attDate);
    set(CardField::SpecialAssessment, s->specDate);
    set(CardField::MName, s->manufName);
    set(CardField::MDiscription, s->manufDiscr);
    set(CardField::SectionName, s->sectName);
    set(CardField::SectionDiscription, s->sectDiscr);
    selActivityType = s->actTypes;
    QStringList shown;
    for (const QString &t : s->actTypes)
        shown << (t.contains(QLatin1Char(' ')) ? QLatin1Char('"') + t + QLatin1Char('"') : t);
    set(CardField::ActivityType, shown.join(QLatin1Char(' ')));
    fView->cardReloaded();

    fProgress.setMaximum(int(s->empl.size() + s->pos.size()) + 5);

    fStoredBasis.clear();
    auto remember = [this](const std::array<int, 3> &ids, const std::array<QString, 3> &names) {
        for (size_t k = 0; k < 3; ++k)
            if (ids[k] != -1)
                fStoredBasis[ids[k]] = names[k];
    };
    // The whole-list check refills both tables for every subdivision: their rows are reused.
    fPos.setRowReuse(lightMode);
    fNl.setRowReuse(lightMode);
    fPos.beginLoad();
    fPos.reset();
    int n = 0;
    for (const TListPosition &p : s->pos) {
        const TGrid::LoadRow row = fPos.appendLoadRow();
        row.data.id = p.position_id;
        row.data.privbasis_id = p.basisID;
        remember(p.basisID, p.basis);
        row.data.setSelectedUT(p.utClass);
        fillPositionCells(row.cells, p);
        row.cells[PosCol::Num] = QString::number(++n);
        fProgress.step();
    }
    fPos.endLoad();

    fNl.beginLoad();
    fNl.reset();
    n = 0;
    for (const TEmployee &e : s->empl) {
        const QString address = QString(e.address).replace(QLatin1Char('"'), QLatin1Char('\''));
        const size_t periods = e.workPeriod.size();
        for (size_t i = 0; i < qMax<size_t>(1, periods); ++i) {
            const TGrid::LoadRow row = fNl.appendLoadRow();
            fillEmployeeCells(row.cells, e, address);
            row.data.id = e.empl_id;
            row.data.rowType = i == 0 ? 1 : 2;
            if (i < periods) {
                fillPeriodCells(row.cells, e.workPeriod[i]);
                row.data.period_id = e.workPeriod[i].period_id;
                row.data.privbasis_id = e.workPeriod[i].basisID;
                remember(e.workPeriod[i].basisID, e.workPeriod[i].basis);
            }
            row.cells[NlCol::Num] = QString::number(++n);
            if (i == 0)
                fNl.setMark(fNl.trailingRow() - 1, NlCol::Snils, e.fired == 1 ? 1 : 0);
        }
        fProgress.step();
    }
    fNl.endLoad();
    updateFactColumns();

    takeTableSnapshot();
    fView->selectCell(GridKind::NameList, 1, 1);
    if (selectedEmpl != -1) {
        for (int r = 1; r < fNl.trailingRow(); ++r) {
            const TDBData *d = fNl.data(r);
            if (d && d->id == selectedEmpl && (selectedPeriod == -1 || d->period_id == selectedPeriod)) {
                fView->selectCell(GridKind::NameList, r, 1);
                break;
            }
        }
    }
    if (CheckFields() != 1)
        needUpdate = false;
}

// ---------------------------------------------------------------------------------------------------
// The card

void TSubdivisionEditor::setCardField(CardField field, const QString &text)
{
    QString &f = fCard[size_t(field)];
    if (f == text)
        return;
    f = text;
    fModified = true;
    emit cardFieldChanged(field);
    if (!lightMode || field == CardField::Num)
        fChecks->cardFieldEdited(field);
    fView->summaryChanged();
}

CardSummary TSubdivisionEditor::summary() const
{
    CardSummary s;
    for (int r = 1; r < fPos.trailingRow(); ++r) {
        if (!fPos.cell(r, PosCol::Proff).isEmpty())
            ++s.positions;
        s.staff += NumberText::parse(fPos.cell(r, PosCol::Staff)).value_or(0);
    }
    for (int r = 1; r < fNl.trailingRow(); ++r)
        if (const TDBData *d = fNl.data(r); d && d->rowType == 1)
            ++s.employees;
    s.errors = fChecks->errorCount();
    return s;
}

// ---------------------------------------------------------------------------------------------------
// Cells

bool TSubdivisionEditor::isCellEditable(GridKind kind, int row, int column) const
{
    const TGrid &g = grid(kind);
    if (!g.isRow(row) || column <= 1 || column >= g.columnCount())
        return false;
    if (kind == GridKind::Positions) {
        if (column == PosCol::UtClass)
            return g.cell(row, PosCol::DopTariff).contains(QStringLiteral("ДТ"));
        return true;
    }
    if (column == NlCol::Fire)
        return false;
    // A further period row repeats the employee: its personal columns are edited in the first row.
    const TDBData *d = g.data(row);
    if (d && d->rowType == 2 && NlCol::isEmployeeColumn(column))
        return false;
    return true;
}

void TSubdivisionEditor::setCell(GridKind kind, int row, int column, const QString &text)
{
    TGrid &g = grid(kind);
    if (!g.isRow(row) || column <= 1 || column >= g.columnCount())
        return;
    if (kind == GridKind::NameList && column == NlCol::Fire)
        return;
    // A further period row repeats its employee: his columns are written in his first row.
    if (kind == GridKind::NameList && NlCol::isEmployeeColumn(column) && g.data(row) && g.data(row)->rowType == 2)
        return;
    // The empty masked insurance number is no number.
    const QString value = kind == GridKind::NameList && column == NlCol::Snils &&
                                  QString(text).remove(QLatin1Char('-')).trimmed().isEmpty()
                              ? QString()
                              : text;
    if (value != text) {
        setCell(kind, row, column, value);
        return;
    }
    const QString before = g.cell(row, column);
    if (before == text)
        return;
    g.setCell(row, column, text);
    if (kind == GridKind::Positions)
        positionCellEdited(row, column, before);
    else
        nameListCellEdited(row, column, before);
    if (!lightMode)
        fChecks->rowCommitted(kind, row);
    fView->summaryChanged();
}

void TSubdivisionEditor::positionCellEdited(int row, int column, const QString &)
{
    ensureTrailingRow(GridKind::Positions, row);
    if (column >= PosCol::Basis1 && column <= PosCol::List12)
        updateRowDopTariff(GridKind::Positions, column, fPos.cell(row, column), row);
    if (column >= PosCol::Basis1 && column <= PosCol::Basis3 && !lightMode)
        fChecks->choiceMade(GridKind::Positions, row, column);
    if (column == PosCol::UtClass && fPos.cell(row, column).isEmpty())
        if (TDBData *d = fPos.data(row))
            d->clearSelectedUT();
    testPositionRow(row);
    if (column == PosCol::Fact)
        fChecks->positionFact(row, isAutoFact && isOriginal);
}

void TSubdivisionEditor::ensureTrailingRow(GridKind kind, int editedRow)
{
    TGrid &g = grid(kind);
    if (editedRow == g.trailingRow() && g.hasDataInRow(editedRow)) {
        g.insertRow(g.rowCount());
        renumber(kind);
        fChecks->rowsMoved(kind);
    }
}

void TSubdivisionEditor::renumber(GridKind kind)
{
    TGrid &g = grid(kind);
    for (int r = 1; r < g.trailingRow(); ++r)
        g.setCell(r, 1, QString::number(r));
    g.setCell(g.trailingRow(), 1, QString());
}

std::optional<QChar> TSubdivisionEditor::filterKey(GridKind kind, int row, int column, QChar key,
                                                   const QString &current) const
{
    const bool backspace = key == QLatin1Char('\b');
    if (kind == GridKind::Positions) {
        switch (column) {
        case PosCol::UtClass: return backspace ? std::optional<QChar>(key) : std::nullopt;
        case PosCol::SpecDate:
            if (!backspace && fPos.cell(row, PosCol::UtClass).isEmpty())
                return std::nullopt;
            return key;
        case PosCol::Staff: return decimalKey(key, current);
        case PosCol::Fact: return digitKey(key);
        default: return key;
        }
    }
    const TDBData *d = fNl.data(row);
    const bool periodRow = d && d->rowType == 2;
    if (column == NlCol::Address) {
        if (periodRow)
            return std::nullopt;
        return key == QLatin1Char('"') ? QLatin1Char('\'') : key;
    }
    // The employee's own columns are typed in his first row only.
    if (column < NlCol::BegDate)
        return periodRow ? std::nullopt : std::optional<QChar>(key);
    const checks::CodeLists &lists = checks::codeLists();
    const std::array<QString, 3> bases = rowBases(GridKind::NameList, row);
    auto anyIn = [&bases](const checks::CodeList &list) {
        for (const QString &b : bases)
            if (!b.isEmpty() && list.contains(b))
                return true;
        return false;
    };
    switch (column) {
    case NlCol::Rate: {
        bool allNoRate = true;
        for (const QString &b : bases)
            allNoRate = allNoRate && lists.forcedNoRate.contains(b);
        if (allNoRate && !backspace && !RateWarnings().isEmpty()) {
            // Only an incomplete-rate warning that names two of the row's bases and its list code
            // admits a rate for bases that take none.
            bool admitted = false;
            const QString code = fNl.cell(row, NlCol::List12);
            for (const QString &entry : RateWarnings()) {
                int found = 0;
                for (const QString &b : bases)
                    if (!b.isEmpty() && entry.contains(b))
                        ++found;
                admitted = admitted || (found >= 2 && entry.contains(code));
            }
            if (!admitted)
                return std::nullopt;
        }
        return decimalKey(key, current);
    }
    case NlCol::Hours:
        if (!backspace && !anyIn(lists.TeacherBases))
            return std::nullopt;
        return decimalKey(key, current);
    case NlCol::FactDM:
        if (!backspace && anyIn(lists.forcedFactHours))
            return std::nullopt;
        return digitKey(key);
    case NlCol::FactMH: return digitKey(key);
    default: return key;
    }
}

// ---------------------------------------------------------------------------------------------------
// Rows

void TSubdivisionEditor::addPositionRow(int currentRow)
{
    const int at = fPos.isRow(currentRow) ? currentRow + 1 : fPos.trailingRow();
    fPos.insertRow(at);
    renumber(GridKind::Positions);
    fChecks->rowsMoved(GridKind::Positions);
    fView->selectCell(GridKind::Positions, at, PosCol::Proff);
}

void TSubdivisionEditor::removeRowTo(GridKind kind, int row, std::vector<TDBData> &deleted)
{
    TGrid &g = grid(kind);
    fChecks->rowRemoving(kind, row);
    if (const TDBData *d = g.data(row))
        deleted.push_back(*d);
    // The grid always keeps one row: the last one is emptied instead, with a fresh record so that a
    // later entry there is a new row, not an update of the one just deleted.
    if (g.rowCount() <= 2)
        g.clearRow(row);
    else
        g.removeRow(row);
}

bool TSubdivisionEditor::deleteRows(GridKind kind, int currentRow)
{
    TGrid &g = grid(kind);
    const TBoxType box = selectBoxOf(kind);
    const QList<int> ticked = tickedRows(kind);
    auto rowType = [&g](int r) { return g.data(r) ? g.data(r)->rowType : 0; };
    if (!ticked.isEmpty()) {
        if (!fUi.confirmOkCancel(QStringLiteral("Вы действительно хотите удалить выбранные строки (") +
                                 QString::number(ticked.size()) + QStringLiteral(" шт.)?")))
            return false;
    } else {
        if (!g.isDataRow(currentRow) || !g.hasDataInRow(currentRow))
            return false;
        const bool withPeriods = kind == GridKind::NameList && rowType(currentRow) == 1 &&
                                 g.isDataRow(currentRow + 1) && rowType(currentRow + 1) == 2;
        if (!fUi.confirmOkCancel(withPeriods ? QStringLiteral("Вы действительно хотите удалить информацию об этом "
                                                              "сотруднике и всех его периодах работы?")
                                             : QStringLiteral("Вы действительно хотите удалить эту строчку?")))
            return false;
        setBoxState(box, currentRow, 1);
    }
    for (int r = g.trailingRow() - 1; r >= 1; --r) {
        if (!boxState(box, r))
            continue;
        if (kind == GridKind::Positions) {
            removeRowTo(kind, r, posDeleted);
            continue;
        }
        // An employee goes with all his periods.
        if (rowType(r) == 1)
            while (g.isDataRow(r + 1) && rowType(r + 1) == 2)
                removeRowTo(kind, r + 1, namPeriodDeleted);
        removeRowTo(kind, r, rowType(r) == 2 ? namPeriodDeleted : namDeleted);
    }
    renumber(kind);
    fChecks->rowsMoved(kind);
    if (kind == GridKind::NameList)
        updateFactColumns();
    fView->summaryChanged();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Boxes

TBoxType TSubdivisionEditor::selectBoxOf(GridKind kind) const
{
    return kind == GridKind::Positions ? TBoxType::btPosSelect : TBoxType::btNlSelect;
}

std::pair<GridKind, int> TSubdivisionEditor::boxCell(TBoxType type) const
{
    switch (type) {
    case TBoxType::btNlFire: return {GridKind::NameList, NlCol::Snils};
    case TBoxType::btNlSelect: return {GridKind::NameList, NlCol::Num};
    case TBoxType::btPosSelect: break;
    }
    return {GridKind::Positions, PosCol::Num};
}

int TSubdivisionEditor::boxState(TBoxType type, int row) const
{
    const auto [kind, column] = boxCell(type);
    return grid(kind).mark(row, column);
}

void TSubdivisionEditor::setBoxState(TBoxType type, int row, int state)
{
    const auto [kind, column] = boxCell(type);
    TGrid &g = grid(kind);
    // Boxes belong to data rows (the ones with a running number); the fire box to employee rows.
    if (!g.isDataRow(row))
        return;
    if (type == TBoxType::btNlFire && (!g.data(row) || g.data(row)->rowType != 1))
        return;
    // The dismissal mark is stored with the employee; the select boxes only mark rows for a command.
    if (type == TBoxType::btNlFire && g.mark(row, column) != (state ? 1 : 0))
        fModified = true;
    g.setMark(row, column, state ? 1 : 0);
}

void TSubdivisionEditor::clickBox(TBoxType type, int row, bool shift)
{
    const auto [kind, column] = boxCell(type);
    Q_UNUSED(column);
    const TGrid &g = grid(kind);
    if (!g.isDataRow(row) || g.cell(row, 1).isEmpty())
        return;
    if (type == TBoxType::btNlFire) {
        // The dismissal mark belongs to the employee, shown in his first row.
        const TDBData *d = g.data(row);
        if (!d || d->rowType != 1)
            return;
    }
    BoxAnchor &a = fBox[size_t(type)];
    if (!shift || a.start == -1) {
        setBoxState(type, row, 1 - boxState(type, row));
        a.start = row;
        a.finish = -1;
        a.state = boxState(type, row);
        return;
    }
    const int prevFinish = a.finish;
    a.finish = row;
    // The rows of the previous range that the new one leaves out go back to the opposite state; the
    // new range from the anchor to this row takes the anchor's state. Rows outside both ranges keep
    // their own state.
    if (prevFinish != -1) {
        const int lo = qMin(a.start, prevFinish), hi = qMax(a.start, prevFinish);
        const int nlo = qMin(a.start, row), nhi = qMax(a.start, row);
        for (int r = lo; r <= hi; ++r)
            if ((r < nlo || r > nhi) && r != a.start)
                setBoxState(type, r, 1 - a.state);
    }
    if (row != a.start) {
        const int lo = qMin(a.start, row), hi = qMax(a.start, row);
        for (int r = lo; r <= hi; ++r)
            setBoxState(type, r, a.state);
    }
}

QList<int> TSubdivisionEditor::tickedRows(GridKind kind) const
{
    QList<int> rows;
    const TGrid &g = grid(kind);
    const TBoxType box = selectBoxOf(kind);
    for (int r = 1; r < g.trailingRow(); ++r)
        if (boxState(box, r))
            rows << r;
    return rows;
}

// ---------------------------------------------------------------------------------------------------
// List codes, tariff, classes

std::array<QString, 3> TSubdivisionEditor::rowBases(GridKind kind, int row) const
{
    const TGrid &g = grid(kind);
    const int first = kind == GridKind::Positions ? PosCol::Basis1 : NlCol::Basis1;
    return {g.cell(row, first), g.cell(row, first + 1), g.cell(row, first + 2)};
}

ListCodeChoice TSubdivisionEditor::listCodeChoice(const std::array<QString, 3> &bases)
{
    bool l1 = false, l2 = false;
    for (const QString &b : bases) {
        l1 = l1 || b == QStringLiteral("27-1");
        l2 = l2 || b == QStringLiteral("27-2");
    }
    if (l1 && l2)
        return ListCodeChoice::All;
    if (l1)
        return ListCodeChoice::List1;
    if (l2)
        return ListCodeChoice::List2;
    return ListCodeChoice::Free;
}

QStringList TSubdivisionEditor::listCodesFor(GridKind kind, int row) const
{
    switch (listCodeChoice(rowBases(kind, row))) {
    case ListCodeChoice::All: return fClassifiers.list12;
    case ListCodeChoice::List1: return fClassifiers.list1only;
    case ListCodeChoice::List2: return fClassifiers.list2only;
    case ListCodeChoice::Free: break;
    }
    return {};
}

// The tariff cell after the automatic rule, with M the tariff mark:
//   needs the tariff, not exempt:  M stays M, anything else becomes M + "*"
//   needs the tariff, exempt:      unchanged
//   does not need it:              M becomes "*", anything else empty
// The asterisk tells the user the program set or removed the value; saving writes M for M and M*.
QString TSubdivisionEditor::autoTariffValue(bool needsAT, bool exclusion, const QString &before, const QString &mark)
{
    if (needsAT) {
        if (exclusion)
            return before;
        return before == mark ? mark : mark + QLatin1Char('*');
    }
    return before == mark ? QStringLiteral("*") : QString();
}

void TSubdivisionEditor::updateRowDopTariff(GridKind kind, int column, const QString &value, int row)
{
    updateRowDopTariff(kind, column, value, row, true);
}

void TSubdivisionEditor::updateRowDopTariff(GridKind kind, int column, const QString &value, int row, bool classes)
{
    if (!autoDT)
        return;
    TGrid &g = grid(kind);
    if (!g.isRow(row))
        return;
    const int basis1 = kind == GridKind::Positions ? PosCol::Basis1 : NlCol::Basis1;
    const int list12 = kind == GridKind::Positions ? PosCol::List12 : NlCol::List12;
    const int tariff = kind == GridKind::Positions ? PosCol::DopTariff : NlCol::DopTariff;
    std::array<QString, 3> bases = rowBases(kind, row);
    QString code = g.cell(row, list12);
    if (column >= basis1 && column < basis1 + 3)
        bases[size_t(column - basis1)] = value;
    else if (column == list12)
        code = value;
    // A row that holds nothing to decide by is left alone (the trailing row, a blank row).
    if (bases[0].isEmpty() && bases[1].isEmpty() && bases[2].isEmpty() && code.isEmpty() &&
        g.cell(row, tariff).isEmpty())
        return;
    const TDopTariffLgotGroup &rules = DopTariffLgots();
    const TPeriod period = org.getPeriod();
    const bool needs = rules.NeedsAT(bases, period, code);
    const bool excl = rules.Exclusion(bases, code);
    g.setCell(row, tariff, autoTariffValue(needs, excl, g.cell(row, tariff), fClassifiers.tariffMark()));
    if (classes && kind == GridKind::NameList)
        setClassUT(row, true, value);
}

QStringList TSubdivisionEditor::getPostList()
{
    postList.clear();
    fStaffMemo.clear();
    for (int r = 1; r < fPos.trailingRow(); ++r) {
        const QString name = fPos.cell(r, PosCol::Proff);
        if (!name.isEmpty())
            postList.addPosition(name, fPos.cell(r, PosCol::Basis1), fPos.cell(r, PosCol::Basis2),
                                 fPos.cell(r, PosCol::Basis3), fPos.cell(r, PosCol::List12),
                                 fPos.cell(r, PosCol::TerrCond), fPos.cell(r, PosCol::UtClass),
                                 fPos.cell(r, PosCol::DopTariff));
    }
    needFullPostName = postList.needFullName();
    fPostListStale = false;
    return postList.offeredNames();
}

void TSubdivisionEditor::ensurePostList()
{
    if (fPostListStale)
        getPostList();
}

QStringList TSubdivisionEditor::setClassUT(int row, bool force, const QString &fullname1)
{
    QStringList items;
    if (!fNl.isRow(row))
        return items;
    ensurePostList();
    const int b = fullname1.isEmpty() ? -1 : int(postList.FullName.indexOf(fullname1));
    const QString staff = fNl.cell(row, NlCol::PostStaff);
    const int start = staff.isEmpty() ? -1 : int(postList.Name.indexOf(staff));
    int j = 0;
    if (start >= 0) {
        for (int i = start; i < postList.size() && postList.Name[i] == staff; ++i, ++j)
            if (!postList.ClassUT[i].isEmpty() && !items.contains(postList.ClassUT[i]))
                items << postList.ClassUT[i];
    }
    if (items.size() == 1 && force && fNl.cell(row, NlCol::UtClass).isEmpty() && j > 0 &&
        !postList.ClassUT[start + j - 1].isEmpty())
        fNl.setCell(row, NlCol::UtClass, postList.ClassUT[start + j - 1]);
    if (b >= 0)
        fNl.setCell(row, NlCol::UtClass, postList.ClassUT[b]);
    else if (items.size() != 1 && j <= 1)
        fNl.setCell(row, NlCol::UtClass, QString());
    return items;
}

void TSubdivisionEditor::applyAutoDopTariff()
{
    if (!autoDT)
        return;
    for (int r = 1; r < fPos.trailingRow(); ++r)
        updateRowDopTariff(GridKind::Positions, 0, QString(), r);
    for (int r = 1; r < fNl.trailingRow(); ++r) {
        updateRowDopTariff(GridKind::NameList, 0, QString(), r, false);
        setClassUT(r, false);
    }
}

QStringList TSubdivisionEditor::utClassChoices(int row)
{
    if (!fPos.isRow(row) || !fPos.cell(row, PosCol::DopTariff).contains(QStringLiteral("ДТ")))
        return fPosUtItems;
    const std::array<QString, 3> bases = rowBases(GridKind::Positions, row);
    const QString code = fPos.cell(row, PosCol::List12);
    const TDopTariffLgotGroup &rules = DopTariffLgots();
    const TPeriod period = org.getPeriod();
    if (rules.NeedsAT(bases, period, code) && !rules.Exclusion(bases, code)) {
        fPosUtItems = rules.GetUtClasses(bases, period, code);
        if (fPosUtItems.isEmpty())
            fPosUtItems = fClassifiers.utClasses;
    } else if (fPosUtItems.isEmpty()) {
        // Nothing chosen before in this run: offer the whole classifier rather than nothing.
        fPosUtItems = fClassifiers.utClasses;
    }
    if (TDBData *d = fPos.data(row)) {
        // The flags follow the selector's items; the stored text decides which are ticked.
        const QStringList have = splitClasses(fPos.cell(row, PosCol::UtClass));
        d->SelectedUT.clear();
        for (const QString &item : fPosUtItems)
            d->SelectedUT.append(have.contains(item));
    }
    return fPosUtItems;
}

void TSubdivisionEditor::setUtClassSelection(int row, const QStringList &items, const QList<bool> &flags)
{
    if (!fPos.isRow(row))
        return;
    QStringList ticked;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (flags.value(i))
            ticked << items[i];
    if (TDBData *d = fPos.data(row))
        d->SelectedUT = flags;
    const QString tariff = fPos.cell(row, PosCol::DopTariff);
    if (tariff != QStringLiteral("ДТ") && tariff != QStringLiteral("ДТ*")) {
        // Classes go with the additional tariff only.
        ticked.clear();
        if (TDBData *d = fPos.data(row))
            d->clearSelectedUT();
    }
    setCell(GridKind::Positions, row, PosCol::UtClass, ticked.join(QStringLiteral("; ")));
}

namespace {
bool periodFrom(const TPeriod &p, int year)
{
    const auto d = DateText::parse(p.fBeg);
    return d && *d >= QDate(year, 1, 1);
}
} // namespace

QStringList TSubdivisionEditor::terrCondItems() const
{
    return periodFrom(boundPeriod, 2022) ? fClassifiers.terrConds : QStringList();
}

QStringList TSubdivisionEditor::nameListBasisItems() const
{
    QStringList items = fClassifiers.bases;
    const QStringList rural{QStringLiteral("СЕЛО"), QStringLiteral("КВАЛИФ")};
    if (periodFrom(boundPeriod, 2022)) {
        for (const QString &r : rural)
            items.removeAll(r);
    } else {
        for (const QString &r : rural)
            if (!items.contains(r))
                items.append(r);
    }
    return items;
}

QStringList TSubdivisionEditor::stagItems() const
{
    QStringList items = fClassifiers.stagBases;
    const QString field = QStringLiteral("ПОЛЕ");
    if (!periodFrom(boundPeriod, 2015))
        items.removeAll(field);
    else if (!items.contains(field))
        items.append(field);
    return items;
}

bool TSubdivisionEditor::utClassesValid(const QString &text) const
{
    for (const QString &part : splitClasses(text))
        if (!fClassifiers.utClasses.contains(part, Qt::CaseInsensitive))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Checks

void TSubdivisionEditor::testPositionRow(int row)
{
    if (fPos.isDataRow(row) || (row == fPos.trailingRow() && fPos.hasDataInRow(row)))
        fChecks->positionRow(row);
}

bool TSubdivisionEditor::hasListPeriod(CardPeriods which) const
{
    if (which == CardPeriods::Navigation)
        return !DateText::isEmpty(org.nav1beg) || !DateText::isEmpty(org.nav2beg);
    return !DateText::isEmpty(org.ot1beg) || !DateText::isEmpty(org.ot2beg);
}

bool TSubdivisionEditor::cardDateValid(CardField field) const
{
    const QString &text = card(field);
    if (DateText::isEmpty(text))
        return true;
    const auto d = DateText::parse(text);
    return d && d->year() >= 1950 && d->year() <= 2080;
}

int TSubdivisionEditor::CheckFields()
{
    applyAutoDopTariff();
    fProgress.setMaximum(100);
    fProgress.setPosition(0);
    if (lightMode)
        fProgress.setText(fProgress.text() + QStringLiteral("(Проверка)"));
    else
        fProgress.setText(QStringLiteral("Проверка данных подразделения"));
    fProgress.show();

    const bool navOk = fChecks->cardPeriods(CardPeriods::Navigation);
    const bool otOk = fChecks->cardPeriods(CardPeriods::Heating);
    for (int r = 1; r < fPos.trailingRow(); ++r)
        fChecks->positionDatesLight(r);
    for (int r = 1; r < fNl.trailingRow(); ++r)
        fChecks->nameListDatesLight(r);
    fChecks->cardFieldEdited(CardField::Num);
    if (!checkBeforeSave) {
        fProgress.hide();
        fView->summaryChanged();
        return 0;
    }
    fChecks->cardFieldEdited(CardField::Name);
    fChecks->tablesFilled();
    const bool hasNav = navOk || hasListPeriod(CardPeriods::Navigation);
    const bool hasOt = otOk || hasListPeriod(CardPeriods::Heating);
    for (int r = 1; r < fPos.trailingRow(); ++r) {
        testPositionRow(r);
        fChecks->positionPeriodsAndTariff(r, hasOt, hasNav);
    }
    getPostList();
    for (int r = 1; r < fNl.trailingRow(); ++r) {
        fChecks->employeeRow(r);
        fChecks->nameListRow(r, NlCol::BegDate);
        checkRowAgainstStaffSchedule(r);
        fChecks->nameListTariffAndRate(r);
    }
    fChecks->seasonPeriods(navOk, otOk);
    const struct {
        CardField field;
        const char *message;
    } dates[] = {{CardField::Attest, "Вы неверно заполнили дату аттестации рабочих мест!"},
                 {CardField::SpecialAssessment, "Вы неверно заполнили дату специальной оценки рабочих мест!"}};
    for (const auto &d : dates) {
        if (!cardDateValid(d.field)) {
            fProgress.hide();
            fUi.error(QString::fromUtf8(d.message));
            fView->showPage(0);
            fView->focusCardField(d.field);
            fView->summaryChanged();
            return 1;
        }
    }
    for (int r = 1; r < fPos.trailingRow(); ++r)
        fChecks->positionFact(r, isAutoFact && isOriginal);
    fProgress.hide();
    fView->summaryChanged();
    return 0;
}

bool TSubdivisionEditor::setCheckingOn(bool on)
{
    if (on == checkBeforeSave)
        return true;
    if (!on) {
        if (!fUi.confirmOkCancel(
                QStringLiteral("Проверка данных в настоящий момент включена.\n\rОтключать проверку рекомендуется "
                               "только в крайних случаях.\n\rОтсутствие проверки на ошибки заполнения Перечня может "
                               "повлечь за собой предоставление в ГВН неверных сведений")))
            return false;
        checkBeforeSave = false;
        emit checkingChanged(false);
        return true;
    }
    checkBeforeSave = true;
    emit checkingChanged(true);
    CheckFields();
    return true;
}

bool TSubdivisionEditor::enableCheckingFromWarning()
{
    if (!fUi.confirmOkCancel(
            QStringLiteral("Проверка данных в настоящий момент выключена. Включение означает, что сохранение "
                           "введенной\n\rинформации будет невозможно, пока не будут устранены (если имеются) все "
                           "ошибки в позициях\n\rштатного расписания и поименном списке. Включить проверку?")))
        return false;
    checkBeforeSave = true;
    programIni().setValue(QStringLiteral("subdivision"), QStringLiteral("checkBeforeSave"), QStringLiteral("1"));
    emit checkingChanged(true);
    CheckFields();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Snapshots

TSubdivisionEditor::RowImage TSubdivisionEditor::rowImage(const TGrid &g, int row, bool fireFlag)
{
    RowImage image;
    image.cells = g.rowCells(row); // shared, not copied
    image.fireFlag = fireFlag;
    image.fired = fireFlag && g.mark(row, NlCol::Snils) != 0;
    const TDBData *d = g.data(row);
    image.id = d ? d->id : -1;
    return image;
}

void TSubdivisionEditor::takeTableSnapshot()
{
    fPosImage.clear();
    fNlImage.clear();
    // The whole-list check only reads: nothing it loads is saved, so no row needs comparing.
    if (lightMode)
        return;
    fPosImage.reserve(size_t(fPos.rowCount()));
    fNlImage.reserve(size_t(fNl.rowCount()));
    for (int r = 0; r < fPos.rowCount(); ++r)
        fPosImage.push_back(rowImage(fPos, r, false));
    for (int r = 0; r < fNl.rowCount(); ++r)
        fNlImage.push_back(rowImage(fNl, r, r > 0 && !lightMode));
}

bool TSubdivisionEditor::basisStored(int id, const QString &name) const
{
    const auto it = fStoredBasis.find(id);
    return id != -1 && it != fStoredBasis.end() && it->second == name;
}

bool TSubdivisionEditor::rowUnchanged(GridKind kind, int row) const
{
    const TGrid &g = grid(kind);
    const auto &image = kind == GridKind::Positions ? fPosImage : fNlImage;
    const TDBData *d = g.data(row);
    if (!d || row < 0 || size_t(row) >= image.size())
        return false;
    const RowImage now = rowImage(g, row, kind == GridKind::NameList && !lightMode);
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
