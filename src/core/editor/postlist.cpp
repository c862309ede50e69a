/*
 * Keeps the post list as parallel string lists, with one index per entry across all of them.
 * addPosition expands one positions-table row into entries for each class and condition
 * combination. add appends to every list at once and rejects a full name already present. The
 * readers look entries up by index, and the offered flags pick which entries the drop-downs show.
 * fillFromPosition completes a period from what all offered entries of its profession share.
 */
#include "editor/postlist.h"

#include "model/periods.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <iterator>

void TPostList::clear()
{
    // offered is cleared separately; every list must be emptied together, or the indexes would no
    // longer line up.
    for (QStringList *l :
         {&Name, &FullName, &basis1, &basis2, &basis3, &list12, &TerrCond, &ClassUT, &DopTariff, &id_name, &basisText})
        l->clear();
    offered.clear();
}

QString TPostList::makeFullName(const QString &name, const QStringList &parts)
{
    QStringList shown;
    for (const QString &p : parts) {
        if (p.isEmpty())
            continue;
        // Example: name "Welder" with parts {"A", "", "B C"} gives "Welder (A,"B C")"; empty parts
        // are dropped and a part holding a blank, comma or quote is quoted.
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

bool TPostList::add(const QString &name, const TPostValues &entry, bool isOffered)
{
    const QString &b1 = entry.basis1, &b2 = entry.basis2, &b3 = entry.basis3;
    const QString full = makeFullName(name, {b1, b2, b3, entry.list12, entry.terrCond, entry.utClass});
    if (const qsizetype at = FullName.indexOf(full); at >= 0) {
        // Another position's variant may be this one's own.
        offered[at] = offered[at] || isOffered;
        return false;
    }
    // Twelve lists grow together here, one item each; a list added to the class must be appended
    // here too.
    Name << name;
    FullName << full;
    basis1 << b1;
    basis2 << b2;
    basis3 << b3;
    list12 << entry.list12;
    TerrCond << entry.terrCond;
    ClassUT << entry.utClass;
    DopTariff << entry.dopTariff;
    id_name << makeIdName(name, b1, b2, b3, entry.terrCond);
    basisText << b1 + QLatin1Char(' ') + b2 + QLatin1Char(' ') + b3;
    offered << isOffered;
    return true;
}

void TPostList::addPosition(const QString &name, const TPostValues &position)
{
    static const QRegularExpression separators(QStringLiteral("[;\\s]"));
    const TPostValues &v = position;
    // Example: utClass "В3.1; В3.2" with condition "X" gives classes {В3.1, В3.2, ""} and
    // conditions {X, ""}, so six entries. Only (В3.1, X) and (В3.2, X) are offered. A position
    // with no class offers only ("", X).
    QStringList cls = v.utClass.split(separators, Qt::SkipEmptyParts);
    const bool hasClass = !cls.isEmpty();
    cls << QString(); // every position also stands without a class
    QStringList conds{v.terrCond};
    // With an empty condition, conds holds just that one empty value, so no combination is tried
    // twice.
    if (!v.terrCond.isEmpty())
        conds << QString();
    TPostValues entry = v;
    for (const QString &c : std::as_const(cls))
        for (const QString &t : std::as_const(conds)) {
            entry.utClass = c;
            entry.terrCond = t;
            add(name, entry, (!c.isEmpty() || !hasClass) && t == v.terrCond);
        }
}

QString TPostList::getBasisList(int i) const
{
    return basisText.value(i);
}

bool TPostList::hasTheSamePost(const QString &staff, const QString &b1, const QString &b2, const QString &b3,
                               const QString &code, const QString &terrCond) const
{
    const QString key = makeIdName(staff, b1, b2, b3, terrCond);
    // A linear scan. id_name carries no list code, so the code is compared on its own.
    for (int i = 0; i < size(); ++i)
        if (id_name[i] == key && list12[i] == code)
            return true;
    return false;
}

bool TPostList::needFullName() const
{
    // Entries have distinct full names: a profession with two entries has two variants (one may be
    // a position's variant without its class, which only a full name tells from the other).
    QSet<QString> seen;
    for (const QString &name : Name) {
        if (seen.contains(name))
            return true;
        seen.insert(name);
    }
    return false;
}

QStringList TPostList::offeredNames() const
{
    const bool full = needFullName();
    QStringList r;
    for (int i = 0; i < size(); ++i)
        if (offered[i])
            r << (full ? FullName[i] : Name[i]);
    return r;
}

TPostValues TPostList::values(int i) const
{
    QString tariff = DopTariff.value(i);
    // Every '*' in the cell is removed, wherever it stands.
    tariff.remove(QLatin1Char('*'));
    return {basis1.value(i),   basis2.value(i),  basis3.value(i), list12.value(i),
            TerrCond.value(i), ClassUT.value(i), tariff};
}

TPostValues TPostList::fillFromPosition(const QString &profession, TPostValues &period, int *candidates) const
{
    QList<TPostValues> variants;
    const QString prof = profession.trimmed();
    // A period that holds a basis or a list code collects no variants, so candidates ends as 0 and
    // the period is left untouched.
    if (!period.hasBasis() && period.list12.isEmpty() && !prof.isEmpty())
        for (int i = 0; i < size(); ++i)
            if (offered[i] && Name[i].compare(prof, Qt::CaseInsensitive) == 0)
                variants << values(i);
    if (candidates)
        *candidates = int(variants.size());
    TPostValues taken;
    if (variants.isEmpty())
        return taken;
    // True when every variant has the same value in the given field as the first variant.
    auto shared = [&](QString TPostValues::*field) {
        for (const TPostValues &v : std::as_const(variants))
            if (v.*field != variants.first().*field)
                return false;
        return true;
    };
    // The bases and the list code say which position it is: taken together or not at all.
    using F = QString TPostValues::*;
    const F identity[] = {&TPostValues::basis1, &TPostValues::basis2, &TPostValues::basis3, &TPostValues::list12};
    // Example: two variants that differ only in class share the bases and list code, so all four
    // are copied, while the class stays as the period had it.
    if (std::all_of(std::begin(identity), std::end(identity), shared))
        for (F f : identity)
            taken.*f = period.*f = variants.first().*f;
    // These go only into fields the period leaves empty, so typed values are never overwritten;
    // taken records each value copied.
    for (F f : {&TPostValues::terrCond, &TPostValues::utClass, &TPostValues::dopTariff})
        if ((period.*f).isEmpty() && shared(f))
            taken.*f = period.*f = variants.first().*f;
    return taken;
}
