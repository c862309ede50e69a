/*
 * Builds the post list from the positions grid and checks each name-list work period against it.
 * getPostList rebuilds the list and empties the memo of results; ensurePostList rebuilds only
 * after markStale. staffScheduleCheck reads a row's key columns and runs compareWithStaffSchedule
 * only for a key not seen since the last rebuild. The comparison tests the profession, each basis,
 * the class, the list code and then the whole position, and the first failure is the result.
 */
#include "editor/staffschedule.h"

#include "editor/classifiers.h"
#include "editor/columns.h"
#include "editor/grid.h"

#include <QVarLengthArray>

TStaffSchedule::TStaffSchedule(const TGrid &positions, const TGrid &nameList, const EditorClassifiers &classifiers)
    : fPos(positions), fNl(nameList), fClassifiers(classifiers)
{}

QStringList TStaffSchedule::getPostList()
{
    postList.clear();
    // Memo results depend on the post list, so they are dropped with it; a kept result could judge
    // a row by the old positions.
    fMemo.clear();
    for (int r = 1; r < fPos.trailingRow(); ++r) {
        const QString name = fPos.cell(r, PosCol::Proff);
        // Rows without a profession add no entry, whatever their other cells hold.
        if (!name.isEmpty())
            postList.addPosition(name, {fPos.cell(r, PosCol::Basis1), fPos.cell(r, PosCol::Basis2),
                                        fPos.cell(r, PosCol::Basis3), fPos.cell(r, PosCol::List12),
                                        fPos.cell(r, PosCol::TerrCond), fPos.cell(r, PosCol::UtClass),
                                        fPos.cell(r, PosCol::DopTariff)});
    }
    needFullPostName = postList.needFullName();
    // Clearing the flag here means a direct call also satisfies the next ensurePostList.
    fStale = false;
    return postList.offeredNames();
}

void TStaffSchedule::ensurePostList()
{
    if (fStale)
        getPostList();
}

StaffScheduleResult TStaffSchedule::staffScheduleCheck(int row) const
{
    const StaffKey key{fNl.cell(row, NlCol::PostStaff), fNl.cell(row, NlCol::Basis1),  fNl.cell(row, NlCol::Basis2),
                       fNl.cell(row, NlCol::Basis3),    fNl.cell(row, NlCol::UtClass), fNl.cell(row, NlCol::List12),
                       fNl.cell(row, NlCol::TerrCond)};
    auto it = fMemo.constFind(key);
    if (it == fMemo.constEnd())
        it = fMemo.insert(key, compareWithStaffSchedule(key));
    if (it->ok)
        return *it;
    // The comparison is shared by the rows of one key; the message names the row it is about.
    StaffScheduleResult res = *it;
    // Only failures get the row number put before the shared message; a success is returned as
    // stored.
    res.prefix = QStringLiteral("Поименный список, строка ") + QString::number(row) + QStringLiteral(": ") + res.prefix;
    return res;
}

namespace {
StaffScheduleResult failed(int column, const QString &text, bool warning = false)
{
    StaffScheduleResult res;
    res.ok = false;
    res.warning = warning;
    res.column = column;
    res.prefix = text;
    return res;
}
} // namespace

StaffScheduleResult TStaffSchedule::compareWithStaffSchedule(const StaffKey &k) const
{
    const QString &P = k.post;
    // E collects every entry whose profession equals the period's exactly, letter case included.
    QVarLengthArray<int, 16> E;
    for (int i = 0; i < postList.size(); ++i)
        if (postList.Name[i] == P)
            E << i;
    if (E.isEmpty())
        return failed(NlCol::PostStaff,
                      QStringLiteral("Профессия \"") + P + QStringLiteral("\" отсутствует в штатном расписании"));
    QStringList basisLists; // of the entries in E, built when the row has a basis
    const QString *bases[] = {&k.basis1, &k.basis2, &k.basis3};
    for (int c = NlCol::Basis1; c <= NlCol::Basis3; ++c) {
        const QString &basis = *bases[c - NlCol::Basis1];
        if (basis.isEmpty())
            continue;
        // The basis lists are built at the first non-empty basis and reused for the others.
        if (basisLists.isEmpty())
            for (int e : E)
                basisLists << postList.getBasisList(e);
        bool found = false;
        for (const QString &list : std::as_const(basisLists))
            found = found || list.contains(basis);
        if (!found)
            return failed(c, QStringLiteral("Основания льготы отличаются от указанных для данной профессии в "
                                            "позициях штатного расписания (") +
                                 basis + QLatin1Char(')'));
    }
    // The class is checked before the list code, so a row with both wrong reports the class.
    if (const StaffScheduleResult cls = compareClass(k, E); !cls.ok)
        return cls;
    const QString &code = k.list12;
    bool codeOk = false;
    // Passes when any entry of the profession has this code, even one whose bases differ; the
    // whole combination is checked last.
    for (int e : E)
        codeOk = codeOk || postList.list12[e] == code;
    QStringList codes; // each code once, in the order of the positions
    if (!codeOk)
        for (int e : E)
            if (!codes.contains(postList.list12[e]))
                codes << postList.list12[e];
    if (!codeOk)
        return failed(NlCol::List12, QStringLiteral("Код по спискам 1,2 не соответствует указанному для данной "
                                                    "профессии в позициях штатного расписания (") +
                                         codes.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // Matches profession, bases, condition and code together; the class takes no part in this
    // test.
    if (!postList.hasTheSamePost(P, k.basis1, k.basis2, k.basis3, code, k.terrCond))
        return failed(NlCol::List12, QStringLiteral("Позиция полностью соответствующая периоду работы не найдена в "
                                                    "штатном расписании"));
    return StaffScheduleResult();
}

// The class of the period against the classes of the positions of its profession (entries E).
StaffScheduleResult TStaffSchedule::compareClass(const StaffKey &k, const QVarLengthArray<int, 16> &E) const
{
    const QString &cls = k.utClass;
    for (int e : E)
        if (cls.trimmed().isEmpty() ? postList.ClassUT[e].trimmed().isEmpty() : postList.ClassUT[e].contains(cls))
            return StaffScheduleResult();
    // A class outside the classifier list is an error; a known class the positions lack is only a
    // warning.
    if (!fClassifiers.utClasses.contains(cls))
        return failed(NlCol::UtClass, QStringLiteral("Указан недопустимый класс условий труда."));
    QString classes;
    for (int e : E) {
        const QString &c = postList.ClassUT[e];
        // A class text already contained in the message, even inside a longer one, is not added
        // again.
        if (c.isEmpty() || classes.contains(c))
            continue;
        classes += (classes.isEmpty() ? QString() : QStringLiteral(", ")) + c;
    }
    return failed(NlCol::UtClass,
                  QStringLiteral("[Предупреждение] Класс условий труда отличается от указанных для данной профессии "
                                 "в позициях штатного расписания (") +
                      classes + QLatin1Char(')'),
                  true);
}
