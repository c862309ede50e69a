#include "editor/postlist.h"

#include "model/periods.h"

void TPostList::clear()
{
    for (QStringList *l :
         {&Name, &FullName, &basis1, &basis2, &basis3, &list12, &TerrCond, &ClassUT, &DopTariff, &id_name, &basisText})
        l->clear();
}

QString TPostList::makeFullName(const QString &name, const QStringList &parts)
{
    QStringList shown;
    for (const QString &p : parts) {
        if (p.isEmpty())
            continue;
        if (p.contains(QLatin1Char(' ')) || p.contains(QLatin1Char(',')) || p.contains(QLatin1Char('"')))
            shown << QLatin1Char('"') + p + QLatin1Char('"');
        else
            shown << p;
    }
    return name + QStringLiteral(" (") + shown.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString TPostList::makeIdName(const QString &name, const QString &b1, const QString &b2, const QString &b3,
                              const QString &terrCond)
{
    return name + SortedTriple(b1, b2, b3) + terrCond;
}

bool TPostList::add(const QString &name, const QString &b1, const QString &b2, const QString &b3, const QString &code,
                    const QString &terrCond, const QString &classUT, const QString &dopTariff)
{
    const QString full = makeFullName(name, {b1, b2, b3, code, terrCond, classUT});
    if (FullName.contains(full))
        return false;
    Name << name;
    FullName << full;
    basis1 << b1;
    basis2 << b2;
    basis3 << b3;
    list12 << code;
    TerrCond << terrCond;
    ClassUT << classUT;
    DopTariff << dopTariff;
    id_name << makeIdName(name, b1, b2, b3, terrCond);
    basisText << b1 + QLatin1Char(' ') + b2 + QLatin1Char(' ') + b3;
    return true;
}

QString TPostList::getBasisList(int i) const
{
    return basisText.value(i);
}

bool TPostList::hasTheSamePost(const QString &staff, const QString &b1, const QString &b2, const QString &b3,
                               const QString &code, const QString &terrCond) const
{
    const QString key = makeIdName(staff, b1, b2, b3, terrCond);
    for (int i = 0; i < size(); ++i)
        if (id_name[i] == key && list12[i] == code)
            return true;
    return false;
}
