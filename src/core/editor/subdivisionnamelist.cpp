// The name list of the subdivision editor: employee rows with their work-period rows below.

#include "app/datetext.h"
#include "editor/classifiers.h"
#include "editor/subdivisioneditor.h"
#include "model/periods.h"

#include <QVarLengthArray>

namespace {

const QStringList kFactStags{QStringLiteral("ФАКТИЧЕСКИ-ОТРАБОТАННОЕ-ВРЕМЯ"), QStringLiteral("ВОДОЛАЗ"),
                             QStringLiteral("УИК104"), QStringLiteral("ПОЛЕ")};

bool isTariffMark(const QString &s)
{
    return s == QStringLiteral("ДТ") || s == QStringLiteral("ДТ*");
}

} // namespace

bool TSubdivisionEditor::stagNeedsFact(const QString &stag)
{
    return kFactStags.contains(stag);
}

void TSubdivisionEditor::updateFactColumns()
{
    bool show = false;
    for (int r = 1; r < fNl.rowCount() && !show; ++r)
        show = stagNeedsFact(fNl.cell(r, NlCol::Stag));
    if (show != fShowFact) {
        fShowFact = show;
        emit factColumnsChanged(show);
    }
}

int TSubdivisionEditor::employeeRowOf(int row) const
{
    int r = row;
    while (r > 1 && fNl.data(r) && fNl.data(r)->rowType == 2)
        --r;
    return r;
}

int TSubdivisionEditor::lastRowOfEmployee(int row) const
{
    int r = row;
    while (r + 1 < fNl.trailingRow() && fNl.data(r + 1) && fNl.data(r + 1)->rowType == 2)
        ++r;
    return r;
}

void TSubdivisionEditor::nameListCellEdited(int row, int column, const QString &)
{
    const QString text = fNl.cell(row, column);
    TDBData *d = fNl.data(row);
    // The employee's own columns are edited in his first row and repeated in his period rows.
    if (NlCol::isEmployeeColumn(column) && d && d->rowType == 1) {
        for (int r = row + 1; r < fNl.trailingRow() && fNl.data(r) && fNl.data(r)->rowType == 2; ++r) {
            fNl.setCell(r, column, text);
            doSetOfEmplTest(r);
        }
    }
    ensureTrailingRow(GridKind::NameList, row);
    if (column == NlCol::Post || column == NlCol::PostStaff) {
        getPostList();
        setDataInTable(row, column);
        updateRowDopTariff(GridKind::NameList, 0, text, row);
    } else if (column >= NlCol::Basis1 && column <= NlCol::List12) {
        updateRowDopTariff(GridKind::NameList, column, text, row);
    } else if (column == NlCol::UtClass) {
        getPostList();
        checkRowAgainstStaffSchedule(row);
        if (!isTariffMark(fNl.cell(row, NlCol::DopTariff)))
            fNl.setCell(row, NlCol::UtClass, QString());
    } else if (column == NlCol::Stag) {
        if (text.isEmpty() || text == QStringLiteral("СЕЗОН")) {
            fNl.setCell(row, NlCol::FactMH, QString());
            fNl.setCell(row, NlCol::FactDM, QString());
        }
        updateFactColumns();
    }
    if (((column >= NlCol::Basis1 && column <= NlCol::Basis3) || column == NlCol::TerrCond) && !lightMode)
        fChecks->choiceMade(GridKind::NameList, row, column);
    doSetOfEmplTest(row);
    doSetOfNameListTest(row, column);
    if (column == NlCol::PostStaff)
        for (int r = 1; r < fPos.trailingRow(); ++r)
            fChecks->positionFact(r, isAutoFact && isOriginal);
}

bool TSubdivisionEditor::setDataInTable(int row, int column)
{
    const QString text = fNl.cell(row, column);
    const int i = int(needFullPostName ? postList.FullName.indexOf(text) : postList.Name.indexOf(text));
    if (i < 0 || text.isEmpty())
        return false;
    fNl.setCell(row, column, postList.Name[i]);
    if (column == NlCol::Post)
        fNl.setCell(row, NlCol::PostStaff, postList.Name[i]);
    fNl.setCell(row, NlCol::Basis1, postList.basis1[i]);
    fNl.setCell(row, NlCol::Basis2, postList.basis2[i]);
    fNl.setCell(row, NlCol::Basis3, postList.basis3[i]);
    fNl.setCell(row, NlCol::List12, postList.list12[i]);
    fNl.setCell(row, NlCol::TerrCond, postList.TerrCond[i]);
    // The chosen variant's class (or the profession's only class) fills a row without one; with the
    // automatic tariff on it replaces the row's class, and the tariff follows by the automatic rule.
    if (autoDT || fNl.cell(row, NlCol::UtClass).isEmpty())
        setClassUT(row, true, needFullPostName ? text : QString());
    // Without the automatic tariff a row without one takes the position's, so that the class taken
    // with it is not left without its tariff.
    if (!autoDT && fNl.cell(row, NlCol::DopTariff).isEmpty()) {
        QString tariff = postList.DopTariff[i];
        tariff.remove(QLatin1Char('*'));
        fNl.setCell(row, NlCol::DopTariff, tariff);
    }
    return true;
}

