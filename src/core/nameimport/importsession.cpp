#include "nameimport/importsession.h"

#include "nameimport/namemerge.h"

void NameImportSession::prepare(int listId)
{
    prepare(subdivisionsForImport(listId));
}

void NameImportSession::prepare(const QList<TNameListOnSubdiv> &subdivs)
{
    fFound.clear();
    fSubdivs = subdivs;
    for (auto &s : fSubdivs)
        s.EmplDatas.clear();
}

QList<TEmplData> NameImportSession::assignedRows(int subdivIndex) const
{
    if (subdivIndex < 0 || subdivIndex >= fSubdivs.size())
        return {};
    return fSubdivs[subdivIndex].EmplDatas;
}

int NameImportSession::assignedCount() const
{
    int n = 0;
    for (const auto &s : fSubdivs)
        n += int(s.EmplDatas.size());
    return n;
}

int NameImportSession::add(int top, int count, int subdivIndex)
{
    if (subdivIndex < 0 || subdivIndex >= fSubdivs.size() || top < 0)
        return 0;
    int moved = 0;
    for (int r = top; r < top + count && r < fFound.size(); ++r) {
        if (fFound[r].InsNum.isEmpty())
            break;
        TEmplData d = fFound[r];
        d.settle();
        fSubdivs[subdivIndex].AddEmployee(d);
        ++moved;
    }
    fFound.remove(top, moved);
    return moved;
}

int NameImportSession::remove(int top, int count, int subdivIndex)
{
    if (subdivIndex < 0 || subdivIndex >= fSubdivs.size() || top < 0)
        return 0;
    QList<TEmplData> &rows = fSubdivs[subdivIndex].EmplDatas;
    const int last = std::min<int>(top + count, int(rows.size())) - 1;
    int moved = 0;
    for (int r = last; r >= top; --r) {
        if (rows[r].InsNum.isEmpty())
            break;
        fFound.append(rows[r]);
        rows.removeAt(r);
        ++moved;
    }
    return moved;
}

int NameImportSession::findFoundRow(const QString &insNum, const QString &surname, const QString &patronymic,
                                    const QString &name) const
{
    if (insNum.isEmpty() && surname.isEmpty() && patronymic.isEmpty() && name.isEmpty())
        return -1;
    auto fits = [](const QString &cell, const QString &text) { return text.isEmpty() || cell.startsWith(text); };
    for (int r = 0; r < fFound.size(); ++r) {
        const TEmplData &row = fFound[r];
        if (fits(row.InsNum, insNum) && fits(row.Surname, surname) && fits(row.Name, name) &&
            fits(row.Patronymic, patronymic))
            return r;
    }
    return -1;
}

QString formatInsNumTyping(const QString &text, bool deleting)
{
    const int n = int(text.size());
    if (!deleting) {
        if (n == 3 || n == 7)
            return text + QLatin1Char('-');
        if (n == 11)
            return text + QLatin1Char(' ');
        return text;
    }
    if (n == 3 || n == 7 || n == 11)
        return text.left(n - 1);
    return text;
}