int TSubdivisionEditor::addEmployee(int currentRow)
{
    int r = currentRow;
    if (!fNl.isDataRow(r)) {
        // On the entry row (or nowhere): the entry row is where a new employee is typed.
        fView->selectCell(GridKind::NameList, fNl.trailingRow(), NlCol::Snils);
        return fNl.trailingRow();
    }
    r = lastRowOfEmployee(r);
    TDBData &d = fNl.insertRow(r + 1);
    d.rowType = 1;
    renumber(GridKind::NameList);
    fChecks->rowsMoved(GridKind::NameList);
    fView->selectCell(GridKind::NameList, r + 1, NlCol::Snils);
    fView->summaryChanged();
    return r + 1;
}

int TSubdivisionEditor::addPeriod(int currentRow)
{
    if (!fNl.isRow(currentRow) || !fNl.hasDataInRow(currentRow))
        return -1;
    const int at = currentRow + 1;
    const TDBData *cur = fNl.data(currentRow);
    const int emplId = cur ? cur->id : -1;
    TDBData &d = fNl.insertRow(at);
    d.rowType = 2;
    d.id = emplId;
    for (int c = NlCol::Snils; c <= NlCol::BirthDate; ++c)
        fNl.setCell(at, c, fNl.cell(currentRow, c));
    fNl.setCell(at, NlCol::Address, fNl.cell(currentRow, NlCol::Address));
    // The row typed on was the entry row: it is an employee now, and a new entry row follows.
    ensureTrailingRow(GridKind::NameList, currentRow);
    renumber(GridKind::NameList);
    fChecks->rowsMoved(GridKind::NameList);
    fView->selectCell(GridKind::NameList, at, NlCol::BegDate);
    return at;
}

bool TSubdivisionEditor::clearNameList()
{
    if (fNl.dataRowCount() == 0)
        return false;
    if (!fUi.confirmOkCancel(QStringLiteral("Очистить поименный список (все строчки с работниками будут удалены)?")))
        return false;
    for (int r = fNl.trailingRow() - 1; r >= 1; --r) {
        const TDBData *d = fNl.data(r);
        removeRowTo(GridKind::NameList, r, d && d->rowType == 2 ? namPeriodDeleted : namDeleted);
    }
    renumber(GridKind::NameList);
    fChecks->rowsMoved(GridKind::NameList);
    updateFactColumns();
    fView->summaryChanged();
    return true;
}

bool TSubdivisionEditor::updatePeriods()
{
    if (!fUi.confirmOkCancel(QStringLiteral("Периоды работы будут обновлены в соответствии с установленным\n\rдля "
                                            "Перечня отчетным периодом (с ") +
                             boundPeriod.fBeg + QStringLiteral(" по ") + boundPeriod.fEnd + QStringLiteral(").") +
                             QStringLiteral("\n\r") + QStringLiteral("Продолжить?")))
        return false;
    for (int r = 1; r < fNl.trailingRow(); ++r) {
        const QString beg = fNl.cell(r, NlCol::BegDate), end = fNl.cell(r, NlCol::EndDate);
        if (DateText::isEmpty(beg) || DateText::isEmpty(end) || !DateText::isValid(beg) || !DateText::isValid(end))
            continue;
        const bool last = fNl.cell(r, NlCol::Snils) != fNl.cell(r + 1, NlCol::Snils);
        const TPeriod cut = CutPeriodToReporting(TPeriod(beg, end), boundPeriod, last);
        fNl.setCell(r, NlCol::BegDate, cut.fBeg);
        fNl.setCell(r, NlCol::EndDate, cut.fEnd);
        doSetOfNameListTest(r, NlCol::BegDate);
    }
    return true;
}

int TSubdivisionEditor::findNameListRow(const QString &snils, const QString &fam, const QString &nam,
                                        const QString &post, int startRow, const QString &) const
{
    if (snils.isEmpty() && fam.isEmpty() && nam.isEmpty() && post.isEmpty())
        return -1;
    for (int r = startRow == -1 ? 1 : qMax(1, startRow); r < fNl.rowCount(); ++r) {
        if (!snils.isEmpty() && !fNl.cell(r, NlCol::Snils).startsWith(snils))
            continue;
        if (!fam.isEmpty() && !fNl.cell(r, NlCol::Fam).startsWith(fam, Qt::CaseInsensitive))
            continue;
        if (!nam.isEmpty() && !fNl.cell(r, NlCol::Nam).startsWith(nam, Qt::CaseInsensitive))
            continue;
        if (!post.isEmpty() && fNl.cell(r, NlCol::PostStaff).compare(post, Qt::CaseInsensitive) != 0)
            continue;
        return r;
    }
    return -1;
}

QString TSubdivisionEditor::formatSnilsSearch(const QString &text, bool deleting)
{
    const qsizetype n = text.size();
    if (deleting) {
        if (n == 3 || n == 7 || n == 11)
            return text.left(n - 1);
        return text;
    }
    if (n == 3 || n == 7)
        return text + QLatin1Char('-');
    if (n == 11)
        return text + QLatin1Char(' ');
    return text;
}

TSubdivisionEditor::CellStyle TSubdivisionEditor::nameListCellStyle(int row, int column) const
{
    const TDBData *d = fNl.data(row);
    if (!d || !fNl.isDataRow(row))
        return CellStyle::Plain;
    if (d->rowType == 1)
        return CellStyle::EmployeeRow;
    return NlCol::isEmployeeColumn(column) ? CellStyle::Repeated : CellStyle::Plain;
}

StaffScheduleResult TSubdivisionEditor::staffScheduleCheck(int row) const
{
    const StaffKey key{fNl.cell(row, NlCol::PostStaff), fNl.cell(row, NlCol::Basis1), fNl.cell(row, NlCol::Basis2),
                       fNl.cell(row, NlCol::Basis3),    fNl.cell(row, NlCol::UtClass), fNl.cell(row, NlCol::List12),
                       fNl.cell(row, NlCol::TerrCond)};
    auto it = fStaffMemo.constFind(key);
    if (it == fStaffMemo.constEnd())
        it = fStaffMemo.insert(key, compareWithStaffSchedule(key));
    if (it->ok)
        return *it;
    // The comparison is shared by the rows of one key; the message names the row it is about.
    StaffScheduleResult res = *it;
    res.prefix = QStringLiteral("Поименный список, строка ") + QString::number(row) + QStringLiteral(": ") + res.prefix;
    return res;
}

StaffScheduleResult TSubdivisionEditor::compareWithStaffSchedule(const StaffKey &k) const
{
    StaffScheduleResult res;
    const QString &P = k.post;
    QVarLengthArray<int, 16> E;
    for (int i = 0; i < postList.size(); ++i)
        if (postList.Name[i] == P)
            E << i;
    auto fail = [&](int column, const QString &text, bool warning = false) {
        res.ok = false;
        res.warning = warning;
        res.column = column;
        res.prefix = text;
        return res;
    };
    if (E.isEmpty())
        return fail(NlCol::PostStaff,
                    QStringLiteral("Профессия \"") + P + QStringLiteral("\" отсутствует в штатном расписании"));
    QStringList basisLists; // of the entries in E, built when the row has a basis
    const QString *bases[] = {&k.basis1, &k.basis2, &k.basis3};
    for (int c = NlCol::Basis1; c <= NlCol::Basis3; ++c) {
        const QString &basis = *bases[c - NlCol::Basis1];
        if (basis.isEmpty())
            continue;
        if (basisLists.isEmpty())
            for (int e : E)
                basisLists << postList.getBasisList(e);
        bool found = false;
        for (const QString &list : std::as_const(basisLists))
            found = found || list.contains(basis);
        if (!found)
            return fail(c, QStringLiteral("Основания льготы отличаются от указанных для данной профессии в позициях "
                                          "штатного расписания (") +
                               basis + QLatin1Char(')'));
    }
    const QString &cls = k.utClass;
    bool classOk = false;
    for (int e : E) {
        if (cls.trimmed().isEmpty() ? postList.ClassUT[e].trimmed().isEmpty() : postList.ClassUT[e].contains(cls))
            classOk = true;
    }
    if (!classOk) {
        if (fClassifiers.utClasses.contains(cls)) {
            QString classes;
            for (int e : E) {
                const QString &c = postList.ClassUT[e];
                if (c.isEmpty() || classes.contains(c))
                    continue;
                classes += (classes.isEmpty() ? QString() : QStringLiteral(", ")) + c;
            }
            return fail(NlCol::UtClass,
                        QStringLiteral("[Предупреждение] Класс условий труда отличается от указанных для данной "
                                       "профессии в позициях штатного расписания (") +
                            classes + QLatin1Char(')'),
                        true);
        }
        return fail(NlCol::UtClass, QStringLiteral("Указан недопустимый класс условий труда."));
    }
    const QString &code = k.list12;
    bool codeOk = false;
    for (int e : E)
        codeOk = codeOk || postList.list12[e] == code;
    QStringList codes; // each code once, in the order of the positions
    if (!codeOk)
        for (int e : E)
            if (!codes.contains(postList.list12[e]))
                codes << postList.list12[e];
    if (!codeOk)
        return fail(NlCol::List12, QStringLiteral("Код по спискам 1,2 не соответствует указанному для данной "
                                                  "профессии в позициях штатного расписания (") +
                                       codes.join(QStringLiteral(", ")) + QLatin1Char(')'));
    if (!postList.hasTheSamePost(P, k.basis1, k.basis2, k.basis3, code, k.terrCond))
        return fail(NlCol::List12,
                    QStringLiteral("Позиция полностью соответствующая периоду работы не найдена в штатном расписании"));
    return res;
}

void TSubdivisionEditor::checkRowAgainstStaffSchedule(int row)
{
    if (!isOriginal || !fNl.isDataRow(row))
        return;
    ensurePostList();
    fChecks->staffSchedule(row, staffScheduleCheck(row));
}
